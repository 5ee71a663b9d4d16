/*
 * These tests run a Secret Service fixture on a private session bus, started once for the whole
 * run. Cases start a keyring, a WebDAV server needing user "cam", or both, as they need. The
 * helpers in the anonymous namespace turn the callback-based ReadKeyringPassword and
 * StoreKeyringPassword into blocking calls, and they drive PublishDialog controls looked up by
 * object name. A refused login is counted from the server's request log as a PUT answered with
 * 401. The cases check that keyring entries are keyed by scheme, user, host and port, and that
 * Publisher and dialog use the entry of their own server. They also check that keyring failures
 * are told once and that passwords never reach the settings file. RecordingMessages collects the
 * message boxes the dialog shows.
 */
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

#include "core/settings.h"
#include "publish/publish_dialog.h"
#include "publish/publish_keyring.h"
#include "publish/publisher.h"
#include "support/secret_service.h"
#include "support/test_env.h"
#include "support/webdav_server.h"

using settings::Key;

namespace {

// The first argument told carries for keyring failures. Told() matches it exactly, and the reason
// travels in the second argument.
const QString kKeyringTold =
    "The publishing password could not be read from the desktop's keyring; publishing goes on without one.";

// Processes events until the callback fills the answer, for up to 60 s. If no answer comes in
// time, it returns no password with the failure "no answer".
KeyringAnswer Read(const QString& entry) {
  std::optional<KeyringAnswer> answer;
  QObject context;
  ReadKeyringPassword(entry, &context, [&answer](const KeyringAnswer& read) { answer = read; });
  if (!QTest::qWaitFor([&answer] { return answer.has_value(); }, 60000)) return {std::nullopt, "no answer"};
  return *answer;
}

// The callback's text is the failure, and an empty string means the store worked, so callers
// compare the result with QString(). The optional tells "no answer yet" apart from "answered with
// an empty failure".
QString Store(const QString& entry, const QByteArray& password) {
  std::optional<QString> failure;
  QObject context;
  StoreKeyringPassword(entry, password, &context, [&failure](const QString& told) { failure = told; });
  if (!QTest::qWaitFor([&failure] { return failure.has_value(); }, 60000)) return "no answer";
  return *failure;
}

// selectAll makes the typed text replace whatever the field held. Typing an empty string types
// nothing, so clear() empties the field in that case.
void Type(QWidget& dialog, const char* name, const QString& text) {
  QLineEdit* field = Control<QLineEdit>(dialog, name);
  field->setFocus();
  field->selectAll();
  QTest::keyClicks(field, text);
  if (text.isEmpty()) field->clear();
  // As leaving the field does.
  emit field->editingFinished();
}

QString PasswordState(const QWidget& dialog) { return Control<QLabel>(dialog, "PasswordState")->text(); }

// Clicks Test, then waits until the button is enabled again and the result no longer starts with
// "Looking" or "Testing". After 60 s it returns a text that no expected result matches.
QString TestResult(QWidget& dialog) {
  QTest::mouseClick(Control<QPushButton>(dialog, "TestButton"), Qt::LeftButton);
  QPushButton* test = Control<QPushButton>(dialog, "TestButton");
  QLabel* result = Control<QLabel>(dialog, "TestResult");
  if (!QTest::qWaitFor([&] { return test->isEnabled() && !result->text().startsWith("Looking") &&
                                    !result->text().startsWith("Testing"); },
                       60000)) {
    return "the test did not end";
  }
  return result->text();
}

// Returns the raw settings file, or a placeholder when there is none, so checks can search it for
// the password text.
QByteArray SettingsFile(const TestEnvironment& env) {
  QFile file(env.settingsFile());
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<no settings file>");
}

// Writes a 20000-byte shot in the environment's root, with index 2 named "SS 2026-12-13
// 10-02-00.JPG".
QString Shot(const TestEnvironment& env, int index) {
  const QString path = env.root() + QString("/SS 2026-12-13 10-%1-00.JPG").arg(index, 2, 10, QLatin1Char('0'));
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly)) qFatal("cannot write %s", qPrintable(path));
  file.write(QByteArray(20000, char('a' + index)));
  return path;
}

// Collects the second argument (the details) of every emission whose first argument equals text
// exactly.
QStringList Told(const QSignalSpy& spy, const QString& text) {
  QStringList details;
  for (const QList<QVariant>& arguments : spy) {
    if (arguments.value(0).toString() == text) details << arguments.value(1).toString();
  }
  return details;
}

