/*
 * Tells a whole JPEG from a cut-off one by its start and end markers, skipping trailing zero
 * padding.
 */
#include "core/jpeg_data.h"

bool IsCompleteJpeg(QByteArrayView data) {
  qsizetype end = data.size();
  while (end > 0 && data[end - 1] == '\0') --end;
  const auto byte = [&data](qsizetype at) { return static_cast<unsigned char>(data[at]); };
  return end >= 4 && byte(0) == 0xFF && byte(1) == 0xD8 && byte(end - 2) == 0xFF &&
         byte(end - 1) == 0xD9;
}
