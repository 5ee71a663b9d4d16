#include "desktop/app_icon.h"

#include <array>

QIcon ApplicationIcon() {
  // The pictures live in the core library, a static one: naming its resource here keeps
  // the linker from dropping it.
  Q_INIT_RESOURCE(tarnwick_icons);
  constexpr std::array kSizes{16, 24, 32, 48, 64, 128, 256};
  QIcon icon;
  for (const int size : kSizes) {
    icon.addFile(QStringLiteral(":/tarnwick/icons/tarnwick-%1.png").arg(size), QSize(size, size));
  }
  return icon;
}