// The boolean adds 1 for each logged PUT line that ends in " 401", and 0 for any other line.
int Refusals(const WebDavServer& server) {
  int count = 0;
  for (const QString& line : server.requests()) count += line.startsWith("PUT ") && line.endsWith(" 401");
  return count;
}

}  // namespace

// The publishing password in a real Secret Service (gnome-keyring) on a private session bus.
// The process keeps its first connection to a bus, so the cases without a keyring come first
// and the locked keyring last.
class PublishKeyringTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void cleanupTestCase();
  void init();
  void cleanup();
  void noKeyringIsToldOnceWithItsReason_data();
  void noKeyringIsToldOnceWithItsReason();
  void entriesFollowTheServer_data();
  void entriesFollowTheServer();
  void storeReadReplaceClear_data();
  void storeReadReplaceClear();
  void publisherTakesThePasswordOfItsServer_data();
  void publisherTakesThePasswordOfItsServer();
  void dialogKeepsThePasswordInTheKeyringOnly();
  void lockedKeyringIsToldOnce();

 private:
  std::unique_ptr<Publisher> startPublisher(bool keyring);

  // Lives for the whole run, from initTestCase to cleanupTestCase. The other members are made
  // again for each case.
  std::unique_ptr<SecretService> service_;
  std::unique_ptr<TestEnvironment> env_;
  std::unique_ptr<RecordingMessages> messages_;
  // Created by startPublisher to watch the Publisher that the case then owns.
  std::unique_ptr<QSignalSpy> told_;
};

void PublishKeyringTest::initTestCase() {
  // A missing Secret Service or WebDAV tool skips every case in the run.
  if (const QString missing = SecretService::missing(); !missing.isEmpty()) QSKIP(qPrintable(missing));
  if (const QString missing = WebDavServer::missing(); !missing.isEmpty()) QSKIP(qPrintable(missing));
  service_ = std::make_unique<SecretService>();
  const QString trouble = service_->startBus();
  QVERIFY2(trouble.isEmpty(), qPrintable(trouble));
}

void PublishKeyringTest::cleanupTestCase() { service_.reset(); }

void PublishKeyringTest::init() {
  env_ = std::make_unique<TestEnvironment>();
  messages_ = std::make_unique<RecordingMessages>();
}

void PublishKeyringTest::cleanup() {
  // The spy, the messages and the environment are destroyed in that order after each case.
  told_.reset();
  messages_.reset();
  env_.reset();
}

// The first retry after 200 ms lets refused logins repeat quickly enough to reach the counted
// refusals. keyring selects whether this Publisher asks the keyring for a password.
std::unique_ptr<Publisher> PublishKeyringTest::startPublisher(bool keyring) {
  Publisher::Options options;
  options.keyring = keyring;
  options.firstRetry = std::chrono::milliseconds(200);
  auto publisher = std::make_unique<Publisher>(options);
  told_ = std::make_unique<QSignalSpy>(publisher.get(), &Publisher::told);
  return publisher;
}

void PublishKeyringTest::noKeyringIsToldOnceWithItsReason_data() {
  QTest::addColumn<bool>("bus");
  QTest::addColumn<QString>("reason");
  // Each row expects this substring in both the dialog's text and the told details.
  QTest::newRow("no session bus") << false << "Could not connect";
  QTest::newRow("a bus without a Secret Service") << true << "org.freedesktop.secrets";
}

void PublishKeyringTest::noKeyringIsToldOnceWithItsReason() {
  QFETCH(bool, bus);
  QFETCH(QString, reason);
  std::optional<NoSessionBus> noBus;
  // The NoSessionBus guard is held only in the "no session bus" row, until this case returns.
  if (!bus) noBus.emplace();
  WebDavServer server("cam", "pa55 word");
  const QString trouble = server.start();
  QVERIFY2(trouble.isEmpty(), qPrintable(trouble));
  settings::SaveSetting(Key::PublishTo, server.url());

  PublishDialog dialog;
  QTRY_VERIFY_WITH_TIMEOUT(PasswordState(dialog).startsWith("The desktop's keyring cannot be read: "), 30000);
  QVERIFY2(PasswordState(dialog).contains(reason), qPrintable(PasswordState(dialog)));

  // No password file is set, so the keyring is the only source the Publisher can try.
  const std::unique_ptr<Publisher> publisher = startPublisher(true);
  publisher->publish(Shot(*env_, 1), QDateTime::currentDateTime());
  // Each refused login asks the keyring again; its failure is told the first time only.
  QTRY_VERIFY_WITH_TIMEOUT(Refusals(server) >= 3, 60000);
  const QStringList details = Told(*told_, kKeyringTold);
  // At least three refusals each asked the keyring, but only one keyring failure was told.
  QCOMPARE(details.size(), 1);
  QVERIFY2(details[0].contains(reason), qPrintable(details[0]));
  // The refused login itself is also told only once.
  QCOMPARE(Told(*told_, "Publishing failed: login refused. Shots wait and are published when it works again.").size(), 1);
}

