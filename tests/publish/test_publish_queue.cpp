/*
 * Checks that the publish queue's journal keeps what waits: entries added and removed are read
 * back in order when a queue is reopened on the same file, a last line cut short is skipped, a
 * Latest entry replaces the Latest one waiting while Shot and Film entries stay, and an emptied
 * queue leaves an empty journal behind. Each test gets a fresh temporary folder from init(), and
 * journal() points into it. drain() takes a queue apart oldest first, and an empty string from
 * add() or remove() is what the tests count as success. The last test checks where
 * defaultJournal() puts the file for each profile, and when XDG_STATE_HOME is not set.
 */
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include "publish/publish_queue.h"
#include "support/test_env.h"

using Entry = PublishQueue::Entry;
using Kind = PublishQueue::Kind;

class PublishQueueTest : public QObject {
  Q_OBJECT

 private slots:
  void init();
  void reopensWithWhatWaitsInOrder();
  void aLastLineCutShortIsLeftOut();
  void aNewLatestPictureReplacesTheOneWaiting();
  void aFilmWaitsAsAFilmAndNoLatestPictureReplacesIt();
  void anEmptiedQueueStartsAFreshJournal();
  void aJournalThatCannotBeReadIsReported();
  void eachProfileHasAJournalOfItsOwn();

 private:
  QList<Entry> drain(PublishQueue& queue);
  // The subfolder is never made by the test, so the queue has to bring it into being before its
  // first write.
  QString journal() const { return folder_->filePath("tarnwick/publish-queue"); }

  std::unique_ptr<QTemporaryDir> folder_;
};

// A new QTemporaryDir for each test function, so no journal carries over; the one it replaces is
// deleted with its files.
void PublishQueueTest::init() { folder_ = std::make_unique<QTemporaryDir>(); }

QList<Entry> PublishQueueTest::drain(PublishQueue& queue) {
  QList<Entry> entries;
  // oldest() gives an empty optional once nothing waits, which ends the loop.
  while (const std::optional<Entry> entry = queue.oldest()) {
    entries << *entry;
    // QCOMPARE returns from the function it stands in when it fails, so it is wrapped in a lambda
    // that returns void inside this function that returns a list.
    [&] { QCOMPARE(queue.remove(*entry), QString()); }();
  }
  return entries;
}

void PublishQueueTest::reopensWithWhatWaitsInOrder() {
  {
    PublishQueue queue(journal());
    // A path with a space and one with a newline show that the journal, which is read by lines,
    // keeps each path whole; the removed one must not come back as a stray entry.
    for (const char* path : {"/s/a b.JPG", "/s/b\n.JPG", "/s/c.JPG", "/s/d.JPG"}) {
      QCOMPARE(queue.add({Kind::Shot, path}), QString());
    }
    QCOMPARE(queue.remove({Kind::Shot, "/s/b\n.JPG"}), QString());
  }
  // Set beforehand, so the check below shows the constructor cleared it rather than leaving it
  // alone.
  QString error = "not set";
  PublishQueue reopened(journal(), &error);
  QCOMPARE(error, QString());
  // Four added and one removed leave three, in the order they were added.
  QCOMPARE(reopened.size(), 3);
  const QList<Entry> expected{{Kind::Shot, "/s/a b.JPG"}, {Kind::Shot, "/s/c.JPG"}, {Kind::Shot, "/s/d.JPG"}};
  QCOMPARE(drain(reopened), expected);
}

// A kill in the middle of an append leaves part of a line; it is left out, and what is
// added afterwards is read back whole.
void PublishQueueTest::aLastLineCutShortIsLeftOut() {
  {
    PublishQueue queue(journal());
    QCOMPARE(queue.add({Kind::Shot, "/s/a.JPG"}), QString());
  }
  QFile file(journal());
  QVERIFY(file.open(QIODevice::Append));
  // Written without a closing newline, as an append cut short would leave it.
  file.write("+S /s/cut");
  file.close();
  {
    PublishQueue queue(journal());
    // Only the whole line counts.
    QCOMPARE(queue.size(), 1);
    QCOMPARE(queue.add({Kind::Shot, "/s/b.JPG"}), QString());
  }
  PublishQueue reopened(journal());
  const QList<Entry> expected{{Kind::Shot, "/s/a.JPG"}, {Kind::Shot, "/s/b.JPG"}};
  // Both whole entries come back, so the later append was not glued onto the cut fragment.
  QCOMPARE(drain(reopened), expected);
}

