#include "output/shot_encoding.h"

#include "core/error_report.h"
#include "output/image_file.h"

void SaveJpegFile(const QImage& picture, const QString& fileName, int quality) {
  if (const auto failure = WriteImageFile(picture, fileName, "jpeg", quality)) {
    throw AppError(QStringLiteral("Cannot save the image. GDI+ Error:") +
                   QString::number(failure->code));
  }
}

void SavePicture(const QImage& picture, const QString& fileName) {
  if (const auto failure = WriteImageFile(picture, fileName, "bmp")) {
    throw AppError(failure->reason);
  }
}
