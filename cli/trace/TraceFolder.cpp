/*
 * Names one trace file per port inside a trace folder, checks that folder and creates it. A name
 * is the last part of the port's path with bytes outside a small ASCII set turned into '_',
 * Windows device stems escaped, then made unique regardless of case by the port's position, and
 * given the trace suffix. tracePathsIn joins the names to the folder; refuseTraceFolder checks
 * every resulting path against every port and the firmware; makeTraceFolder creates the folder and
 * confirms it is one.
 */
#include "TraceFolder.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>
#include <set>
#include <system_error>

#include "TraceTarget.h"
#include "Utf16.h"

namespace otdr {
namespace {

constexpr std::string_view kTraceSuffix = ".trace.txt";
// Both the backslash and the slash spellings of the device prefixes.
constexpr std::string_view kDeviceNamespace[] = {"\\\\.\\", "\\\\?\\", "//./", "//?/"};
// Windows opens these as devices in any folder, with any extension after
// them: "COM3.trace.txt" would be the port. COM and LPT take a digit.
constexpr std::string_view kWindowsDevices[] = {"con", "prn", "aux", "nul"};
constexpr std::string_view kNumberedWindowsDevices[] = {"com", "lpt"};

std::string lowered(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

bool isWindowsDevice(const std::string& stem) {
    const std::string name = lowered(stem);
    const auto among = [](const auto& names, const std::string& text) {
        return std::find(std::begin(names), std::end(names), text) != std::end(names);
    };
    if (among(kWindowsDevices, name)) return true;
    // Example: "com3" and "lpt1" match; "com" and "com10" do not, by length.
    return name.size() == 4 && std::isdigit(static_cast<unsigned char>(name[3])) &&
           among(kNumberedWindowsDevices, name.substr(0, 3));
}

// The last part of the name as a path, without the device namespace.
std::string lastPart(std::string port) {
    for (const std::string_view prefix : kDeviceNamespace) {
        if (port.starts_with(prefix)) port.erase(0, prefix.size());
    }
    const std::size_t separator = port.find_last_of("/\\");
    // A name that ends in a separator is kept whole: "/dev/" stays, and later becomes "_dev_".
    if (separator != std::string::npos && separator + 1 < port.size()) {
        port.erase(0, separator + 1);
    }
    return port;
}

bool keeps(char c) {
    const auto byte = static_cast<unsigned char>(c);
    // The ASCII test comes first so no locale can count a non-ASCII byte as a letter; each byte of
    // a multibyte character becomes its own '_'.
    return byte < 0x80 && (std::isalnum(byte) || c == '-' || c == '_' || c == '.');
}

std::string safeName(const std::string& port) {
    std::string name = lastPart(port);
    for (char& c : name) {
        if (!keeps(c)) c = '_';
    }
    // An empty port name still gives the file name "_".
    if (name.empty()) name.push_back('_');
    const std::size_t stemEnd = std::min(name.find('.'), name.size());
    // The stem ends at the first dot: "nul" gives "nul_", "COM3.x" gives "COM3_.x".
    if (isWindowsDevice(name.substr(0, stemEnd))) name.insert(stemEnd, 1, '_');
    return name;
}

}  // namespace

std::vector<std::string> traceFileNames(const std::vector<std::string>& ports) {
    std::vector<std::string> names;
    std::map<std::string, int> uses;
    for (const std::string& port : ports) {
        names.push_back(safeName(port));
        // Counted in lower case, so COM3 and com3 count as one name.
        ++uses[lowered(names.back())];
    }
    // Windows does not tell files apart by case alone.
    std::set<std::string> taken;
    for (std::size_t i = 0; i < names.size(); ++i) {
        std::string place(1, '-');
        place += std::to_string(i + 1);
        // Example: ports "a-2", "a", "a" give "a-2", then "a-2", which is taken and becomes
        // "a-2-2", then "a-3".
        if (uses[lowered(names[i])] > 1) names[i] += place;
        while (!taken.insert(lowered(names[i])).second) names[i] += place;
        // Every name gets the same suffix, so names that were unique stay unique.
        names[i] += kTraceSuffix;
    }
    return names;
}

std::vector<std::string> tracePathsIn(const std::string& folder,
                                      const std::vector<std::string>& ports) {
    std::vector<std::string> paths;
    for (const std::string& name : traceFileNames(ports)) {
        // Joined as a filesystem path built from UTF-8 and turned back into UTF-8 bytes, so the
        // system's separator is used.
        const std::u8string path = (pathFromUtf8(folder) / pathFromUtf8(name)).u8string();
        paths.emplace_back(path.begin(), path.end());
    }
    return paths;
}

std::optional<std::string> refuseTraceFolder(const std::string& folder,
                                             const std::vector<std::string>& ports,
                                             const std::string& firmwarePath) {
    if (folder == "-") {
        return "Error: --trace - is not taken: with several ports the traces go to a folder, "
               "one file per port; name one, such as --trace traces.";
    }
    // A port's trace must not be any of the ports, not only its own.
    for (const std::string& path : tracePathsIn(folder, ports)) {
        for (const std::string& port : ports) {
            if (auto refusal = refuseTraceTarget(path, port, firmwarePath)) return refusal;
        }
    }
    return std::nullopt;
}

std::optional<std::string> makeTraceFolder(const std::string& folder) {
    const std::filesystem::path path = pathFromUtf8(folder);
    std::error_code error;
    std::filesystem::create_directories(path, error);
    // A path that exists but is no folder is reported as not a directory; an error from the check
    // itself is kept as it is.
    if (!error && !std::filesystem::is_directory(path, error) && !error) {
        error = std::make_error_code(std::errc::not_a_directory);
    }
    if (!error) return std::nullopt;
    return cannotWriteTrace(folder, error.message());
}

}  // namespace otdr
