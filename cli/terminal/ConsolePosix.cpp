/*
 * POSIX side of the console calls: there is nothing to prepare or restore, the terminal check uses
 * isatty, the width comes from TIOCGWINSZ, and lines are redrawn with ANSI escapes.
 */
#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdio>

#include "Console.h"

namespace otdr {

void prepareConsole(int&, char**&) {}

void restoreConsole() {}

bool standardErrorIsTerminal() { return ::isatty(STDERR_FILENO) != 0; }

int terminalColumns() {
    winsize size{};
    if (::ioctl(STDERR_FILENO, TIOCGWINSZ, &size) != 0 || size.ws_col == 0) return 80;
    return size.ws_col;
}

bool standardErrorIsConsole() { return standardErrorIsTerminal(); }

void writeWhole(std::FILE* stream, const std::string& text) {
    std::fputs(text.c_str(), stream);
    std::fflush(stream);
}

void clearLineOnStandardError() {
    std::fputs("\r\033[K", stderr);
    std::fflush(stderr);
}

void moveUpOnStandardError(int rows, bool clearBelow) {
    // Moves the cursor up `rows` lines and back to column 0, then, when asked, erases from there
    // to the end of the screen.
    std::fprintf(stderr, "\033[%dA\r%s", rows, clearBelow ? "\033[J" : "");
    std::fflush(stderr);
}

}  // namespace otdr
