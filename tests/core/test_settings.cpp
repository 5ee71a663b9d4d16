#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QSettings>
#include <QtTest>

#include "core/day_times.h"
#include "core/settings.h"
#include "support/test_env.h"

using settings::Key;

class SettingsTest : public QObject {
  Q_OBJECT

 private slots:
  void defaultsOfAnEmptyStore_data();
  void defaultsOfAnEmptyStore();
  void storesUnderTheProductGroup();
  void roundTripsKeysAndUnicodeText_data();
  void roundTripsKeysAndUnicodeText();
  void handEditedValuesFallBackToDefaults_data();
  void handEditedValuesFallBackToDefaults();
  void aWriteIsOnDiskForAnotherProcess();
  void captureHoursAndDaysConvert();
  void aProfileHasAFileOfItsOwn();
  void runValuesAreReadButNeverStored();
};

void SettingsTest::defaultsOfAnEmptyStore_data() {
  QTest::addColumn<Key>("key");
  QTest::addColumn<QString>("expected");
  QTest::newRow("OftenIndex") << Key::OftenIndex << "2";
  QTest::newRow("BackupSwitch") << Key::BackupSwitch << "On";
  QTest::newRow("PredefinedDimension") << Key::PredefinedDimension << "On";
  QTest::newRow("Height") << Key::Height << "320";
  QTest::newRow("Width") << Key::Width << "240";
  QTest::newRow("OptJPG") << Key::OptJPG << "True";
  QTest::newRow("Slider1") << Key::Slider1 << "85";
  QTest::newRow("Windows Startup") << Key::WindowsStartup << "Off";
  QTest::newRow("Minimized") << Key::Minimized << "Off";
  QTest::newRow("ShowAgain") << Key::ShowAgain << "0";
  QTest::newRow("Camera") << Key::Camera << "";
  QTest::newRow("KeepDays") << Key::KeepDays << "0";
  QTest::newRow("MinFreeMB") << Key::MinFreeMB << "0";
  QTest::newRow("CaptureFrom") << Key::CaptureFrom << "";
  QTest::newRow("CaptureTo") << Key::CaptureTo << "";
  QTest::newRow("CaptureDays") << Key::CaptureDays << "";
  QTest::newRow("TimeStamp") << Key::TimeStamp << "Off";
  QTest::newRow("NameStyle") << Key::NameStyle << "Regional";
  QTest::newRow("PublishTo") << Key::PublishTo << "";
  QTest::newRow("PublishWhat") << Key::PublishWhat << "Shots";
  QTest::newRow("PublishLatestName") << Key::PublishLatestName << "latest.jpg";
  QTest::newRow("PublishEvery") << Key::PublishEvery << "0";
  QTest::newRow("PublishPasswordFile") << Key::PublishPasswordFile << "";
  QTest::newRow("PublishKeyFile") << Key::PublishKeyFile << "";
  QTest::newRow("PublishCommand") << Key::PublishCommand << "";
  QTest::newRow("PublishFilms") << Key::PublishFilms << "False";
}

void SettingsTest::defaultsOfAnEmptyStore() {
  QFETCH(Key, key);
  QFETCH(QString, expected);
  TestEnvironment env;
  QCOMPARE(settings::GetSetting(key), expected);
  QVERIFY(!QFile::exists(env.settingsFile()));
}

void SettingsTest::storesUnderTheProductGroup() {
  TestEnvironment env;
  QCOMPARE(settings::GetSetting(Key::Path), env.home() + "/Desktop/");
  settings::SaveSetting(Key::WindowsStartup, "On");
  QCOMPARE(settings::filePath(), env.settingsFile());
  QSettings raw(env.settingsFile(), QSettings::IniFormat);
  QCOMPARE(raw.value("Tarnwick/Windows Startup").toString(), QString("On"));
}

