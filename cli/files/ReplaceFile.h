#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>

namespace otdr {

// Puts the bytes at `path` without ever damaging what stands there:
// - no file yet, or a regular file: a new file beside it, synced, then
//   renamed over it, keeping the old file's permission bits and owner, so
//   that `path` holds either its old contents or the new ones, never a part;
// - a read-only file is refused, even where the system would allow it;
// - a file with more than one name is rewritten in place, so that every
//   name sees the new contents;
// - a symbolic link is followed and its target replaced; the link stays;
// - anything else (a device, a FIFO, a console) is written to directly and
//   never renamed over.
// False with the system's reason on failure, with no temporary file left.
// A FIFO that nobody reads yet is waited on, after `waitingForReader` has
// been called so that the user can be told.
bool replaceFile(const std::string& path, std::span<const std::uint8_t> bytes, std::string& reason,
                 const std::function<void()>& waitingForReader = {});

// Writes the bytes to standard output, every write and the close checked.
bool writeStandardOutput(std::span<const std::uint8_t> bytes, std::string& reason);

bool standardOutputIsTerminal();

// True for a name that means a device in any folder: on Windows CON, NUL,
// COM1 and the like, and \\.\ names. Never on POSIX, where a device is a
// file of its own kind.
bool namesADevice(const std::string& path);

}  // namespace otdr
