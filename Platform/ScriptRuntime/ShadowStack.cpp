// The per-thread script stack and its text form.
#include "Platform/ScriptRuntime/ShadowStack.h"

#include "Platform/ScriptRuntime/ScriptClass.h"

namespace vx
{
namespace
{
thread_local std::vector<const MethodInfo*> tFrames;
}

ShadowStackFrame::ShadowStackFrame(const MethodInfo& method) { tFrames.push_back(&method); }
ShadowStackFrame::~ShadowStackFrame() { tFrames.pop_back(); }

std::vector<const MethodInfo*> CaptureShadowStack()
{
    return std::vector<const MethodInfo*>(tFrames.rbegin(), tFrames.rend());
}

int ShadowStackDepth() { return int(tFrames.size()); }

std::string FormatStackFrame(const MethodInfo& method)
{
    std::string text = method.owner != nullptr ? method.owner->FullName() : std::string();
    text += ':';
    text += method.name;
    text += '(';
    for (size_t i = 0; i < method.parameters.size(); ++i)
    {
        if (i > 0)
            text += ", ";
        text += method.parameters[i].Name();
    }
    text += ')';
    return text;
}

std::string FormatStackTrace(const std::vector<const MethodInfo*>& frames)
{
    std::string text;
    for (const MethodInfo* frame : frames)
    {
        text += FormatStackFrame(*frame);
        text += '\n';
    }
    return text;
}
}
