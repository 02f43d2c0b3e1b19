#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace otdr {

// Writes the bytes to a new file beside `path` and renames it to `path` only
// once all of them are on disk, so that `path` holds either its old contents
// or the new ones, never a part. False, with nothing left behind, on failure.
bool replaceFile(const std::string& path, std::span<const std::uint8_t> bytes);

}  // namespace otdr
