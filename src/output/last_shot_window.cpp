/*
 * Shows the newest shot of a folder. The constructor and showShot each take a new request number
 * and post the reading to the serial worker. The worker hands the path and decoded picture back to
 * showRead. showRead drops any reply whose number is no longer the latest, so a slow read cannot
 * cover a later shot. The kept full-size picture is rescaled to the label at each resize.
 */
#include "output/last_shot_window.h"

#include <QDirIterator>
#include <QFileInfo>
#include <QImageReader>
#include <QKeySequence>
#include <QLabel>
#include <QShortcut>
#include <QVBoxLayout>

#include <algorithm>

#include "output/shot_name.h"

namespace {

// The shot written last: of the files named as shots, the newest one.
QString NewestShot(const QString& folder) {
  struct Found {
    QDateTime written;
    QString path;
  };
  QList<Found> found;
  // Matching is case-sensitive, so "ss x.jpg" is never listed.
  QDirIterator entries(folder, {QStringLiteral("SS *.JPG"), QStringLiteral("SS *.BMP")},
                       QDir::Files | QDir::NoSymLinks | QDir::CaseSensitive);
  while (entries.hasNext()) {
    const QFileInfo entry = entries.nextFileInfo();
    found.append({entry.lastModified(), entry.filePath()});
  }
  // Newest first by modification time; std::sort leaves the order of equal times unspecified.
  std::sort(found.begin(), found.end(), [](const Found& a, const Found& b) { return a.written > b.written; });
  // Only names are read, from the newest down, until one is a shot's.
  for (const Found& file : found) {
    // A file matching the pattern but whose name gives no shot time is passed over; with none left
    // the path is empty.
    if (ShotTimeFromName(QFileInfo(file.path).fileName())) return file.path;
  }
  return {};
}

}  // namespace

LastShotWindow::LastShotWindow(const QString& folder, QWidget* parent)
    : QWidget(parent, Qt::Window), folder_(folder), reader_(this, QStringLiteral("last shot")) {
  setObjectName(QStringLiteral("LastShotWindow"));
  setWindowTitle(QStringLiteral("Last Shot"));
  // Closing deletes the window and with it the worker and the kept picture.
  setAttribute(Qt::WA_DeleteOnClose);
  resize(360, 320);
  pictureLabel_ = new QLabel;
  pictureLabel_->setObjectName(QStringLiteral("Picture"));
  pictureLabel_->setAlignment(Qt::AlignCenter);
  pictureLabel_->setMinimumSize(1, 1);
  // The ignored size policy and 1x1 minimum keep the pixmap from holding the window at the
  // picture's size, so it can shrink.
  pictureLabel_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
  caption_ = new QLabel(QStringLiteral("Looking for the last shot in %1 ...").arg(folder_));
  caption_->setObjectName(QStringLiteral("Caption"));
  caption_->setAlignment(Qt::AlignCenter);
  caption_->setWordWrap(true);
  caption_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  auto* layout = new QVBoxLayout(this);
  // Stretch 1 gives the picture all spare height; the caption keeps only what its text needs.
  layout->addWidget(pictureLabel_, 1);
  layout->addWidget(caption_);
  // As a dialog would.
  connect(new QShortcut(QKeySequence(Qt::Key_Escape), this), &QShortcut::activated, this, &QWidget::close);

  // The number is taken on the window's thread before posting, so showRead compares with the
  // latest request.
  const quint64 request = ++requests_;
  reader_.post([this, request, folder] {
    const QString path = NewestShot(folder);
    // No shot gives a null picture, which showRead turns into the "no shot yet" caption.
    const QImage picture = path.isEmpty() ? QImage() : QImage(path);
    reader_.handBack([=, this] { showRead(request, path, picture); });
  });
}

void LastShotWindow::showShot(const QString& path) {
  const quint64 request = ++requests_;
  reader_.post([this, request, path] {
    // An unreadable file gives a null picture, and the caption then says so.
    const QImage picture(path);
    reader_.handBack([=, this] { showRead(request, path, picture); });
  });
}

void LastShotWindow::showRead(quint64 request, const QString& path, const QImage& picture) {
  // A newer shot has been asked for meanwhile.
  if (request != requests_) return;
  // A null picture is kept too, so fitPicture clears the old one from the label.
  picture_ = picture;
  fitPicture();
  if (path.isEmpty()) {
    caption_->setText(QStringLiteral("There is no shot in %1 yet.").arg(folder_));
    return;
  }
  const QString name = QFileInfo(path).fileName();
  const std::optional<QDateTime> taken = ShotTimeFromName(name);
  QString caption = name;
  // The time line appears only when the name parses, written for the current locale.
  if (taken) caption += QLatin1Char('\n') + DateTimeText(*taken, QLocale());
  if (picture.isNull()) caption += QStringLiteral("\n(the picture cannot be read)");
  caption_->setText(caption);
}

void LastShotWindow::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  fitPicture();
}

void LastShotWindow::fitPicture() {
  if (picture_.isNull()) {
    pictureLabel_->clear();
    return;
  }
  // Scaling always starts from the full picture, not the shown pixmap, so repeated resizes lose
  // nothing; 640x480 into a 320x320 label gives 320x240.
  pictureLabel_->setPixmap(QPixmap::fromImage(
      picture_.scaled(pictureLabel_->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}
