/*
 * Points the per-user environment variables at folders inside one temporary directory for the
 * object's life, and the destructor puts the earlier values back. The settings helpers read and
 * write the INI files the code under test uses. RecordingMessages installs itself as the
 * user-message handler while it lives, stores each box, question and picker it is given, and
 * answers with values the test set beforehand.
 */
#include "support/test_env.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QStandardPaths>

namespace {

// Returns the earlier value so that the destructor can restore it through restoreEnv.
QByteArray swapEnv(const char* name, const QString& value) {
  QByteArray old = qgetenv(name);
  qputenv(name, QFile::encodeName(value));
  return old;
}

// A null saved value is taken for a variable that was not set, so it is unset again rather than
// set to empty.
void restoreEnv(const char* name, const QByteArray& value) {
  if (value.isNull()) {
    qunsetenv(name);
  } else {
    qputenv(name, value);
  }
}

}  // namespace

TestEnvironment::TestEnvironment() {
  QDir(root_.path()).mkpath(QStringLiteral("home"));
  QDir(root_.path()).mkpath(QStringLiteral("config"));
  QDir(root_.path()).mkpath(QStringLiteral("data"));
  QDir(root_.path()).mkpath(QStringLiteral("runtime"));
  // Owner-only access (0700), as the XDG base directory rules require of the runtime folder.
  QFile::setPermissions(runtimeDir(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                          QFileDevice::ExeOwner);
  // Each variable's old value is kept before it is replaced, so the destructor restores exactly
  // what was there.
  savedHome_ = swapEnv("HOME", home());
  savedConfig_ = swapEnv("XDG_CONFIG_HOME", configHome());
  savedData_ = swapEnv("XDG_DATA_HOME", dataHome());
  savedRuntime_ = swapEnv("XDG_RUNTIME_DIR", runtimeDir());
  // Made by what writes there, as the user's own would be.
  savedState_ = swapEnv("XDG_STATE_HOME", stateHome());
  // QSettings reads the config folder once per process; point it at ours.
  QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, configHome());
}

// Puts back the saved values; root_'s destructor then removes the temporary folders.
TestEnvironment::~TestEnvironment() {
  restoreEnv("HOME", savedHome_);
  restoreEnv("XDG_CONFIG_HOME", savedConfig_);
  restoreEnv("XDG_DATA_HOME", savedData_);
  restoreEnv("XDG_RUNTIME_DIR", savedRuntime_);
  restoreEnv("XDG_STATE_HOME", savedState_);
}

QString TestEnvironment::home() const { return root_.filePath(QStringLiteral("home")); }
QString TestEnvironment::configHome() const { return root_.filePath(QStringLiteral("config")); }
QString TestEnvironment::dataHome() const { return root_.filePath(QStringLiteral("data")); }
QString TestEnvironment::runtimeDir() const { return root_.filePath(QStringLiteral("runtime")); }
QString TestEnvironment::stateHome() const { return root_.filePath(QStringLiteral("state")); }
// An empty profile gives the plain file name; a profile "x" inserts "-x" before ".ini".
QString TestEnvironment::settingsFile(const QString& profile) const {
  return configHome() + QStringLiteral("/Quorvan/Tarnwick") +
         (profile.isEmpty() ? QString() : QLatin1Char('-') + profile) + QStringLiteral(".ini");
}

// Reads only the file of the default profile, under the group the code under test writes; a
// missing file or key gives the marker text, so a test can tell absent from empty.
QString TestEnvironment::storedSetting(const QString& key) const {
  QSettings file(settingsFile(), QSettings::IniFormat);
  return file.value(QStringLiteral("Tarnwick/") + key, QStringLiteral("<absent>")).toString();
}

// sync() writes the file before returning, so the code under test reads the values at once.
void TestEnvironment::writeSettings(const QList<QPair<QString, QString>>& values, const QString& profile) const {
  QSettings file(settingsFile(profile), QSettings::IniFormat);
  file.beginGroup(QStringLiteral("Tarnwick"));
  for (const auto& [key, value] : values) file.setValue(key, value);
  file.endGroup();
  file.sync();
}

// Registers this object for its whole life; the destructor clears the handler with nullptr rather
// than putting back an earlier one.
RecordingMessages::RecordingMessages() { setUserMessages(this); }
RecordingMessages::~RecordingMessages() { setUserMessages(nullptr); }

// Records the text with the extra lines joined on, always with the warning icon, then runs onShow
// as if the box were open.
void RecordingMessages::errorBox(const QString& text, const QString& extraLines, const QString& details) {
  shown.append({true, text + extraLines, Icon::Warning, details});
  if (onShow) onShow();
}

void RecordingMessages::message(const QString& text, Icon icon, const QString& details) {
  shown.append({false, text, icon, details});
  if (onShow) onShow();
}

// Owner and start folder are ignored; the answer is whatever chosenFolder holds, empty unless the
// test set it.
QString RecordingMessages::chooseFolder(QWidget*, const QString& title, const QString&) {
  pickerTitles << title;
  return chosenFolder;
}

// The question is recorded before onShow runs, so the hook already sees it in questions.
QString RecordingMessages::askText(QWidget*, const QString& title, const QString&,
                                   const QString& start) {
  questions.append({title, start});
  if (onShow) onShow();
  return textAnswer;
}

// Unlike the boxes and questions, the pickers do not run onShow.
QString RecordingMessages::chooseSaveFile(QWidget*, const QString& title, const QString&,
                                          const QString&) {
  pickerTitles << title;
  return chosenFile;
}

// Answers with answerYes, which is false unless the test set it.
bool RecordingMessages::askYesNo(QWidget*, const QString& question) {
  yesNoQuestions << question;
  if (onShow) onShow();
  return answerYes;
}
