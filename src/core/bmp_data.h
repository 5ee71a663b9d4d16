#pragma once

#include <QByteArrayView>

// Whether `data` holds a whole BMP picture: it starts with "BM", is at least as long as the
// file size its header gives and reaches past the start of its pixels. A decoder leaves the
// rows that a cut-off file lacks as they were in memory and calls it a success; this tells
// such a picture from a real one.
bool IsCompleteBmp(QByteArrayView data);