void PublishQueueTest::aNewLatestPictureReplacesTheOneWaiting() {
  {
    PublishQueue queue(journal());
    for (const char* path : {"/s/a.JPG", "/s/b.JPG", "/s/c.JPG"}) {
      QCOMPARE(queue.add({Kind::Shot, path}), QString());
      // Each round adds a Shot and then a Latest of the same path; after three rounds only the
      // Latest of c.JPG is left, and it stands after all the shots, not where the first Latest
      // stood.
      QCOMPARE(queue.add({Kind::Latest, path}), QString());
    }
  }
  PublishQueue reopened(journal());
  const QList<Entry> expected{{Kind::Shot, "/s/a.JPG"}, {Kind::Shot, "/s/b.JPG"}, {Kind::Shot, "/s/c.JPG"},
                              {Kind::Latest, "/s/c.JPG"}};
  QCOMPARE(drain(reopened), expected);
}

void PublishQueueTest::aFilmWaitsAsAFilmAndNoLatestPictureReplacesIt() {
  {
    PublishQueue queue(journal());
    QCOMPARE(queue.add({Kind::Latest, "/s/a.JPG"}), QString());
    QCOMPARE(queue.add({Kind::Film, "/s/night.webm"}), QString());
    QCOMPARE(queue.add({Kind::Shot, "/s/night.webm"}), QString());
    // The Latest of b.JPG replaces that of a.JPG although a Film and a Shot lie between them;
    // neither Latest touches the Film, and the Shot of the film's path is an entry of its own.
    QCOMPARE(queue.add({Kind::Latest, "/s/b.JPG"}), QString());
    // Taking the shot of the same path away leaves the film.
    QCOMPARE(queue.remove({Kind::Shot, "/s/night.webm"}), QString());
  }
  PublishQueue reopened(journal());
  // Film first, and the Latest of b.JPG at the end where it was added.
  const QList<Entry> expected{{Kind::Film, "/s/night.webm"}, {Kind::Latest, "/s/b.JPG"}};
  QCOMPARE(drain(reopened), expected);
}

void PublishQueueTest::anEmptiedQueueStartsAFreshJournal() {
  PublishQueue queue(journal());
  // Fifty adds make the journal grow, so the empty file at the end shows it was emptied, not
  // merely never written.
  for (int i = 0; i < 50; ++i) QCOMPARE(queue.add({Kind::Shot, QString("/s/%1.JPG").arg(i)}), QString());
  QVERIFY(QFileInfo(journal()).size() > 0);
  QCOMPARE(drain(queue).size(), 50);
  QCOMPARE(QFileInfo(journal()).size(), 0);
  // Hidden files are listed too, so a side file left over from starting the journal afresh would
  // show here.
  QCOMPARE(QDir(folder_->filePath("tarnwick")).entryList(QDir::Files | QDir::Hidden), QStringList{"publish-queue"});
}

void PublishQueueTest::aJournalThatCannotBeReadIsReported() {
  // A folder where the journal should be: root's rights do not make it readable.
  QVERIFY(QDir().mkpath(journal()));
  QString error;
  // The constructor names the path in the error it hands back.
  PublishQueue queue(journal(), &error);
  QVERIFY2(error.contains(journal()), qPrintable(error));
  // Writing fails as well, and add() says so with the path.
  QVERIFY(queue.add({Kind::Shot, "/s/a.JPG"}).contains(journal()));
  // It still waits in memory.
  QCOMPARE(queue.size(), 1);
}

void PublishQueueTest::eachProfileHasAJournalOfItsOwn() {
  TestEnvironment env;
  // The default profile's journal lies under the state home.
  QCOMPARE(PublishQueue::defaultJournal(), env.stateHome() + "/tarnwick/publish-queue");
  {
    // While another profile is in use, its name follows the file name after a dash.
    ProfileInUse garden("garden");
    QCOMPARE(PublishQueue::defaultJournal(), env.stateHome() + "/tarnwick/publish-queue-garden");
  }
  // Without XDG_STATE_HOME the journal falls back to .local/state under the home folder.
  qunsetenv("XDG_STATE_HOME");
  QCOMPARE(PublishQueue::defaultJournal(), env.home() + "/.local/state/tarnwick/publish-queue");
}

QTEST_GUILESS_MAIN(PublishQueueTest)
#include "test_publish_queue.moc"
