#pragma once

namespace otdr {

// Readies the console for the program's UTF-8 texts. On Windows it also
// swaps argv for UTF-8 copies of the arguments, so a file name outside the
// system's code page reaches the program intact.
void prepareConsole(int& argc, char**& argv);

// Gives the console back as prepareConsole found it. Runs by itself at a
// normal exit; a program ended at once must call it first.
void restoreConsole();

// True when standard error is an interactive console or terminal, where a
// progress bar can be redrawn in place.
bool standardErrorIsTerminal();

// Width of the terminal or console on standard error, 80 when unknown.
int terminalColumns();

}  // namespace otdr
