/*
 * Drives a separate copy of the program from outside its process with plain Win32 calls.
 * ProgramRun copies the built executable into a fresh temporary folder and starts it there. On
 * destruction it kills the program if it is still running and deletes the folder. The free
 * functions find the program's top-level windows by process id and exact caption through
 * EnumWindows, read control text with WM_GETTEXT, and post keys and button commands so they enter
 * the program's own message queue. waitFor is the 20 ms polling loop that every wait is built on,
 * UnitProbe turns a template's dialog units into pixels, and the picture functions save screen
 * pixels as a 24-bit .bmp file.
 */
#include "DesktopDriver.h"

#include <fstream>
#include <thread>
#include <vector>

#include "DialogRecord.h"

namespace desktop {
namespace {

// The build hands over the program's path on the build machine; under Wine
// that file system is drive Z:.
std::filesystem::path builtProgram() {
    // The path comes from the OTDR_UPGRADE_EXE macro. Only a path starting with '/' gets the drive
    // prefix, so "/b/x.exe" becomes "Z:/b/x.exe" and then "Z:\b\x.exe" after the loop; a path that
    // is already a Windows path just has its slashes turned around.
    std::string path = OTDR_UPGRADE_EXE;
    if (!path.empty() && path[0] == '/') path = "Z:" + path;
    for (char& c : path) {
        if (c == '/') c = '\\';
    }
    return std::filesystem::path(path);
}

// Carried to matchWindow through EnumWindows' LPARAM. caption points at the caller's string, so a
// Search must not outlive findWindow, and found stays null until a window matches.
struct Search {
    DWORD processId;
    const std::wstring* caption;
    HWND found;
};

// Returning TRUE lets EnumWindows go on and FALSE stops it at the first visible window of the
// process whose text equals the caption exactly. With two such windows, the one earlier in
// enumeration order wins.
BOOL CALLBACK matchWindow(HWND window, LPARAM parameter) {
    auto* search = reinterpret_cast<Search*>(parameter);
    DWORD owner = 0;
    ::GetWindowThreadProcessId(window, &owner);
    if (owner != search->processId || !::IsWindowVisible(window)) return TRUE;
    if (windowText(window) != *search->caption) return TRUE;
    search->found = window;
    return FALSE;
}

}  // namespace

// The condition is checked before the deadline, so one that is already true returns true even with
// a zero limit. False comes only from a check that failed after the deadline had passed.
bool waitFor(const std::function<bool()>& condition, std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(20ms);
    }
    return true;
}

// The buffer holds 511 characters plus the terminator, so longer text is cut; if nothing is
// copied, the zeroed buffer yields an empty string.
std::wstring windowText(HWND window) {
    // Asked of the control itself: a combo box keeps its text in its field.
    wchar_t text[512] = {};
    ::SendMessageW(window, WM_GETTEXT, 512, reinterpret_cast<LPARAM>(text));
    return text;
}

std::wstring className(HWND window) {
    wchar_t name[256] = {};
    ::GetClassNameW(window, name, 256);
    return name;
}

