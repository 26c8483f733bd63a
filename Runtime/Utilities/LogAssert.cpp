// The log sink: classification of mode bits, the re-entrancy mark, the log
// callback and the console writer.
#include "Runtime/Utilities/LogAssert.h"

#include <atomic>
#include <cstdio>
#include <cstring>

#include "Runtime/Threads/Thread.h"

namespace
{
// Handlers are single words read at call time; the sink takes no lock.
// They are atomic so that one thread may install a handler while another
// logs without a data race; relaxed order is enough, as nothing else is
// published through them.
std::atomic<LogPreprocessor> gPreprocessor{nullptr};
std::atomic<LogCallback> gLogCallback{nullptr};
// Whether the callback may run on threads other than the main one.
std::atomic<bool> gLogCallbackThreadsafe{false};
std::atomic<LogEntryHandler> gEntryHandler{nullptr};
// Null until the first console write, which settles on stdout.
std::atomic<FILE*> gConsoleFile{nullptr};
// Set while this thread is inside the sink; being per thread, it does not silence others that log
// at the same moment.
thread_local bool tIsLogging = false;
}

LogType LogTypeForCallback(int mode)
{
    // The order of the tests is the precedence when several bits are set: 0x202 is an assert here,
    // since 0x2 is tested before 0x1280. A mode with none of the tested bits is a plain log.
    if (mode & 0x20000)
        return LogType_Exception;
    if (mode & 0x102951)
        return LogType_Error;
    if (mode & 0x2)
        return LogType_Assert;
    if (mode & 0x1280)
        return LogType_Warning;
    return LogType_Log;
}

LogType LogTypeForConsole(int mode)
{
    // The masks and their order differ from LogTypeForCallback, so one message can have two types:
    // 0x202 is a warning here and an assert there. Mode 0 is an error here and a log there.
    if (mode & 0x404)
        return LogType_Log;
    if (mode & 0x280)
        return LogType_Warning;
    if (mode & 0x2)
        return LogType_Assert;
    return LogType_Error;
}

void RegisterLogPreprocessor(LogPreprocessor preprocessor)
{
    gPreprocessor.store(preprocessor, std::memory_order_relaxed);
}

void RegisterLogCallback(LogCallback callback, bool threadsafe)
{
    gLogCallback.store(callback, std::memory_order_relaxed);
    gLogCallbackThreadsafe.store(threadsafe, std::memory_order_relaxed);
}

void SetLogEntryHandler(LogEntryHandler handler)
{
    gEntryHandler.store(handler, std::memory_order_relaxed);
}

void ReleaseLogHandlers()
{
    // The entry handler and the console file are kept, so messages still reach the console
    // afterwards.
    gPreprocessor.store(nullptr, std::memory_order_relaxed);
    gLogCallback.store(nullptr, std::memory_order_relaxed);
    gLogCallbackThreadsafe.store(false, std::memory_order_relaxed);
}

void DebugStringToFile(const char* message, int errorNum, const char* file, int line, int mode,
                       int instanceID, int identifier)
{
    std::string strippedStackTrace;
    std::string stackTrace;
    if (LogPreprocessor preprocessor = gPreprocessor.load(std::memory_order_relaxed))
    {
        // The copies turn null into "". Whatever they, the two traces and line hold after the call
        // is what gets logged.
        std::string messageCopy(message ? message : "");
        std::string fileCopy(file ? file : "");
        preprocessor(messageCopy, strippedStackTrace, stackTrace, errorNum, fileCopy, &line, mode, instanceID);
        DebugStringToFilePostprocessedStacktrace(messageCopy.c_str(), strippedStackTrace.c_str(),
                                                 stackTrace.c_str(), errorNum, fileCopy.c_str(), line, mode,
                                                 instanceID, identifier);
        return;
    }
    DebugStringToFilePostprocessedStacktrace(message, strippedStackTrace.c_str(), stackTrace.c_str(), errorNum,
                                             file, line, mode, instanceID, identifier);
}

// The separate declaration carries the format attribute, which lets the compiler check the
// arguments against the format string; GCC does not accept it in this position on a definition.
static void PrintConsole(LogType type, const char* format, ...) __attribute__((format(printf, 2, 3)));
static void PrintConsole(LogType type, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    printf_consolev(type, format, args);
    va_end(args);
}

