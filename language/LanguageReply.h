#pragma once

#include <cstddef>

namespace otdr {

// The instrument's 16-byte answer to a language password and size: the
// size it accepts in bytes 0..3, its pack version in bytes 12..15.
inline constexpr std::size_t kLanguageReplyBytes = 16;
inline constexpr std::size_t kLanguageReplyVersionOffset = 12;

}  // namespace otdr
