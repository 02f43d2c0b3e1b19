#include <unistd.h>

#include "Console.h"

namespace otdr {

void prepareConsole(int&, char**&) {}

bool standardErrorIsTerminal() { return ::isatty(STDERR_FILENO) != 0; }

}  // namespace otdr
