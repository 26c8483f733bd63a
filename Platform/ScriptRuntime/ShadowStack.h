// The script stack of each thread: every invoke thunk pushes the method it
// calls, so exceptions and log entries can say where in script code they
// happened without unwinding native frames.
#pragma once

#include <string>
#include <vector>

namespace vx
{
struct MethodInfo;

class ShadowStackFrame
{
public:
    explicit ShadowStackFrame(const MethodInfo& method);
    ~ShadowStackFrame();
    ShadowStackFrame(const ShadowStackFrame&) = delete;
    ShadowStackFrame& operator=(const ShadowStackFrame&) = delete;
};

// The calling thread's script methods, innermost first.
std::vector<const MethodInfo*> CaptureShadowStack();
int ShadowStackDepth();

// "Namespace.Class:Method(ParamType, ParamType)"; no namespace part when the
// class has none.
std::string FormatStackFrame(const MethodInfo& method);
// One formatted frame per line, each ended by "\n".
std::string FormatStackTrace(const std::vector<const MethodInfo*>& frames);
}
