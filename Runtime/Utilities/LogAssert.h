// The engine's one log sink: every error, warning, assertion and console
// line goes through DebugStringToFile or printf_console.
//
// Mode bits in use: kError 0x1, kAssert 0x2, kLog 0x4, kWarning 0x200,
// kFatal 0x8011 (a fatal error; the sink logs it as an error and returns,
// what follows is the caller's to decide). The sink never fails and
// takes no lock; a message logged while the same thread is already logging
// is dropped.
#pragma once

#include <cstdarg>
#include <string>

enum LogType
{
    LogType_Error = 0,
    LogType_Assert = 1,
    LogType_Warning = 2,
    LogType_Log = 3,
    LogType_Exception = 4,
    LogType_Debug = 5,  // plain console output (printf_console)
};

enum LogMode
{
    kError = 0x1,
    kAssert = 0x2,
    kLog = 0x4,
    kFatal = 0x10,
    kAssetImportError = 0x40,
    kAssetImportWarning = 0x80,
    kScriptingError = 0x100,
    kScriptingWarning = 0x200,
    kScriptingLog = 0x400,
    kScriptCompileError = 0x800,
    kScriptCompileWarning = 0x1000,
    kStickyError = 0x2000,
    kMayIgnoreLineNumber = 0x4000,
    kReportBug = 0x8000,
    kDisplayPreviousErrorInStatusBar = 0x10000,
    kScriptingException = 0x20000,
    kDontExtractStacktrace = 0x40000,
    kGraphCompileError = 0x100000,
};

// Engine code passes these combinations.
constexpr int kLogModeError = 0x1;
constexpr int kLogModeAssert = 0x2;
constexpr int kLogModeLog = 0x4;
constexpr int kLogModeWarning = 0x200;
constexpr int kLogModeFatal = 0x8011;

// (message, stripped stack trace out, full stack trace out, error number,
//  file in/out, line in/out, mode, instance id)
typedef void (*LogPreprocessor)(const std::string& message, std::string& strippedStackTrace,
                                std::string& stackTrace, int errorNum, std::string& file,
                                int* line, int mode, int instanceID);
// (message, stack trace, kind)
typedef void (*LogCallback)(const std::string& message, const std::string& stackTrace, LogType type);
// (kind, format, arguments) -> false keeps the line off the console file
typedef bool (*LogEntryHandler)(LogType type, const char* format, va_list args);

void DebugStringToFile(const char* message, int errorNum, const char* file, int line, int mode,
                       int instanceID = 0, int identifier = 0);
void DebugStringToFilePostprocessedStacktrace(const char* message, const char* strippedStackTrace,
                                              const char* stackTrace, int errorNum, const char* file,
                                              int line, int mode, int instanceID = 0, int identifier = 0);

void RegisterLogPreprocessor(LogPreprocessor preprocessor);
void RegisterLogCallback(LogCallback callback, bool threadsafe);
void SetLogEntryHandler(LogEntryHandler handler);
void ReleaseLogHandlers();

// The two classifications of the mode bits.
LogType LogTypeForCallback(int mode);
LogType LogTypeForConsole(int mode);

void printf_console(const char* format, ...) __attribute__((format(printf, 1, 2)));
void printf_consolev(LogType type, const char* format, va_list args);
void InternalLogConsole(const char* format, ...) __attribute__((format(printf, 1, 2)));
void InternalWarningConsole(const char* format, ...) __attribute__((format(printf, 1, 2)));
void InternalAssertConsole(const char* format, ...) __attribute__((format(printf, 1, 2)));
void InternalErrorConsole(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Prints a long text as console lines of at most maxLineLength characters
// (-1: 1023).
void DebugTextLineByLine(const char* text, int maxLineLength = -1);

// Engine call sites pass their line number and an empty file name.
#define DebugStringToFileLine(msg, mode) DebugStringToFile((msg), 0, "", __LINE__, (mode))
#define ErrorString(msg) DebugStringToFileLine(std::string(msg).c_str(), kLogModeError)
#define WarningString(msg) DebugStringToFileLine(std::string(msg).c_str(), kLogModeWarning)
#define LogString(msg) DebugStringToFileLine(std::string(msg).c_str(), kLogModeLog)
#define AssertString(msg) DebugStringToFileLine(std::string(msg).c_str(), kLogModeAssert)
#define FatalErrorString(msg) DebugStringToFileLine(std::string(msg).c_str(), kLogModeFatal)
#define ErrorStringObject(msg, object) \
    DebugStringToFile(std::string(msg).c_str(), 0, "", __LINE__, kLogModeError, LoggedInstanceID(object))

// The instance id a message names: none for no object. (A function: `this`
// tested for null in a macro is a warning in every member that logs.)
template <class T>
int LoggedInstanceID(const T* object)
{
    return object != nullptr ? object->GetInstanceID() : 0;
}

// Engine assertions log through the sink and go on; they never abort.
#define AssertMsg(cond, msg) do { if (!(cond)) AssertString(msg); } while (0)
#define AssertIf(cond) do { if (cond) AssertString("Assertion failed on expression: '" #cond "'"); } while (0)
#define Assert(cond) do { if (!(cond)) AssertString("Assertion failed on expression: '" #cond "'"); } while (0)
