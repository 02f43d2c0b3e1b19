/*
 * Checks a firmware path in a fixed order: folder, device or other special file, unreachable,
 * missing, unreadable, then empty. The first check that holds gives a one-line reason; a file that
 * can be sent, or an empty path, gives nothing.
 */
#include "FileHints.h"

#include <filesystem>
#include <fstream>
#include <system_error>

#include "ReplaceFile.h"
#include "Utf16.h"

namespace otdr {
std::optional<std::string> firmwareFileHint(const std::string& path) {
    if (path.empty()) return std::nullopt;
    const std::filesystem::path file = pathFromUtf8(path);
    std::error_code error;
    // If status fails for any reason other than a missing path, the type is neither regular nor
    // not_found, so the path reaches the unreachable message below along with the error's text.
    const std::filesystem::file_type type = std::filesystem::status(file, error).type();
    if (type == std::filesystem::file_type::directory) {
        return path + " is a folder; name the firmware file in it.";
    }
    const std::string notRegular = path + " is not a regular file (a device, a FIFO or a socket).";
    if (namesADevice(path)) return notRegular;
    // Opening a FIFO would wait for a writer.
    if (type != std::filesystem::file_type::regular &&
        type != std::filesystem::file_type::not_found) {
        return error ? path + " cannot be reached: " + error.message() + "." : notRegular;
    }
    if (type == std::filesystem::file_type::not_found) return path + " does not exist.";
    if (!std::ifstream(file, std::ios::binary)) {
        return path + " cannot be read: permission denied.";
    }
    // If the size cannot be read, the file is not called empty and is let through.
    if (std::filesystem::file_size(file, error) == 0 && !error) {
        return path + " is empty (0 bytes); a firmware file holds the instrument's program.";
    }
    return std::nullopt;
}

}  // namespace otdr
