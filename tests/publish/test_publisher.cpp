#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QtTest>

#include "core/settings.h"
#include "publish/publish_now.h"
#include "publish/publisher.h"
#include "support/test_env.h"

using settings::Key;

// Publishing into a local folder (file://): the queue, the order, the outages, the command.
class PublisherTest : public QObject {
  Q_OBJECT

 private slots:
  void init();
  void cleanup();
  void everyShotArrivesAsChosen_data();
  void everyShotArrivesAsChosen();
  void publishEveryKeepsOneShotAPeriod();
  void aFilmArrivesUnderItsOwnName_data();
  void aFilmArrivesUnderItsOwnName();
  void anOutageKeepsTheBacklogAndSendsItOldestFirst();
  void aRestartMidQueueLosesNothing();
  void aFileDeletedBeforeItsTurnIsDroppedAndCounted_data();
  void aFileDeletedBeforeItsTurnIsDroppedAndCounted();
  void aPasswordFileOthersMayReadIsRefused();
  void theCommandRunsAfterEachShot_data();
  void theCommandRunsAfterEachShot();
  void publishingNowTriesAgainAndThenGivesUp_data();
  void publishingNowTriesAgainAndThenGivesUp();

 private:
  // The one second command limit is what the "runs too long" row's message names as 1 s.
  std::unique_ptr<Publisher> start();
  // A shot file of its own bytes, taken `minutes` after the first.
  QString shot(int index, int minutes = 0);
  // Minutes after 16:00, so 12 gives 16:12.
  QDateTime taken(int minutes) const { return QDateTime(QDate(2026, 12, 12), QTime(16, 0)).addSecs(minutes * 60); }
  // Ends in a slash so names can be appended to it.
  QString target() const { return env_->root() + "/published/"; }
  // Hidden files are listed too, so a temporary file still on its way would show.
  QStringList published() const { return QDir(target()).entryList(QDir::Files | QDir::Hidden, QDir::Name); }
  QByteArray bytesOf(const QString& path) const;
  // A film file beside the shots.
  QString film(const QString& name);
  // Whatever the publisher told so far.
  QStringList told() const;

  std::unique_ptr<TestEnvironment> env_;
  std::unique_ptr<QSignalSpy> toldSpy_;
  QMap<int, QDateTime> times_;
};

void PublisherTest::init() {
  env_ = std::make_unique<TestEnvironment>();
  QVERIFY(QDir().mkpath(env_->root() + "/shots"));
  QVERIFY(QDir().mkpath(target()));
  settings::SaveSetting(Key::PublishTo, QUrl::fromLocalFile(target()).toString());
}

void PublisherTest::cleanup() {
  toldSpy_.reset();
  env_.reset();
}

std::unique_ptr<Publisher> PublisherTest::start() {
  Publisher::Options options;
  options.firstRetry = std::chrono::milliseconds(100);
  options.commandLimit = std::chrono::milliseconds(1000);
  auto publisher = std::make_unique<Publisher>(options);
  toldSpy_ = std::make_unique<QSignalSpy>(publisher.get(), &Publisher::told);
  return publisher;
}

QString PublisherTest::shot(int index, int minutes) {
  // The name's minute comes from the index, not from `minutes`; shot(3, 10) is named 16-03-00
  // though it is taken at 16:10.
  const QString path = env_->root() + QString("/shots/SS 2026-12-12 16-%1-00.JPG").arg(index, 2, 10, QLatin1Char('0'));
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly)) qFatal("cannot write %s", qPrintable(path));
  file.write(QByteArray("picture ") + QByteArray::number(index));
  times_[index] = taken(minutes);
  return path;
}

QString PublisherTest::film(const QString& name) {
  const QString path = env_->root() + "/shots/" + name;
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly)) qFatal("cannot write %s", qPrintable(path));
  file.write("film " + name.toUtf8());
  return path;
}

QByteArray PublisherTest::bytesOf(const QString& path) const {
  QFile file(path);
  // A marker that matches no expected bytes, so a missing file fails the comparison.
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<none>");
}

QStringList PublisherTest::told() const {
  QStringList lines;
  // Only the summary, the signal's first argument; the details are read from toldSpy_ where
  // needed.
  for (const QList<QVariant>& arguments : *toldSpy_) lines << arguments.value(0).toString();
  return lines;
}

