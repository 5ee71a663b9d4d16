#include <QDir>
#include <QFile>
#include <QtTest>

#include <atomic>

#include "core/settings.h"
#include "publish/destination_check.h"
#include "publish/publish_form.h"
#include "support/test_env.h"

using settings::Key;
using Field = PublishFields::Field;

Q_DECLARE_METATYPE(Field)

class PublishFormTest : public QObject {
  Q_OBJECT

 private slots:
  void init() { env_ = std::make_unique<TestEnvironment>(); }
  void cleanup() { env_.reset(); }
  void fieldsShowTheDefaults();
  void storedFieldsReadBack();
  void checkNamesTheFirstWrongField_data();
  void checkNamesTheFirstWrongField();
  void folderEndsWithASlash();
  void checkWritesAndRemovesATestFile();
  void checkTellsWhatFailed_data();
  void checkTellsWhatFailed();

 private:
  std::unique_ptr<TestEnvironment> env_;
};

void PublishFormTest::fieldsShowTheDefaults() {
  const PublishFields fields = PublishFields::FromSettings();
  QCOMPARE(fields.to, QString());
  QCOMPARE(fields.what, QString("Shots"));
  QCOMPARE(fields.latestName, QString("latest.jpg"));
  QCOMPARE(fields.every, QString("0"));
  QCOMPARE(fields.passwordFile, QString());
  QCOMPARE(fields.keyFile, QString());
  QCOMPARE(fields.command, QString());
  QVERIFY(!fields.check());
}

void PublishFormTest::storedFieldsReadBack() {
  PublishFields typed;
  typed.to = " sftp://cam@example.org/shots/ ";
  typed.what = "Both";
  typed.latestName = "now.jpg";
  typed.every = "15";
  typed.passwordFile = "/home/cam/.publish-password";
  typed.keyFile = "/home/cam/.ssh/cam_key";
  typed.command = "\"/opt/my tools/send\" --to cam";
  QVERIFY(!typed.check());
  typed.store();
  QCOMPARE(env_->storedSetting("PublishTo"), QString("sftp://cam@example.org/shots/"));
  QCOMPARE(env_->storedSetting("PublishCommand"), typed.command);
  const PublishFields read = PublishFields::FromSettings();
  QCOMPARE(read.to, QString("sftp://cam@example.org/shots/"));
  QCOMPARE(read.what, QString("Both"));
  QCOMPARE(read.latestName, QString("now.jpg"));
  QCOMPARE(read.every, QString("15"));
  QCOMPARE(read.passwordFile, typed.passwordFile);
  QCOMPARE(read.keyFile, typed.keyFile);
  QCOMPARE(read.command, typed.command);
  QCOMPARE(settings::GetCommandSetting(Key::PublishCommand), QStringList({"/opt/my tools/send", "--to", "cam"}));
}

void PublishFormTest::checkNamesTheFirstWrongField_data() {
  QTest::addColumn<QString>("to");
  QTest::addColumn<QString>("latestName");
  QTest::addColumn<QString>("every");
  QTest::addColumn<QString>("command");
  QTest::addColumn<Field>("field");
  QTest::newRow("a password in the URL") << "ftp://cam:secret@host/shots/" << "latest.jpg" << "0" << "" << Field::To;
  QTest::newRow("not a URL") << "/srv/shots" << "latest.jpg" << "0" << "" << Field::To;
  QTest::newRow("an unknown scheme") << "smb://host/shots/" << "latest.jpg" << "0" << "" << Field::To;
  QTest::newRow("a server without a host") << "sftp:///shots/" << "latest.jpg" << "0" << "" << Field::To;
  QTest::newRow("a name with a folder") << "" << "pics/latest.jpg" << "0" << "" << Field::LatestName;
  QTest::newRow("no name") << "" << "" << "0" << "" << Field::LatestName;
  QTest::newRow("no minutes") << "" << "latest.jpg" << "" << "" << Field::Every;
  QTest::newRow("a fraction") << "" << "latest.jpg" << "1.5" << "" << Field::Every;
  QTest::newRow("a sign") << "" << "latest.jpg" << "-5" << "" << Field::Every;
  QTest::newRow("more than a week") << "" << "latest.jpg" << "10081" << "" << Field::Every;
  QTest::newRow("an open quote") << "" << "latest.jpg" << "0" << "\"/opt/send --to cam" << Field::Command;
  QTest::newRow("the URL first") << "smb://host/" << "" << "x" << "\"" << Field::To;
}

