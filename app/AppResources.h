#pragma once

#include "DialogResources.h"

namespace otdr {

// Icon 128 in its two sizes, as this program's resources carry them.
inline constexpr const char* kAppIcon32 = ":/icons/app-32.xpm";
inline constexpr const char* kAppIcon16 = ":/icons/app-16.xpm";

}  // namespace otdr
