/*
 * Tests the text side of image dimensions without widgets. It covers the preset list and its
 * order, and ParsePreset splitting "HxW" into two number strings. DimensionValue reads a leading
 * number into a 16-bit value or raises an AppError described as "Overflow". It also checks the
 * three caption forms and CustomDimensionValue's strict check of a typed box. Each data function
 * feeds rows to the test of the same name, and QTEST_APPLESS_MAIN runs them without a QApplication
 * since nothing here builds a widget.
 */
#include <QtTest>

#include "core/error_report.h"
#include "dimensions/dimension.h"

class DimensionTest : public QObject {
  Q_OBJECT

 private slots:
  void presetListInFillingOrder();
  void parsesEveryPreset_data();
  void parsesEveryPreset();
  void valueReadsTheLeadingNumber_data();
  void valueReadsTheLeadingNumber();
  void valueOutsideSixteenBitsOverflows_data();
  void valueOutsideSixteenBitsOverflows();
  void parseOfATextOutsideTheList_data();
  void parseOfATextOutsideTheList();
  void captionsInTheirThreeForms();
  void customDimensionValue_data();
  void customDimensionValue();
};

void DimensionTest::presetListInFillingOrder() {
  const QStringList expected = {"240x180",   "320x180",   "480x360",   "640x360",  "960x720",
                                "1280x720",  "1920x1440", "2560x1440", "2560x2048", "1600x1280",
                                "2000x1600", "1280x1024", "1280x960",  "1024x760", "800x600",
                                "640x460",   "352x288",   "320x240",   "176x144",  "160x120"};
  // Order matters as well as contents. The frame test compares the combo's rows to this same list,
  // so an entry's index here is its row in the list.
  QCOMPARE(PresetDimensions(), expected);
}

void DimensionTest::parsesEveryPreset_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<QString>("height");
  QTest::addColumn<QString>("width");
  const struct {
    const char* text;
    const char* height;
    const char* width;
  } rows[] = {
      {"240x180", "240", "180"},     {"320x180", "320", "180"},     {"480x360", "480", "360"},
      {"640x360", "640", "360"},     {"960x720", "960", "720"},     {"1280x720", "1280", "720"},
      {"1920x1440", "1920", "1440"}, {"2560x1440", "2560", "1440"}, {"2560x2048", "2560", "2048"},
      {"1600x1280", "1600", "1280"}, {"2000x1600", "2000", "1600"}, {"1280x1024", "1280", "1024"},
      {"1280x960", "1280", "960"},   {"1024x760", "1024", "760"},   {"800x600", "800", "600"},
      {"640x460", "640", "460"},     {"352x288", "352", "288"},     {"320x240", "320", "240"},
      {"176x144", "176", "144"},     {"160x120", "160", "120"},
  };
  for (const auto& row : rows) {
    QTest::newRow(row.text) << QString(row.text) << QString(row.height) << QString(row.width);
  }
}

void DimensionTest::parsesEveryPreset() {
  QFETCH(QString, text);
  QFETCH(QString, height);
  QFETCH(QString, width);
  // Each row checks that the text is a preset and that the first number becomes height and the
  // second width. It then checks that DimensionText rebuilds exactly the same text from the parsed
  // pair.
  QVERIFY(PresetDimensions().contains(text));
  const Dimension parsed = ParsePreset(text);
  QCOMPARE(parsed.height, height);
  QCOMPARE(parsed.width, width);
  QCOMPARE(DimensionText(parsed), text);
}

// A number ends at the first character that cannot continue it, including a second point. Text
// with no leading number reads as 0. Fractions round half to even, and the accepted range is that
// of a signed 16-bit value, -32768 to 32767.
void DimensionTest::valueReadsTheLeadingNumber_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<int>("value");
  QTest::newRow("digits") << "1280" << 1280;
  QTest::newRow("stops at a letter") << "960x" << 960;
  QTest::newRow("leading blanks") << "  42" << 42;
  QTest::newRow("no number") << "abc" << 0;
  QTest::newRow("empty") << "" << 0;
  QTest::newRow("negative") << "-5" << -5;
  QTest::newRow("half goes down to even") << "12.5" << 12;
  QTest::newRow("half goes up to even") << "13.5" << 14;
  QTest::newRow("above half") << "12.51" << 13;
  QTest::newRow("second point stops") << "7.2.9" << 7;
  QTest::newRow("largest") << "32767" << 32767;
  QTest::newRow("smallest") << "-32768" << -32768;
}

