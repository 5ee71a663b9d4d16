#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

#include "core/settings.h"
#include "publish/publish_dialog.h"
#include "support/secret_service.h"
#include "support/test_env.h"

using settings::Key;

namespace {

const QStringList kKeys = {"PublishTo", "PublishWhat", "PublishLatestName", "PublishEvery",
                           "PublishPasswordFile", "PublishKeyFile", "PublishCommand"};

QStringList Stored(const TestEnvironment& env) {
  QStringList values;
  for (const QString& key : kKeys) values << key + "=" + env.storedSetting(key);
  return values;
}

// Near the left edge, where a radio button's circle is.
void Click(QWidget& dialog, const char* name) {
  QAbstractButton* button = Control<QAbstractButton>(dialog, name);
  QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(8, button->height() / 2));
}

void Type(QWidget& dialog, const char* name, const QString& text) {
  QLineEdit* field = Control<QLineEdit>(dialog, name);
  field->selectAll();
  QTest::keyClicks(field, text);
  if (text.isEmpty()) field->clear();
}

// What the Test button tells, once the test has ended.
QString TestResult(QWidget& dialog) {
  QPushButton* test = Control<QPushButton>(dialog, "TestButton");
  if (!QTest::qWaitFor([test] { return test->isEnabled(); }, 60000)) return "the test did not end";
  return Control<QLabel>(dialog, "TestResult")->text();
}

}  // namespace

class PublishDialogTest : public QObject {
  Q_OBJECT

 private slots:
  void init();
  void cleanup();
  void showsTheStoredSettings();
  void okStoresWhatWasTyped();
  void cancelStoresNothing();
  void okRefusesAWrongField();
  void testWritesIntoALocalFolder();
  void testTellsWhatFailed_data();
  void testTellsWhatFailed();
  void closingDuringATestEndsIt();

 private:
  std::unique_ptr<TestEnvironment> env_;
  std::unique_ptr<RecordingMessages> messages_;
  // The dialog asks the keyring about the server typed: not the user's.
  std::unique_ptr<NoSessionBus> noBus_;
};

void PublishDialogTest::init() {
  env_ = std::make_unique<TestEnvironment>();
  messages_ = std::make_unique<RecordingMessages>();
  noBus_ = std::make_unique<NoSessionBus>();
}

void PublishDialogTest::cleanup() {
  noBus_.reset();
  messages_.reset();
  env_.reset();
}

void PublishDialogTest::showsTheStoredSettings() {
  env_->writeSettings({{"PublishTo", "ftps://cam@example.org/shots/"}, {"PublishWhat", "Latest"},
                       {"PublishLatestName", "now.jpg"}, {"PublishEvery", "30"},
                       {"PublishPasswordFile", "/home/cam/pw"}, {"PublishCommand", "/opt/send --fast"}});
  PublishDialog dialog;
  QCOMPARE(Control<QLineEdit>(dialog, "ToText")->text(), QString("ftps://cam@example.org/shots/"));
  QVERIFY(Control<QRadioButton>(dialog, "LatestChoice")->isChecked());
  QCOMPARE(Control<QLineEdit>(dialog, "LatestNameText")->text(), QString("now.jpg"));
  QCOMPARE(Control<QLineEdit>(dialog, "EveryText")->text(), QString("30"));
  QCOMPARE(Control<QLineEdit>(dialog, "PasswordFileText")->text(), QString("/home/cam/pw"));
  QCOMPARE(Control<QLineEdit>(dialog, "KeyFileText")->text(), QString());
  QCOMPARE(Control<QLineEdit>(dialog, "CommandText")->text(), QString("/opt/send --fast"));
}

void PublishDialogTest::okStoresWhatWasTyped() {
  PublishDialog dialog;
  dialog.show();
  QVERIFY(Control<QRadioButton>(dialog, "ShotsChoice")->isChecked());
  Type(dialog, "ToText", "sftp://cam@example.org/shots/");
  Click(dialog, "BothChoice");
  Type(dialog, "LatestNameText", "now.jpg");
  Type(dialog, "EveryText", "15");
  Type(dialog, "PasswordFileText", "/home/cam/pw");
  Type(dialog, "KeyFileText", "/home/cam/.ssh/cam_key");
  Type(dialog, "CommandText", "\"/opt/my tools/send\" --to cam");
  Click(dialog, "OkButton");
  QCOMPARE(dialog.result(), int(QDialog::Accepted));
  QVERIFY(messages_->shown.isEmpty());
  QCOMPARE(Stored(*env_), QStringList({"PublishTo=sftp://cam@example.org/shots/", "PublishWhat=Both",
                                       "PublishLatestName=now.jpg", "PublishEvery=15",
                                       "PublishPasswordFile=/home/cam/pw", "PublishKeyFile=/home/cam/.ssh/cam_key",
                                       "PublishCommand=\"/opt/my tools/send\" --to cam"}));
  QCOMPARE(settings::GetSetting(Key::PublishTo), QString("sftp://cam@example.org/shots/"));
}

