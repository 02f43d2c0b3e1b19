#pragma once

#include <cstdint>
#include <vector>

#include "XpmImage.h"

namespace otdr::icontool {

// An .ico file holding each picture as a 16-colour bitmap with its
// transparency mask, in the given order.
std::vector<std::uint8_t> icoFile(const std::vector<IndexedImage>& images);

}  // namespace otdr::icontool
