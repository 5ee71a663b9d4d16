#pragma once

#include <QObject>
#include <QString>

class QLineEdit;

// The save folder box. What is typed is stored (setting "Path") when editing ends: Enter, the
// keyboard moving elsewhere in the window (Tab, a click, the menu bar), the window hiding or
// closing; never at each keystroke, so no shot goes into a half-typed folder. Another window
// taking the keyboard (a box, another program) ends nothing.
class FolderBox : public QObject {
 public:
  explicit FolderBox(QLineEdit* box);

  // Puts `folder` into the box and stores it at once (the stored value at start, the picker).
  void setFolder(const QString& folder);
  // Stores what the box holds, unless that is what was stored last.
  void store();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QLineEdit* box_;
  QString stored_;
  bool anythingStored_ = false;
};
