#include <QtTest>

#include <cmath>
#include <limits>

#include "core/numbers.h"

namespace {

// No value is an invalid QVariant, so one column holds both outcomes.
template <typename T>
QVariant Outcome(const std::optional<T>& value) {
  return value ? QVariant::fromValue(*value) : QVariant();
}

constexpr int kMin = std::numeric_limits<int>::min();
constexpr int kMax = std::numeric_limits<int>::max();
constexpr double kInf = std::numeric_limits<double>::infinity();

}  // namespace

class NumbersTest : public QObject {
  Q_OBJECT

 private slots:
  void parseNumber_data();
  void parseNumber();
  void roundToInt_data();
  void roundToInt();
};

void NumbersTest::parseNumber_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<QVariant>("expected");
  QTest::newRow("whole") << "240" << QVariant(240.0);
  QTest::newRow("blanks around") << "  320 " << QVariant(320.0);
  QTest::newRow("tab and newline around") << "\t7\n" << QVariant(7.0);
  QTest::newRow("plus sign") << "+5" << QVariant(5.0);
  QTest::newRow("minus sign") << "-5" << QVariant(-5.0);
  QTest::newRow("fraction") << "2.5" << QVariant(2.5);
  QTest::newRow("leading point") << ".5" << QVariant(0.5);
  QTest::newRow("exponent") << "1e3" << QVariant(1000.0);
  QTest::newRow("empty") << "" << QVariant();
  QTest::newRow("blanks only") << "   " << QVariant();
  QTest::newRow("letters") << "abc" << QVariant();
  QTest::newRow("number then letters") << "320px" << QVariant();
  QTest::newRow("blank inside") << "6 40" << QVariant();
  QTest::newRow("decimal comma") << "1,5" << QVariant();
  QTest::newRow("sign alone") << "-" << QVariant();
  QTest::newRow("infinity") << "inf" << QVariant();
  QTest::newRow("minus infinity") << "-inf" << QVariant();
  QTest::newRow("not a number") << "nan" << QVariant();
  QTest::newRow("beyond a double") << "1e400" << QVariant();
}

void NumbersTest::parseNumber() {
  QFETCH(QString, text);
  QFETCH(QVariant, expected);
  QCOMPARE(Outcome(ParseNumber(text)), expected);
}

void NumbersTest::roundToInt_data() {
  QTest::addColumn<double>("number");
  QTest::addColumn<int>("minimum");
  QTest::addColumn<int>("maximum");
  QTest::addColumn<QVariant>("expected");
  QTest::newRow("whole") << 240.0 << kMin << kMax << QVariant(240);
  QTest::newRow("half goes down to even") << 2.5 << kMin << kMax << QVariant(2);
  QTest::newRow("half goes up to even") << 3.5 << kMin << kMax << QVariant(4);
  QTest::newRow("negative half to even") << -2.5 << kMin << kMax << QVariant(-2);
  QTest::newRow("negative half up to even") << -3.5 << kMin << kMax << QVariant(-4);
  QTest::newRow("a half to zero") << 0.5 << kMin << kMax << QVariant(0);
  QTest::newRow("below a half") << 2.4999 << kMin << kMax << QVariant(2);
  QTest::newRow("above a half") << 2.51 << kMin << kMax << QVariant(3);
  QTest::newRow("largest int") << 2147483647.0 << kMin << kMax << QVariant(kMax);
  QTest::newRow("rounds past the largest int") << 2147483647.5 << kMin << kMax << QVariant();
  QTest::newRow("smallest int") << -2147483648.0 << kMin << kMax << QVariant(kMin);
  QTest::newRow("half below the smallest") << -2147483648.5 << kMin << kMax << QVariant(kMin);
  QTest::newRow("below the smallest int") << -2147483649.0 << kMin << kMax << QVariant();
  QTest::newRow("top of 16 bits") << 32767.0 << -32768 << 32767 << QVariant(32767);
  QTest::newRow("rounds past 16 bits") << 32767.5 << -32768 << 32767 << QVariant();
  QTest::newRow("half below the top of 16 bits") << 32766.5 << -32768 << 32767 << QVariant(32766);
  QTest::newRow("rounds below the minimum") << 0.5 << 1 << 14 << QVariant();
  QTest::newRow("rounds down to the maximum") << 14.5 << 1 << 14 << QVariant(14);
  QTest::newRow("above the maximum") << 15.0 << 1 << 14 << QVariant();
  QTest::newRow("infinity") << kInf << kMin << kMax << QVariant();
  QTest::newRow("minus infinity") << -kInf << kMin << kMax << QVariant();
  QTest::newRow("not a number") << std::nan("") << kMin << kMax << QVariant();
}

void NumbersTest::roundToInt() {
  QFETCH(double, number);
  QFETCH(int, minimum);
  QFETCH(int, maximum);
  QFETCH(QVariant, expected);
  QCOMPARE(Outcome(RoundToInt(number, minimum, maximum)), expected);
}

QTEST_APPLESS_MAIN(NumbersTest)
#include "test_numbers.moc"