void PublishKeyringTest::entriesFollowTheServer_data() {
  QTest::addColumn<QString>("to");
  QTest::addColumn<QString>("entry");
  // The path is dropped, so the next row's other folder on the same server shares the entry.
  QTest::newRow("sftp") << "sftp://cam@example.org/shots/" << "sftp://cam@example.org";
  QTest::newRow("another folder, the same server") << "sftp://cam@example.org/films/" << "sftp://cam@example.org";
  // The host is lowercased and the port is kept.
  QTest::newRow("a port") << "ftps://cam@Example.org:2121/shots/" << "ftps://cam@example.org:2121";
  QTest::newRow("another user") << "ftp://web@example.org/" << "ftp://web@example.org";
  QTest::newRow("no user") << "https://example.org/dav/" << "https://example.org";
  // A local folder and an empty destination have no entry at all.
  QTest::newRow("a local folder") << "file:///srv/shots/" << "";
  QTest::newRow("nothing") << "" << "";
}

void PublishKeyringTest::entriesFollowTheServer() {
  QFETCH(QString, to);
  QFETCH(QString, entry);
  QCOMPARE(KeyringEntry(QUrl(to)), entry);
}

void PublishKeyringTest::storeReadReplaceClear_data() {
  QTest::addColumn<QList<QByteArray>>("stored");  // one after the other; "" clears
  QTest::addColumn<QByteArray>("read");           // "<none>": nothing is stored
  QTest::newRow("store") << QList<QByteArray>{"pa55 word"} << QByteArray("pa55 word");
  QTest::newRow("replace") << QList<QByteArray>{"old one", "new one"} << QByteArray("new one");
  QTest::newRow("clear") << QList<QByteArray>{"old one", ""} << QByteArray("<none>");
  QTest::newRow("clear what is not there") << QList<QByteArray>{""} << QByteArray("<none>");
  QTest::newRow("store after a clear") << QList<QByteArray>{"one", "", "two"} << QByteArray("two");
  QTest::newRow("not only ASCII") << QList<QByteArray>{"p\xc3\xa4ss w\xc3\xb6rd \xe2\x9c\x93"}
                                  << QByteArray("p\xc3\xa4ss w\xc3\xb6rd \xe2\x9c\x93");
}

void PublishKeyringTest::storeReadReplaceClear() {
  QFETCH(QList<QByteArray>, stored);
  QFETCH(QByteArray, read);
  // The row's data tag, with spaces turned into '-', becomes the user of the entry, so every row
  // works on its own entry whatever earlier rows stored.
  const QString trouble = service_->startKeyring();
  QVERIFY2(trouble.isEmpty(), qPrintable(trouble));
  const QString entry = KeyringEntry(QUrl(QString("sftp://%1@example.org/").arg(QTest::currentDataTag()).replace(' ', '-')));
  const QString other = KeyringEntry(QUrl("sftp://someone-else@example.org/"));
  // Another server's entry is stored first, so the check at the end can show that storing and
  // clearing this entry left it as it was.
  QCOMPARE(Store(other, "the other's"), QString());
  // An empty password clears the entry, and clearing an entry that is not there still reports no
  // failure.
  for (const QByteArray& password : stored) QCOMPARE(Store(entry, password), QString());
  const KeyringAnswer answer = Read(entry);
  QCOMPARE(answer.failure, QString());
  QCOMPARE(answer.password.value_or("<none>"), read);
  // Another server's entry is left alone.
  QCOMPARE(Read(other).password.value_or("<none>"), QByteArray("the other's"));
}

void PublishKeyringTest::publisherTakesThePasswordOfItsServer_data() {
  QTest::addColumn<bool>("keyring");        // the window's publisher; --headless has none
  QTest::addColumn<QString>("storedFor");   // "this" or "another" server
  QTest::addColumn<QByteArray>("file");     // the password file's; "" for none
  QTest::addColumn<bool>("arrives");
  QTest::newRow("stored for its server") << true << "this" << QByteArray() << true;
  QTest::newRow("stored for another server only") << true << "another" << QByteArray() << false;
  QTest::newRow("without the keyring, as --headless") << false << "this" << QByteArray() << false;
  // The password file holds the right password and the keyring a wrong one. The shot arriving
  // without a single 401 shows the file was used.
  QTest::newRow("the password file comes first") << true << "wrong" << QByteArray("pa55 word") << true;
}

