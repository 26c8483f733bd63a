// The crash hook (see CrashReporter.h).
#include "Classes/CrashReporter.h"

#include <cxxabi.h>
#include <execinfo.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <typeinfo>

namespace
{
// What OnTerminate calls with the exception; null until a handler is set, and then nothing is
// reported.
UncaughtExceptionHandlerFunction gInstalledHandler = nullptr;
// The handler that was installed before the shell's, written once.
UncaughtExceptionHandlerFunction gsCrashReporterUEHandler = nullptr;
std::terminate_handler gPreviousTerminate = nullptr;

std::string Demangle(const char* name)
{
    int status = 0;
    // The demangler allocates its result with malloc, hence std::free. A name it cannot decode
    // comes back as it was given; "St13runtime_error" becomes "std::runtime_error".
    std::unique_ptr<char, void (*)(void*)> readable(abi::__cxa_demangle(name, nullptr, nullptr, &status), std::free);
    return status == 0 && readable ? std::string(readable.get()) : std::string(name);
}

void OnTerminate()
{
    // Null when terminate was called with no exception in flight; the report is then skipped.
    if (std::exception_ptr exception = std::current_exception())
        if (gInstalledHandler != nullptr)
            gInstalledHandler(exception);
    if (gPreviousTerminate != nullptr)
        gPreviousTerminate();
    // A terminate handler must not return, so this ends the process if the previous one does or
    // there was none.
    std::abort();
}
}

UncaughtExceptionHandlerFunction GetUncaughtExceptionHandler() { return gInstalledHandler; }

void SetUncaughtExceptionHandler(UncaughtExceptionHandlerFunction handler) { gInstalledHandler = handler; }

void InitCrashHandling() { InitObjCUEHandler(); }

void InitObjCUEHandler()
{
    gsCrashReporterUEHandler = GetUncaughtExceptionHandler();
    SetUncaughtExceptionHandler(&UncaughtExceptionHandler);
    // Hooked only once: a second set_terminate would return OnTerminate itself, which would then
    // call itself without end.
    if (gPreviousTerminate == nullptr)
        gPreviousTerminate = std::set_terminate(&OnTerminate);
}

std::string DescribeUncaughtException(const std::exception_ptr& exception, const std::string& callStack)
{
    std::string name = "unknown";
    std::string reason;
    try
    {
        // Rethrowing is the way to reach the type behind the pointer, which must not be null. A
        // thrown int lands in the last catch and gives "Uncaught exception: int: " with an empty
        // reason.
        std::rethrow_exception(exception);
    }
    catch (const std::exception& caught)
    {
        name = Demangle(typeid(caught).name());
        reason = caught.what();
    }
    catch (...)
    {
        if (const std::type_info* type = abi::__cxa_current_exception_type())
            name = Demangle(type->name());
    }
    return "Uncaught exception: " + name + ": " + reason + "\n" + callStack;
}

std::string CurrentCallStackSymbols()
{
    // Deeper stacks are cut to the innermost 64 frames.
    void* frames[64];
    const int count = backtrace(frames, 64);
    // One block holds the array and its strings, so a single free releases both; if it is null,
    // the text stays empty.
    std::unique_ptr<char*, void (*)(void*)> symbols(backtrace_symbols(frames, count), std::free);
    std::string text;
    for (int i = 0; symbols && i < count; ++i)
        text += std::string(symbols.get()[i]) + "\n";
    return text;
}

void UncaughtExceptionHandler(const std::exception_ptr& exception)
{
    const std::string line = DescribeUncaughtException(exception, CurrentCallStackSymbols());
    std::fputs(line.c_str(), stderr);
    std::fflush(stderr);
    // After a repeated InitObjCUEHandler the saved handler is this function, and calling it would
    // recurse.
    if (gsCrashReporterUEHandler != nullptr && gsCrashReporterUEHandler != &UncaughtExceptionHandler)
        gsCrashReporterUEHandler(exception);
}
