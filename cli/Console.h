#pragma once

namespace otdr {

// Readies the console for the program's UTF-8 texts. On Windows it also
// swaps argv for UTF-8 copies of the arguments, so a file name outside the
// system's code page reaches the program intact.
void prepareConsole(int& argc, char**& argv);

// True when standard error is an interactive console or terminal, where a
// progress bar can be redrawn in place.
bool standardErrorIsTerminal();

}  // namespace otdr
