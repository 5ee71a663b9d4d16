/*
 * Fits pictures into the current shot dimension. FittedSize works out the size from a single scale
 * factor; ResizeImage scales to it inside an error trap; RefitImage decides by file format whether
 * to scale at all, converts the tag texts to limits and keeps the original frame whenever no
 * scaled image results.
 */
#include "capture/fitting.h"

#include <algorithm>
#include <cmath>

#include "core/error_report.h"
#include "capture/to_int32.h"

QSize FittedSize(QSize picture, int maxWidth, int maxHeight) {
  if (picture.width() <= maxWidth && picture.height() <= maxHeight) return picture;
  // The tighter limit decides; for example, 4000x3000 into 1600x1600 gives factors of 0.4 and
  // 0.533, so the result is 1600x1200.
  const double factor = std::min(static_cast<double>(maxWidth) / picture.width(),
                                 static_cast<double>(maxHeight) / picture.height());
  const auto side = [factor](int length) {
    // The floor of 1 keeps thin pictures valid: 4000x10 into 100x100 has a factor of 0.025, and 10
    // times that rounds to 0, so the side becomes 1.
    return std::max(1, static_cast<int>(std::lround(length * factor)));
  };
  return {side(picture.width()), side(picture.height())};
}

QImage ResizeImage(const QImage& image, int maxWidth, int maxHeight) {
  ErrorTrap trap(QStringLiteral("in Brindlemoor11/7/2013.modCam.ResizeImage "));
  QImage scaled;
  trap.run(110, [&] {
    const QSize size = FittedSize(image.size(), maxWidth, maxHeight);
    // A picture that already fits is handed back as it is, with no resampling.
    scaled = size == image.size()
                 ? image
                 : image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // A null result from a non-null input is reported to the trap as running out of memory, and
    // the caller then gets a null image.
    if (scaled.isNull() && !image.isNull()) throw AppError(QStringLiteral("Out of memory"));
  });
  return scaled;
}

QImage RefitImage(const QImage& image, const QString& outfile, const QString& fileFormat,
                  const QString& maxWidth, const QString& maxHeight) {
  // The report for this routine also names the shot's output file and format.
  ErrorTrap trap(QStringLiteral("in Brindlemoor11/7/2013.modCam.RefitImage "), [&] {
    return OutfileLine(outfile) + QStringLiteral("\r\nfileFormat: ") + fileFormat;
  });
  int resizeLine = 0;
  if (fileFormat == QLatin1String("JPG")) {
    resizeLine = 108;
  } else if (fileFormat == QLatin1String("BMP")) {
    resizeLine = 116;
  }
  // Formats other than JPG and BMP skip scaling entirely.
  if (resizeLine == 0) return image;

  QImage fitted = image;
  trap.run(resizeLine, [&] {
    const QImage scaled = ResizeImage(image, ToInt32(maxWidth), ToInt32(maxHeight));
    // Only a non-null scaled image replaces the frame, so any other outcome of the run returns the
    // original.
    if (!scaled.isNull()) fitted = scaled;
  });
  return fitted;
}
