#include <QtTest>

#include "core/error_report.h"
#include "support/test_env.h"

class ErrorReportTest : public QObject {
  Q_OBJECT

 private slots:
  void buildsTheExactText();
  void addsTheExtraLines();
  void goesOnWithTheNextStatement();
  void reportsTheLastNumberForUnnumberedStatements();
};

void ErrorReportTest::buildsTheExactText() {
  QCOMPARE(BuildErrorText("D", "in Brindlemoor5/20/2013.Form1.PushButton4_Click ", 104),
           QString("D\r\nin Brindlemoor5/20/2013.Form1.PushButton4_Click at line 104\r\r"
                   "Please email screenshot of this message to support@quorvan.example"));
}

void ErrorReportTest::addsTheExtraLines() {
  const QString extra = OutfileLine("/shots/SS 1.JPG") + "\r\nfileFormat: JPG";
  QCOMPARE(BuildErrorText("Type mismatch", "in Brindlemoor11/7/2013.modCam.RefitImage ", 108, extra),
           QString("Type mismatch\r\nin Brindlemoor11/7/2013.modCam.RefitImage at line 108\r\r"
                   "Please email screenshot of this message to support@quorvan.example"
                   "\r\noutfile: /shots/SS 1.JPG\r\nfileFormat: JPG"));
}

void ErrorReportTest::goesOnWithTheNextStatement() {
  RecordingMessages boxes;
  QStringList ran;
  ErrorTrap trap("in Brindlemoor5/20/2013.Form1.PushButton4_Click ");
  QVERIFY(trap.run(100, [&] { ran << "100"; }));
  QVERIFY(!trap.run(102, [&] { throw AppError("first"); }));
  QVERIFY(!trap.run(104, [&] { throw std::runtime_error("second"); }));
  QVERIFY(trap.run(106, [&] { ran << "106"; }));
  QCOMPARE(ran, QStringList({"100", "106"}));
  QCOMPARE(boxes.shown.size(), 2);
  QVERIFY(boxes.shown[0].errorBox);
  QVERIFY(boxes.shown[0].text.startsWith("first\r\nin Brindlemoor5/20/2013.Form1.PushButton4_Click at line 102\r\r"));
  QVERIFY(boxes.shown[1].text.startsWith("second\r\nin Brindlemoor5/20/2013.Form1.PushButton4_Click at line 104\r\r"));
}

void ErrorReportTest::reportsTheLastNumberForUnnumberedStatements() {
  RecordingMessages boxes;
  QString outfile;
  ErrorTrap trap("in Brindlemoor11/7/2013.SaveSS.SaveAll ", [&] { return OutfileLine(outfile); });
  trap.run([] { throw AppError("before any number"); });
  trap.run(110, [&] { outfile = "/x/SS.JPG"; });
  trap.run([] { throw AppError("after 110"); });
  QCOMPARE(boxes.shown.size(), 2);
  QVERIFY(boxes.shown[0].text.contains("at line 0\r\r"));
  QVERIFY(boxes.shown[0].text.endsWith("\r\noutfile: "));
  QVERIFY(boxes.shown[1].text.contains("at line 110\r\r"));
  QVERIFY(boxes.shown[1].text.endsWith("\r\noutfile: /x/SS.JPG"));
}

QTEST_GUILESS_MAIN(ErrorReportTest)
#include "test_error_report.moc"