HWND findWindow(DWORD processId, const std::wstring& caption) {
    Search search{processId, &caption, nullptr};
    ::EnumWindows(matchWindow, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// Adds one "[caption: text] " entry for each visible top-level window of the process, where text
// is that of its child with id 0xFFFF. Failure messages use it to show which boxes were open.
std::wstring visibleCaptions(DWORD processId) {
    struct Listing {
        DWORD processId;
        std::wstring captions;
    } listing{processId, L""};
    ::EnumWindows(
        [](HWND window, LPARAM parameter) -> BOOL {
            auto* l = reinterpret_cast<Listing*>(parameter);
            DWORD owner = 0;
            ::GetWindowThreadProcessId(window, &owner);
            if (owner == l->processId && ::IsWindowVisible(window)) {
                l->captions += L"[" + windowText(window) + L": " +
                               windowText(::GetDlgItem(window, 0xFFFF)) + L"] ";
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&listing));
    return listing.captions;
}

HWND waitForWindow(DWORD processId, const std::wstring& caption, std::chrono::milliseconds limit) {
    HWND window = nullptr;
    // The result of waitFor is not needed: window keeps the last search, which is null exactly
    // when the limit ran out.
    waitFor([&] { return (window = findWindow(processId, caption)) != nullptr; }, limit);
    return window;
}

HWND focusOf(HWND window) {
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    // The focus is asked of the thread that owns the window, which also works for another
    // process's window. The result is null when the call fails or when no window of that thread
    // has the focus.
    if (!::GetGUIThreadInfo(::GetWindowThreadProcessId(window, nullptr), &info)) return nullptr;
    return info.hwndFocus;
}

void pressKey(HWND window, UINT virtualKey) {
    // The keys go to the focused control rather than the dialog, so they arrive where typed keys
    // would.
    HWND target = focusOf(window);
    if (!target) target = window;
    // The scan code sits in bits 16 to 23 and the repeat count 1 in the low bits. The key-up also
    // sets bit 30 (the key was down) and bit 31 (it is being released).
    const LPARAM scan = static_cast<LPARAM>(::MapVirtualKeyW(virtualKey, MAPVK_VK_TO_VSC)) << 16;
    ::PostMessageW(target, WM_KEYDOWN, virtualKey, scan | 1);
    ::PostMessageW(target, WM_KEYUP, virtualKey, scan | 1 | (1u << 30) | (1u << 31));
}

// Posts the WM_COMMAND that a clicked button sends its parent, with the button's handle as lParam.
// The button itself gets no input, so the dialog's handler runs whatever state the button is in.
void click(HWND dialog, int id) {
    ::PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                   reinterpret_cast<LPARAM>(::GetDlgItem(dialog, id)));
}

ProgramRun::ProgramRun() {
    wchar_t temporary[MAX_PATH] = {};
    ::GetTempPathW(MAX_PATH, temporary);
    // The process id and the tick count in the name keep parallel or repeated runs out of each
    // other's folders.
    folder_ = std::filesystem::path(temporary) /
              (L"otdr-upgrade-" + std::to_wstring(::GetCurrentProcessId()) + L"-" +
               std::to_wstring(::GetTickCount64()));
    std::error_code error;
    std::filesystem::create_directories(folder_, error);
    program_ = folder_ / L"otdr-upgrade.exe";
    // If the folder or the copy fails, no process is started and started() stays false.
    if (error || !std::filesystem::copy_file(builtProgram(), program_, error)) return;

    // CreateProcessW may write into the command-line buffer, which is why it gets the string's
    // non-const data().
    std::wstring commandLine = L"\"" + program_.wstring() + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    // The working directory is the fresh folder, so relative file access by the program stays
    // inside it. On failure process_ is zeroed, which keeps the destructor from closing handles.
    if (!::CreateProcessW(program_.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                          folder_.c_str(), &startup, &process_)) {
        process_ = {};
    }
}

// A program still running is killed and given up to five seconds to end before both handles close.
// The folder is removed last, and its errors are ignored.
ProgramRun::~ProgramRun() {
    if (process_.hProcess) {
        if (!hasExited()) {
            ::TerminateProcess(process_.hProcess, 1);
            ::WaitForSingleObject(process_.hProcess, 5000);
        }
        ::CloseHandle(process_.hThread);
        ::CloseHandle(process_.hProcess);
    }
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
}

HWND ProgramRun::mainDialog() {
    // The search runs only while no dialog has been found, so the first call may wait up to 20 s
    // and later calls return the cached handle. After a failed wait, the next call searches again.
    if (!mainDialog_ && started()) {
        mainDialog_ = waitForWindow(processId(), L"OTDR Software&Language Upgrade Tool(V1.60)");
    }
    return mainDialog_;
}

bool ProgramRun::hasExited() {
    // Polls with a zero timeout; the result is also false when no process was started.
    return process_.hProcess && ::WaitForSingleObject(process_.hProcess, 0) == WAIT_OBJECT_0;
}

bool ProgramRun::waitForExit(std::chrono::milliseconds limit) {
    return process_.hProcess &&
           ::WaitForSingleObject(process_.hProcess, static_cast<DWORD>(limit.count())) ==
               WAIT_OBJECT_0;
}

// Only the template's font and size matter for the mapping. Caption, flags and controls are
// cleared so an empty dialog is created, and its procedure returns FALSE for every message.
UnitProbe::UnitProbe(const otdr::DialogTemplate& dialogTemplate) {
    otdr::DialogTemplate invisible = dialogTemplate;
    invisible.caption = "";
    invisible.flags = 0;
    invisible.controls = {};
    const otdr::DialogRecord record(invisible);
    // On failure window_ stays null and valid() reports false.
    window_ = ::CreateDialogIndirectParamW(
        ::GetModuleHandleW(nullptr), record.get(), nullptr,
        [](HWND, UINT, WPARAM, LPARAM) -> INT_PTR { return FALSE; }, 0);
}

UnitProbe::~UnitProbe() {
    if (window_) ::DestroyWindow(window_);
}

// The dialog manager maps a control's place and its size each on its own,
// so its right edge is not the mapped sum of both.
RECT UnitProbe::toPixels(int left, int top, int width, int height) const {
    // right and bottom hold width and height while they are mapped and only become edges
    // afterwards. Each value is rounded on its own, so right can differ by a pixel from mapping
    // left + width as one value.
    RECT mapped{left, top, width, height};
    ::MapDialogRect(window_, &mapped);
    return RECT{mapped.left, mapped.top, mapped.left + mapped.right, mapped.top + mapped.bottom};
}

// The explorer-style chooser keeps the name in a combo box, the older one
// in an edit.
constexpr int kFileNameCombo = 0x47c;
constexpr int kFileNameEdit = 0x480;

// The combo box id is tried first and the edit id second; the result is null when the chooser has
// neither.
HWND fileNameControl(HWND chooser) {
    HWND field = ::GetDlgItem(chooser, kFileNameCombo);
    return field ? field : ::GetDlgItem(chooser, kFileNameEdit);
}

// Matches only a top-level window of that process whose caption is exactly "Open".
HWND waitForOpenFileDialog(DWORD processId) { return waitForWindow(processId, L"Open"); }

std::wstring fileNameField(HWND chooser) { return windowText(fileNameControl(chooser)); }

// The full path is typed into the name field and confirmed with IDOK. Success means the chooser
// window is gone within the default 20 s.
bool chooseFile(HWND chooser, const std::wstring& path) {
    HWND field = fileNameControl(chooser);
    if (!field) return false;
    ::SendMessageW(field, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(path.c_str()));
    click(chooser, IDOK);
    return waitFor([&] { return !::IsWindow(chooser); });
}

RECT clientRect(HWND control) {
    RECT rect{};
    ::GetWindowRect(control, &rect);
    ::MapWindowPoints(HWND_DESKTOP, ::GetParent(control), reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

bool saveWindowPicture(HWND window, const std::filesystem::path& file) {
    RECT frame{};
    ::GetWindowRect(window, &frame);
    return saveScreenPicture(frame, file);
}

// Copies the screen area into a compatible bitmap and reads it back as 24-bit bottom-up rows. It
// then writes the file header, the info header and the rows, in that order.
bool saveScreenPicture(const RECT& frame, const std::filesystem::path& file) {
    const int width = frame.right - frame.left;
    const int height = frame.bottom - frame.top;
    HDC screen = ::GetDC(nullptr);
    HDC memory = ::CreateCompatibleDC(screen);
    HBITMAP bitmap = ::CreateCompatibleBitmap(screen, width, height);
    HGDIOBJ previous = ::SelectObject(memory, bitmap);
    const bool copied =
        ::BitBlt(memory, 0, 0, width, height, screen, frame.left, frame.top, SRCCOPY);

    BITMAPINFOHEADER header{};
    header.biSize = sizeof header;
    header.biWidth = width;
    header.biHeight = height;  // rows from the bottom, as a .bmp file keeps them
    header.biPlanes = 1;
    header.biBitCount = 24;
    header.biCompression = BI_RGB;
    // Each row is padded to a multiple of 4 bytes: a width of 101 gives 303 bytes, rounded up to
    // 304.
    const int rowBytes = (width * 3 + 3) / 4 * 4;
    std::vector<char> pixels(static_cast<std::size_t>(rowBytes) * static_cast<std::size_t>(height));
    ::SelectObject(memory, previous);
    const bool read = ::GetDIBits(memory, bitmap, 0, static_cast<UINT>(height), pixels.data(),
                                  reinterpret_cast<BITMAPINFO*>(&header), DIB_RGB_COLORS) == height;
    ::DeleteObject(bitmap);
    ::DeleteDC(memory);
    ::ReleaseDC(nullptr, screen);
    // Every GDI object is released before either result is checked, so both failure paths free the
    // same resources as success.
    if (!copied || !read) return false;

    BITMAPFILEHEADER fileHeader{};
    fileHeader.bfType = 0x4D42;  // "BM"
    // The pixels follow the two headers directly; 24-bit BI_RGB has no colour table.
    fileHeader.bfOffBits = sizeof fileHeader + sizeof header;
    fileHeader.bfSize = fileHeader.bfOffBits + static_cast<DWORD>(pixels.size());
    std::ofstream out(file, std::ios::binary);
    out.write(reinterpret_cast<const char*>(&fileHeader), sizeof fileHeader);
    out.write(reinterpret_cast<const char*>(&header), sizeof header);
    out.write(pixels.data(), static_cast<std::streamsize>(pixels.size()));
    // True only if all three writes succeeded and the stream is still good.
    return static_cast<bool>(out);
}

}  // namespace desktop
