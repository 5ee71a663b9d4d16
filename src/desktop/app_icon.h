#pragma once

#include <QIcon>

// The one application icon (a camera lens, 16 to 256 pixels) of the windows and the tray.
QIcon ApplicationIcon();
