// The engine Object class used by the event classes, and the engine-null test.
#include "ScriptAPI/VexelEngine/EngineObjectReference.h"

#include <atomic>

#include "Platform/ScriptRuntime/ScriptWrapper.h"
#include "Runtime/Scripting/ScriptingArgumentWrappers.h"
#include "ScriptAPI/VexelEngine/Object.h"

namespace VexelEngine
{
namespace
{
std::atomic<const vx::ScriptClass*> gEngineObjectClass{nullptr};
}

const vx::ScriptClass& EngineObjectScriptClass()
{
    // The acquire load pairs with the release store in the setter, so a thread that sees the
    // pointer also sees the class data written before it. With null stored, the static class of
    // Object answers.
    const vx::ScriptClass* klass = gEngineObjectClass.load(std::memory_order_acquire);
    return klass != nullptr ? *klass : Object::StaticScriptClass();
}

void SetEngineObjectScriptClass(const vx::ScriptClass* klass) { gEngineObjectClass.store(klass, std::memory_order_release); }

bool IsLiveEngineObject(const vx::ScriptObject* object)
{
    const vx::ReferenceData* link = vx::ReferenceDataOf(object);
    if (link == nullptr)
        return false;
    const vx::ReferenceData& data = *link;
    // A bound pointer settles the question without a lookup; id 0 is never looked up.
    return data.cachedPtr != nullptr ||
           (data.instanceID != 0 && Scripting::InstanceIDToEngineObject(data.instanceID) != nullptr);
}
}
