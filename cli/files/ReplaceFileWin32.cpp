#include <windows.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <string>

#include "ReplaceFile.h"
#include "Utf16.h"

namespace otdr {
namespace {

// Names that open a device in any folder, whatever their extension.
constexpr std::array<const wchar_t*, 22> kDeviceNames = {
    L"CON",  L"PRN",  L"AUX",  L"NUL",  L"COM1", L"COM2", L"COM3", L"COM4",
    L"COM5", L"COM6", L"COM7", L"COM8", L"COM9", L"LPT1", L"LPT2", L"LPT3",
    L"LPT4", L"LPT5", L"LPT6", L"LPT7", L"LPT8", L"LPT9"};
// Any path starting with this prefix counts as a device, whatever follows.
constexpr std::wstring_view kDeviceNamespace = L"\\\\.\\";

// The default argument is evaluated at each call, so it captures the error of the call that just
// failed. Trailing newlines, spaces and full stops are cut from the system text, and a code with
// no text becomes "system error" and its number.
bool fail(std::string& reason, DWORD error = ::GetLastError()) {
    wchar_t* text = nullptr;
    ::FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::wstring message = text ? text : L"";
    if (text) ::LocalFree(text);
    while (!message.empty() && (message.back() == L'\n' || message.back() == L'\r' ||
                                message.back() == L' ' || message.back() == L'.')) {
        message.pop_back();
    }
    reason = message.empty() ? "system error " + std::to_string(error) : utf8(message);
    return false;
}

bool isDeviceName(const std::filesystem::path& path) {
    const std::wstring& text = path.native();
    if (text.starts_with(kDeviceNamespace)) return true;
    // The stem runs up to the first dot and loses trailing spaces, so "nul.txt" and "COM1 .log"
    // both match, case ignored. "COM10" matches nothing in the list.
    std::wstring stem = path.filename().native();
    stem = stem.substr(0, stem.find(L'.'));
    while (!stem.empty() && stem.back() == L' ') stem.pop_back();
    return std::any_of(kDeviceNames.begin(), kDeviceNames.end(),
                       [&](const wchar_t* name) { return ::lstrcmpiW(stem.c_str(), name) == 0; });
}

bool writeAll(HANDLE file, std::span<const std::uint8_t> bytes) {
    while (!bytes.empty()) {
        DWORD written = 0;
        const auto chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 20));
        if (!::WriteFile(file, bytes.data(), chunk, &written, nullptr)) return false;
        // A success that wrote nothing would loop forever, so it ends the loop with
        // ERROR_WRITE_FAULT, which fail can then report.
        if (written == 0) {
            ::SetLastError(ERROR_WRITE_FAULT);
            return false;
        }
        bytes = bytes.subspan(written);
    }
    return true;
}

bool writeAndClose(HANDLE file, std::span<const std::uint8_t> bytes, bool flush,
                   std::string& reason) {
    const bool written = writeAll(file, bytes) && (!flush || ::FlushFileBuffers(file));
    // Saved before CloseHandle, which may change the last error. A write error is reported ahead
    // of a close error.
    const DWORD writeError = ::GetLastError();
    const bool closed = ::CloseHandle(file) != 0;
    if (!written) return fail(reason, writeError);
    if (!closed) return fail(reason);
    return true;
}

bool writeDirectly(const std::wstring& path, std::span<const std::uint8_t> bytes,
                   std::string& reason) {
    // OPEN_EXISTING never creates anything, and sharing read and write lets the open succeed while
    // others hold the device.
    const HANDLE file =
        ::CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return fail(reason);
    return writeAndClose(file, bytes, false, reason);
}

bool rewriteInPlace(const std::wstring& path, std::span<const std::uint8_t> bytes,
                    std::string& reason) {
    // TRUNCATE_EXISTING empties the same file, so every hard link to it sees the new contents.
    const HANDLE file = ::CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                      TRUNCATE_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return fail(reason);
    return writeAndClose(file, bytes, true, reason);
}

// Same folder, so the move stays on one volume and replaces in one step.
// ReplaceFileW keeps the old file's attributes and access rights.
bool renameIntoPlace(const std::wstring& path, bool exists, std::span<const std::uint8_t> bytes,
                     std::string& reason) {
    // For example "pack.bin.tmp-4242", in the target's own folder.
    const std::wstring temporary = path + L".tmp-" + std::to_wstring(::GetCurrentProcessId());
    const HANDLE file = ::CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return fail(reason);
    bool placed = writeAndClose(file, bytes, true, reason);
    if (placed) {
        // A file that was found goes through ReplaceFileW; a new one only needs a plain move.
        placed = exists
                     ? ::ReplaceFileW(path.c_str(), temporary.c_str(), nullptr,
                                      REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr) != 0
                     : ::MoveFileExW(temporary.c_str(), path.c_str(), MOVEFILE_WRITE_THROUGH) != 0;
        // The reason comes from the failed move or replace. A failed write already set its own.
        if (!placed) fail(reason);
    }
    // The temporary is removed after any failure, whether in writing or in placing.
    if (!placed) ::DeleteFileW(temporary.c_str());
    return placed;
}

