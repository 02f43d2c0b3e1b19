#pragma once

#include <cstdio>
#include <string>

// Texts and captions that both upgrades show, letter for letter as the
// instrument's technicians know them.

namespace otdr::texts {

inline constexpr const char* kPasswordWrite = "Password Transmit Error";
inline constexpr const char* kSizeWrite = "File Size Transmit Error";
inline constexpr const char* kWriteCaption = "Com Port Write Error";
inline constexpr const char* kSizeRead = "Read File Size From Vantrex!";
inline constexpr const char* kSizeReadCaption = "Com Port Read Error";
inline constexpr const char* kStreamWrite = "*.Bin File Transmit";
inline constexpr const char* kStreamWriteCaption = "Com Write Error";
inline constexpr const char* kProgressReadFailed =
    "Write Chip Progress Information Com Read  Error !";
inline constexpr const char* kProgressReadFailedCaption = "Com Read";
inline constexpr const char* kProgressTimeout = "Write Chip Progress Information Read Timeout !";
inline constexpr const char* kProgressTimeoutCaption = "Write Chip Progress";

inline constexpr const char* kUnsupportedVersionText = "Unsurported Language Version=%d";

// Status-line texts; the number is the size of what was sent.
inline constexpr const char* kTransferStatus = "Transfer File...      File Size: %d bytes";
inline constexpr const char* kFlashStatus = "Program Flash...      File Size: %d bytes";

// Fills the one %d of a fixed text.
inline std::string withNumber(const char* format, int number) {
    char buffer[128];
    std::snprintf(buffer, sizeof buffer, format, number);
    return buffer;
}

}  // namespace otdr::texts