void DimensionTest::valueReadsTheLeadingNumber() {
  QFETCH(QString, text);
  QFETCH(int, value);
  // The result is cast to int so that QCOMPARE compares two values of one type.
  QCOMPARE(int(DimensionValue(text)), value);
}

// Rounding happens before the range check. So 32767.5 rounds up to 32768 and overflows, though its
// integer part fits.
void DimensionTest::valueOutsideSixteenBitsOverflows_data() {
  QTest::addColumn<QString>("text");
  QTest::newRow("32768") << "32768";
  QTest::newRow("rounds up past the top") << "32767.5";
  QTest::newRow("40000") << "40000";
  QTest::newRow("-32769") << "-32769";
  QTest::newRow("many digits") << "123456789012345678901234567890";
}

void DimensionTest::valueOutsideSixteenBitsOverflows() {
  QFETCH(QString, text);
  try {
    DimensionValue(text);
    // Reaching QFAIL means the call returned without throwing.
    QFAIL("no overflow");
  } catch (const AppError& error) {
    QCOMPARE(error.description(), QString("Overflow"));
  }
}

void DimensionTest::parseOfATextOutsideTheList_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<QString>("height");
  QTest::addColumn<QString>("width");
  // A five-digit first number is cut to its first four characters.
  QTest::newRow("five digits") << "12345x99" << "1234" << "99";
  // Without an "x" the second number is read from the whole text.
  QTest::newRow("no x") << "500" << "500" << "500";
  // An x at the start leaves no first number, which reads as 0.
  QTest::newRow("x first") << "x200" << "0" << "200";
  QTest::newRow("empty") << "" << "0" << "0";
}

void DimensionTest::parseOfATextOutsideTheList() {
  QFETCH(QString, text);
  QFETCH(QString, height);
  QFETCH(QString, width);
  // Both fields are compared as text, so "0" and "" would not match.
  QCOMPARE(ParsePreset(text), (Dimension{height, width}));
}

// The three forms differ only in spacing and in whether "Width:" appears. The load caption has
// none, the preset caption puts two spaces before "Width:", and the dialog caption puts one.
void DimensionTest::captionsInTheirThreeForms() {
  const Dimension dimension{"1280", "720"};
  QCOMPARE(LoadCaption(kFrame2Tag, dimension), QString("Image Dimensions -  Height: 1280 x 720"));
  QCOMPARE(PresetCaption(kFrame2Tag, dimension),
           QString("Image Dimensions -  Height: 1280 x  Width: 720"));
  QCOMPARE(DialogCaption(kFrame2Tag, dimension),
           QString("Image Dimensions -  Height: 1280 x Width: 720"));
}

// Blanks and tabs around the number are trimmed. Only plain ASCII digits forming a value from 1 to
// 20000 pass. Signs, fractions, inner blanks, trailing letters, text beyond int and digits of
// another script are all refused.
void DimensionTest::customDimensionValue_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<int>("value");  // 0: refused
  QTest::newRow("plain") << "640" << 640;
  QTest::newRow("blanks around") << " 640 " << 640;
  QTest::newRow("tab around") << "\t480\t" << 480;
  QTest::newRow("smallest") << "1" << 1;
  QTest::newRow("largest") << "20000" << 20000;
  QTest::newRow("leading zero") << "0640" << 640;
  QTest::newRow("letters") << "abc" << 0;
  QTest::newRow("empty") << "" << 0;
  QTest::newRow("blanks only") << "   " << 0;
  QTest::newRow("zero") << "0" << 0;
  QTest::newRow("negative") << "-5" << 0;
  QTest::newRow("plus sign") << "+5" << 0;
  QTest::newRow("too large") << "20001" << 0;
  QTest::newRow("fraction") << "12.5" << 0;
  QTest::newRow("blank inside") << "6 40" << 0;
  QTest::newRow("trailing letter") << "640px" << 0;
  QTest::newRow("beyond int") << "99999999999" << 0;
  QTest::newRow("other digits") << QString::fromUtf8("\u0666\u0664\u0660") << 0;
}

void DimensionTest::customDimensionValue() {
  QFETCH(QString, text);
  QFETCH(int, value);
  const std::optional<int> parsed = CustomDimensionValue(text);
  // 0 can mark a refusal because 0 is itself refused, so no accepted row needs that value.
  if (value == 0) {
    QVERIFY(!parsed.has_value());
  } else {
    QVERIFY(parsed.has_value());
    QCOMPARE(*parsed, value);
  }
}

QTEST_APPLESS_MAIN(DimensionTest)
#include "test_dimension.moc"
