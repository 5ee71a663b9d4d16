#pragma once

#include <QIcon>
#include <QObject>
#include <QString>
#include <QSystemTrayIcon>

// One icon in the notification area, present while InTray is true. Clicks on it become
// MouseUp (left or right button) and MouseDblClick; the tray reports no button presses or
// mouse movement, so there are no such events.
class cSysTray : public QObject {
  Q_OBJECT
  Q_PROPERTY(bool InTray READ InTray WRITE setInTray)
  Q_PROPERTY(QIcon TrayIcon READ TrayIcon WRITE setTrayIcon)
  Q_PROPERTY(QString TrayTip READ TrayTip WRITE setTrayTip)

 public:
  // The tray shows at most this many characters of the tip.
  static constexpr int kTipLength = 63;

  explicit cSysTray(QObject* parent = nullptr);
  ~cSysTray() override;

  QIcon TrayIcon() const { return mTrayIcon; }
  // An icon that gives no picture (none, or one made from a file that is no picture) is
  // ignored: the previous icon stays.
  void setTrayIcon(const QIcon& icon);

  QString TrayTip() const { return mTrayTip; }
  // The tray shows the first kTipLength characters; "" shows no tip.
  void setTrayTip(const QString& tip);

  bool InTray() const { return mInTray; }
  // True adds the icon, false removes it; setting the current value does nothing.
  void setInTray(bool inTray);

 signals:
  // Button: 1 left, 2 right. Id: the icon's identifier, always 0.
  void MouseUp(int Button, int Id);
  void MouseDblClick(int Button, int Id);

 private:
  void RaiseTrayEvent(QSystemTrayIcon::ActivationReason reason);

  bool mInTray = false;
  const int mID = 0;
  QString mTrayTip;
  QIcon mTrayIcon;
  QSystemTrayIcon* mShown = nullptr;  // the icon while it is in the tray
};