void PublishKeyringTest::publisherTakesThePasswordOfItsServer() {
  QFETCH(bool, keyring);
  QFETCH(QString, storedFor);
  QFETCH(QByteArray, file);
  QFETCH(bool, arrives);
  const QString trouble = service_->startKeyring();
  QVERIFY2(trouble.isEmpty(), qPrintable(trouble));
  WebDavServer server("cam", "pa55 word");
  const QString started = server.start();
  QVERIFY2(started.isEmpty(), qPrintable(started));
  const QUrl url(server.url());
  QUrl another = url;
  // The same host with the port plus one gives a different entry, because the port is part of the
  // entry.
  another.setPort(url.port() + 1);
  settings::SaveSetting(Key::PublishTo, server.url());
  if (storedFor == "this") QCOMPARE(Store(KeyringEntry(url), "pa55 word"), QString());
  // Stores "wrong" for this server, so only the password file can log in.
  if (storedFor == "wrong") QCOMPARE(Store(KeyringEntry(url), "wrong"), QString());
  if (storedFor == "another") QCOMPARE(Store(KeyringEntry(another), "pa55 word"), QString());
  if (!file.isEmpty()) {
    QFile password(env_->root() + "/password");
    QVERIFY(password.open(QIODevice::WriteOnly));
    password.write(file + '\n');
    password.close();
    QVERIFY(password.setPermissions(QFile::ReadOwner | QFile::WriteOwner));
    settings::SaveSetting(Key::PublishPasswordFile, password.fileName());
  }

  const std::unique_ptr<Publisher> publisher = startPublisher(keyring);
  publisher->publish(Shot(*env_, 2), QDateTime::currentDateTime());
  const QString arrived = server.folder() + "SS 2026-12-13 10-02-00.JPG";
  // When the shot arrives, no login may have been refused. When it does not, at least two refusals
  // must come first, and the file must still be absent.
  if (arrives) {
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(arrived), 30000);
    QCOMPARE(Refusals(server), 0);
  } else {
    QTRY_VERIFY_WITH_TIMEOUT(Refusals(server) >= 2, 30000);
    QVERIFY(!QFile::exists(arrived));
  }
  // The keyring itself worked in every row, so no keyring failure may be told.
  QCOMPARE(Told(*told_, kKeyringTold), QStringList());
}

