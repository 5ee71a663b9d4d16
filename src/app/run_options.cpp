/*
 * Turns the run options of --headless and --shot into settings values for one run. One table pairs
 * each option's name, value name and help text with a reader. RunOptions builds the parser's
 * options from the table, and RunOptionsGiven names the ones that were set. ReadRunOptions hands
 * each set value to its reader in table order and stops at the first reader that returns a reason.
 * A reader either inserts the keys it stands for into the shared map and returns "", or returns
 * one sentence and inserts nothing. The parser must have been given RunOptions() before the other
 * two are called.
 */
#include "app/run_options.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>
#include <QUrl>

#include "capture/camera_input.h"
#include "dimensions/dimension.h"
#include "schedule/intervals.h"

using settings::Key;

namespace {

using Values = QMap<Key, QString>;

QString quoted(const QString& value) { return QLatin1Char('"') + value + QLatin1Char('"'); }

QString readFolder(const QString& value, Values* values) {
  // An option written as "--folder=" arrives here with an empty value.
  if (value.isEmpty()) return QStringLiteral("--folder needs a folder.");
  const QFileInfo folder(value);
  if (folder.exists() && !folder.isDir()) return QStringLiteral("--folder %1 is not a folder.").arg(quoted(value));
  // Made absolute here: a service's working folder is not the shell's. Like a folder picked
  // in the window, it ends with a separator. A folder that is not there yet is told at each
  // shot, as the stored one is (a disk mounted later).
  QString path = folder.absoluteFilePath();
  // For example, "shots" given from /home/u becomes "/home/u/shots/"; "/" already ends in the
  // separator and stays as it is.
  if (!path.endsWith(QLatin1Char('/'))) path += QLatin1Char('/');
  values->insert(Key::Path, path);
  return {};
}

// Matches the value against the seconds of each interval text, in list order. The setting keeps
// the row plus one, so a match in row 0 stores "1".
QString readInterval(const QString& value, Values* values) {
  const QStringList texts = IntervalTexts();
  QStringList allowed;
  for (qsizetype row = 0; row < texts.size(); ++row) {
    const QString seconds = QString::number(IntervalSeconds(texts[row]));
    // The comparison is on text: "010" does not match "10".
    if (value.trimmed() == seconds) {
      values->insert(Key::OftenIndex, QString::number(row + 1));
      return {};
    }
    allowed << seconds;
  }
  // All allowed values but the last are joined by commas, and the last follows "or".
  return QStringLiteral("--interval takes one of %1 or %2 seconds, not %3.")
      .arg(allowed.mid(0, allowed.size() - 1).join(QStringLiteral(", ")), allowed.last(), quoted(value));
}

QString readCamera(const QString& value, Values* values) {
  if (value.isEmpty()) return QStringLiteral("--camera needs a camera (see --list-cameras).");
  QString camera = value;
  if (!value.startsWith(QLatin1String("/dev/")) && QFileInfo(value).isFile()) {
    // A video file's path, as the Camera menu takes it.
    camera = QUrl::fromLocalFile(QFileInfo(value).absoluteFilePath()).toString(QUrl::FullyEncoded);
  } else if (value.startsWith(QLatin1Char('/')) && !value.startsWith(QLatin1String("/dev/"))) {
    // Any other absolute path outside /dev/ is refused. Paths under /dev/ pass unchecked, as do
    // display names and "test".
    return QStringLiteral("--camera %1: there is no such video file.").arg(quoted(value));
  } else if (value.contains(QLatin1String("://")) && !IsCameraAddress(value)) {
    return QStringLiteral("--camera %1 is no camera: give a name from --list-cameras, test, a /dev/ path "
                          "or an rtsp://, http://, https:// or file:// address.")
        .arg(quoted(value));
  }
  values->insert(Key::Camera, camera);
  return {};
}

QString readSize(const QString& value, Values* values) {
  // Width first, as people write a size; the settings keep the height first.
  const QStringList sides = value.split(QRegularExpression(QStringLiteral("[xX]")));
  // "640x480" splits into two sides; "640" or "640x480x2" do not, and both sides then count as
  // wrong.
  const std::optional<int> width = sides.size() == 2 ? CustomDimensionValue(sides[0]) : std::nullopt;
  const std::optional<int> height = sides.size() == 2 ? CustomDimensionValue(sides[1]) : std::nullopt;
  if (!width || !height) {
    return QStringLiteral("--size takes WIDTHxHEIGHT, two whole numbers from 1 to 20000 such as 640x480, "
                          "not %1.")
        .arg(quoted(value));
  }
  // Both sides are inserted only once both are valid, so the map never gets just one of them.
  values->insert(Key::Width, QString::number(*width));
  values->insert(Key::Height, QString::number(*height));
  return {};
}

QString readFormat(const QString& value, Values* values) {
  // " JPG " is accepted as jpg; the message still quotes the value as it was given.
  const QString format = value.trimmed().toLower();
  if (format != QLatin1String("jpg") && format != QLatin1String("bmp")) {
    return QStringLiteral("--format takes jpg or bmp, not %1.").arg(quoted(value));
  }
  // A single flag holds the format: true for jpg, false for bmp.
  values->insert(Key::OptJPG, settings::boolText(format == QLatin1String("jpg")));
  return {};
}

QString readQuality(const QString& value, Values* values) {
  // The anchored pattern rejects signs, spaces inside the number and more than three digits.
  // Values from 101 to 999 pass it and are caught by the toInt() check.
  static const QRegularExpression digits(QRegularExpression::anchoredPattern(QStringLiteral("\\d{1,3}")));
  const QString number = value.trimmed();
  if (!digits.match(number).hasMatch() || number.toInt() > 100) {
    return QStringLiteral("--quality takes a whole number from 0 to 100, not %1.").arg(quoted(value));
  }
  // "007" is stored as "7".
  values->insert(Key::Slider1, QString::number(number.toInt()));
  return {};
}

// One row of the table: the option's name, the placeholder shown in help, the help text, and the
// reader of its value.
struct RunOption {
  const char* name;
  const char* valueName;
  const char* help;
  QString (*read)(const QString& value, Values* values);
};

// This order is the order RunOptionsGiven lists the options in and the order they are checked in.
constexpr RunOption kRunOptions[] = {
    {"folder", "DIR", "With --headless or --shot: saves into DIR, for this run only.", readFolder},
    {"interval", "SECONDS", "With --headless: a shot every SECONDS (5, 10, 30, 60, ... 86400), for this run only.",
     readInterval},
    {"camera", "CAMERA", "With --headless or --shot: this camera (see --list-cameras), for this run only.",
     readCamera},
    {"size", "WxH", "With --headless or --shot: fits shots into W pixels by H, for this run only.", readSize},
    {"format", "jpg|bmp", "With --headless or --shot: JPEG or BMP, for this run only.", readFormat},
    {"quality", "N", "With --headless or --shot: JPEG quality 0 to 100, for this run only.", readQuality},
};

}  // namespace

QList<QCommandLineOption> RunOptions() {
  QList<QCommandLineOption> options;
  for (const RunOption& option : kRunOptions) {
    options.append(QCommandLineOption(QString::fromLatin1(option.name), QString::fromUtf8(option.help),
                                      QString::fromLatin1(option.valueName)));
  }
  return options;
}

QStringList RunOptionsGiven(const QCommandLineParser& parser) {
  QStringList given;
  for (const RunOption& option : kRunOptions) {
    if (parser.isSet(QString::fromLatin1(option.name))) given << QString::fromLatin1(option.name);
  }
  return given;
}

// The first wrong value is found in table order, not command-line order. Values read from earlier
// rows stay in `values`.
QString ReadRunOptions(const QCommandLineParser& parser, QMap<Key, QString>* values) {
  for (const RunOption& option : kRunOptions) {
    const QString name = QString::fromLatin1(option.name);
    if (!parser.isSet(name)) continue;
    const QString wrong = option.read(parser.value(name), values);
    if (!wrong.isEmpty()) return wrong;
  }
  return {};
}
