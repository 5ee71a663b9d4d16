#include "output/shot_name.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace {

// Widens a two-digit year to four digits and drops the time-zone name; quoted text stays.
QString GeneralFormat(const QString& format) {
  QString result;
  bool quoted = false;
  for (qsizetype i = 0; i < format.size();) {
    const QChar letter = format.at(i);
    if (letter == QLatin1Char('\'') || quoted) {
      if (letter == QLatin1Char('\'')) quoted = !quoted;
      result += letter;
      ++i;
      continue;
    }
    qsizetype run = 1;
    while (i + run < format.size() && format.at(i + run) == letter) ++run;
    if (letter == QLatin1Char('y') && run == 2) {
      result += QLatin1String("yyyy");
    } else if (letter == QLatin1Char('t')) {
      // The blank that set the zone apart goes with it.
      if (result.endsWith(QLatin1Char(' '))) {
        result.chop(1);
      } else if (i + run < format.size() && format.at(i + run) == QLatin1Char(' ')) {
        ++run;
      }
    } else {
      result += format.mid(i, run);
    }
    i += run;
  }
  return result.trimmed();
}

// A format whose text has been through ShotBaseName's changes; quoted text changes too, as
// the built name's does.
QString ShotFormat(QString format) {
  format.replace(QChar(0x202F), QLatin1Char(' '));
  format.replace(QChar(0x00A0), QLatin1Char(' '));
  format.replace(QLatin1Char('/'), QLatin1Char(' '));
  format.replace(QLatin1Char(':'), QLatin1Char(' '));
  return format;
}

// Newer locale data puts a narrow no-break space before AM/PM; names and stamps get a blank.
QString PlainBlanks(QString text) {
  text.replace(QChar(0x202F), QLatin1Char(' '));
  text.replace(QChar(0x00A0), QLatin1Char(' '));
  return text;
}

QString DateText(const QDate& date, const QLocale& locale) {
  return PlainBlanks(locale.toString(date, GeneralFormat(locale.dateFormat(QLocale::ShortFormat))));
}

QString TimeText(const QTime& time, const QLocale& locale) {
  return PlainBlanks(locale.toString(time, GeneralFormat(locale.timeFormat(QLocale::LongFormat))));
}

const QString kSortableFormat = QStringLiteral("yyyy-MM-dd HH-mm-ss");

// The time a sortable stamp tells, "2013-05-20 15-04-05" and nothing else (every digit in
// place, a real date and time); invalid otherwise. Read digit by digit: a folder holds
// many thousands of names, and Qt's general parser takes twenty times as long.
QDateTime SortableStampTime(const QString& stamp) {
  static constexpr char kShape[] = "dddd-dd-dd dd-dd-dd";
  if (stamp.size() != qsizetype(sizeof(kShape) - 1)) return {};
  int fields[6] = {};
  int field = 0;
  for (qsizetype i = 0; i < stamp.size(); ++i) {
    const char16_t c = stamp.at(i).unicode();
    if (kShape[i] != 'd') {
      if (c != char16_t(kShape[i])) return {};
      ++field;
    } else if (c >= u'0' && c <= u'9') {
      fields[field] = fields[field] * 10 + (c - u'0');
    } else {
      return {};
    }
  }
  const QDate date(fields[0], fields[1], fields[2]);
  const QTime time(fields[3], fields[4], fields[5]);
  if (!date.isValid() || !time.isValid()) return {};
  return QDateTime(date, time);
}

// The time a base name (no copy number, no extension) tells in either style; invalid when
// none. A regional parse counts only when the time builds the very same name again, so
// that stray blanks, missing zeros or out-of-range numbers are not shots.
QDateTime BaseNameTime(const QString& baseName, const QLocale& locale) {
  const QString prefix = QStringLiteral("SS ");
  if (!baseName.startsWith(prefix)) return {};
  const QString stamp = baseName.mid(prefix.size());
  if (const QDateTime sortable = SortableStampTime(stamp); sortable.isValid()) return sortable;
  const QString dateFormat = ShotFormat(GeneralFormat(locale.dateFormat(QLocale::ShortFormat)));
  const QString timeFormat = ShotFormat(GeneralFormat(locale.timeFormat(QLocale::LongFormat)));
  QDateTime regional = locale.toDateTime(stamp, dateFormat + QLatin1Char(' ') + timeFormat);
  if (!regional.isValid()) regional = QDateTime(locale.toDate(stamp, dateFormat), QTime(0, 0));
  if (regional.isValid() && ShotBaseName(regional, locale) == baseName) return regional;
  return {};
}

}  // namespace

QString DateTimeText(const QDateTime& when, const QLocale& locale) {
  return DateText(when.date(), locale) + QLatin1Char(' ') + TimeText(when.time(), locale);
}

QString GeneralDateText(const QDateTime& when, const QLocale& locale) {
  const QTime time = when.time();
  if (time.hour() == 0 && time.minute() == 0 && time.second() == 0) return DateText(when.date(), locale);
  return DateTimeText(when, locale);
}

QString ShotBaseName(const QDateTime& when, const QLocale& locale) {
  QString stamp = GeneralDateText(when, locale);
  stamp.replace(QLatin1Char('/'), QLatin1Char(' '));
  stamp.replace(QLatin1Char(':'), QLatin1Char(' '));
  return QStringLiteral("SS ") + stamp;
}

QString SortableShotBaseName(const QDateTime& when) {
  return QStringLiteral("SS ") + when.toString(kSortableFormat);
}

std::optional<QDateTime> ShotTimeFromName(const QString& fileName, const QLocale& locale) {
  static const QRegularExpression shot(
      QStringLiteral(R"(^(SS .+?)(?: \(([1-9][0-9]*)\))?\.(?:JPG|BMP)$)"));
  const QRegularExpressionMatch match = shot.match(fileName);
  if (!match.hasMatch()) return std::nullopt;
  // FreeShotPath numbers copies from 2.
  if (match.hasCaptured(2) && match.captured(2) == QLatin1String("1")) return std::nullopt;
  const QDateTime when = BaseNameTime(match.captured(1), locale);
  if (!when.isValid()) return std::nullopt;
  return when;
}

QString JoinFolder(const QString& folder, const QString& fileName) {
  QString joined = folder;
  while (joined.endsWith(QLatin1Char('/'))) joined.chop(1);
  return joined + QLatin1Char('/') + fileName;
}

QString FreeShotPath(const QString& folder, const QString& baseName, const QString& extension) {
  QString path = JoinFolder(folder, baseName + extension);
  for (int copy = 2; QFileInfo::exists(path); ++copy) {
    path = JoinFolder(folder, baseName + QStringLiteral(" (%1)").arg(copy) + extension);
  }
  return path;
}
