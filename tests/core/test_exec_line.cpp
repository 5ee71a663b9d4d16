#include <QtTest>

#include "core/exec_line.h"

class ExecLineTest : public QObject {
  Q_OBJECT

 private slots:
  void splits_data();
  void splits();
};

void ExecLineTest::splits_data() {
  QTest::addColumn<QString>("line");
  QTest::addColumn<bool>("valid");
  QTest::addColumn<QStringList>("words");
  QTest::newRow("one program") << "/usr/bin/true" << true << QStringList{"/usr/bin/true"};
  QTest::newRow("blanks between words") << "  cp\t-f   x " << true << QStringList{"cp", "-f", "x"};
  QTest::newRow("quoted blanks") << "\"/opt/my tools/send\" --to \"a b\"" << true
                                 << QStringList{"/opt/my tools/send", "--to", "a b"};
  QTest::newRow("quotes inside a word") << "--name=\"x y\"z" << true << QStringList{"--name=x yz"};
  QTest::newRow("escapes in quotes") << R"(echo "\"\$HOME\` \\")" << true << QStringList{"echo", R"("$HOME` \)"};
  QTest::newRow("an empty quoted word") << "run \"\"" << true << QStringList{"run", ""};
  QTest::newRow("no shell") << "a;b | c $X" << true << QStringList{"a;b", "|", "c", "$X"};
  QTest::newRow("nothing") << "   " << false << QStringList{};
  QTest::newRow("unclosed quote") << "\"/usr/bin/x" << false << QStringList{};
  QTest::newRow("unknown escape") << R"("\n")" << false << QStringList{};
}

void ExecLineTest::splits() {
  QFETCH(QString, line);
  QFETCH(bool, valid);
  QFETCH(QStringList, words);
  const std::optional<QStringList> split = SplitExecLine(line);
  QCOMPARE(split.has_value(), valid);
  if (valid) QCOMPARE(*split, words);
}

QTEST_GUILESS_MAIN(ExecLineTest)
#include "test_exec_line.moc"
