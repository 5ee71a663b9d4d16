/*
 * Drives OptionsDialog by clicking and typing into its named controls, then checks what the
 * settings file holds, read through TestEnvironment::storedSetting. init and cleanup give every
 * test its own environment and a RecordingMessages that collects the messages the dialog shows, so
 * a refused OK can be checked by its text. The tests cover the defaults, showing stored values,
 * storing on OK, turning options off, refusing each kind of wrong field, and Cancel storing
 * nothing.
 */
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

#include "core/settings.h"
#include "output/options_dialog.h"
#include "support/test_env.h"

using settings::Key;

namespace {

// The order of this list sets the order of Stored()'s result, which the tests compare whole.
const QList<QPair<Key, QString>> kKeys = {
    {Key::KeepDays, "KeepDays"},   {Key::MinFreeMB, "MinFreeMB"}, {Key::CaptureFrom, "CaptureFrom"},
    {Key::CaptureTo, "CaptureTo"}, {Key::CaptureDays, "CaptureDays"}, {Key::TimeStamp, "TimeStamp"},
    {Key::NameStyle, "NameStyle"},
};

// The seven keys as the settings file holds them.
QStringList Stored(const TestEnvironment& env) {
  QStringList values;
  // A key never written reads as "<absent>", as the refusal tests expect.
  for (const auto& [key, name] : kKeys) values << name + "=" + env.storedSetting(name);
  return values;
}

void Click(QWidget& dialog, const char* name) { QTest::mouseClick(Control<QAbstractButton>(dialog, name), Qt::LeftButton); }

void Type(QWidget& dialog, const char* name, const QString& text) {
  QLineEdit* field = Control<QLineEdit>(dialog, name);
  // Selecting first makes the typed text replace the field's contents, such as the default 500.
  field->selectAll();
  QTest::keyClicks(field, text);
}

}  // namespace

class OptionsDialogTest : public QObject {
  Q_OBJECT

 private slots:
  void init();
  void cleanup();
  void everythingIsOffAtFirst();
  void showsTheStoredOptions();
  void okStoresWhatWasChosen();
  void okTurnsOptionsOffAgain();
  void okRefusesAFieldThatIsWrong_data();
  void okRefusesAFieldThatIsWrong();
  void okRefusesNoDay();
  void cancelStoresNothing();

 private:
  // Held by pointer so that init can build a fresh one for each test and cleanup can drop it.
  std::unique_ptr<TestEnvironment> env_;
  std::unique_ptr<RecordingMessages> messages_;
};

void OptionsDialogTest::init() {
  env_ = std::make_unique<TestEnvironment>();
  messages_ = std::make_unique<RecordingMessages>();
}

void OptionsDialogTest::cleanup() {
  messages_.reset();
  env_.reset();
}

void OptionsDialogTest::everythingIsOffAtFirst() {
  OptionsDialog dialog;
  for (const char* box : {"KeepDaysCheck", "MinFreeCheck", "HoursCheck", "DaysCheck", "TimeStampCheck"}) {
    QVERIFY2(!Control<QCheckBox>(dialog, box)->isChecked(), box);
  }
  // A field stays disabled while its box is unticked.
  QVERIFY(!Control<QLineEdit>(dialog, "KeepDaysText")->isEnabled());
  // The guard's limit is ready for when it is switched on.
  QCOMPARE(Control<QLineEdit>(dialog, "MinFreeText")->text(), QString("500"));
  // Sunday shows as ticked but cannot be changed until the days box is ticked.
  QVERIFY(Control<QCheckBox>(dialog, "DaySun")->isChecked());
  QVERIFY(!Control<QCheckBox>(dialog, "DaySun")->isEnabled());
  QVERIFY(Control<QRadioButton>(dialog, "RegionalNames")->isChecked());
  QVERIFY(Control<QRadioButton>(dialog, "SortableNames")->text().contains(QRegularExpression(
      "^Sortable: SS \\d{4}-\\d\\d-\\d\\d \\d\\d-\\d\\d-\\d\\d\\.JPG$")));
}

