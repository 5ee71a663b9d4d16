#pragma once

#include <QString>

class QWidget;

// Every box and picker the program shows goes through here, so that tests can record
// them instead.
class UserMessages {
 public:
  enum class Icon { None, Warning };

  virtual ~UserMessages() = default;
  // The "Application Error" box: warning icon, one OK button.
  virtual void errorBox(const QString& text) = 0;
  // A plain box under the application's title with one OK button.
  virtual void message(const QString& text, Icon icon) = 0;
  // The desktop's folder picker, starting at `start`; the chosen folder, or "" when the
  // user cancels. Only from the window's thread.
  virtual QString chooseFolder(QWidget* owner, const QString& title, const QString& start) = 0;
  // A one-line question with `start` filled in; the answer, or "" when the user cancels.
  virtual QString askText(QWidget* owner, const QString& title, const QString& label,
                          const QString& start) = 0;
};

// The boxes in use: real message boxes unless a test or the command line has installed
// its own. Called from another thread than the window's, it hands each box over to the
// window's thread and returns at once.
UserMessages& userMessages();
// Installs `messages` (nullptr restores the real boxes). The caller keeps ownership.
void setUserMessages(UserMessages* messages);

// Each box as one line on standard error, for runs without a window.
UserMessages& standardErrorMessages();