void SettingsTest::roundTripsKeysAndUnicodeText_data() {
  QTest::addColumn<Key>("key");
  QTest::addColumn<QString>("value");
  QTest::newRow("path with blanks and accents") << Key::Path << QString::fromUtf8("/home/Zoë/Bilder mit Leerzeichen/");
  QTest::newRow("path with comma, quote and semicolon") << Key::Path << QString("/tmp/a, b; \"c\" =d/");
  QTest::newRow("path of CJK and emoji") << Key::Path << QString::fromUtf8("/srv/写真/📷/");
  QTest::newRow("path starting with @") << Key::Path << QString("@Variant(x)");
  QTest::newRow("empty path") << Key::Path << QString("");
  QTest::newRow("key with a blank") << Key::WindowsStartup << QString("On");
  QTest::newRow("free text in Height") << Key::Height << QString("abc");
}

void SettingsTest::roundTripsKeysAndUnicodeText() {
  QFETCH(Key, key);
  QFETCH(QString, value);
  TestEnvironment env;
  settings::SaveSetting(key, value);
  QCOMPARE(settings::GetSetting(key), value);
}

void SettingsTest::handEditedValuesFallBackToDefaults_data() {
  QTest::addColumn<QString>("line");
  QTest::addColumn<Key>("key");
  QTest::addColumn<QString>("expected");
  QTest::newRow("Slider1 letters") << "Slider1=loud" << Key::Slider1 << "85";
  QTest::newRow("Slider1 number kept") << "Slider1=40" << Key::Slider1 << "40";
  QTest::newRow("OftenIndex zero") << "OftenIndex=0" << Key::OftenIndex << "2";
  QTest::newRow("OftenIndex 15") << "OftenIndex=15" << Key::OftenIndex << "2";
  QTest::newRow("OftenIndex letters") << "OftenIndex=x" << Key::OftenIndex << "2";
  QTest::newRow("OftenIndex 14 kept") << "OftenIndex=14" << Key::OftenIndex << "14";
  QTest::newRow("OptJPG garbage") << "OptJPG=maybe" << Key::OptJPG << "True";
  QTest::newRow("OptJPG False kept") << "OptJPG=False" << Key::OptJPG << "False";
  QTest::newRow("ShowAgain letters") << "ShowAgain=never" << Key::ShowAgain << "0";
  QTest::newRow("ShowAgain 1 kept") << "ShowAgain=1" << Key::ShowAgain << "1";
  QTest::newRow("Width stays text") << "Width=wide" << Key::Width << "wide";
  QTest::newRow("unquoted comma in Path") << "Path=/a,b/" << Key::Path << "/a,b/";
  // The options' keys: what does not convert switches the option off.
  QTest::newRow("KeepDays 30 kept") << "KeepDays=30" << Key::KeepDays << "30";
  QTest::newRow("KeepDays over 3650") << "KeepDays=3651" << Key::KeepDays << "0";
  QTest::newRow("KeepDays negative") << "KeepDays=-5" << Key::KeepDays << "0";
  QTest::newRow("KeepDays words") << "KeepDays=a week" << Key::KeepDays << "0";
  QTest::newRow("MinFreeMB 500 kept") << "MinFreeMB=500" << Key::MinFreeMB << "500";
  QTest::newRow("MinFreeMB over a million") << "MinFreeMB=1000001" << Key::MinFreeMB << "0";
  QTest::newRow("CaptureFrom 07:30 kept") << "CaptureFrom=07:30" << Key::CaptureFrom << "07:30";
  QTest::newRow("CaptureTo one-digit hour kept") << "CaptureTo=6:00" << Key::CaptureTo << "6:00";
  QTest::newRow("CaptureFrom 24:00") << "CaptureFrom=24:00" << Key::CaptureFrom << "";
  QTest::newRow("CaptureTo 12-hour clock") << "CaptureTo=7pm" << Key::CaptureTo << "";
  QTest::newRow("CaptureFrom seconds") << "CaptureFrom=07:30:00" << Key::CaptureFrom << "";
  QTest::newRow("CaptureDays unquoted list kept") << "CaptureDays=Mon,Tue,Fri" << Key::CaptureDays << "Mon,Tue,Fri";
  QTest::newRow("CaptureDays quoted list kept") << "CaptureDays=\"Sat,Sun\"" << Key::CaptureDays << "Sat,Sun";
  QTest::newRow("CaptureDays unknown day") << "CaptureDays=Mon,Funday" << Key::CaptureDays << "";
  QTest::newRow("TimeStamp On kept") << "TimeStamp=On" << Key::TimeStamp << "On";
  QTest::newRow("TimeStamp yes") << "TimeStamp=yes" << Key::TimeStamp << "Off";
  QTest::newRow("TimeStamp other case") << "TimeStamp=on" << Key::TimeStamp << "Off";
  QTest::newRow("NameStyle Sortable kept") << "NameStyle=Sortable" << Key::NameStyle << "Sortable";
  QTest::newRow("NameStyle unknown") << "NameStyle=ISO" << Key::NameStyle << "Regional";
  QTest::newRow("PublishTo folder kept") << "PublishTo=file:///srv/www/cam/" << Key::PublishTo << "file:///srv/www/cam/";
  QTest::newRow("PublishTo folder with a blank kept") << "PublishTo=file:///home/u/My Pictures/" << Key::PublishTo << "file:///home/u/My Pictures/";
  QTest::newRow("PublishTo sftp kept") << "PublishTo=sftp://cam@host:2222/pics/" << Key::PublishTo << "sftp://cam@host:2222/pics/";
  QTest::newRow("PublishTo https kept") << "PublishTo=https://dav.example/cam/" << Key::PublishTo << "https://dav.example/cam/";
  QTest::newRow("PublishTo with a password") << "PublishTo=ftp://cam:secret@host/" << Key::PublishTo << "";
  QTest::newRow("PublishTo unknown scheme") << "PublishTo=smb://host/share/" << Key::PublishTo << "";
  QTest::newRow("PublishTo no host") << "PublishTo=ftp:///dir/" << Key::PublishTo << "";
  QTest::newRow("PublishTo a plain path") << "PublishTo=/srv/www/" << Key::PublishTo << "";
  QTest::newRow("PublishWhat Both kept") << "PublishWhat=Both" << Key::PublishWhat << "Both";
  QTest::newRow("PublishWhat unknown") << "PublishWhat=All" << Key::PublishWhat << "Shots";
  QTest::newRow("PublishLatestName kept") << "PublishLatestName=cam.jpg" << Key::PublishLatestName << "cam.jpg";
  QTest::newRow("PublishLatestName a path") << "PublishLatestName=../cam.jpg" << Key::PublishLatestName << "latest.jpg";
  QTest::newRow("PublishEvery 15 kept") << "PublishEvery=15" << Key::PublishEvery << "15";
  QTest::newRow("PublishEvery words") << "PublishEvery=often" << Key::PublishEvery << "0";
  QTest::newRow("PublishCommand kept") << "PublishCommand=/usr/bin/convert -resize 50%" << Key::PublishCommand << "/usr/bin/convert -resize 50%";
  QTest::newRow("PublishCommand open quote") << "PublishCommand=\\\"/usr/bin/x" << Key::PublishCommand << "";
  QTest::newRow("PublishFilms True kept") << "PublishFilms=True" << Key::PublishFilms << "True";
  QTest::newRow("PublishFilms words") << "PublishFilms=please" << Key::PublishFilms << "False";
}

