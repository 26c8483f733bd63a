// The crash hook: the shell's handler for exceptions that nothing caught,
// chained in front of the handler that was installed before it. It writes
// the exception's name, reason and call stack to the system log (standard
// error) once and passes the exception on; the process then ends as it
// would have. No crash report is collected, stored or sent.
#pragma once

#include <exception>
#include <string>

// The handler an uncaught exception is given to.
typedef void (*UncaughtExceptionHandlerFunction)(const std::exception_ptr& exception);

// First call of process entry: InitObjCUEHandler.
void InitCrashHandling();
// Keeps the handler installed before (GetUncaughtExceptionHandler) and
// installs UncaughtExceptionHandler; also routes the runtime's terminate
// hook through it, so an escaped C++ exception is reported the same way.
void InitObjCUEHandler();

// Logs "Uncaught exception: <name>: <reason>\n<stack>" and calls the
// handler that was installed before, if any.
void UncaughtExceptionHandler(const std::exception_ptr& exception);

UncaughtExceptionHandlerFunction GetUncaughtExceptionHandler();
void SetUncaughtExceptionHandler(UncaughtExceptionHandlerFunction handler);

// The log line's text for an exception (exposed for tests).
std::string DescribeUncaughtException(const std::exception_ptr& exception, const std::string& callStack);
// The calling thread's call stack, one frame a line.
std::string CurrentCallStackSymbols();
