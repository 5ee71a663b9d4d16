/*
 * Wraps WriteImageFile for the two shot formats and turns a returned failure into a thrown
 * AppError; the JPEG message carries the failure's code, the bitmap one only its reason.
 */
#include "output/shot_encoding.h"

#include "core/error_report.h"

void SaveJpegFile(const QImage& picture, const QString& fileName, int quality, Existing existing) {
  if (const auto failure = WriteImageFile(picture, fileName, "jpeg", quality, existing)) {
    throw AppError(QStringLiteral("Cannot save the image. GDI+ Error:") + QString::number(failure->code),
                   failure->reason);
  }
}

void SavePicture(const QImage& picture, const QString& fileName, Existing existing) {
  if (const auto failure = WriteImageFile(picture, fileName, "bmp", -1, existing)) {
    throw AppError(failure->reason);
  }
}
