#pragma once

#include <QString>

class QWidget;

// Every box and picker the program shows goes through here, so that tests can record
// them instead.
class UserMessages {
 public:
  enum class Icon { None, Warning };

  virtual ~UserMessages() = default;
  // Boxes come in kinds: the same title and text are one kind, whatever details a failure
  // carries (the file being written, the folder, the camera's reason). A kind whose box is
  // still open is not shown again.

  // The "Application Error" box: warning icon, one OK button; `extraLines` end its text,
  // `details` go under it.
  virtual void errorBox(const QString& text, const QString& extraLines = {},
                        const QString& details = {}) = 0;
  // A plain box under the application's title with one OK button; `details` go under the
  // text.
  virtual void message(const QString& text, Icon icon, const QString& details = {}) = 0;
  // The pickers and questions below ask a person, only from the window's thread; where
  // there is nobody to ask, nothing is chosen ("").

  // The desktop's folder picker, starting at `start`; the chosen folder, or "" when the
  // user cancels.
  virtual QString chooseFolder(QWidget* owner, const QString& title, const QString& start);
  // A one-line question with `start` filled in; the answer, or "" when the user cancels.
  virtual QString askText(QWidget* owner, const QString& title, const QString& label,
                          const QString& start);
  // The desktop's picker of a file to write, starting at `start` and showing the files that
  // `filter` names ("WebM (*.webm)"); the chosen path, or "" when the user cancels. It does
  // not ask about an existing file: the caller decides.
  virtual QString chooseSaveFile(QWidget* owner, const QString& title, const QString& start,
                                 const QString& filter);
  // A question under the application's title with Yes and No (No the default); true for Yes.
  // Nobody to ask answers No.
  virtual bool askYesNo(QWidget* owner, const QString& question);
};

// The boxes in use: the standard ones unless a test or the command line has installed its
// own. Called from another thread than the window's, it hands each box over to the
// window's thread and returns at once.
UserMessages& userMessages();
// Installs `messages` (nullptr restores the standard ones). The caller keeps ownership.
void setUserMessages(UserMessages* messages);
// The standard boxes: the window's message boxes once it installs them (nullptr: lines on
// the standard error). The caller keeps ownership.
void setStandardUserMessages(UserMessages* messages);

// A message and its details as one line: "Folder does not exist (/media/usb/shots/)".
QString WithDetails(const QString& text, const QString& details);