void PublisherTest::everyShotArrivesAsChosen_data() {
  QTest::addColumn<QString>("what");
  QTest::addColumn<QStringList>("expected");
  const QStringList shots{"SS 2026-12-12 16-01-00.JPG", "SS 2026-12-12 16-02-00.JPG", "SS 2026-12-12 16-03-00.JPG"};
  QTest::newRow("Shots") << "Shots" << shots;
  // The latest picture's name is set to cam.jpg in the test below.
  QTest::newRow("Latest") << "Latest" << QStringList{"cam.jpg"};
  QTest::newRow("Both") << "Both" << shots + QStringList{"cam.jpg"};
}

void PublisherTest::everyShotArrivesAsChosen() {
  QFETCH(QString, what);
  QFETCH(QStringList, expected);
  settings::SaveSetting(Key::PublishWhat, what);
  settings::SaveSetting(Key::PublishLatestName, "cam.jpg");
  const std::unique_ptr<Publisher> publisher = start();
  QSignalSpy states(publisher.get(), &Publisher::stateChanged);
  // shot(i, i) is taken at 16:0i, one minute apart.
  for (int i = 1; i <= 3; ++i) publisher->publish(shot(i, i), taken(i));
  QTRY_COMPARE_WITH_TIMEOUT(published(), expected, 20000);
  // Skipped for Latest, where no shot goes under its own name.
  for (int i = 1; i <= 3 && what != "Latest"; ++i) {
    QCOMPARE(bytesOf(target() + expected[i - 1]), "picture " + QByteArray::number(i));
  }
  // The latest picture is the third shot, the newest.
  if (what != "Shots") QCOMPARE(bytesOf(target() + "cam.jpg"), QByteArray("picture 3"));
  // Waits until nothing is left waiting, then reads the last state.
  QTRY_VERIFY_WITH_TIMEOUT(!states.isEmpty() && states.last().value(0).value<PublishState>().waiting == 0, 20000);
  const PublishState last = states.last().value(0).value<PublishState>();
  QVERIFY(last.lastPublished.isValid());
  QCOMPARE(last.failure, QString());
  QCOMPARE(told(), QStringList());
}

void PublisherTest::publishEveryKeepsOneShotAPeriod() {
  settings::SaveSetting(Key::PublishWhat, "Both");
  // With a period of 10, shots at 16:00, 16:05, 16:10 and 16:12 keep only 16:00 and 16:10, as
  // 16:05 and 16:12 fall within 10 of the last shot kept.
  settings::SaveSetting(Key::PublishEvery, "10");
  const std::unique_ptr<Publisher> publisher = start();
  // At 16:00, 16:05, 16:10 and 16:12: the first and the third go under their names.
  const QList<int> minutes{0, 5, 10, 12};
  for (int i = 0; i < minutes.size(); ++i) publisher->publish(shot(i + 1, minutes[i]), taken(minutes[i]));
  // The latest picture is the fourth shot even though that shot is held back.
  QTRY_COMPARE_WITH_TIMEOUT(bytesOf(target() + "latest.jpg"), QByteArray("picture 4"), 20000);
  // Shots 2 and 4 are missing from the folder.
  QCOMPARE(published(), (QStringList{"SS 2026-12-12 16-01-00.JPG", "SS 2026-12-12 16-03-00.JPG", "latest.jpg"}));
}

void PublisherTest::aFilmArrivesUnderItsOwnName_data() {
  QTest::addColumn<QString>("what");
  QTest::addColumn<QStringList>("expected");
  const QStringList shots{"SS 2026-12-12 16-01-00.JPG", "SS 2026-12-12 16-03-00.JPG"};
  QTest::newRow("Shots") << "Shots" << shots + QStringList{"night.webm"};
  // With Latest alone, no shot goes under its own name, but the film still does.
  QTest::newRow("Latest") << "Latest" << QStringList{"latest.jpg", "night.webm"};
  QTest::newRow("Both") << "Both" << shots + QStringList{"latest.jpg", "night.webm"};
}

