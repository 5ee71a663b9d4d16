/*
 * Checks CaptureHours, a daily window of times with optional week days, through table-driven Qt
 * tests. allows() says whether a moment falls inside the window, and resumes() gives the next
 * allowed moment, which resumeText() puts into words. FromSettings() builds the hours from stored
 * strings. Moments come from On(), which counts days from a Monday, and windows come from Hours(),
 * which leaves a time unset when its text is empty.
 */
#include <QtTest>

#include "core/settings.h"
#include "schedule/capture_hours.h"
#include "support/test_env.h"

using settings::Key;

namespace {

// 14 December 2026 is a Monday.
QDateTime On(int day, const QString& time) {
  // Day 1 is that Monday, day 7 the Sunday after it and day 8 the next Monday; a time not in HH:mm
  // form gives an invalid QTime.
  return QDateTime(QDate(2026, 12, 13 + day), QTime::fromString(time, "HH:mm"));
}

// An empty text leaves that end of the window as CaptureHours has it by default, which the rows
// below use for no time limit.
CaptureHours Hours(const QString& from, const QString& to, const QList<int>& days = {}) {
  CaptureHours hours;
  if (!from.isEmpty()) hours.from = QTime::fromString(from, "HH:mm");
  if (!to.isEmpty()) hours.to = QTime::fromString(to, "HH:mm");
  hours.days = days;
  return hours;
}

// Day numbers run from 1 for Monday to 7 for Sunday, as the Sunday-only row with {7} shows.
const QList<int> kWorkingDays = {1, 2, 3, 4, 5};

}  // namespace

class CaptureHoursTest : public QObject {
  Q_OBJECT

 private slots:
  void allows_data();
  void allows();
  void resumes_data();
  void resumes();
  void theStoredHoursAreRead_data();
  void theStoredHoursAreRead();
};

void CaptureHoursTest::allows_data() {
  QTest::addColumn<CaptureHours>("hours");
  QTest::addColumn<QDateTime>("when");
  QTest::addColumn<bool>("allowed");
  // The start is inside and the end outside: 07:00 is allowed, 19:00 is not, and 18:59 is the last
  // allowed minute.
  const CaptureHours day = Hours("07:00", "19:00");
  QTest::newRow("day: before") << day << On(1, "06:59") << false;
  QTest::newRow("day: at the start") << day << On(1, "07:00") << true;
  QTest::newRow("day: last minute") << day << On(1, "18:59") << true;
  QTest::newRow("day: at the end") << day << On(1, "19:00") << false;
  // A start later than the end wraps past midnight, so the window runs from 22:00 to 06:00 the
  // next day: 00:00 and 05:59 are inside, noon is not.
  const CaptureHours night = Hours("22:00", "06:00");
  QTest::newRow("night: evening") << night << On(1, "23:30") << true;
  QTest::newRow("night: after midnight") << night << On(2, "05:59") << true;
  QTest::newRow("night: at its end") << night << On(2, "06:00") << false;
  QTest::newRow("night: noon") << night << On(2, "12:00") << false;
  QTest::newRow("night: at midnight") << night << On(2, "00:00") << true;
  // Working nights: Monday night to Friday night. The early hours of Saturday belong to
  // Friday's night; those of Monday to Sunday's, which is not chosen.
  const CaptureHours workingNights = Hours("22:00", "06:00", kWorkingDays);
  QTest::newRow("working nights: Friday night") << workingNights << On(5, "23:00") << true;
  QTest::newRow("working nights: Saturday 03:00") << workingNights << On(6, "03:00") << true;
  QTest::newRow("working nights: Saturday night") << workingNights << On(6, "23:00") << false;
  QTest::newRow("working nights: Monday 03:00") << workingNights << On(1, "03:00") << false;
  QTest::newRow("working nights: Monday night") << workingNights << On(1, "22:00") << true;
  // With no times, the chosen days alone decide, each from 00:00 to its last minute.
  const CaptureHours weekdays = Hours("", "", kWorkingDays);
  QTest::newRow("days only: Friday 23:59") << weekdays << On(5, "23:59") << true;
  QTest::newRow("days only: Saturday 00:00") << weekdays << On(6, "00:00") << false;
  QTest::newRow("days only: Sunday") << weekdays << On(7, "12:00") << false;
  // Equal start and end mean the whole day, not an empty window.
  QTest::newRow("equal times: all day") << Hours("08:00", "08:00") << On(3, "03:00") << true;
  QTest::newRow("nothing chosen: always") << Hours("", "") << On(7, "03:00") << true;
}

