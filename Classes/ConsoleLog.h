// The console of a player run and its log file. With a log file open,
// every line of the run goes to the file: the engine's log, the shell's
// life-cycle trace and the player's own lines. The console then keeps what
// concerns the person at the terminal: the start report (what the engine
// prints until its graphics have started), warnings, errors and the
// player's own lines; with every line kept (a verbose run) it shows all of
// them, as it does when no log file is open.
#pragma once

#include <string>

#include "Runtime/Utilities/LogAssert.h"

// Where a line comes from, for the console's choice.
enum class ConsoleSource
{
    kEngine,      // an entry of the engine's log, of its LogType
    kShellTrace,  // the shell's trace of the application's life cycle (its
                  // warnings are shown, the rest only in the file)
    kPlayer,      // the player's own report (a refused start, the closing line)
};

// Opens (truncates) the log file; false with the reason when it cannot be
// written. A file already open is closed first.
bool OpenConsoleLogFile(const std::string& path, std::string& error);
void CloseConsoleLogFile();
bool IsConsoleLogFileOpen();
// With every line kept the console shows what the file gets.
void SetConsoleKeepsEveryLine(bool keep);
// The engine has started: from now on its plain lines go to the file only.
// Opening the log file starts a new start report.
void EndConsoleStartReport();

// Writes the text to the log file when one is open; returns whether the
// console shows it too.
bool ConsoleLogTake(ConsoleSource source, LogType type, const std::string& text);

// The player's own line (a reason the run cannot go on): on standard error
// and in the log file.
void ReportOnConsole(const std::string& line);