// Whatever goes of the shots, the film goes under its own name; the latest picture stays
// the newest shot, and "PublishEvery" holds back the shot of 16:05 but not the film.
void PublisherTest::aFilmArrivesUnderItsOwnName() {
  QFETCH(QString, what);
  QFETCH(QStringList, expected);
  settings::SaveSetting(Key::PublishWhat, what);
  settings::SaveSetting(Key::PublishEvery, "10");
  const std::unique_ptr<Publisher> publisher = start();
  publisher->publish(shot(1, 0), taken(0));
  // The film is added between the shots; shot 2, at 16:05, is the one PublishEvery holds back.
  publisher->publishFilm(film("night.webm"));
  publisher->publish(shot(2, 5), taken(5));
  publisher->publish(shot(3, 10), taken(10));
  // Oldest first: once the last shot is there, so is everything before it.
  if (what == "Latest") QTRY_COMPARE_WITH_TIMEOUT(bytesOf(target() + "latest.jpg"), QByteArray("picture 3"), 20000);
  QTRY_COMPARE_WITH_TIMEOUT(published(), expected, 20000);
  QCOMPARE(bytesOf(target() + "night.webm"), QByteArray("film night.webm"));
  // With Both, the latest picture is checked after the list, as the list alone does not show its
  // bytes.
  if (what == "Both") QTRY_COMPARE_WITH_TIMEOUT(bytesOf(target() + "latest.jpg"), QByteArray("picture 3"), 20000);
  QCOMPARE(told(), QStringList());
}

void PublisherTest::anOutageKeepsTheBacklogAndSendsItOldestFirst() {
  // With the target folder gone, every try fails as server not reachable.
  QVERIFY(QDir(target()).removeRecursively());
  const std::unique_ptr<Publisher> publisher = start();
  QSignalSpy states(publisher.get(), &Publisher::stateChanged);
  for (int i = 1; i <= 5; ++i) publisher->publish(shot(i, i), taken(i));
  // Waits until all five wait with a failure set.
  QTRY_VERIFY_WITH_TIMEOUT(!states.isEmpty() && states.last().value(0).value<PublishState>().waiting == 5 &&
                               !states.last().value(0).value<PublishState>().failure.isEmpty(),
                           20000);
  const PublishState failing = states.last().value(0).value<PublishState>();
  QCOMPARE(failing.failure, QString("server not reachable"));
  // The next try lies after the moment the failing began.
  QVERIFY(failing.nextTry > failing.failingSince);
  // Several tries meanwhile; the outage is told once.
  QTRY_VERIFY_WITH_TIMEOUT(states.size() >= 4, 20000);
  QCOMPARE(told().size(), 1);
  QVERIFY2(told().value(0).contains("server not reachable"), qPrintable(told().join('\n')));
  // The details name the missing folder.
  QVERIFY(toldSpy_->value(0).value(1).toString().contains(target()));

  // The folder is back, so the backlog can go.
  QVERIFY(QDir().mkpath(target()));
  // The five under their names, and no temporary file of one still on its way.
  QTRY_COMPARE_WITH_TIMEOUT(published(), (QStringList{"SS 2026-12-12 16-01-00.JPG", "SS 2026-12-12 16-02-00.JPG",
                                                      "SS 2026-12-12 16-03-00.JPG", "SS 2026-12-12 16-04-00.JPG",
                                                      "SS 2026-12-12 16-05-00.JPG"}),
                            60000);
  // Oldest first: each arrived no later than the one after it.
  for (int i = 1; i < 5; ++i) {
    const QFileInfo before(target() + published()[i - 1]);
    const QFileInfo after(target() + published()[i]);
    // Each file's modification time is no later than that of the next by name.
    QVERIFY2(before.lastModified() <= after.lastModified(), qPrintable(published()[i]));
  }
  // Recovery is told once more.
  QTRY_COMPARE_WITH_TIMEOUT(told().size(), 2, 20000);
  QVERIFY2(told().value(1).contains("works again"), qPrintable(told().join('\n')));
}

void PublisherTest::aRestartMidQueueLosesNothing() {
  QVERIFY(QDir(target()).removeRecursively());
  {
    const std::unique_ptr<Publisher> publisher = start();
    QSignalSpy states(publisher.get(), &Publisher::stateChanged);
    for (int i = 1; i <= 3; ++i) publisher->publish(shot(i, i), taken(i));
    QTRY_VERIFY_WITH_TIMEOUT(!states.isEmpty() && states.last().value(0).value<PublishState>().waiting == 3, 20000);
  }
  QVERIFY(QDir().mkpath(target()));
  const std::unique_ptr<Publisher> again = start();
  QTRY_COMPARE_WITH_TIMEOUT(published(), (QStringList{"SS 2026-12-12 16-01-00.JPG", "SS 2026-12-12 16-02-00.JPG",
                                                      "SS 2026-12-12 16-03-00.JPG"}),
                            20000);
}

void PublisherTest::aFileDeletedBeforeItsTurnIsDroppedAndCounted_data() {
  QTest::addColumn<bool>("aFilm");
  QTest::addColumn<QString>("message");
  // The message names a shot or a film, by what was deleted.
  QTest::newRow("a shot") << false << "A shot was deleted before it was published.";
  QTest::newRow("a film") << true << "A film was deleted before it was published.";
}

