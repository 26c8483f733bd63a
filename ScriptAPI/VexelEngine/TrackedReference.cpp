// Tracked references: equality by native address on the script side, and
// the native record's handle on its script object.
#include "ScriptAPI/VexelEngine/TrackedReference.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Runtime/Scripting/ScriptingBackendApi.h"
#include "ScriptAPI/VexelEngine/ScriptAttributes.h"

namespace VexelEngine
{
bool TrackedReference::op_Equality(const vx::Ref<TrackedReference>& x, const vx::Ref<TrackedReference>& y)
{
    if (x.IsNull() && y.IsNull())
        return true;
    if (y.IsNull())
        return x->m_Ptr == 0;
    if (x.IsNull())
        return y->m_Ptr == 0;
    return x->m_Ptr == y->m_Ptr;
}

bool TrackedReference::Equals(const vx::Ref<vx::ScriptObject>& o) const
{
    return op_Equality(vx::RefCast<TrackedReference>(o), vx::Ref<TrackedReference>(const_cast<TrackedReference*>(this)));
}

VX_REGISTER_CLASS(TrackedReference, "VexelEngine", vx::kEngineAssemblyName)
{
    VX_METHOD(op_Equality);
    VX_METHOD(Equals);
    VX_METHOD(GetHashCode);
    // Native code writes this field; it keeps its name.
    VX_FIELD(m_Ptr, vx::kFieldPrivate);
    VX_FIELD_ATTRIBUTE(NotRenamedAttribute);
}
}

namespace
{
VexelEngine::TrackedReference* TrackedObjectOf(uint32_t handle)
{
    return dynamic_cast<VexelEngine::TrackedReference*>(scripting_gchandle_get_target(handle).Get());
}
}

TrackedReferenceBase::~TrackedReferenceBase()
{
    if (m_MonoObjectReference == 0)
        return;
    if (VexelEngine::TrackedReference* object = TrackedObjectOf(m_MonoObjectReference))
        object->m_Ptr = 0;
    scripting_gchandle_free(m_MonoObjectReference);
    m_MonoObjectReference = 0;
}

namespace Scripting
{
ScriptingObjectPtr TrackedReferenceBaseToScriptingObjectImpl(TrackedReferenceBase* reference, ScriptingClassPtr klass)
{
    if (reference == nullptr)
        return nullptr;
    if (reference->m_MonoObjectReference != 0)
    {
        ScriptingObjectPtr alive = scripting_gchandle_get_target(reference->m_MonoObjectReference);
        if (!alive.IsNull())
            return alive;
        scripting_gchandle_free(reference->m_MonoObjectReference);
        reference->m_MonoObjectReference = 0;
    }
    ScriptingObjectPtr object = scripting_object_new(klass);
    VexelEngine::TrackedReference* tracked = dynamic_cast<VexelEngine::TrackedReference*>(object.Get());
    if (tracked == nullptr)
        return nullptr;
    reference->m_MonoObjectReference = scripting_gchandle_new(object);
    tracked->m_Ptr = reinterpret_cast<intptr_t>(reference);
    return object;
}
}
