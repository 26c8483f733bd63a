// Test helpers for the script AsyncOperation objects that the engine hands
// out: the native operation behind one, and letting go of the reference it
// holds the way its finalizer does, so that a test can end with no
// operation left behind.
#pragma once

#include <gtest/gtest.h>

#include "Runtime/Misc/AsyncOperation.h"
#include "ScriptAPI/VexelEngine/YieldInstructions.h"

namespace scriptoperationtest
{
// The native operation of a script AsyncOperation, or null.
inline ::AsyncOperation* NativeOperationOf(const vx::Ref<vx::ScriptObject>& operation)
{
    const auto* script = dynamic_cast<const VexelEngine::AsyncOperation*>(operation.Get());
    return script != nullptr ? script->m_Ptr : nullptr;
}

inline void ReleaseScriptReference(const vx::Ref<vx::ScriptObject>& operation)
{
    auto* script = dynamic_cast<VexelEngine::AsyncOperation*>(operation.Get());
    ASSERT_NE(nullptr, script);
    ASSERT_NE(nullptr, script->m_Ptr);
    ::AsyncOperation* native = script->m_Ptr;
    script->m_Ptr = nullptr;
    native->Release();
}
}
