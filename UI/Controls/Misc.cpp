// Misc's two ways of destroying, and the out-of-line pieces of the indexed
// set and the object pool.
#include "UI/Controls/Misc.h"

#include "Platform/ScriptRuntime/Delegate.h"
#include "ScriptAPI/VexelEngine/Application.h"
#include "ScriptAPI/VexelEngine/Debug.h"
#include "ScriptAPI/VexelEngine/GameObject.h"
#include "ScriptAPI/VexelEngine/Transform.h"
#include "UI/Controls/IndexedSet.h"
#include "UI/Controls/ObjectPool.h"
#include "UI/EventSystems/EventData.h"
#include "UI/EventSystems/EventSystem.h"
#include "UI/EventSystems/InputModules.h"
#include "UI/EventSystems/Raycasters.h"

namespace VexelEngine::UI
{
void ThrowIndexedSetNullItem()
{
    throw vx::ArgumentNullException(vx::String("key"));
}

void ThrowIndexedSetInsert()
{
    throw vx::NotSupportedException(
        vx::String("Random Insertion is semantically invalid, since this structure does not guarantee ordering."));
}

void ThrowIndexedSetEnumerator()
{
    throw vx::NotImplementedException(vx::String("The method or operation is not implemented."));
}

void LogObjectPoolDoubleRelease()
{
    Debug::LogError(vx::String("Internal error. Trying to destroy object that is already released to pool."));
}

void Misc::Destroy(vx::Ref<Object> obj)
{
    if (!obj)
        return;
    if (Application::isPlaying())
    {
        if (vx::Ref<GameObject> go = vx::RefCast<GameObject>(obj))
            go->get_transform()->set_parent(nullptr);
        Object::Destroy(obj);
    }
    else
    {
        Object::DestroyImmediate(obj);
    }
}

void Misc::DestroyImmediate(vx::Ref<Object> obj)
{
    if (!obj)
        return;
    if (Application::isEditor())
        Object::DestroyImmediate(obj);
    else
        Object::Destroy(obj);
}

VX_REGISTER_CLASS(Misc, "VexelEngine.UI", EventSystems::kUIAssembly)
{
    VX_METHOD(Destroy);
    VX_METHOD(DestroyImmediate);
}
}