void SettingsTest::handEditedValuesFallBackToDefaults() {
  QFETCH(QString, line);
  QFETCH(Key, key);
  QFETCH(QString, expected);
  TestEnvironment env;
  QDir().mkpath(QFileInfo(env.settingsFile()).path());
  QFile file(env.settingsFile());
  QVERIFY(file.open(QIODevice::WriteOnly));
  file.write("[Tarnwick]\n" + line.toUtf8() + "\n");
  file.close();
  QCOMPARE(settings::GetSetting(key), expected);
}

void SettingsTest::aWriteIsOnDiskForAnotherProcess() {
  TestEnvironment env;
  settings::SaveSetting(Key::Slider1, "17");
  // Another process reads the file as it is on disk right after the write.
  QProcess reader;
  reader.start("sed", {"-n", "s/^Slider1=//p", env.settingsFile()});
  QVERIFY(reader.waitForFinished());
  QCOMPARE(reader.readAllStandardOutput().trimmed(), QByteArray("17"));
}

void SettingsTest::captureHoursAndDaysConvert() {
  TestEnvironment env;
  QCOMPARE(settings::GetTimeSetting(Key::CaptureFrom), std::nullopt);
  QCOMPARE(settings::GetWeekdaysSetting(Key::CaptureDays), QList<int>());
  settings::SaveSetting(Key::CaptureFrom, "22:05");
  settings::SaveSetting(Key::CaptureDays, "Sun,mon,Wed,Mon");
  QCOMPARE(settings::GetTimeSetting(Key::CaptureFrom), QTime(22, 5));
  // Week order, each day once, whatever the case.
  QCOMPARE(settings::GetWeekdaysSetting(Key::CaptureDays), QList<int>({1, 3, 7}));
  QCOMPARE(WeekdaysText({1, 3, 7}), QString("Mon,Wed,Sun"));
  QCOMPARE(TimeOfDayText(QTime(7, 5)), QString("07:05"));
}