void PublisherTest::aFileDeletedBeforeItsTurnIsDroppedAndCounted() {
  QFETCH(bool, aFilm);
  QFETCH(QString, message);
  QVERIFY(QDir(target()).removeRecursively());
  const std::unique_ptr<Publisher> publisher = start();
  QSignalSpy states(publisher.get(), &Publisher::stateChanged);
  const QString first = aFilm ? film("night.webm") : shot(1);
  if (aFilm) {
    publisher->publishFilm(first);
  } else {
    publisher->publish(first, taken(1));
  }
  publisher->publish(shot(2), taken(2));
  // Both wait, since the target folder is gone.
  QTRY_VERIFY_WITH_TIMEOUT(!states.isEmpty() && states.last().value(0).value<PublishState>().waiting == 2, 20000);
  // The first file is deleted while it waits, then the folder comes back.
  QVERIFY(QFile::remove(first));
  QVERIFY(QDir().mkpath(target()));
  QTRY_COMPARE_WITH_TIMEOUT(published(), QStringList{"SS 2026-12-12 16-02-00.JPG"}, 20000);
  QTRY_COMPARE_WITH_TIMEOUT(states.last().value(0).value<PublishState>().waiting, 0, 20000);
  // One dropped: the deleted file.
  QCOMPARE(states.last().value(0).value<PublishState>().dropped, 1);
  // The message may be told among others, so only its presence is checked.
  QTRY_VERIFY_WITH_TIMEOUT(told().contains(message), 20000);
}

void PublisherTest::aPasswordFileOthersMayReadIsRefused() {
  const QString file = env_->root() + "/password";
  QFile password(file);
  QVERIFY(password.open(QIODevice::WriteOnly));
  password.write("s3cret\n");
  password.close();
  // Rights 0644: group and others may read it.
  QVERIFY(password.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther));
  settings::SaveSetting(Key::PublishPasswordFile, file);
  const std::unique_ptr<Publisher> publisher = start();
  publisher->publish(shot(1), taken(1));
  QTRY_COMPARE_WITH_TIMEOUT(toldSpy_->size(), 1, 20000);
  const QString details = toldSpy_->value(0).value(1).toString();
  // The details name the file, its rights in octal and the chmod 600 it suggests.
  QVERIFY2(details.contains(file) && details.contains("0644") && details.contains("chmod 600"), qPrintable(details));
  // The password itself never shows.
  QVERIFY(!details.contains("s3cret"));
  QCOMPARE(published(), QStringList());
  // Once only its owner may read it, the shot goes.
  QVERIFY(password.setPermissions(QFile::ReadOwner | QFile::WriteOwner));
  QTRY_COMPARE_WITH_TIMEOUT(published(), QStringList{"SS 2026-12-12 16-01-00.JPG"}, 20000);
}

void PublisherTest::theCommandRunsAfterEachShot_data() {
  QTest::addColumn<QString>("script");  // the body of a shell script that gets the shot as $1
  QTest::addColumn<QString>("failure");  // what is told; "" for nothing
  // The script writes its first argument, without a newline, to a file called got beside itself.
  QTest::newRow("gets the path") << "printf '%s' \"$1\" > \"$(dirname \"$0\")/got\"" << "";
  QTest::newRow("fails") << "exit 3" << "ended with status 3";
  // exec makes the sleep the process itself, so it is the sleep that is ended at the limit.
  QTest::newRow("runs too long") << "exec sleep 30" << "ran longer than 1 s and was ended";
}

