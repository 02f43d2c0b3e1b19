#pragma once

#include <cstdio>
#include <string>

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

// True when standard error is a terminal or console whose lines can be
// redrawn with clearLineOnStandardError() and moveUpOnStandardError().
bool standardErrorIsConsole();

// Writes `text` on `stream` in one piece and flushes it. A console redraws
// after each write it is handed, and unbuffered standard error would hand
// it one character at a time.
void writeWhole(std::FILE* stream, const std::string& text);

// Blanks the line of the cursor on standard error and puts the cursor at
// its start, for a bar redrawn in place. Text written to standard error
// before must have been flushed.
void clearLineOnStandardError();

// Puts the cursor at the start of the line `rows` lines up on standard
// error; with clearBelow it also blanks those lines and the cursor's. Text
// written to standard error before must have been flushed.
void moveUpOnStandardError(int rows, bool clearBelow);

}  // namespace otdr
