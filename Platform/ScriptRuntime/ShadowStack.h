// The script stack of each thread: every invoke thunk pushes the method it
// calls, so exceptions and log entries can say where in script code they
// happened without unwinding native frames.
//
// A frame lives on the native stack of the call it stands for and links to
// the one below it: pushing and popping cost two stores, with nothing to
// grow.
#pragma once

#include <string>
#include <vector>

namespace vx
{
struct MethodInfo;
class ShadowStackFrame;

// The innermost frame of the calling thread (GCC and Clang keep a plain
// thread-local without an initialisation guard).
extern __thread ShadowStackFrame* tShadowStackTop;

class ShadowStackFrame
{
public:
    explicit ShadowStackFrame(const MethodInfo& method) : m_Method(&method), m_Below(tShadowStackTop)
    {
        tShadowStackTop = this;
    }
    ~ShadowStackFrame() { tShadowStackTop = m_Below; }
    ShadowStackFrame(const ShadowStackFrame&) = delete;
    ShadowStackFrame& operator=(const ShadowStackFrame&) = delete;

    const MethodInfo& GetMethod() const { return *m_Method; }
    const ShadowStackFrame* GetBelow() const { return m_Below; }

private:
    const MethodInfo* m_Method;
    ShadowStackFrame* m_Below;
};

// The calling thread's script methods, innermost first.
std::vector<const MethodInfo*> CaptureShadowStack();
int ShadowStackDepth();

// "Namespace.Class:Method(ParamType, ParamType)"; no namespace part when the
// class has none, and only "Method(...)" for a method of no class.
std::string FormatStackFrame(const MethodInfo& method);
// One formatted frame per line, each ended by "\n".
std::string FormatStackTrace(const std::vector<const MethodInfo*>& frames);
}
