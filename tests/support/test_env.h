#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QTemporaryDir>
#include <QWidget>

#include <functional>

#include "core/profile.h"
#include "core/user_messages.h"

// Private HOME, XDG_CONFIG_HOME, XDG_DATA_HOME, XDG_RUNTIME_DIR and XDG_STATE_HOME folders for the life of
// the object, so that no test touches the real user's settings, desktop, autostart folder
// or data.
class TestEnvironment {
 public:
  TestEnvironment();
  ~TestEnvironment();

  QString root() const { return root_.path(); }
  QString home() const;
  QString configHome() const;
  QString dataHome() const;
  QString runtimeDir() const;
  QString stateHome() const;
  // $XDG_CONFIG_HOME/Quorvan/Tarnwick.ini, or Tarnwick-PROFILE.ini.
  QString settingsFile(const QString& profile = {}) const;
  // A key's text as the settings file holds it, "<absent>" when it is not there.
  QString storedSetting(const QString& key) const;
  // Writes settings into the file of `profile`, as a person editing it would.
  void writeSettings(const QList<QPair<QString, QString>>& values, const QString& profile = {}) const;

 private:
  QTemporaryDir root_;
  QByteArray savedHome_;
  QByteArray savedConfig_;
  QByteArray savedData_;
  QByteArray savedRuntime_;
  QByteArray savedState_;
};

// The code under test runs on the profile `name` for the life of the object.
class ProfileInUse {
 public:
  explicit ProfileInUse(const QString& name) { UseProfile(name); }
  ~ProfileInUse() { UseProfile({}); }
  ProfileInUse(const ProfileInUse&) = delete;
  ProfileInUse& operator=(const ProfileInUse&) = delete;
};

// A control of a window by its object name; the test stops when there is none.
template <typename T>
T* Control(const QWidget& window, const char* name) {
  T* widget = window.findChild<T*>(QLatin1String(name));
  if (!widget) qFatal("no control %s", name);
  return widget;
}

// Records every box and picker instead of showing it. `onShow`, when set, runs inside the box, as
// events delivered while a modal box is open would.
class RecordingMessages : public UserMessages {
 public:
  struct Shown {
    bool errorBox;
    QString text;  // with an error box's extra lines
    Icon icon;
    QString details;
  };

  RecordingMessages();
  ~RecordingMessages() override;

  void errorBox(const QString& text, const QString& extraLines, const QString& details) override;
  void message(const QString& text, Icon icon, const QString& details) override;
  // Records the picker's title and answers with `chosenFolder`.
  QString chooseFolder(QWidget* owner, const QString& title, const QString& start) override;
  // Records the question and answers with `textAnswer`.
  QString askText(QWidget* owner, const QString& title, const QString& label,
                  const QString& start) override;
  // Records the picker's title and answers with `chosenFile`.
  QString chooseSaveFile(QWidget* owner, const QString& title, const QString& start,
                         const QString& filter) override;
  // Records the question and answers with `answerYes`.
  bool askYesNo(QWidget* owner, const QString& question) override;

  struct Question {
    QString title;
    QString start;
  };

  QList<Shown> shown;
  QString chosenFolder;
  QString chosenFile;
  QStringList pickerTitles;
  QString textAnswer;
  QList<Question> questions;
  QStringList yesNoQuestions;
  bool answerYes = false;
  std::function<void()> onShow;
};