// What stands at a path, with reparse points followed to their end.
struct Existing {
    // Stays false when the path does not exist.
    bool found = false;
    // False for a handle that is not on disk, such as a pipe or a console.
    bool onDisk = true;
    // The path after reparse points, or the path as given when that cannot be learned.
    std::wstring finalPath;
    // Filled only for files on disk.
    BY_HANDLE_FILE_INFORMATION info{};
};

bool inspect(const std::wstring& path, Existing& existing, std::string& reason) {
    // Asking only for attributes, with full sharing, keeps this open from clashing with other
    // holders. FILE_FLAG_BACKUP_SEMANTICS lets a directory open, so it can be recognised.
    const HANDLE file = ::CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        // Only ERROR_FILE_NOT_FOUND means absent: it returns true with found still false. Any
        // other error, such as a missing folder, fails.
        return ::GetLastError() == ERROR_FILE_NOT_FOUND || fail(reason);
    }
    existing.found = true;
    existing.onDisk = ::GetFileType(file) == FILE_TYPE_DISK;
    bool known = !existing.onDisk || ::GetFileInformationByHandle(file, &existing.info);
    std::wstring finalPath(MAX_PATH, L'\0');
    // A buffer that is too small returns the size needed, terminator included. The second try then
    // fits: a 300-character path returns 301, the buffer grows to 301, and the next call returns
    // 300.
    for (int attempt = 0; known && existing.onDisk && attempt < 2; ++attempt) {
        const DWORD length = ::GetFinalPathNameByHandleW(
            file, finalPath.data(), static_cast<DWORD>(finalPath.size()), FILE_NAME_NORMALIZED);
        if (length == 0) break;
        if (length < finalPath.size()) {
            finalPath.resize(length);
            existing.finalPath = finalPath;
            break;
        }
        finalPath.resize(length);
    }
    if (existing.finalPath.empty()) existing.finalPath = path;
    // Called before CloseHandle, so the reason is the error from GetFileInformationByHandle.
    if (!known) fail(reason);
    ::CloseHandle(file);
    return known;
}

}  // namespace

// A pipe's open never waits on Windows: there is nothing to announce.
bool replaceFile(const std::string& path, std::span<const std::uint8_t> bytes, std::string& reason,
                 const std::function<void()>&) {
    if (path.empty()) return fail(reason, ERROR_PATH_NOT_FOUND);
    const std::filesystem::path target = pathFromUtf8(path);
    // Device names skip the inspection and are opened as they stand.
    if (isDeviceName(target)) return writeDirectly(target.native(), bytes, reason);

    Existing existing;
    if (!inspect(target.native(), existing, reason)) return false;
    if (!existing.found) return renameIntoPlace(target.native(), false, bytes, reason);
    if (!existing.onDisk) return writeDirectly(target.native(), bytes, reason);
    const DWORD attributes = existing.info.dwFileAttributes;
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
        reason = "Is a directory";  // the system's own text would say "access denied"
        return false;
    }
    if (attributes & FILE_ATTRIBUTE_READONLY) return fail(reason, ERROR_ACCESS_DENIED);
    // The final path is written, so a link's target gets the new contents and the link itself
    // stays.
    if (existing.info.nNumberOfLinks > 1) return rewriteInPlace(existing.finalPath, bytes, reason);
    return renameIntoPlace(existing.finalPath, true, bytes, reason);
}

bool writeStandardOutput(std::span<const std::uint8_t> bytes, std::string& reason) {
    // Buffered C output is flushed first, so it precedes the bytes. The handle stays open.
    std::fflush(stdout);
    if (!writeAll(::GetStdHandle(STD_OUTPUT_HANDLE), bytes)) return fail(reason);
    return true;
}

bool namesADevice(const std::string& path) { return isDeviceName(pathFromUtf8(path)); }

bool standardOutputIsTerminal() {
    DWORD mode = 0;
    // GetConsoleMode succeeds only for a console, so output redirected to a file or pipe is not a
    // terminal.
    return ::GetConsoleMode(::GetStdHandle(STD_OUTPUT_HANDLE), &mode) != 0;
}

}  // namespace otdr