void OptionsDialogTest::showsTheStoredOptions() {
  settings::SaveSetting(Key::KeepDays, "30");
  settings::SaveSetting(Key::MinFreeMB, "750");
  settings::SaveSetting(Key::CaptureFrom, "22:00");
  settings::SaveSetting(Key::CaptureTo, "6:00");
  settings::SaveSetting(Key::CaptureDays, "Mon,Fri");
  settings::SaveSetting(Key::TimeStamp, "On");
  settings::SaveSetting(Key::NameStyle, "Sortable");
  OptionsDialog dialog;
  QVERIFY(Control<QCheckBox>(dialog, "KeepDaysCheck")->isChecked());
  QCOMPARE(Control<QLineEdit>(dialog, "KeepDaysText")->text(), QString("30"));
  QVERIFY(Control<QLineEdit>(dialog, "KeepDaysText")->isEnabled());
  QVERIFY(Control<QCheckBox>(dialog, "MinFreeCheck")->isChecked());
  QCOMPARE(Control<QLineEdit>(dialog, "MinFreeText")->text(), QString("750"));
  QVERIFY(Control<QCheckBox>(dialog, "HoursCheck")->isChecked());
  QCOMPARE(Control<QLineEdit>(dialog, "FromText")->text(), QString("22:00"));
  // A stored "6:00" is shown with two-digit hours.
  QCOMPARE(Control<QLineEdit>(dialog, "ToText")->text(), QString("06:00"));
  QVERIFY(Control<QCheckBox>(dialog, "DaysCheck")->isChecked());
  QStringList ticked;
  for (const char* day : {"DayMon", "DayTue", "DayWed", "DayThu", "DayFri", "DaySat", "DaySun"}) {
    if (Control<QCheckBox>(dialog, day)->isChecked()) ticked << day;
  }
  QCOMPARE(ticked, QStringList({"DayMon", "DayFri"}));
  QVERIFY(Control<QCheckBox>(dialog, "TimeStampCheck")->isChecked());
  QVERIFY(Control<QRadioButton>(dialog, "SortableNames")->isChecked());
}

void OptionsDialogTest::okStoresWhatWasChosen() {
  OptionsDialog dialog;
  dialog.show();
  Click(dialog, "KeepDaysCheck");
  Type(dialog, "KeepDaysText", "90");
  Click(dialog, "MinFreeCheck");
  Click(dialog, "HoursCheck");
  Type(dialog, "FromText", "22:00");
  Type(dialog, "ToText", "6:30");
  Click(dialog, "DaysCheck");
  // All seven days start ticked, so these two clicks untick the weekend and leave Monday to
  // Friday.
  Click(dialog, "DaySat");
  Click(dialog, "DaySun");
  Click(dialog, "TimeStampCheck");
  Click(dialog, "SortableNames");
  Click(dialog, "OkButton");
  QCOMPARE(dialog.result(), int(QDialog::Accepted));
  QVERIFY(messages_->shown.isEmpty());
  // The guard keeps its default 500, and "6:30" is stored as "06:30".
  QCOMPARE(Stored(*env_), QStringList({"KeepDays=90", "MinFreeMB=500", "CaptureFrom=22:00", "CaptureTo=06:30",
                                       "CaptureDays=Mon,Tue,Wed,Thu,Fri", "TimeStamp=On", "NameStyle=Sortable"}));
}

void OptionsDialogTest::okTurnsOptionsOffAgain() {
  settings::SaveSetting(Key::KeepDays, "30");
  settings::SaveSetting(Key::MinFreeMB, "750");
  settings::SaveSetting(Key::CaptureFrom, "22:00");
  settings::SaveSetting(Key::CaptureTo, "06:00");
  settings::SaveSetting(Key::CaptureDays, "Mon");
  settings::SaveSetting(Key::TimeStamp, "On");
  settings::SaveSetting(Key::NameStyle, "Sortable");
  OptionsDialog dialog;
  dialog.show();
  // Each click unticks a stored option, and RegionalNames switches the naming back.
  for (const char* box : {"KeepDaysCheck", "MinFreeCheck", "HoursCheck", "DaysCheck", "TimeStampCheck", "RegionalNames"}) {
    Click(dialog, box);
  }
  Click(dialog, "OkButton");
  QCOMPARE(dialog.result(), int(QDialog::Accepted));
  // Options that are off are stored as 0, as empty text or as Off, not left out.
  QCOMPARE(Stored(*env_), QStringList({"KeepDays=0", "MinFreeMB=0", "CaptureFrom=", "CaptureTo=", "CaptureDays=",
                                       "TimeStamp=Off", "NameStyle=Regional"}));
}