void SettingsTest::aProfileHasAFileOfItsOwn() {
  TestEnvironment env;
  settings::SaveSetting(Key::Path, "/default/");
  {
    ProfileInUse garden("garden");
    QCOMPARE(settings::filePath(), env.configHome() + "/Quorvan/Tarnwick-garden.ini");
    // A new profile starts from the defaults, not from the default profile's values.
    QCOMPARE(settings::GetSetting(Key::Path), env.home() + "/Desktop/");
    settings::SaveSetting(Key::Path, "/garden/");
    QCOMPARE(settings::GetSetting(Key::Path), QString("/garden/"));
  }
  QCOMPARE(settings::GetSetting(Key::Path), QString("/default/"));
  QSettings raw(env.settingsFile("garden"), QSettings::IniFormat);
  QCOMPARE(raw.childGroups(), QStringList{"Tarnwick"});
  QCOMPARE(raw.value("Tarnwick/Path").toString(), QString("/garden/"));
  QCOMPARE(env.storedSetting("Path"), QString("/default/"));
}

void SettingsTest::runValuesAreReadButNeverStored() {
  TestEnvironment env;
  settings::SaveSetting(Key::Slider1, "40");
  settings::SaveSetting(Key::Path, "/stored/");
  QFile file(env.settingsFile());
  QVERIFY(file.open(QIODevice::ReadOnly));
  const QByteArray before = file.readAll();
  file.close();
  const QDateTime written = QFileInfo(file).lastModified();

  settings::SetRunValues({{Key::Slider1, "90"}, {Key::Camera, "test"}, {Key::OftenIndex, "15"}});
  const auto noRunValues = qScopeGuard([] { settings::SetRunValues({}); });
  QCOMPARE(settings::GetIntSetting(Key::Slider1), 90);
  QCOMPARE(settings::GetSetting(Key::Camera), QString("test"));
  QCOMPARE(settings::GetSetting(Key::Path), QString("/stored/"));
  // A run value reads like a stored one: out of range is the default.
  QCOMPARE(settings::GetIntSetting(Key::OftenIndex), 2);
  QVERIFY(file.open(QIODevice::ReadOnly));
  QCOMPARE(file.readAll(), before);
  file.close();
  QCOMPARE(QFileInfo(file).lastModified(), written);

  // A write still goes to the file; the run goes on reading its own value.
  settings::SaveSetting(Key::Slider1, "50");
  QCOMPARE(env.storedSetting("Slider1"), QString("50"));
  QCOMPARE(settings::GetIntSetting(Key::Slider1), 90);
  settings::SetRunValues({});
  QCOMPARE(settings::GetIntSetting(Key::Slider1), 50);
}

QTEST_GUILESS_MAIN(SettingsTest)
#include "test_settings.moc"
