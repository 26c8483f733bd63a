// A script-bridge stand-in: a wrapper is a plain record of the native
// pointer and instance id it carries; pinned handles are counted.
#pragma once

#include "Runtime/BaseClasses/BaseObject.h"

struct ScriptingObject
{
    Object* cachedPtr = nullptr;
    int instanceID = 0;
};

class FakeScriptingWrappers : public ScriptingWrapperHook
{
public:
    Object* GetCachedPtrFromScriptingWrapper(ScriptingWrapperPtr wrapper) override { return wrapper->cachedPtr; }
    void SetCachedPtrOnScriptingWrapper(ScriptingWrapperPtr wrapper, Object* object) override
    {
        wrapper->cachedPtr = object;
    }
    int GetInstanceIDFromScriptingWrapper(ScriptingWrapperPtr wrapper) override { return wrapper->instanceID; }
    uintptr_t GCHandleNew(ScriptingWrapperPtr) override
    {
        ++liveHandles;
        return ++lastHandle;
    }
    void GCHandleFree(uintptr_t) override { --liveHandles; }

    int liveHandles = 0;
    uintptr_t lastHandle = 0;
};

// A wrapper bound to the object, as the bridge makes one.
inline ScriptingObject MakeWrapper(Object* object)
{
    return ScriptingObject{object, object ? object->GetInstanceID() : 0};
}
