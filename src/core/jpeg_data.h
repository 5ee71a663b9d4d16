#pragma once

#include <QByteArrayView>

// Whether `data` holds a whole JPEG picture: it starts with the start-of-image marker and,
// past any zero bytes a camera pads its buffers with, ends with the end-of-image marker. A
// decoder fills what a cut-off picture lacks with grey and calls it a success; this tells
// such a picture from a real one before it is saved or filmed.
bool IsCompleteJpeg(QByteArrayView data);
