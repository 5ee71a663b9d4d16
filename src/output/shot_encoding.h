#pragma once

#include <QImage>
#include <QString>

#include "output/image_file.h"

// Writes the picture as a JPEG file at quality 0..100. Throws AppError
// "Cannot save the image. GDI+ Error:" followed by our failure code (see WriteFailure), with
// the system's reason as its details.
void SaveJpegFile(const QImage& picture, const QString& fileName, int quality,
                  Existing existing = Existing::Keep);

// Writes the picture as an uncompressed 24-bit Windows bitmap. Throws AppError with the
// system's reason.
void SavePicture(const QImage& picture, const QString& fileName, Existing existing = Existing::Keep);
