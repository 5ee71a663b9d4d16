#include "core/bmp_data.h"

#include <QtEndian>

bool IsCompleteBmp(QByteArrayView data) {
  // "BM", the file's size (4 bytes, little-endian), 4 reserved bytes, the pixels' offset.
  constexpr qsizetype kFileHeaderSize = 14;
  if (data.size() < kFileHeaderSize || data[0] != 'B' || data[1] != 'M') return false;
  const quint32 fileSize = qFromLittleEndian<quint32>(data.data() + 2);
  const quint32 pixelsAt = qFromLittleEndian<quint32>(data.data() + 10);
  return quint64(data.size()) >= fileSize && quint64(data.size()) > pixelsAt;
}
