/*
 * Stores and reads the program's settings as text in a per-profile INI file. One table gives each
 * key its stored name, default, conversion and range. GetSetting takes the run value from
 * SetRunValues first, else the stored value, and replaces any text that fails converts() with the
 * table's default. Most typed getters then parse that text and dereference the result, relying on
 * the default to convert. SaveSetting writes through a fresh QSettings on each call and syncs it.
 */
#include "core/settings.h"
#include "core/settings_check.h"

#include <QSettings>
#include <QStringList>
#include <QUrl>

#include <array>
#include <optional>

#include "core/day_times.h"
#include "core/exec_line.h"
#include "core/numbers.h"
#include "core/profile.h"
#include "core/routines.h"

namespace settings {
namespace {

enum class Conversion {
  Text, Integer, Truth, Number, Choice, TimeOfDay, Weekdays, Destination, FileName, CommandLine
};

struct KeySpec {
  Key key;
  const char* name;
  Conversion conversion;
  const char* defaultValue;  // nullptr: computed (the desktop folder)
  int minimum;
  int maximum;
  const char* choices = nullptr;  // Choice: the words allowed, "|" between them
};

// The whole table of keys. Text keys are used as stored; converted keys fall back to
// the default when a hand-edited value does not convert or is out of range. The defaults
// of the keys from "KeepDays" on switch their options off.
constexpr std::array<KeySpec, 27> kTable{{
    {Key::Path, "Path", Conversion::Text, nullptr, 0, 0},
    {Key::OftenIndex, "OftenIndex", Conversion::Integer, "2", 1, 14},
    {Key::BackupSwitch, "BackupSwitch", Conversion::Text, "On", 0, 0},
    {Key::PredefinedDimension, "PredefinedDimension", Conversion::Text, "On", 0, 0},
    {Key::Height, "Height", Conversion::Text, "320", 0, 0},
    {Key::Width, "Width", Conversion::Text, "240", 0, 0},
    {Key::OptJPG, "OptJPG", Conversion::Truth, "True", 0, 0},
    {Key::Slider1, "Slider1", Conversion::Integer, "85", -2147483647, 2147483647},
    {Key::WindowsStartup, "Windows Startup", Conversion::Text, "Off", 0, 0},
    {Key::Minimized, "Minimized", Conversion::Text, "Off", 0, 0},
    {Key::ShowAgain, "ShowAgain", Conversion::Number, "0", 0, 0},
    {Key::Camera, "Camera", Conversion::Text, "", 0, 0},
    {Key::KeepDays, "KeepDays", Conversion::Integer, "0", 0, 3650},
    {Key::MinFreeMB, "MinFreeMB", Conversion::Integer, "0", 0, 1000000},
    {Key::CaptureFrom, "CaptureFrom", Conversion::TimeOfDay, "", 0, 0},
    {Key::CaptureTo, "CaptureTo", Conversion::TimeOfDay, "", 0, 0},
    {Key::CaptureDays, "CaptureDays", Conversion::Weekdays, "", 0, 0},
    {Key::TimeStamp, "TimeStamp", Conversion::Choice, "Off", 0, 0, "On|Off"},
    {Key::NameStyle, "NameStyle", Conversion::Choice, "Regional", 0, 0, "Regional|Sortable"},
    {Key::PublishTo, "PublishTo", Conversion::Destination, "", 0, 0},
    {Key::PublishWhat, "PublishWhat", Conversion::Choice, "Shots", 0, 0, "Shots|Latest|Both"},
    {Key::PublishLatestName, "PublishLatestName", Conversion::FileName, "latest.jpg", 0, 0},
    {Key::PublishEvery, "PublishEvery", Conversion::Integer, "0", 0, 10080},
    {Key::PublishPasswordFile, "PublishPasswordFile", Conversion::Text, "", 0, 0},
    {Key::PublishKeyFile, "PublishKeyFile", Conversion::Text, "", 0, 0},
    {Key::PublishCommand, "PublishCommand", Conversion::CommandLine, "", 0, 0},
    {Key::PublishFilms, "PublishFilms", Conversion::Truth, "False", 0, 0},
}};

// A linear search over the table. Every Key must have a row, since falling off the loop is marked
// unreachable.
const KeySpec& entryFor(Key key) {
  for (const KeySpec& entry : kTable) {
    if (entry.key == key) return entry;
  }
  Q_UNREACHABLE();
}

// Only Path lacks a default string, so its default is the desktop folder with a trailing "/",
// looked up on each call.
QString defaultText(const KeySpec& entry) {
  return entry.defaultValue ? QString::fromUtf8(entry.defaultValue) : GetDesktopPath();
}

// Filled by SetRunValues. A key present here is never read from the file, even when its run value
// is empty.
QMap<Key, QString> runValues;

// For the profile "garden" the file name is "Tarnwick-garden", under "Quorvan" in user scope; the
// default profile uses "Tarnwick". Each call builds a new QSettings on that file.
QSettings openStore() {
  const QString profile = CurrentProfile();
  const QString file = profile.isEmpty() ? QString::fromUtf8(kSection)
                                         : QStringLiteral("%1-%2").arg(QString::fromUtf8(kSection), profile);
  return QSettings(QSettings::IniFormat, QSettings::UserScope, QString::fromUtf8(kApplication), file);
}

// Any number text is accepted and then rounded: "2.5" gives 2, while "14.6" gives 15, which fails
// for OftenIndex and its range of 1 to 14.
std::optional<int> parseInteger(const QString& text, int minimum, int maximum) {
  const std::optional<double> number = ParseNumber(text);
  if (!number) return std::nullopt;
  return RoundToInt(*number, minimum, maximum);
}

// Besides True and False in any letter case, a number converts: "0" gives false, and "-1" or "0.5"
// gives true.
std::optional<bool> parseTruth(const QString& text) {
  const QString trimmed = text.trimmed();
  if (trimmed.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0) return true;
  if (trimmed.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0) return false;
  if (const std::optional<double> number = ParseNumber(trimmed)) return *number != 0.0;
  return std::nullopt;
}

// A folder to publish to: file:///path/, or ftp, ftps, sftp, http or https with a host. A
// password in it would be kept in the settings file: such a value does not convert.
bool isDestination(const QString& text) {
  if (text.isEmpty()) return true;
  const QUrl url(text);
  static const QStringList schemes{QStringLiteral("file"), QStringLiteral("ftp"), QStringLiteral("ftps"),
                                   QStringLiteral("sftp"), QStringLiteral("http"), QStringLiteral("https")};
  if (!url.isValid() || !schemes.contains(url.scheme()) || !url.password().isEmpty()) return false;
  if (url.scheme() == QLatin1String("file")) return url.host().isEmpty() && url.path().startsWith(QLatin1Char('/'));
  return !url.host().isEmpty();
}

// Rejects empty text, any "/", "." and "..", so the value cannot name a path.
bool isFileName(const QString& text) {
  return !text.isEmpty() && !text.contains(QLatin1Char('/')) && text != QLatin1String(".") &&
         text != QLatin1String("..");
}

// There is one check per conversion. Choice compares case-sensitively against the words split at
// "|", so "on" fails for TimeStamp.
bool converts(const KeySpec& entry, const QString& text) {
  switch (entry.conversion) {
    case Conversion::Text: return true;
    case Conversion::Integer: return parseInteger(text, entry.minimum, entry.maximum).has_value();
    case Conversion::Truth: return parseTruth(text).has_value();
    case Conversion::Number: return ParseNumber(text).has_value();
    case Conversion::Choice:
      return QString::fromUtf8(entry.choices).split(QLatin1Char('|')).contains(text);
    case Conversion::TimeOfDay: return text.isEmpty() || ParseTimeOfDay(text).has_value();
    case Conversion::Weekdays: return ParseWeekdays(text).has_value();
    case Conversion::Destination: return isDestination(text);
    case Conversion::FileName: return isFileName(text);
    // Empty text converts, and GetCommandSetting returns an empty list for it without calling
    // SplitExecLine.
    case Conversion::CommandLine: return text.isEmpty() || SplitExecLine(text).has_value();
  }
  return false;
}

// A hand-edited value with an unquoted comma comes back as a list; it is still one text.
QString storedText(const QVariant& value) {
  if (value.userType() == QMetaType::QStringList) return value.toStringList().join(QLatin1Char(','));
  return value.toString();
}

}  // namespace

QString name(Key key) { return QString::fromUtf8(entryFor(key).name); }

QString filePath() { return openStore().fileName(); }

bool Accepts(Key key, const QString& text) { return converts(entryFor(key), text); }

// Writes only to the file, not to runValues, so a key overridden for this run keeps reading its
// run value.
void SaveSetting(Key key, const QString& value) {
  QSettings store = openStore();
  store.beginGroup(kSection);
  store.setValue(name(key), value);
  store.endGroup();
  store.sync();
  // A failure is only logged; the caller is not told.
  if (store.status() != QSettings::NoError) {
    qWarning("Tarnwick: could not write the setting %s to %s", qPrintable(name(key)),
             qPrintable(store.fileName()));
  }
}

void SetRunValues(const QMap<Key, QString>& values) { runValues = values; }

// For example, a stored OftenIndex of "20" fails the 1 to 14 range and reads as "2". An absent key
// returns its default without the conversion check.
QString GetSetting(Key key) {
  const KeySpec& entry = entryFor(key);
  QString text = runValues.value(key);
  if (!runValues.contains(key)) {
    QSettings store = openStore();
    store.beginGroup(kSection);
    const QVariant value = store.value(name(key));
    if (!value.isValid()) return defaultText(entry);
    text = storedText(value);
  }
  return converts(entry, text) ? text : defaultText(entry);
}

// Pass only keys whose conversion is Integer: GetSetting vouches only for them that the text
// parses within the table's range.
int GetIntSetting(Key key) {
  const KeySpec& entry = entryFor(key);
  return *parseInteger(GetSetting(key), entry.minimum, entry.maximum);
}

bool GetBoolSetting(Key key) { return *parseTruth(GetSetting(key)); }

double GetNumberSetting(Key key) { return *ParseNumber(GetSetting(key)); }

std::optional<QTime> GetTimeSetting(Key key) { return ParseTimeOfDay(GetSetting(key)); }

QList<int> GetWeekdaysSetting(Key key) { return *ParseWeekdays(GetSetting(key)); }

QStringList GetCommandSetting(Key key) {
  const QString text = GetSetting(key);
  return text.isEmpty() ? QStringList() : *SplitExecLine(text);
}

QString boolText(bool value) { return value ? QStringLiteral("True") : QStringLiteral("False"); }

}  // namespace settings