void OptionsDialogTest::okRefusesAFieldThatIsWrong_data() {
  QTest::addColumn<QString>("box");
  QTest::addColumn<QString>("field");
  QTest::addColumn<QString>("text");
  QTest::addColumn<QString>("message");
  const QString days = "Delete shots older than: type a whole number of days from 1 to 3650.";
  QTest::newRow("no days") << "KeepDaysCheck" << "KeepDaysText" << "" << days;
  QTest::newRow("zero days") << "KeepDaysCheck" << "KeepDaysText" << "0" << days;
  QTest::newRow("too many days") << "KeepDaysCheck" << "KeepDaysText" << "3651" << days;
  QTest::newRow("a fraction of days") << "KeepDaysCheck" << "KeepDaysText" << "1.5" << days;
  QTest::newRow("days in words") << "KeepDaysCheck" << "KeepDaysText" << "a week" << days;
  const QString space = "Save no shot when less than: type a whole number of MB from 1 to 1000000.";
  QTest::newRow("zero MB") << "MinFreeCheck" << "MinFreeText" << "0" << space;
  QTest::newRow("too many MB") << "MinFreeCheck" << "MinFreeText" << "1000001" << space;
  // A leading sign is refused even though the number itself is in range.
  QTest::newRow("a sign") << "MinFreeCheck" << "MinFreeText" << "+500" << space;
  QTest::newRow("hour 25") << "HoursCheck" << "FromText" << "25:00"
                           << "Capture only between: type the first time of day as HH:MM (24-hour clock), for "
                              "example 07:30.";
  QTest::newRow("a 12-hour time") << "HoursCheck" << "ToText" << "7pm"
                                  << "Capture only between: type the second time of day as HH:MM (24-hour clock), for "
                                     "example 19:00.";
  // The From field was set to 07:00 just before, so typing 07:00 here makes the two times equal.
  QTest::newRow("equal times") << "HoursCheck" << "ToText" << "07:00"
                               << "Capture only between: the two times must differ (22:00 and 06:00 spans the night).";
}

void OptionsDialogTest::okRefusesAFieldThatIsWrong() {
  QFETCH(QString, box);
  QFETCH(QString, field);
  QFETCH(QString, text);
  QFETCH(QString, message);
  OptionsDialog dialog;
  dialog.show();
  // The dialog has to be the active window before focus can be checked below.
  QVERIFY(QTest::qWaitForWindowActive(&dialog));
  Click(dialog, qPrintable(box));
  // Valid times are typed first, so only the field under test is wrong.
  if (box == "HoursCheck") {
    Type(dialog, "FromText", "07:00");
    Type(dialog, "ToText", "19:00");
  }
  Type(dialog, qPrintable(field), text);
  Click(dialog, "OkButton");
  QCOMPARE(messages_->shown.size(), 1);
  QCOMPARE(messages_->shown[0].text, message);
  // The dialog stays open, on the field, and nothing is stored.
  QVERIFY(dialog.isVisible());
  // Rejected is also the value while the dialog is still open, and together with isVisible it
  // shows that OK did not close it.
  QCOMPARE(dialog.result(), int(QDialog::Rejected));
  QTRY_VERIFY(Control<QLineEdit>(dialog, qPrintable(field))->hasFocus());
  // No key is written, not even the fields that were valid.
  QCOMPARE(Stored(*env_), QStringList({"KeepDays=<absent>", "MinFreeMB=<absent>", "CaptureFrom=<absent>",
                                       "CaptureTo=<absent>", "CaptureDays=<absent>", "TimeStamp=<absent>",
                                       "NameStyle=<absent>"}));
}

void OptionsDialogTest::okRefusesNoDay() {
  OptionsDialog dialog;
  dialog.show();
  Click(dialog, "DaysCheck");
  // Every day starts ticked, so one click on each leaves none.
  for (const char* day : {"DayMon", "DayTue", "DayWed", "DayThu", "DayFri", "DaySat", "DaySun"}) Click(dialog, day);
  Click(dialog, "OkButton");
  QCOMPARE(messages_->shown.size(), 1);
  QCOMPARE(messages_->shown[0].text, QString("Capture only on: tick at least one day."));
  QVERIFY(dialog.isVisible());
  QCOMPARE(env_->storedSetting("CaptureDays"), QString("<absent>"));
}

void OptionsDialogTest::cancelStoresNothing() {
  settings::SaveSetting(Key::KeepDays, "30");
  OptionsDialog dialog;
  dialog.show();
  // Unticks the stored KeepDays; Cancel must keep the stored 30.
  Click(dialog, "KeepDaysCheck");
  Click(dialog, "TimeStampCheck");
  Click(dialog, "CancelButton");
  QCOMPARE(dialog.result(), int(QDialog::Rejected));
  QVERIFY(!dialog.isVisible());
  QCOMPARE(env_->storedSetting("KeepDays"), QString("30"));
  QCOMPARE(env_->storedSetting("TimeStamp"), QString("<absent>"));
}

QTEST_MAIN(OptionsDialogTest)
#include "test_options_dialog.moc"
