#pragma once

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QTime>

#include <optional>

// The per-user settings: every value is text under "Quorvan" / "Tarnwick", kept in
// $XDG_CONFIG_HOME/Quorvan/Tarnwick.ini, group [Tarnwick] (Tarnwick-NAME.ini for the
// profile NAME, see core/profile.h). Each key, its default and its conversion are declared
// once, in settings.cpp.
namespace settings {

inline constexpr const char* kApplication = "Quorvan";
inline constexpr const char* kSection = "Tarnwick";

enum class Key {
  Path,
  OftenIndex,
  BackupSwitch,
  PredefinedDimension,
  Height,
  Width,
  OptJPG,
  Slider1,
  WindowsStartup,
  Minimized,
  ShowAgain,
  Camera,
  KeepDays,
  MinFreeMB,
  CaptureFrom,
  CaptureTo,
  CaptureDays,
  TimeStamp,
  NameStyle,
  PublishTo,
  PublishWhat,
  PublishLatestName,
  PublishEvery,
  PublishPasswordFile,
  PublishKeyFile,
  PublishCommand,
  PublishFilms,
};

// The key's name in the store, e.g. "Windows Startup".
QString name(Key key);

// The path of the settings file of the current user and profile.
QString filePath();

// Values that this run reads in place of the stored ones (the command line's options for
// one run); they are never stored and the file is not touched. Set once, at start.
void SetRunValues(const QMap<Key, QString>& values);

// Writes the value and syncs it to disk before returning.
void SaveSetting(Key key, const QString& value);

// The run's value when it has one; else the stored text, or the table's default as text
// when the key is absent. A value of a converted key that does not convert (or an
// "OftenIndex" outside 1 to 14) also reads as the default, so every caller gets text that
// converts.
QString GetSetting(Key key);

// The converted forms the table declares.
int GetIntSetting(Key key);      // "Slider1", "OftenIndex", "KeepDays", "MinFreeMB", "PublishEvery"
bool GetBoolSetting(Key key);    // "OptJPG", "PublishFilms"
double GetNumberSetting(Key key);  // "ShowAgain"
std::optional<QTime> GetTimeSetting(Key key);  // "CaptureFrom", "CaptureTo": nothing when ""
QList<int> GetWeekdaysSetting(Key key);        // "CaptureDays": 1 (Monday) to 7
QStringList GetCommandSetting(Key key);        // "PublishCommand": the program and its arguments

// Truth value as text, the way the store keeps it: "True" / "False".
QString boolText(bool value);

}  // namespace settings
