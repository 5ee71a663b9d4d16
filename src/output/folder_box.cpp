/*
 * Saves the save-folder box's text to "Path" only where editing ends. Enter is wired to store
 * directly. The event filter catches the box losing focus and its window hiding or closing. store
 * skips a text equal to the last one saved, so several endings in a row write once.
 */
#include "output/folder_box.h"

#include <QApplication>
#include <QFocusEvent>
#include <QLineEdit>

#include "core/settings.h"

FolderBox::FolderBox(QLineEdit* box) : QObject(box), box_(box) {
  connect(box_, &QLineEdit::returnPressed, this, &FolderBox::store);
  box_->installEventFilter(this);
  // The window is watched too, because hiding or closing may end editing without the box losing
  // focus.
  box_->window()->installEventFilter(this);
}

void FolderBox::setFolder(const QString& folder) {
  box_->setText(folder);
  // Clearing the flag forces the save even when the text equals the last stored one.
  anythingStored_ = false;
  store();
}

void FolderBox::store() {
  const QString text = box_->text();
  if (anythingStored_ && text == stored_) return;
  settings::SaveSetting(settings::Key::Path, text);
  stored_ = text;
  anythingStored_ = true;
}

bool FolderBox::eventFilter(QObject* watched, QEvent* event) {
  if (watched == box_ && event->type() == QEvent::FocusOut) {
    const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
    // The box's own context menu (cut, paste) is part of the editing.
    const QWidget* popup = QApplication::activePopupWidget();
    const bool ownMenu = reason == Qt::PopupFocusReason && popup && popup->parentWidget() == box_;
    // ActiveWindowFocusReason is focus going to another window, which leaves editing open.
    if (reason != Qt::ActiveWindowFocusReason && !ownMenu) store();
  } else if (watched == box_->window() && (event->type() == QEvent::Hide || event->type() == QEvent::Close)) {
    store();
  }
  return QObject::eventFilter(watched, event);
}
