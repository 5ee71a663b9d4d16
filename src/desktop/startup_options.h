#pragma once

#include <QObject>
#include <QString>

#include <functional>

class QCheckBox;

// The two start-up check boxes of the main window: Check3 "start with the desktop" and
// Check8 "start in the tray". It handles both boxes' changes itself, so the window only
// creates it.
class StartupOptions : public QObject {
  Q_OBJECT

 public:
  // `loading` tells whether the window's load is still running; `executable` is the
  // program file the autostart entry starts.
  StartupOptions(QCheckBox* check3, QCheckBox* check8, std::function<bool()> loading,
                 QString executable, QObject* parent = nullptr);

  // Puts the stored "Windows Startup" and "Minimized" into the boxes (call it while
  // loading). Returns whether Check8 is ticked, i.e. whether to start minimised.
  bool LoadStoredValues();

 public slots:
  void Check3_Click();
  void Check8_Click();

 private:
  // Puts Check3 back to what the entry really is, without handling that change.
  void putCheck3Back(bool ticked);

  QCheckBox* check3_;
  QCheckBox* check8_;
  std::function<bool()> loading_;
  QString executable_;
  bool puttingBack_ = false;
};
