// GLESRecorder: stands in for the whole dispatch table while it lives: every
// call is recorded (name and arguments) and then forwarded to the real
// entry point. An entry the driver lacks can be given a fake that records
// and returns zero, so branches that need extensions the host lacks can be
// driven and checked call by call. Destruction restores the table.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/GfxDevice/opengles/GLESDispatch.h"

struct GLESCallArg
{
    int64_t i = 0;  // integers, enums, pointers
    double f = 0;   // floating-point arguments
    bool isFloat = false;
};

struct GLESCall
{
    int id;
    const char* name;
    std::vector<GLESCallArg> args;

    int64_t Int(size_t index) const { return args[index].i; }
    double Float(size_t index) const { return args[index].f; }
};

class GLESRecorder
{
public:
    GLESRecorder();
    ~GLESRecorder();
    GLESRecorder(const GLESRecorder&) = delete;
    GLESRecorder& operator=(const GLESRecorder&) = delete;

    // Makes an absent entry point present: calls are recorded and answer
    // zero. name must be in the dispatch table.
    void AddFakeEntryPoint(const char* name);
    // Calls of name whose first argument is firstArgument are recorded but
    // not passed on (an enum of an extension the driver lacks).
    void Swallow(const char* name, int64_t firstArgument);

    void Clear() { m_Calls.clear(); }
    const std::vector<GLESCall>& Calls() const { return m_Calls; }
    std::vector<GLESCall> Calls(const char* name) const;
    int Count(const char* name) const;
    int Count() const { return static_cast<int>(m_Calls.size()); }
    // "glEnable(0x0BE2)" lines, for failure messages.
    std::string Describe() const;

    // The recorder in use, or null.
    static GLESRecorder* Current();
    // Records the call; false when it is not to be passed on.
    bool Record(int id, std::vector<GLESCallArg>&& args);
    void* Real(int id) const { return m_Real[id]; }

private:
    void* m_Real[kGLESFunctionCount];
    std::vector<GLESCall> m_Calls;
    std::vector<std::pair<int, int64_t>> m_Swallowed;
};
