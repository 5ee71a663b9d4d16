/*
 * Shows a startup splash: a borderless window whose picture is the first ordinary file of a
 * folder, with a 300-twip strip below it holding a check box, and four one-pixel black lines as a
 * frame. splashGeometry turns the picture's pixel size into twip positions, which SplashShow
 * converts with TwipsToPixels. Pause keeps events flowing while the splash waits before it hides.
 * Ticking the box stores ShowAgain as 1, which makes later SplashShow calls return at once.
 */
#include "desktop/splash.h"

#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QImageReader>
#include <QLabel>
#include <QPixmap>
#include <QTimer>

#include <cmath>

#include "core/fonts.h"
#include "core/settings.h"
#include "core/twips.h"
#include "desktop/window_routines.h"

namespace {

constexpr int kTwipsPerPixel = 15;
constexpr int kStrip = 300;
constexpr int kCheckLeft = 120;
constexpr int kCheckWidth = 4215;
constexpr int kCheckHeight = 375;
constexpr int kCheckGap = 20;
constexpr int kLineInset = 10;

// A plain widget filled with black serves as a line; its object name lets tests find it.
QWidget* makeLine(QWidget* parent, const char* name) {
  auto* line = new QWidget(parent);
  line->setObjectName(QString::fromLatin1(name));
  QPalette palette = line->palette();
  palette.setColor(QPalette::Window, Qt::black);
  line->setPalette(palette);
  line->setAutoFillBackground(true);
  return line;
}

}  // namespace

SplashGeometry splashGeometry(QSize picturePixels) {
  const int width = picturePixels.width() * kTwipsPerPixel;
  const int height = picturePixels.height() * kTwipsPerPixel + kStrip;
  // Example: a 320 by 240 picture gives width 4800, height 3600 + 300 = 3900, checkTop 3900 - 375
  // - 20 = 3505, rightLine 4790 and bottomLine 3890.
  return {width, height, height - kCheckHeight - kCheckGap, width - kLineInset, height - kLineInset};
}


Splash::Splash(QString folder, double showSeconds)
    : QWidget(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint),
      folder_(std::move(folder)),
      showSeconds_(showSeconds),
      Image1(new QLabel(this)),
      Check1(new QCheckBox(QStringLiteral("Hide this at next startup"), this)),
      Line1(makeLine(this, "Line1")),
      Line2(makeLine(this, "Line2")),
      Line3(makeLine(this, "Line3")),
      Line4(makeLine(this, "Line4")) {
  setObjectName(QStringLiteral("Splash"));
  SetWhiteBackground(this);

  Image1->setObjectName(QStringLiteral("Image1"));
  Image1->setAlignment(Qt::AlignLeft | Qt::AlignTop);

  Check1->setObjectName(QStringLiteral("Check1"));
  Check1->setFont(ArialBold(9));
  // The white of its strip, not the grey of a button.
  Check1->setBackgroundRole(QPalette::Window);
  Check1->setAutoFillBackground(true);
  Check1->raise();
  connect(Check1, &QCheckBox::clicked, this, &Splash::Check1_Click);
}

QString Splash::firstPicture() const {
  // A QDir with an empty path would mean the working directory, so no folder means no picture
  // rather than a file from there.
  if (folder_.isEmpty()) return {};
  const QDir folder(folder_);
  // QDir::Files leaves out folders and, without QDir::Hidden, hidden files; the rest are sorted by
  // name and the first is taken.
  const QStringList names = folder.entryList(QDir::Files, QDir::Name);
  return names.isEmpty() ? QString() : folder.filePath(names.first());
}

void Splash::SplashShow() {
  if (settings::GetNumberSetting(settings::Key::ShowAgain) != 0) return;
  const QString file = firstPicture();
  if (file.isEmpty()) return;
  // A file that holds no readable picture means no splash.
  const QPixmap picture = QPixmap::fromImage(QImageReader(file).read());
  if (picture.isNull()) return;

  setWindowTitle(QStringLiteral("Tarnwick"));
  const SplashGeometry g = splashGeometry(picture.size());
  const int width = TwipsToPixels(g.width);
  const int height = TwipsToPixels(g.height);
  Image1->setPixmap(picture);
  Image1->setGeometry(0, 0, width, height);
  setFixedSize(width, height);
  Check1->setGeometry(TwipsToPixels(kCheckLeft), TwipsToPixels(g.checkTop), TwipsToPixels(kCheckWidth),
                      TwipsToPixels(kCheckHeight));
  // One-pixel lines; the window clips the parts that run past its edges.
  Line1->setGeometry(0, 0, 1, height);
  Line2->setGeometry(0, 0, width, 1);
  Line3->setGeometry(TwipsToPixels(g.rightLine), 0, 1, height);
  Line4->setGeometry(0, TwipsToPixels(g.bottomLine), width, 1);
  for (QWidget* line : {Line1, Line2, Line3, Line4}) line->raise();

  show();
  CenterForm(this);
  Pause(showSeconds_);
  hide();
}

void Splash::Pause(double seconds) {
  QElapsedTimer clock;  // monotonic: a change of the wall clock does not disturb it
  clock.start();
  // The span is counted in nanoseconds, rounded up: 4.0 seconds is 4,000,000,000; zero or negative
  // seconds skip the loop entirely.
  const qint64 span = static_cast<qint64>(std::ceil(seconds * 1e9));
  for (qint64 left = span - clock.nsecsElapsed(); left > 0; left = span - clock.nsecsElapsed()) {
    QEventLoop loop;
    // Each pass waits out the rest, rounded up to whole milliseconds, in a fresh event loop; the
    // loop condition re-reads the clock, so a timer that fires early only starts another pass.
    QTimer::singleShot(static_cast<int>((left + 999'999) / 1'000'000), Qt::PreciseTimer, &loop,
                       &QEventLoop::quit);
    loop.exec();
  }
}

void Splash::Check1_Click() {
  // A ticked box stores "1", which SplashShow reads as nonzero, so the splash is skipped at later
  // starts.
  settings::SaveSetting(settings::Key::ShowAgain, Check1->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
}