void PublishDialogTest::cancelStoresNothing() {
  PublishDialog dialog;
  dialog.show();
  Type(dialog, "ToText", "file:///srv/shots/");
  Click(dialog, "LatestChoice");
  Type(dialog, "EveryText", "5");
  Click(dialog, "CancelButton");
  QCOMPARE(dialog.result(), int(QDialog::Rejected));
  for (const QString& value : Stored(*env_)) QVERIFY2(value.endsWith("=<absent>"), qPrintable(value));
}

void PublishDialogTest::okRefusesAWrongField() {
  PublishDialog dialog;
  dialog.show();
  QVERIFY(QTest::qWaitForWindowActive(&dialog));
  Type(dialog, "ToText", "ftp://cam:secret@example.org/");
  Type(dialog, "EveryText", "1.5");
  Click(dialog, "OkButton");
  QCOMPARE(messages_->shown.size(), 1);
  QVERIFY2(messages_->shown[0].text.startsWith("Publish to: type the URL of a folder"), qPrintable(messages_->shown[0].text));
  QVERIFY(dialog.isVisible());
  QTRY_VERIFY(Control<QLineEdit>(dialog, "ToText")->hasFocus());

  Type(dialog, "ToText", "ftp://cam@example.org/");
  Click(dialog, "OkButton");
  QCOMPARE(messages_->shown.size(), 2);
  QCOMPARE(messages_->shown[1].text, QString("Every: type a whole number of minutes from 0 (each shot) to 10080."));
  QVERIFY(dialog.isVisible());
  QTRY_VERIFY(Control<QLineEdit>(dialog, "EveryText")->hasFocus());
  for (const QString& value : Stored(*env_)) QVERIFY2(value.endsWith("=<absent>"), qPrintable(value));
}

void PublishDialogTest::testWritesIntoALocalFolder() {
  const QString folder = env_->root() + "/published";
  QVERIFY(QDir().mkpath(folder));
  PublishDialog dialog;
  dialog.show();
  Type(dialog, "ToText", "file://" + folder);
  Click(dialog, "TestButton");
  QCOMPARE(TestResult(dialog), QString("It works: a test file was written to file://%1/ and removed.").arg(folder));
  QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
  // A test stores nothing.
  QCOMPARE(env_->storedSetting("PublishTo"), QString("<absent>"));
}

void PublishDialogTest::testTellsWhatFailed_data() {
  QTest::addColumn<QString>("folder");
  QTest::addColumn<QString>("told");
  QTest::newRow("a missing folder") << "ROOT/missing"
                                    << "The test failed: the folder is missing.\nthe folder ROOT/missing/ does not exist";
  // Not even root may write there.
  QTest::newRow("a folder nobody may write") << "/proc"
                                             << "The test failed: the file could not be written.\n/proc/";
}

void PublishDialogTest::testTellsWhatFailed() {
  QFETCH(QString, folder);
  QFETCH(QString, told);
  PublishDialog dialog;
  dialog.show();
  Type(dialog, "ToText", "file://" + folder.replace("ROOT", env_->root()));
  Click(dialog, "TestButton");
  const QString text = TestResult(dialog);
  QVERIFY2(text.startsWith(told.replace("ROOT", env_->root())), qPrintable(text));
  QVERIFY(messages_->shown.isEmpty());
}

// A server that takes the connection and never answers: the test would wait for it, but the
// dialog closed during the test ends it rather than waiting.
void PublishDialogTest::closingDuringATestEndsIt() {
  QTcpServer silent;
  QVERIFY(silent.listen(QHostAddress::LocalHost));
  auto dialog = std::make_unique<PublishDialog>();
  dialog->show();
  Type(*dialog, "ToText", QString("http://127.0.0.1:%1/dav/").arg(silent.serverPort()));
  Click(*dialog, "TestButton");
  // Events run meanwhile: the test first asks the keyring for a password.
  QTRY_VERIFY_WITH_TIMEOUT(silent.hasPendingConnections(), 30000);
  QTcpSocket* connection = silent.nextPendingConnection();
  QVERIFY(connection->waitForReadyRead(30000));
  QVERIFY(!Control<QPushButton>(*dialog, "TestButton")->isEnabled());
  dialog.reset();
  // Without the stop the upload would wait for the server's answer for half a minute.
  QTRY_VERIFY_WITH_TIMEOUT(connection->state() == QAbstractSocket::UnconnectedState, 20000);
}

QTEST_MAIN(PublishDialogTest)
#include "test_publish_dialog.moc"