void CaptureHoursTest::allows() {
  QFETCH(CaptureHours, hours);
  QFETCH(QDateTime, when);
  QFETCH(bool, allowed);
  QCOMPARE(hours.allows(when), allowed);
}

void CaptureHoursTest::resumes_data() {
  QTest::addColumn<CaptureHours>("hours");
  QTest::addColumn<QDateTime>("when");
  QTest::addColumn<QDateTime>("resumes");
  QTest::addColumn<QString>("text");
  // At 19:00 on Monday the day window has ended, so the next allowed moment is Tuesday 07:00,
  // which the text calls tomorrow.
  QTest::newRow("later today") << Hours("07:00", "19:00") << On(1, "05:10") << On(1, "07:00")
                               << "Outside capture hours. Capture resumes today at 07:00.";
  QTest::newRow("tomorrow") << Hours("07:00", "19:00") << On(1, "19:00") << On(2, "07:00")
                            << "Outside capture hours. Capture resumes tomorrow at 07:00.";
  QTest::newRow("tonight") << Hours("22:00", "06:00") << On(3, "06:00") << On(3, "22:00")
                           << "Outside capture hours. Capture resumes today at 22:00.";
  QTest::newRow("after the weekend") << Hours("07:30", "18:00", kWorkingDays) << On(5, "18:00") << On(8, "07:30")
                                     << "Outside capture hours. Capture resumes on Monday at 07:30.";
  // With no times, resumption on a working day starts at 00:00.
  QTest::newRow("days only, Saturday") << Hours("", "", kWorkingDays) << On(6, "10:00") << On(8, "00:00")
                                       << "Outside capture hours. Capture resumes on Monday at 00:00.";
  // From Monday 06:00 the only chosen night is six days on, Sunday at 22:00.
  QTest::newRow("Sunday nights only") << Hours("22:00", "06:00", {7}) << On(1, "06:00") << On(7, "22:00")
                                      << "Outside capture hours. Capture resumes on Sunday at 22:00.";
}

void CaptureHoursTest::resumes() {
  QFETCH(CaptureHours, hours);
  QFETCH(QDateTime, when);
  QFETCH(QDateTime, resumes);
  QFETCH(QString, text);
  // Each row must start outside the hours, and the moment returned must itself be allowed.
  QVERIFY(!hours.allows(when));
  QCOMPARE(hours.resumes(when), resumes);
  QVERIFY(hours.allows(resumes));
  QCOMPARE(hours.resumeText(when), text);
}

void CaptureHoursTest::theStoredHoursAreRead_data() {
  QTest::addColumn<QString>("from");
  QTest::addColumn<QString>("to");
  QTest::addColumn<QString>("days");
  QTest::addColumn<bool>("allowedAtMondayNoon");
  QTest::addColumn<bool>("allowedAtSundayNoon");
  // Days are stored as English three-letter names joined by commas; each row is checked at Monday
  // and Sunday noon.
  QTest::newRow("nothing stored") << "" << "" << "" << true << true;
  QTest::newRow("office hours") << "08:00" << "17:00" << "Mon,Tue,Wed,Thu,Fri" << true << false;
  // One time without the other leaves capture allowed all day.
  QTest::newRow("one time alone is all day") << "08:00" << "" << "" << true << true;
  QTest::newRow("evenings") << "18:00" << "23:00" << "" << false << false;
  // Day names that do not convert leave no day limit, so both noons stay allowed.
  QTest::newRow("hand-edited days that do not convert") << "" << "" << "Mo,Sa" << true << true;
}

void CaptureHoursTest::theStoredHoursAreRead() {
  QFETCH(QString, from);
  QFETCH(QString, to);
  QFETCH(QString, days);
  QFETCH(bool, allowedAtMondayNoon);
  QFETCH(bool, allowedAtSundayNoon);
  TestEnvironment env;
  settings::SaveSetting(Key::CaptureFrom, from);
  settings::SaveSetting(Key::CaptureTo, to);
  settings::SaveSetting(Key::CaptureDays, days);
  const CaptureHours hours = CaptureHours::FromSettings();
  QCOMPARE(hours.allows(On(1, "12:00")), allowedAtMondayNoon);
  QCOMPARE(hours.allows(On(7, "12:00")), allowedAtSundayNoon);
}

QTEST_GUILESS_MAIN(CaptureHoursTest)
#include "test_capture_hours.moc"
