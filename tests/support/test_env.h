#pragma once

#include <QList>
#include <QString>
#include <QTemporaryDir>

#include <functional>

#include "app/user_messages.h"

// Private HOME, XDG_CONFIG_HOME and XDG_RUNTIME_DIR folders for the life of the object,
// so that no test touches the real user's settings, desktop or autostart folder.
class TestEnvironment {
 public:
  TestEnvironment();
  ~TestEnvironment();

  QString root() const { return root_.path(); }
  QString home() const;
  QString configHome() const;
  QString runtimeDir() const;
  QString settingsFile() const;  // $XDG_CONFIG_HOME/Quorvan/Tarnwick.ini

 private:
  QTemporaryDir root_;
  QByteArray savedHome_;
  QByteArray savedConfig_;
  QByteArray savedRuntime_;
};

// Records every box and picker instead of showing it. `onShow`, when set, runs inside the box, as
// events delivered while a modal box is open would.
class RecordingMessages : public UserMessages {
 public:
  struct Shown {
    bool errorBox;
    QString text;
    Icon icon;
  };

  RecordingMessages();
  ~RecordingMessages() override;

  void errorBox(const QString& text) override;
  void message(const QString& text, Icon icon) override;
  // Records the picker's title and answers with `chosenFolder`.
  QString chooseFolder(QWidget* owner, const QString& title, const QString& start) override;

  QList<Shown> shown;
  QString chosenFolder;
  QStringList pickerTitles;
  std::function<void()> onShow;
};
