/*
 * On POSIX, console setup and restore do nothing, and standard error is a terminal whenever isatty
 * says so.
 */
#include <unistd.h>

#include "Console.h"

namespace otdr {

void prepareConsole(int&, char**&) {}

void restoreConsole() {}

bool standardErrorIsTerminal() { return ::isatty(STDERR_FILENO) != 0; }

}  // namespace otdr
