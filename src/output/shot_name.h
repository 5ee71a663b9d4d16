#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>

#include <optional>

// The locale's short date with a four-digit year, a blank and its long time without a
// time-zone name: "5/20/2013 3:04:05 PM" in en_US.
QString DateTimeText(const QDateTime& when, const QLocale& locale);

// The locale's general date form of a local date and time: DateTimeText, but the date alone
// at exactly midnight.
QString GeneralDateText(const QDateTime& when, const QLocale& locale);

// "SS " + the general date text with every "/" and then every ":" as a blank, without the
// extension: "SS 5 20 2013 3 04 05 PM" in en_US.
QString ShotBaseName(const QDateTime& when, const QLocale& locale);

// "SS " + the date and time as "yyyy-MM-dd HH-mm-ss", without the extension:
// "SS 2026-12-12 16-22-33". Such names sort by time as plain text.
QString SortableShotBaseName(const QDateTime& when);

// The local date and time that a shot file's name tells, in either name style: the name
// ShotBaseName builds in `locale` (the date alone means midnight) or SortableShotBaseName's,
// then an optional copy number " (2)", " (3)", ..., then ".JPG" or ".BMP". Nothing for any
// other name.
std::optional<QDateTime> ShotTimeFromName(const QString& fileName,
                                          const QLocale& locale = QLocale());

// The folder and a file name joined by exactly one "/".
QString JoinFolder(const QString& folder, const QString& fileName);

// The path of a shot that is not in the folder yet: baseName + extension, or, when that is
// taken, baseName + " (2)" + extension, " (3)", and so on.
QString FreeShotPath(const QString& folder, const QString& baseName, const QString& extension);
