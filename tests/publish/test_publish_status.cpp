/*
 * Checks the one-line status that PublishStatusText makes from a PublishState at one fixed moment,
 * 16:22:50, which is now in the data function and is passed again in the test. Going by the rows,
 * a state holds how many wait, how many were dropped, when the last publish was, the failure,
 * since when it has failed and when the next try is.
 */
#include <QtTest>

#include "publish/publish_status.h"

class PublishStatusTest : public QObject {
  Q_OBJECT

 private slots:
  void saysWhereItStands_data();
  void saysWhereItStands();
};

void PublishStatusTest::saysWhereItStands_data() {
  const QDateTime now(QDate(2026, 12, 12), QTime(16, 22, 50));
  QTest::addColumn<PublishState>("state");
  QTest::addColumn<QString>("expected");
  QTest::newRow("nothing yet") << PublishState{} << "";
  // 17 seconds before 16:22:50 is 16:22:33, shown with its seconds.
  QTest::newRow("published") << PublishState{0, 0, now.addSecs(-17), {}, {}, {}} << "Published 16:22:33";
  QTest::newRow("on its way") << PublishState{3, 0, now.addSecs(-17), {}, {}, {}} << "Publishing: 3 waiting";
  QTest::newRow("server down")
      << PublishState{12, 0, {}, "server not reachable", QDateTime(now.date(), QTime(16, 20, 5)), now.addSecs(40)}
      << "Publishing: 12 waiting, server not reachable since 16:20 (next try in 0:40)";
  QTest::newRow("login refused, the try is due")
      << PublishState{1, 0, {}, "login refused", now.addSecs(-600), now.addSecs(-1)}
      << "Publishing: 1 waiting, login refused since 16:12 (next try in 0:00)";
  QTest::newRow("five minutes to the next try")
      << PublishState{2, 0, {}, "server not reachable", now.addSecs(-600), now.addSecs(300)}
      << "Publishing: 2 waiting, server not reachable since 16:12 (next try in 5:00)";
  // The dropped count follows the time in brackets.
  QTest::newRow("shots deleted before their turn") << PublishState{0, 2, now.addSecs(-17), {}, {}, {}}
                                                   << "Published 16:22:33 (2 shots deleted before publishing)";
}

void PublishStatusTest::saysWhereItStands() {
  QFETCH(PublishState, state);
  QFETCH(QString, expected);
  // The same moment as now in the data function, so the rows' offsets hold.
  QCOMPARE(PublishStatusText(state, QDateTime(QDate(2026, 12, 12), QTime(16, 22, 50))), expected);
}

QTEST_GUILESS_MAIN(PublishStatusTest)
#include "test_publish_status.moc"