void PublishKeyringTest::dialogKeepsThePasswordInTheKeyringOnly() {
  const QString trouble = service_->startKeyring();
  QVERIFY2(trouble.isEmpty(), qPrintable(trouble));
  WebDavServer server("cam", "pa55 word");
  const QString started = server.start();
  QVERIFY2(started.isEmpty(), qPrintable(started));
  const QString entry = KeyringEntry(QUrl(server.url()));
  {
    PublishDialog dialog;
    dialog.show();
    // Typing the server's URL into the destination field and leaving it makes the dialog look up
    // that server's entry.
    Type(dialog, "ToText", server.url());
    QTRY_COMPARE_WITH_TIMEOUT(PasswordState(dialog), QString("No password is stored for %1.").arg(entry), 30000);
    // Forget stays disabled while nothing is stored.
    QVERIFY(!Control<QPushButton>(dialog, "ForgetButton")->isEnabled());
    // Only the first line is compared, since further lines may hold details.
    QCOMPARE(TestResult(dialog).section('\n', 0, 0), QString("The test failed: login refused."));
    Type(dialog, "PasswordText", "pa55 word");
    // The message names the destination without user information.
    QCOMPARE(TestResult(dialog), QString("It works: a test file was written to %1 and removed.")
                                     .arg(QUrl(server.url()).adjusted(QUrl::RemoveUserInfo).toString()));
    QTest::mouseClick(Control<QPushButton>(dialog, "OkButton"), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(dialog.result(), int(QDialog::Accepted), 30000);
  }
  // After OK the password is in the keyring under this server's entry.
  QCOMPARE(Read(entry).password.value_or("<none>"), QByteArray("pa55 word"));
  // PublishTo was saved to the settings file, but no part of the password was.
  QVERIFY(SettingsFile(*env_).contains("PublishTo="));
  QVERIFY2(!SettingsFile(*env_).contains("pa55"), SettingsFile(*env_).constData());

  {
    // Opened again: the stored password is said to be there, not shown, and the test uses it.
    PublishDialog dialog;
    dialog.show();
    QTRY_COMPARE_WITH_TIMEOUT(
        PasswordState(dialog),
        QString("A password for %1 is stored in the desktop's keyring; type another to replace it.").arg(entry), 30000);
    QCOMPARE(Control<QLineEdit>(dialog, "PasswordText")->text(), QString());
    QVERIFY(TestResult(dialog).startsWith("It works"));
    // A password typed is tested instead of the stored one.
    Type(dialog, "PasswordText", "not it");
    QCOMPARE(TestResult(dialog).section('\n', 0, 0), QString("The test failed: login refused."));
    // Forget only marks the entry. It is cleared when OK is pressed, and the test still fails with
    // the wrong typed password.
    QTest::mouseClick(Control<QPushButton>(dialog, "ForgetButton"), Qt::LeftButton);
    QCOMPARE(PasswordState(dialog), QString("The stored password for %1 is cleared on OK.").arg(entry));
    QCOMPARE(TestResult(dialog).section('\n', 0, 0), QString("The test failed: login refused."));
    QTest::mouseClick(Control<QPushButton>(dialog, "OkButton"), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(dialog.result(), int(QDialog::Accepted), 30000);
  }
  const KeyringAnswer cleared = Read(entry);
  QCOMPARE(cleared.failure, QString());
  // After the second OK the entry is gone and reading it is not a failure.
  QVERIFY(!cleared.password);
  QVERIFY2(!SettingsFile(*env_).contains("pa55"), SettingsFile(*env_).constData());
  // Neither dialog showed any message box.
  QVERIFY(messages_->shown.isEmpty());
}

void PublishKeyringTest::lockedKeyringIsToldOnce() {
  QString trouble = service_->startKeyring();
  QVERIFY2(trouble.isEmpty(), qPrintable(trouble));
  WebDavServer server("cam", "pa55 word");
  const QString started = server.start();
  QVERIFY2(started.isEmpty(), qPrintable(started));
  const QString entry = KeyringEntry(QUrl(server.url()));
  QCOMPARE(Store(entry, "pa55 word"), QString());
  // The keyring is locked after the password is stored, so the entry exists but cannot be read.
  trouble = service_->lock();
  QVERIFY2(trouble.isEmpty(), qPrintable(trouble));
  settings::SaveSetting(Key::PublishTo, server.url());

  const KeyringAnswer answer = Read(entry);
  QVERIFY(!answer.password);
  // The failure text here is the reason the Publisher and the dialog are expected to pass on.
  QCOMPARE(answer.failure, QString("the keyring is locked"));

  const std::unique_ptr<Publisher> publisher = startPublisher(true);
  publisher->publish(Shot(*env_, 3), QDateTime::currentDateTime());
  QTRY_VERIFY_WITH_TIMEOUT(Refusals(server) >= 3, 60000);
  // Three or more refusals, one keyring failure told, with exactly this reason.
  QCOMPARE(Told(*told_, kKeyringTold), QStringList{"the keyring is locked"});

  // The dialog says so, and a password typed that the keyring cannot keep leaves the dialog open
  // with the reason, and the settings as they were.
  PublishDialog dialog;
  dialog.show();
  QTRY_COMPARE_WITH_TIMEOUT(PasswordState(dialog), QString("The desktop's keyring cannot be read: the keyring is locked"),
                            30000);
  // A change to another setting, used to show that nothing is saved when storing the password
  // fails.
  Type(dialog, "EveryText", "7");
  Type(dialog, "PasswordText", "pa55 word");
  QTest::mouseClick(Control<QPushButton>(dialog, "OkButton"), Qt::LeftButton);
  QTRY_COMPARE_WITH_TIMEOUT(messages_->shown.size(), 1, 30000);
  QVERIFY2(messages_->shown[0].text.startsWith("Password: the desktop's keyring did not keep it: "),
           qPrintable(messages_->shown[0].text));
  // The message gives the reason but never the password.
  QVERIFY(!messages_->shown[0].text.contains("pa55"));
  QVERIFY(dialog.isVisible());
  // PublishEvery was never written, so OK saved none of the dialog's settings.
  QCOMPARE(env_->storedSetting("PublishEvery"), QString("<absent>"));
}

QTEST_MAIN(PublishKeyringTest)
#include "test_publish_keyring.moc"
