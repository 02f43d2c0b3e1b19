#pragma once

#include <QIcon>

namespace otdr {

// Icon 128: the window icon of every dialog and the picture on the About box.
QIcon appIcon();

// The size the platform draws icons at in dialogs.
inline constexpr int kLargeIconPixels = 32;

}  // namespace otdr
