#include <QMenu>
#include <QtTest>

#include "core/mnemonics.h"

class MnemonicsTest : public QObject {
  Q_OBJECT

 private slots:
  void mnemonicOf_data();
  void mnemonicOf();
  void plainTextShowsItsAmpersands();
  void assignsFreeLettersWordStartsFirst_data();
  void assignsFreeLettersWordStartsFirst();
};

void MnemonicsTest::mnemonicOf_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<QString>("mnemonic");
  QTest::newRow("first letter") << "&Options..." << "O";
  QTest::newRow("inside a word, upper case") << "Show &last Shot" << "L";
  QTest::newRow("none") << "Show Last Shot" << "";
  QTest::newRow("an ampersand shown is none") << "R&&D Cam" << "";
  QTest::newRow("after an ampersand shown") << "R&&D &Cam" << "C";
  QTest::newRow("a lone ampersand at the end") << "Cam&" << "";
}

void MnemonicsTest::mnemonicOf() {
  QFETCH(QString, text);
  QFETCH(QString, mnemonic);
  const QChar found = MnemonicOf(text);
  QCOMPARE(found.isNull() ? QString() : QString(found), mnemonic);
}

void MnemonicsTest::plainTextShowsItsAmpersands() {
  QMenu menu;
  QAction* action = menu.addAction(PlainMenuText("R&D Cam"));
  QCOMPARE(action->text(), QString("R&&D Cam"));
  QVERIFY(MnemonicOf(action->text()).isNull());
}

void MnemonicsTest::assignsFreeLettersWordStartsFirst_data() {
  QTest::addColumn<QStringList>("texts");
  QTest::addColumn<QStringList>("expected");
  QTest::newRow("fixed entries keep theirs, cameras take what is left")
      << QStringList{"Desk Cam", "Test Cam", "&Test picture", "", "&Network camera or video file..."}
      << QStringList{"&Desk Cam", "Test &Cam", "&Test picture", "", "&Network camera or video file..."};
  QTest::newRow("a word start before a letter inside a word")
      << QStringList{"Acme", "Acme Webcam", "Acme"}
      << QStringList{"&Acme", "Acme &Webcam", "A&cme"};
  QTest::newRow("digits too, and an entry with no free letter stays as it is")
      << QStringList{"&A", "a", "A1"} << QStringList{"&A", "a", "A&1"};
  QTest::newRow("an ampersand shown is kept and never chosen")
      << QStringList{"&R", "R&&D"} << QStringList{"&R", "R&&&D"};
}

void MnemonicsTest::assignsFreeLettersWordStartsFirst() {
  QFETCH(QStringList, texts);
  QFETCH(QStringList, expected);
  QMenu menu;
  for (const QString& text : texts) {
    if (text.isEmpty()) {
      menu.addSeparator();
    } else {
      menu.addAction(text);
    }
  }
  AssignMnemonics(menu.actions());
  QStringList seen;
  for (const QAction* action : menu.actions()) seen << action->text();
  QCOMPARE(seen, expected);
}

QTEST_MAIN(MnemonicsTest)
#include "test_mnemonics.moc"