void DebugStringToFilePostprocessedStacktrace(const char* message, const char* strippedStackTrace,
                                              const char* stackTrace, int errorNum, const char* file,
                                              int line, int mode, int /*instanceID*/, int /*identifier*/)
{
    const LogType callbackType = LogTypeForCallback(mode);
    // A message logged from within the callback or the entry handler comes back here on the same
    // thread and is dropped, which prevents endless recursion.
    if (tIsLogging)
        return;
    tIsLogging = true;

    if (message == nullptr)
        message = "";
    if (file == nullptr)
        file = "";

    if (LogCallback callback = gLogCallback.load(std::memory_order_relaxed))
    {
        // A callback not registered as threadsafe is skipped off the main thread; the message
        // still goes to the console.
        if (gLogCallbackThreadsafe.load(std::memory_order_relaxed) || Thread::CurrentThreadIsMainThread())
            callback(message, strippedStackTrace ? strippedStackTrace : "", callbackType);
    }

    std::string text(message);
    // Only a null trace adds nothing. An empty one still appends the line feed, so message "x"
    // with trace "" takes the multi-line form below.
    if (stackTrace != nullptr)
    {
        text += '\n';
        text += stackTrace;
    }

    const LogType consoleType = LogTypeForConsole(mode);
    const bool multiline = text.find('\n') != std::string::npos;
    if (multiline)
    {
        if (errorNum != 0)
            PrintConsole(consoleType, "%s \n(Error: %li Filename: %s Line: %li)\n\n", text.c_str(), (long)errorNum, file, (long)line);
        else
            PrintConsole(consoleType, "%s \n(Filename: %s Line: %li)\n\n", text.c_str(), file, (long)line);
    }
    else
    {
        if (errorNum != 0)
            PrintConsole(consoleType, "%s (Error: %li Filename: %s Line: %li)\n", text.c_str(), (long)errorNum, file, (long)line);
        else
            PrintConsole(consoleType, "%s (Filename: %s Line: %li)\n", text.c_str(), file, (long)line);
    }

    // Every way out after the mark is set has to pass here, or this thread would log nothing more.
    tIsLogging = false;
}

void printf_consolev(LogType type, const char* format, va_list args)
{
    if (LogEntryHandler handler = gEntryHandler.load(std::memory_order_relaxed))
    {
        // Reading a va_list uses it up, so the handler gets a copy and args stays valid for
        // vfprintf.
        va_list copy;
        va_copy(copy, args);
        const bool keepGoing = handler(type, format, copy);
        va_end(copy);
        // A handler that returns false has the message to itself; nothing is written to the
        // console.
        if (!keepGoing)
            return;
    }
    FILE* console = gConsoleFile.load(std::memory_order_relaxed);
    if (console == nullptr)
    {
        console = stdout;
        // Threads that race here store the same stdout, so no lock is needed.
        gConsoleFile.store(console, std::memory_order_relaxed);
    }
    if (console == nullptr)
        return;
    vfprintf(console, format, args);
    // Flushed after each message so that the text is not left in the buffer if the process dies.
    fflush(console);
}

// C variadic arguments cannot be passed on directly, so each writer opens its own va_list for
// printf_consolev.
#define DEFINE_CONSOLE_WRITER(name, type)      \
    void name(const char* format, ...)         \
    {                                          \
        va_list args;                          \
        va_start(args, format);                \
        printf_consolev(type, format, args);   \
        va_end(args);                          \
    }

DEFINE_CONSOLE_WRITER(printf_console, LogType_Debug)
DEFINE_CONSOLE_WRITER(InternalLogConsole, LogType_Log)
DEFINE_CONSOLE_WRITER(InternalWarningConsole, LogType_Warning)
DEFINE_CONSOLE_WRITER(InternalAssertConsole, LogType_Assert)
DEFINE_CONSOLE_WRITER(InternalErrorConsole, LogType_Error)

void DebugTextLineByLine(const char* text, int maxLineLength)
{
    if (text == nullptr)
        return;
    if (maxLineLength == -1)
        maxLineLength = 1023;
    // A limit of 0 would print empty pieces forever without advancing p.
    if (maxLineLength <= 0)
        return;
    const char* p = text;
    while (*p == '\n' || *p == '\r')
        ++p;
    std::string piece;
    while (*p != '\0')
    {
        size_t length = strcspn(p, "\n\r");
        // With a limit of 4, "abcdef\n\ngh" prints "abcd", "ef" and "gh": long lines are split and
        // blank lines vanish. A line of exactly 4 is not cut.
        const bool cut = length > (size_t)maxLineLength;
        if (cut)
            length = (size_t)maxLineLength;
        piece.assign(p, length);
        // Passed as an argument rather than as the format, so percent signs in the text are
        // printed as they are.
        printf_console("%s\n", piece.c_str());
        p += length;
        // After a cut, p stands inside the line, so line ends are skipped only once a line is
        // finished.
        if (!cut)
            while (*p == '\n' || *p == '\r')
                ++p;
    }
}
