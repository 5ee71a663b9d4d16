#pragma once

#include <QString>

#include "core/settings.h"

namespace settings {

// Whether `text` converts as the table declares for the key, so that GetSetting would read
// it back as it is.
bool Accepts(Key key, const QString& text);

}  // namespace settings
