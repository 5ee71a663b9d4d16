#pragma once

#include <QImage>
#include <QList>
#include <QSize>

// The size that most of the pictures have; among sizes as common as each other, the
// largest. Invalid sizes do not count; an invalid size when no size is valid.
QSize CommonSize(const QList<QSize>& sizes);

// The size of a film's frames for pictures of `common` size: each side rounded up to an
// even number of pixels, as video that halves its colour planes needs.
QSize FilmFrameSize(const QSize& common);

// The picture scaled to fit inside `size` keeping its proportions, centred on black, as
// QImage::Format_RGB32.
QImage Letterbox(const QImage& picture, const QSize& size);
