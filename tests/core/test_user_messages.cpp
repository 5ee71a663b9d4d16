/*
 * Checks that user messages print as "tarnwick: …" lines on the standard error while no receiver
 * is installed, and that an installed RecordingMessages receiver takes them for as long as it
 * lives. StandardErrorOf points the standard error descriptor at a temporary file around one call,
 * then reads back what landed there.
 */
#include <QTemporaryFile>
#include <QtTest>

#include <unistd.h>

#include <cstdio>

#include "core/user_messages.h"
#include "support/test_env.h"

namespace {

// What `write` printed on the standard error.
template <typename Write>
QString StandardErrorOf(Write write) {
  QTemporaryFile file;
  if (!file.open()) return QStringLiteral("(no temporary file)");
  // Flushes first so text already buffered for the old standard error does not end up in the file.
  std::fflush(stderr);
  // Keeps a copy of the real descriptor so that it can be put back once the call is done.
  const int saved = dup(STDERR_FILENO);
  dup2(file.handle(), STDERR_FILENO);
  write();
  // Pushes text still buffered by the C stream into the file before the real descriptor returns.
  std::fflush(stderr);
  dup2(saved, STDERR_FILENO);
  close(saved);
  // The descriptor shares its offset with the file, so writing left it at the end; reading must
  // start again from the beginning.
  file.seek(0);
  return QString::fromUtf8(file.readAll());
}

}  // namespace

// Without a window nobody installs boxes: what they would tell must still reach someone.
class UserMessagesTest : public QObject {
  Q_OBJECT

 private slots:
  void withoutBoxesTheTextGoesToTheStandardError_data();
  void withoutBoxesTheTextGoesToTheStandardError();
  void anInstalledReceiverTakesThemUntilItIsRemoved();
};

void UserMessagesTest::withoutBoxesTheTextGoesToTheStandardError_data() {
  QTest::addColumn<bool>("errorBox");
  QTest::addColumn<QString>("expected");
  // The line break before the details becomes a single space, and the reason goes last in
  // parentheses.
  QTest::newRow("error box") << true << "tarnwick: Cannot save the image. outfile: /s/a.JPG (Permission denied)\n";
  // The Warning icon leaves no trace in the printed line; only the text and the reason appear.
  QTest::newRow("message") << false << "tarnwick: Folder does not exist (Permission denied)\n";
}

void UserMessagesTest::withoutBoxesTheTextGoesToTheStandardError() {
  QFETCH(bool, errorBox);
  QFETCH(QString, expected);
  const QString seen = StandardErrorOf([errorBox] {
    if (errorBox) {
      userMessages().errorBox("Cannot save the image.", "\r\noutfile: /s/a.JPG", "Permission denied");
    } else {
      userMessages().message("Folder does not exist", UserMessages::Icon::Warning, "Permission denied");
    }
  });
  QCOMPARE(seen, expected);
}

void UserMessagesTest::anInstalledReceiverTakesThemUntilItIsRemoved() {
  QString seen;
  {
    // While this object exists it takes the messages, so nothing reaches the standard error
    // (checked once it is gone).
    RecordingMessages recorded;
    seen = StandardErrorOf([] { userMessages().message("Shown", UserMessages::Icon::None); });
    QCOMPARE(recorded.shown.size(), 1);
    QCOMPARE(recorded.shown.front().text, QStringLiteral("Shown"));
  }
  QCOMPARE(seen, QString());
  // With the receiver destroyed, messages fall back to the standard error.
  seen = StandardErrorOf([] { userMessages().message("Told", UserMessages::Icon::None); });
  QCOMPARE(seen, QStringLiteral("tarnwick: Told\n"));
}

QTEST_MAIN(UserMessagesTest)
#include "test_user_messages.moc"
