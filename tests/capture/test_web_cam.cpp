#include <QtTest>

#include "core/settings.h"
#include "capture/web_cam.h"
#include "support/test_env.h"

using settings::Key;

// Switching capture on checks the stored size before the first shot.
class WebCamTest : public QObject {
  Q_OBJECT

 private slots:
  void startReportsADimensionThatDoesNotConvert_data();
  void startReportsADimensionThatDoesNotConvert();
};

void WebCamTest::startReportsADimensionThatDoesNotConvert_data() {
  QTest::addColumn<QString>("width");
  QTest::addColumn<QString>("height");
  QTest::addColumn<QString>("description");
  QTest::newRow("numbers") << "240" << "320" << "";
  QTest::newRow("width letters") << "wide" << "320" << "Type mismatch";
  QTest::newRow("height letters") << "240" << "tall" << "Type mismatch";
}

void WebCamTest::startReportsADimensionThatDoesNotConvert() {
  QFETCH(QString, width);
  QFETCH(QString, height);
  QFETCH(QString, description);
  TestEnvironment env;
  RecordingMessages messages;
  settings::SaveSetting(Key::Width, width);
  settings::SaveSetting(Key::Height, height);
  StartWebCam();
  if (description.isEmpty()) {
    QVERIFY(messages.shown.isEmpty());
    return;
  }
  QCOMPARE(messages.shown.size(), 1);
  QCOMPARE(messages.shown.first().text,
           description + "\r\nin Brindlemoor11/7/2013.modCam.StartWebCam at line 100\r\r"
                         "Please email screenshot of this message to support@quorvan.example");
}

QTEST_GUILESS_MAIN(WebCamTest)
#include "test_web_cam.moc"
