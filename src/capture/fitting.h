#pragma once

#include <QImage>
#include <QSize>
#include <QString>

// The size of a picture fitted into maxWidth by maxHeight: one factor for both sides, the
// tighter limit decides, a picture that already fits keeps its size. The other side rounds
// to the nearest pixel; no side goes below 1.
QSize FittedSize(QSize picture, int maxWidth, int maxHeight);

// The picture scaled by the fitting rule (smooth resampling); a null image when the scaling
// failed. Trapping routine: reports its own failures.
QImage ResizeImage(const QImage& image, int maxWidth, int maxHeight);

// The grabbed frame fitted to the current dimension before it is encoded. maxWidth and
// maxHeight are the texts of lblWidth.Tag and lblHeight.Tag; fileFormat is "JPG" or "BMP"
// (any other text: no scaling); outfile only names the shot in an error report. When a tag
// does not convert or the scaling fails, the frame comes back unscaled.
QImage RefitImage(const QImage& image, const QString& outfile, const QString& fileFormat,
                  const QString& maxWidth, const QString& maxHeight);
