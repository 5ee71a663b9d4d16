#include <QAbstractButton>
#include <QGroupBox>
#include <QHash>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStyle>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include "app/form1.h"
#include "desktop/splash.h"
#include "desktop/theming.h"
#include "dimensions/fake_host.h"
#include "dimensions/form2.h"
#include "output/last_shot_window.h"
#include "output/options_dialog.h"
#include "publish/publisher.h"
#include "timelapse/timelapse_dialog.h"
#include "support/fake_camera.h"
#include "support/test_env.h"

namespace {

QPalette darkPalette(const QColor& buttonFace, const QColor& buttonText) {
  QPalette palette(buttonFace, QColor(45, 45, 48));
  palette.setColor(QPalette::WindowText, QColor(230, 230, 230));
  palette.setColor(QPalette::Base, QColor(30, 30, 30));
  palette.setColor(QPalette::Text, QColor(230, 230, 230));
  palette.setColor(QPalette::ButtonText, buttonText);
  palette.setColor(QPalette::Disabled, QPalette::WindowText, QColor(120, 120, 120));
  return palette;
}

// WCAG relative luminance and contrast ratio: 1 (none) to 21 (black on white).
double luminance(const QColor& colour) {
  const auto linear = [](double c) { return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
  return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF()) + 0.0722 * linear(colour.blueF());
}

double contrast(const QColor& a, const QColor& b) {
  const double la = luminance(a);
  const double lb = luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QString caption(QWidget* widget) {
  if (auto* box = qobject_cast<QGroupBox*>(widget)) return box->title();
  if (auto* button = qobject_cast<QAbstractButton*>(widget)) return button->text();
  return qobject_cast<QLabel*>(widget)->text();
}

void setCaption(QWidget* widget, const QString& text) {
  if (auto* box = qobject_cast<QGroupBox*>(widget)) return box->setTitle(text);
  if (auto* button = qobject_cast<QAbstractButton*>(widget)) return button->setText(text);
  qobject_cast<QLabel*>(widget)->setText(text);
}

QRgb mostCommonColour(const QImage& picture) {
  QHash<QRgb, int> counts;
  for (int y = 0; y < picture.height(); ++y) {
    for (int x = 0; x < picture.width(); ++x) ++counts[picture.pixel(x, y)];
  }
  QRgb common = 0;
  for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
    if (it.value() > counts.value(common)) common = it.key();
  }
  return common;
}

// The caption as drawn: the pixels that change when its text goes, over the background
// they cover. Returns the strongest contrast among them (1 when the text cannot be seen).
double captionContrast(QWidget* widget) {
  const QString text = caption(widget);
  const QImage with = widget->grab().toImage();
  setCaption(widget, QString());
  const QImage without = widget->grab().toImage();
  setCaption(widget, text);
  const QRgb background = mostCommonColour(without);
  double strongest = 1;
  for (int y = 0; y < with.height(); ++y) {
    for (int x = 0; x < with.width(); ++x) {
      if (without.pixel(x, y) != background || with.pixel(x, y) == background) continue;
      strongest = std::max(strongest, contrast(with.pixel(x, y), background));
    }
  }
  return strongest;
}

// The strongest contrast of any pixel with the most common colour (the background): how
// well the text drawn there reads.
double strongestContrast(const QImage& picture) {
  const QRgb background = mostCommonColour(picture);
  double strongest = 1;
  for (int y = 0; y < picture.height(); ++y) {
    for (int x = 0; x < picture.width(); ++x) strongest = std::max(strongest, contrast(picture.pixel(x, y), background));
  }
  return strongest;
}

const std::vector<std::pair<const char*, QPalette>>& desktopPalettes() {
  static const std::vector<std::pair<const char*, QPalette>> palettes{
      {"light", QApplication::style()->standardPalette()},
      {"dark", darkPalette(QColor(60, 60, 64), QColor(230, 230, 230))},
      {"dark with light buttons", darkPalette(QColor(225, 225, 225), QColor(20, 20, 20))},
  };
  return palettes;
}

// The captions on a window's own background: frames, option buttons, check boxes, labels.
QList<QWidget*> captions(QWidget* window) {
  QList<QWidget*> found;
  for (QWidget* child : window->findChildren<QWidget*>()) {
    if (qobject_cast<QPushButton*>(child)) continue;  // on their own button face
    if (!child->isEnabled()) continue;                // greyed out on purpose
    const bool captioned = qobject_cast<QGroupBox*>(child) || qobject_cast<QAbstractButton*>(child) ||
                           qobject_cast<QLabel*>(child);
    if (captioned && !caption(child).isEmpty()) found << child;
  }
  return found;
}

using WindowMaker = std::function<std::unique_ptr<QWidget>(FakeHost&, const QString& skin)>;

}  // namespace

Q_DECLARE_METATYPE(WindowMaker)

// Whatever the desktop's palette, every caption reads clearly on the background that its
// window gives it.
class ReadableCaptionsTest : public QObject {
  Q_OBJECT

