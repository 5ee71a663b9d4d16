/*
 * Wraps one QSystemTrayIcon that exists only while InTray is true. The icon and the tip are kept
 * in fields, so they carry over to each new tray icon. setInTray creates or deletes the tray icon,
 * and RaiseTrayEvent turns its activations into MouseUp and MouseDblClick.
 */
#include "desktop/systray.h"

namespace {

QString shownTip(const QString& tip) {
  QString cut = tip.left(cSysTray::kTipLength);
  // Never end on half of a surrogate pair.
  if (cut.size() < tip.size() && !cut.isEmpty() && cut.back().isHighSurrogate()) cut.chop(1);
  return cut;
}

}  // namespace

cSysTray::cSysTray(QObject* parent) : QObject(parent) {}

cSysTray::~cSysTray() { setInTray(false); }

void cSysTray::setTrayIcon(const QIcon& icon) {
  // Asking for a 16 by 16 pixmap is the check that the icon yields a picture at all.
  if (icon.isNull() || icon.pixmap(QSize(16, 16)).isNull()) return;
  if (mShown) mShown->setIcon(icon);
  mTrayIcon = icon;
}

void cSysTray::setTrayTip(const QString& tip) {
  if (mShown) mShown->setToolTip(shownTip(tip));
  mTrayTip = tip;
}

void cSysTray::setInTray(bool inTray) {
  if (inTray == mInTray) return;
  mInTray = inTray;
  if (inTray) {
    // A new tray icon is made each time, with the stored icon and tip, and this object owns it.
    mShown = new QSystemTrayIcon(mTrayIcon, this);
    mShown->setToolTip(shownTip(mTrayTip));
    connect(mShown, &QSystemTrayIcon::activated, this, &cSysTray::RaiseTrayEvent);
    mShown->show();
  } else {
    delete mShown;
    mShown = nullptr;
  }
}

void cSysTray::RaiseTrayEvent(QSystemTrayIcon::ActivationReason reason) {
  switch (reason) {
    case QSystemTrayIcon::Trigger: emit MouseUp(1, mID); break;
    // The tray reports a right click as a context-menu request, menu or not.
    case QSystemTrayIcon::Context: emit MouseUp(2, mID); break;
    case QSystemTrayIcon::DoubleClick: emit MouseDblClick(1, mID); break;
    case QSystemTrayIcon::MiddleClick:
    case QSystemTrayIcon::Unknown: break;
  }
}
