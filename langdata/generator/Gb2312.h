#pragma once

#include <cstdint>
#include <optional>

namespace otdr {

// The 2-byte GB2312 (EUC-CN) code of a character, first byte high; nothing for
// a character outside GB2312 or inside ASCII.
std::optional<std::uint16_t> gb2312Code(char32_t character);

}  // namespace otdr
