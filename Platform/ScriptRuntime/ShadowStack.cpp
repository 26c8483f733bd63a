// The per-thread script stack and its text form.
#include "Platform/ScriptRuntime/ShadowStack.h"

#include "Platform/ScriptRuntime/ScriptClass.h"

namespace vx
{
// Walks the calling thread's chain of frames from the innermost call outwards to list or count its
// methods, and turns such a list into text. A capture holds method pointers, not frames, so it can
// be formatted after those calls have returned, as long as the MethodInfo objects still exist.
__thread ShadowStackFrame* tShadowStackTop = nullptr;

std::vector<const MethodInfo*> CaptureShadowStack()
{
    std::vector<const MethodInfo*> frames;
    for (const ShadowStackFrame* frame = tShadowStackTop; frame != nullptr; frame = frame->GetBelow())
        frames.push_back(&frame->GetMethod());
    return frames;
}

int ShadowStackDepth()
{
    int depth = 0;
    for (const ShadowStackFrame* frame = tShadowStackTop; frame != nullptr; frame = frame->GetBelow())
        ++depth;
    return depth;
}

std::string FormatStackFrame(const MethodInfo& method)
{
    std::string text;
    if (method.owner != nullptr)
        text = method.owner->FullName() + ':';
    text += method.name;
    text += '(';
    // Parameter types A and B give "(A, B)"; no parameters give "()".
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
