// Engine null: the liveness of a wrapper, and the equality of two.
#include "Platform/ScriptRuntime/ScriptWrapper.h"

#include <atomic>

namespace vx
{
namespace
{
// Decides whether a wrapper still stands for an engine object, and compares two wrappers by that
// answer first. The installed test is one atomic pointer shared by all threads; it is asked only
// about wrappers whose cachedPtr is null.
std::atomic<bool (*)(const ScriptWrapper&)> gIsLive{nullptr};
}

void SetWrapperLivenessTest(bool (*isLive)(const ScriptWrapper& wrapper)) { gIsLive.store(isLive); }

bool IsLiveWrapper(const ScriptWrapper* wrapper)
{
    if (wrapper == nullptr)
        return false;
    if (wrapper->m_VexelRuntimeReferenceData.cachedPtr != nullptr)
        return true;
    bool (*isLive)(const ScriptWrapper&) = gIsLive.load(std::memory_order_relaxed);
    return isLive != nullptr && isLive(*wrapper);
}

bool SameEngineObject(const ScriptWrapper* a, const ScriptWrapper* b)
{
    const bool aLive = IsLiveWrapper(a);
    const bool bLive = IsLiveWrapper(b);
    // Two dead wrappers are equal, so null equals a wrapper whose object is gone. Past this test
    // neither pointer is null.
    if (!aLive || !bLive)
        return !aLive && !bLive;
    return a->m_VexelRuntimeReferenceData.instanceID == b->m_VexelRuntimeReferenceData.instanceID;
}
}