void PublishFormTest::checkNamesTheFirstWrongField() {
  QFETCH(QString, to);
  QFETCH(QString, latestName);
  QFETCH(QString, every);
  QFETCH(QString, command);
  QFETCH(Field, field);
  PublishFields fields;
  fields.to = to;
  fields.latestName = latestName;
  fields.every = every;
  fields.command = command;
  const std::optional<PublishFields::Refusal> refusal = fields.check();
  QVERIFY(refusal);
  QCOMPARE(refusal->field, field);
  QVERIFY(!refusal->text.isEmpty());
}

void PublishFormTest::folderEndsWithASlash() {
  PublishFields fields;
  QVERIFY(fields.folder().isEmpty());
  fields.to = "file:///srv/shots";
  QCOMPARE(fields.folder(), QUrl("file:///srv/shots/"));
  fields.to = "https://host/dav/";
  QCOMPARE(fields.folder(), QUrl("https://host/dav/"));
}

void PublishFormTest::checkWritesAndRemovesATestFile() {
  const QString folder = env_->root() + "/published";
  QVERIFY(QDir().mkpath(folder));
  const std::atomic<bool> stop{false};
  const QUrl url = QUrl::fromLocalFile(folder + "/");
  QCOMPARE(CheckDestination(url, {}, {}, {}, stop),
           QString("It works: a test file was written to %1 and removed.").arg(url.toString()));
  QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
}

void PublishFormTest::checkTellsWhatFailed_data() {
  QTest::addColumn<QString>("folder");  // under the test's root when relative
  QTest::addColumn<QString>("passwordMode");  // a password file with these rights, or none
  QTest::addColumn<QString>("told");          // the start of what is told
  QTest::newRow("a missing folder") << "missing/" << ""
                                    << "The test failed: the folder is missing.\nthe folder %1 does not exist";
  QTest::newRow("a folder under a file") << "file/below/" << ""
                                         << "The test failed: the folder is missing.\nthe folder %1 does not exist";
  // Not even root may write there.
  QTest::newRow("a folder nobody may write") << "/proc/" << ""
                                             << "The test failed: the file could not be written.\n/proc/";
  QTest::newRow("a password file others may read") << "folder/" << "644"
                                                   << "The test failed: password file refused.\nthe password file ";
}

void PublishFormTest::checkTellsWhatFailed() {
  QFETCH(QString, folder);
  QFETCH(QString, passwordMode);
  QFETCH(QString, told);
  QVERIFY(QDir().mkpath(env_->root() + "/folder"));
  QFile file(env_->root() + "/file");
  QVERIFY(file.open(QIODevice::WriteOnly));
  file.close();
  const QString path = folder.startsWith('/') ? folder : env_->root() + "/" + folder;
  QString passwordFile;
  if (!passwordMode.isEmpty()) {
    passwordFile = env_->root() + "/password";
    QFile password(passwordFile);
    QVERIFY(password.open(QIODevice::WriteOnly));
    password.write("secret\n");
    password.close();
    QVERIFY(password.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther));
  }
  const std::atomic<bool> stop{false};
  const QString text = CheckDestination(QUrl::fromLocalFile(path), passwordFile, {}, {}, stop);
  const QString expected = told.contains("%1") ? told.arg(path) : told;
  QVERIFY2(text.startsWith(expected), qPrintable(text));
  QCOMPARE(QDir(env_->root() + "/folder").entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
           QStringList());
}

QTEST_GUILESS_MAIN(PublishFormTest)
#include "test_publish_form.moc"
