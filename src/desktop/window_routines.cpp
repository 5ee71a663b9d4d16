/*
 * Shared helpers that centre a window, set its colours and update a progress bar; each works only
 * on the widgets it is given.
 */
#include "desktop/window_routines.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QProgressBar>
#include <QRadioButton>
#include <QScreen>
#include <QWidget>

void CenterForm(QWidget* window) {
  // A window not yet on a screen falls back to the primary one; with no screen at all it stays
  // where it is.
  const QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
  if (!screen) return;
  const QRect area = screen->geometry();
  const QSize frame = window->frameGeometry().size();
  // Example: a 400 by 300 frame on a 1920 by 1080 screen at (0, 0) goes to (760, 390); the whole
  // screen geometry, panels included, is the area.
  window->move(area.x() + (area.width() - frame.width()) / 2,
               area.y() + (area.height() - frame.height()) / 2);
}

void ApplyButtonFaceColors(QWidget* window) {
  const QPalette desktop = QApplication::palette();
  const auto paint = [&desktop](QWidget* widget) {
    QPalette palette = widget->palette();
    // Without a colour group the window colour is set for every group, while the text colour is
    // copied group by group, so a disabled caption keeps the desktop's disabled button text.
    palette.setColor(QPalette::Window, desktop.color(QPalette::Button));
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
      palette.setColor(group, QPalette::WindowText, desktop.color(group, QPalette::ButtonText));
    }
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
  };
  paint(window);
  // findChildren reaches every descendant, not only the direct children.
  for (QWidget* child : window->findChildren<QWidget*>()) {
    if (qobject_cast<QRadioButton*>(child) || qobject_cast<QCheckBox*>(child) ||
        qobject_cast<QGroupBox*>(child) || qobject_cast<QLabel*>(child)) {
      paint(child);
    }
  }
}

bool IsDarkPalette(const QPalette& palette) {
  return palette.color(QPalette::Window).lightness() < palette.color(QPalette::WindowText).lightness();
}

void SetWhiteBackground(QWidget* window) {
  QPalette palette = window->palette();
  if (IsDarkPalette(palette)) return;
  palette.setColor(QPalette::Window, Qt::white);
  palette.setColor(QPalette::WindowText, Qt::black);
  palette.setColor(QPalette::Disabled, QPalette::WindowText, Qt::darkGray);
  window->setPalette(palette);
  window->setAutoFillBackground(true);
}

void UpdateProgress(QProgressBar* bar, int maximum, int value) {
  bar->setMaximum(maximum);
  if (value <= maximum) bar->setValue(value);
}
