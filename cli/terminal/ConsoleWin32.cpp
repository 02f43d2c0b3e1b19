#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include <io.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "Console.h"
#include "Utf16.h"

namespace otdr {
namespace {

// Lives as long as the program, like the argv it replaces.
struct Utf8Arguments {
    std::vector<std::string> texts;
    std::vector<char*> pointers;
};

Utf8Arguments& utf8Arguments() {
    static Utf8Arguments arguments;
    return arguments;
}

// The console is the shell's too; it gets its code page back.
UINT shellOutputCodePage = 0;

// Text still buffered is UTF-8 and must reach the console as such. Only
// here: a Ctrl+C thread must not wait for a lock the run may hold.
void restoreAtExit() {
    std::fflush(stdout);
    std::fflush(stderr);
    restoreConsole();
}

}  // namespace

void prepareConsole(int& argc, char**& argv) {
    shellOutputCodePage = ::GetConsoleOutputCP();
    ::SetConsoleOutputCP(CP_UTF8);
    std::atexit(restoreAtExit);

    int count = 0;
    wchar_t** wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    if (!wide) return;
    Utf8Arguments& arguments = utf8Arguments();
    for (int i = 0; i < count; ++i) arguments.texts.push_back(utf8(wide[i]));
    ::LocalFree(wide);
    for (std::string& text : arguments.texts) arguments.pointers.push_back(text.data());
    arguments.pointers.push_back(nullptr);
    argc = count;
    argv = arguments.pointers.data();
}

void restoreConsole() {
    if (shellOutputCodePage != 0) ::SetConsoleOutputCP(shellOutputCodePage);
}

// Bars and rows are drawn through the console's own calls, never with
// terminal escapes: consoles that take no escapes (cmd.exe before
// Windows 10, Wine's) would print them as text.
bool standardErrorIsTerminal() { return standardErrorIsConsole(); }

int terminalColumns() {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (!::GetConsoleScreenBufferInfo(::GetStdHandle(STD_ERROR_HANDLE), &info)) return 80;
    const int columns = info.srWindow.Right - info.srWindow.Left + 1;
    return columns > 0 ? columns : 80;
}

bool standardErrorIsConsole() {
    DWORD mode = 0;
    return ::GetConsoleMode(::GetStdHandle(STD_ERROR_HANDLE), &mode) != 0;
}

void writeWhole(std::FILE* stream, const std::string& text) {
    std::fflush(stream);
    const auto handle = reinterpret_cast<HANDLE>(::_get_osfhandle(::_fileno(stream)));
    DWORD mode = 0;
    if (handle != INVALID_HANDLE_VALUE && ::GetConsoleMode(handle, &mode)) {
        DWORD written = 0;
        ::WriteConsoleA(handle, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
        return;
    }
    std::fputs(text.c_str(), stream);
    std::fflush(stream);
}

void clearLineOnStandardError() {
    const HANDLE err = ::GetStdHandle(STD_ERROR_HANDLE);
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (!::GetConsoleScreenBufferInfo(err, &info)) return;
    const COORD start{0, info.dwCursorPosition.Y};
    DWORD written = 0;
    ::FillConsoleOutputCharacterA(err, ' ', static_cast<DWORD>(info.dwSize.X), start, &written);
    ::SetConsoleCursorPosition(err, start);
}

void moveUpOnStandardError(int rows, bool clearBelow) {
    const HANDLE err = ::GetStdHandle(STD_ERROR_HANDLE);
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (!::GetConsoleScreenBufferInfo(err, &info)) return;
    const int top = info.dwCursorPosition.Y > rows ? info.dwCursorPosition.Y - rows : 0;
    const COORD start{0, static_cast<SHORT>(top)};
    ::SetConsoleCursorPosition(err, start);
    if (!clearBelow) return;
    // Nothing stands below the cursor's line; blanking the rest of the
    // buffer would cost a console that redraws what changed a line each.
    const DWORD cells = static_cast<DWORD>(info.dwSize.X) *
                        static_cast<DWORD>(info.dwCursorPosition.Y - top + 1);
    DWORD written = 0;
    ::FillConsoleOutputCharacterA(err, ' ', cells, start, &written);
}

}  // namespace otdr