void PublisherTest::theCommandRunsAfterEachShot() {
  QFETCH(QString, script);
  QFETCH(QString, failure);
  // No place to publish to, so only the command runs.
  settings::SaveSetting(Key::PublishTo, "");
  // Spaces in both the folder and the name test that the path reaches the shell as one word.
  const QString program = env_->root() + "/bin dir/after shot";
  QVERIFY(QDir().mkpath(env_->root() + "/bin dir"));
  QFile file(program);
  QVERIFY(file.open(QIODevice::WriteOnly));
  file.write(("#!/bin/sh\n" + script + "\n").toUtf8());
  file.close();
  QVERIFY(file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
  // Quoted in the setting so the spaces stay inside the program's path.
  settings::SaveSetting(Key::PublishCommand, "\"" + program + "\"");
  const std::unique_ptr<Publisher> publisher = start();
  const QString path = shot(1);
  publisher->publish(path, taken(1));
  if (failure.isEmpty()) {
    QTRY_COMPARE_WITH_TIMEOUT(bytesOf(env_->root() + "/bin dir/got"), path.toUtf8(), 20000);
    QCOMPARE(told(), QStringList());
    return;
  }
  // The summary is the same for both failing rows; the details tell them apart.
  QTRY_COMPARE_WITH_TIMEOUT(told(), QStringList{"The after-shot command failed."}, 20000);
  QVERIFY2(toldSpy_->value(0).value(1).toString().contains(failure), qPrintable(toldSpy_->value(0).value(1).toString()));
  // A command that works again is told once more.
  QVERIFY(file.open(QIODevice::WriteOnly));
  file.write("#!/bin/sh\nexit 0\n");
  file.close();
  // The same shot published again, now with a command that succeeds.
  publisher->publish(path, taken(2));
  // The second told line reports the recovery.
  QTRY_COMPARE_WITH_TIMEOUT(told().value(1), QString("The after-shot command works again."), 20000);
}

void PublisherTest::publishingNowTriesAgainAndThenGivesUp_data() {
  QTest::addColumn<QString>("trouble");  // what stands in the way
  QTest::addColumn<QString>("failure");  // the start of what is returned; "" when the file arrived
  QTest::addColumn<int>("notices");      // failures tried again
  QTest::newRow("nothing") << "" << "" << 0;
  QTest::newRow("a folder that comes back") << "folder missing once" << "" << 1;
  // With four tries, three failures are tried again and the fourth is returned.
  QTest::newRow("a folder that stays away") << "folder missing" << "server not reachable: the folder " << 3;
  // A refused password file is not tried again.
  QTest::newRow("a password file others may read") << "password file" << "password file refused: " << 0;
  QTest::newRow("nowhere to publish to") << "no destination" << "there is nowhere to publish to" << 0;
  // The first notice sets stop, so the wait before the next try ends with "stopped".
  QTest::newRow("stopped while it waits") << "stopped" << "stopped" << 1;
}

// One file published at once: tried again after growing pauses, at most `tries` times, and
// not at all when trying again would not help.
void PublisherTest::publishingNowTriesAgainAndThenGivesUp() {
  QFETCH(QString, trouble);
  QFETCH(QString, failure);
  QFETCH(int, notices);
  const QString path = film("night.webm");
  // With the target folder gone, each try fails as server not reachable.
  if (trouble.startsWith("folder missing") || trouble == "stopped") QVERIFY(QDir(target()).removeRecursively());
  if (trouble == "no destination") settings::SaveSetting(Key::PublishTo, "");
  if (trouble == "password file") {
    QFile password(env_->root() + "/password");
    QVERIFY(password.open(QIODevice::WriteOnly));
    password.write("s3cret\n");
    password.close();
    // Rights 0604: others may read it.
    QVERIFY(password.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther));
    settings::SaveSetting(Key::PublishPasswordFile, password.fileName());
  }
  std::atomic<bool> stop{false};
  QList<std::chrono::milliseconds> pauses;
  // Only server not reachable is tried again, so every notice must be that.
  const RetryNotice noticed = [&](const QString& failed, std::chrono::milliseconds pause) {
    QVERIFY2(failed.startsWith("server not reachable: "), qPrintable(failed));
    pauses << pause;
    // The folder comes back in the first notice, so the second try succeeds.
    if (trouble == "folder missing once") QVERIFY(QDir().mkpath(target()));
    if (trouble == "stopped") stop = true;
  };
  PublishNowOptions options;
  options.tries = 4;
  options.firstRetry = std::chrono::milliseconds(10);
  // No value means the film arrived; a value is the failure.
  const std::optional<QString> result = PublishNow(path, options, stop, noticed);
  if (failure.isEmpty()) {
    QVERIFY2(!result, qPrintable(result.value_or("")));
    QCOMPARE(published(), QStringList{"night.webm"});
    QCOMPARE(bytesOf(target() + "night.webm"), QByteArray("film night.webm"));
  } else {
    QVERIFY(result);
    QVERIFY2(result->startsWith(failure), qPrintable(*result));
    QCOMPARE(published(), QStringList());
  }
  // One pause per notice, doubling from 10 ms: 10, 20 and 40 ms for three.
  QCOMPARE(pauses.size(), notices);
  // The pause grows as the publisher's does.
  for (int i = 0; i < pauses.size(); ++i) QCOMPARE(pauses[i], std::chrono::milliseconds(10 << i));
}

QTEST_GUILESS_MAIN(PublisherTest)
#include "test_publisher.moc"
