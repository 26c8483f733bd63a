// The recording stand-in for the dispatch table: one thunk per entry point,
// generated from the entry's function type.
#include "Runtime/GfxDevice/opengles/GLESRecorder.h"

#include <cstdio>
#include <cstring>
#include <type_traits>
#include <utility>

namespace
{
// Thunks are plain functions with no object argument, so they find their recorder here. One
// recorder can be active at a time.
GLESRecorder* s_Current = nullptr;

template <class T>
GLESCallArg MakeArg(T value)
{
    GLESCallArg arg;
    if constexpr (std::is_floating_point_v<T>)
    {
        arg.f = static_cast<double>(value);
        // The integer form is filled too, truncated, because Swallow rules compare i: 2.5 gives f
        // = 2.5 and i = 2.
        arg.i = static_cast<int64_t>(value);
        arg.isFloat = true;
    }
    else if constexpr (std::is_pointer_v<T>)
        arg.i = static_cast<int64_t>(reinterpret_cast<intptr_t>(value));
    else
        arg.i = static_cast<int64_t>(value);
    return arg;
}

template <int Id, class F>
struct Thunk;

// Splits the entry's pointer type into return and parameter types. Id makes functions with equal
// signatures, such as glBeginQuery and glBeginQueryEXT, separate thunks.
template <int Id, class R, class... Args>
struct Thunk<Id, R (*)(Args...)>
{
    static R Call(Args... args)
    {
        GLESRecorder* recorder = s_Current;
        // Pointer arguments are recorded as addresses; the data behind them is not copied and may
        // be gone when the record is read.
        const bool forward = recorder->Record(Id, std::vector<GLESCallArg>{MakeArg(args)...});
        auto real = reinterpret_cast<R (*)(Args...)>(recorder->Real(Id));
        if (real != nullptr && forward)
            return real(args...);
        // Reached for a fake entry or a swallowed call: the caller gets zero or null.
        if constexpr (!std::is_void_v<R>)
            return R{};
    }
};

typedef void* (*ThunkAddress)();

struct ThunkTable
{
    void* entries[kGLESFunctionCount];
    ThunkTable()
    {
#define VX_GLES_THUNK(type, name, requirement) \
    entries[kGLES_##name] = reinterpret_cast<void*>(&Thunk<kGLES_##name, type>::Call);
        VX_GLES_FUNCTIONS(VX_GLES_THUNK)
#undef VX_GLES_THUNK
    }
};

const ThunkTable& GetThunks()
{
    static const ThunkTable s_Thunks;
    return s_Thunks;
}
} // namespace

GLESRecorder::GLESRecorder()
{
    // Has to come first: a load after the swap would overwrite the thunks with driver addresses.
    LoadGLESFunctions();
    const ThunkTable& thunks = GetThunks();
    for (int id = 0; id < kGLESFunctionCount; ++id)
    {
        void** slot = GetGLESFunctionSlot(gGL, id);
        m_Real[id] = *slot;
        // Absent entries stay null, so code that tests a pointer still takes its fallback path.
        if (*slot != nullptr)
            *slot = thunks.entries[id];
    }
    s_Current = this;
}

GLESRecorder::~GLESRecorder()
{
    // Puts back the saved values, so fakes return to null.
    for (int id = 0; id < kGLESFunctionCount; ++id)
        *GetGLESFunctionSlot(gGL, id) = m_Real[id];
    s_Current = nullptr;
}

GLESRecorder* GLESRecorder::Current()
{
    return s_Current;
}

// The saved real pointer of an absent entry stays null, and that makes its thunk answer zero.
void GLESRecorder::AddFakeEntryPoint(const char* name)
{
    const int id = FindGLESFunction(name);
    if (id < 0)
        return;
    *GetGLESFunctionSlot(gGL, id) = GetThunks().entries[id];
}

void GLESRecorder::Swallow(const char* name, int64_t firstArgument)
{
    const int id = FindGLESFunction(name);
    if (id >= 0)
        m_Swallowed.emplace_back(id, firstArgument);
}

bool GLESRecorder::Record(int id, std::vector<GLESCallArg>&& args)
{
    bool forward = true;
    // The call is logged below, swallowed or not; a call with no arguments matches no rule.
    for (const auto& rule : m_Swallowed)
        if (rule.first == id && !args.empty() && args[0].i == rule.second)
            forward = false;
    m_Calls.push_back(GLESCall{id, GetGLESFunctionName(id), std::move(args)});
    return forward;
}

std::vector<GLESCall> GLESRecorder::Calls(const char* name) const
{
    std::vector<GLESCall> calls;
    for (const GLESCall& call : m_Calls)
        if (std::strcmp(call.name, name) == 0)
            calls.push_back(call);
    return calls;
}

int GLESRecorder::Count(const char* name) const
{
    int count = 0;
    for (const GLESCall& call : m_Calls)
        count += std::strcmp(call.name, name) == 0 ? 1 : 0;
    return count;
}

std::string GLESRecorder::Describe() const
{
    std::string text;
    for (const GLESCall& call : m_Calls)
    {
        text += call.name;
        text += '(';
        for (size_t i = 0; i < call.args.size(); ++i)
        {
            // Leaves room for the longest integer form, 0x and 16 hex digits; -1 prints as
            // 0xFFFFFFFFFFFFFFFF.
            char buffer[48];
            if (call.args[i].isFloat)
                std::snprintf(buffer, sizeof(buffer), "%g", call.args[i].f);
            else
                std::snprintf(buffer, sizeof(buffer), "0x%llX", static_cast<unsigned long long>(call.args[i].i));
            text += (i == 0 ? "" : ", ");
            text += buffer;
        }
        text += ")\n";
    }
    return text;
}