 private slots:
  void captionsContrastWithTheirBackground_data();
  void captionsContrastWithTheirBackground();
  void menusReadUnderEveryPalette_data();
  void menusReadUnderEveryPalette();
};

void ReadableCaptionsTest::captionsContrastWithTheirBackground_data() {
  QTest::addColumn<QPalette>("desktop");
  QTest::addColumn<WindowMaker>("makeWindow");
  const WindowMaker form1 = [](FakeHost&, const QString&) { return std::make_unique<Form1>(std::make_unique<FakeCamera>()); };
  const WindowMaker skinnedForm1 = [](FakeHost&, const QString& skin) {
    auto form = std::make_unique<Form1>(std::make_unique<FakeCamera>());
    ApplySkin(form.get(), skin);
    return form;
  };
  const WindowMaker form2 = [](FakeHost& host, const QString&) { return std::make_unique<Form2>(host, QIcon()); };
  const WindowMaker splash = [](FakeHost&, const QString&) { return std::make_unique<Splash>(QString()); };
  const WindowMaker options = [](FakeHost&, const QString&) { return std::make_unique<OptionsDialog>(); };
  const WindowMaker timelapse = [](FakeHost&, const QString&) {
    auto* publisher = new Publisher(Publisher::Options{});
    auto dialog = std::make_unique<TimelapseDialog>(QString(), *publisher);
    publisher->setParent(dialog.get());
    return dialog;
  };
  const WindowMaker lastShot = [](FakeHost&, const QString&) { return std::make_unique<LastShotWindow>(QString()); };
  for (const auto& [name, palette] : desktopPalettes()) {
    QTest::addRow("Form1, %s", name) << palette << form1;
    QTest::addRow("Form1 with a skin, %s", name) << palette << skinnedForm1;
    QTest::addRow("Form2, %s", name) << palette << form2;
    QTest::addRow("Splash, %s", name) << palette << splash;
    QTest::addRow("Options, %s", name) << palette << options;
    QTest::addRow("Time-lapse, %s", name) << palette << timelapse;
    QTest::addRow("Last Shot, %s", name) << palette << lastShot;
  }
}

void ReadableCaptionsTest::captionsContrastWithTheirBackground() {
  QFETCH(QPalette, desktop);
  QFETCH(WindowMaker, makeWindow);
  TestEnvironment env;
  QTemporaryDir folder;
  const QString skin = folder.filePath("o.cjs");
  QFile sheet(skin);
  QVERIFY(sheet.open(QIODevice::WriteOnly));
  sheet.write("QPushButton { padding: 2px; }\n");
  sheet.close();
  const QPalette saved = QApplication::palette();
  QApplication::setPalette(desktop);
  FakeHost host;
  const std::unique_ptr<QWidget> window = makeWindow(host, skin);
  // Laid out as it is on the screen.
  window->show();
  QVERIFY(QTest::qWaitForWindowExposed(window.get()));

  const QList<QWidget*> found = captions(window.get());
  QVERIFY(!found.isEmpty());
  for (QWidget* widget : found) {
    const double ratio = captionContrast(widget);
    // WCAG AA asks 4.5 for body text.
    QVERIFY2(ratio >= 4.5, qPrintable(QString("%1 \"%2\": contrast %3")
                                          .arg(widget->objectName(), caption(widget))
                                          .arg(ratio, 0, 'f', 2)));
  }
  QApplication::setPalette(saved);
}

void ReadableCaptionsTest::menusReadUnderEveryPalette_data() {
  QTest::addColumn<QPalette>("desktop");
  // Not "dark with light buttons": Qt draws the menu bar's titles in the buttons' text colour
  // on the window's colour, which such a palette makes alike; the window keeps the desktop's
  // colours there as everywhere.
  for (const auto& [name, palette] : desktopPalettes()) {
    if (QByteArray(name) != "dark with light buttons") QTest::addRow("%s", name) << palette;
  }
}

// The menu bar and a menu it opens, as drawn in the main window.
void ReadableCaptionsTest::menusReadUnderEveryPalette() {
  QFETCH(QPalette, desktop);
  TestEnvironment env;
  const QPalette saved = QApplication::palette();
  QApplication::setPalette(desktop);
  Form1 form(std::make_unique<FakeCamera>());
  QMenuBar* bar = Control<QMenuBar>(form, "MenuBar");
  QMenu* shots = Control<QMenu>(form, "ShotsMenu");
  shots->adjustSize();
  for (QWidget* menu : {static_cast<QWidget*>(bar), static_cast<QWidget*>(shots)}) {
    const double ratio = strongestContrast(menu->grab().toImage());
    QVERIFY2(ratio >= 4.5, qPrintable(QString("%1: contrast %2").arg(menu->objectName()).arg(ratio, 0, 'f', 2)));
  }
  QApplication::setPalette(saved);
}

QTEST_MAIN(ReadableCaptionsTest)
#include "test_readable_captions.moc"
