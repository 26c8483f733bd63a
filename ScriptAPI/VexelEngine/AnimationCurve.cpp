// VexelEngine.AnimationCurve: its native calls, finalizer and
// registration, and the Keyframe value type's.
#include "ScriptAPI/VexelEngine/AnimationCurve.h"

#include "Runtime/Animation/AnimationBindings.h"
#include "Runtime/Scripting/InternalCallTable.h"

namespace VexelEngine
{
// Gives the script curve object its native curve and takes it away again. Both Construct overloads
// end in Init, which hands native code this object and the key array, null for the parameterless
// constructor; the destructor hands the object back through Cleanup.
void AnimationCurve::Init(vx::Ref<vx::Array<Keyframe>> keys)
{
    VX_ICALL("VexelEngine.AnimationCurve::Init(VexelEngine.Keyframe[])", decltype(&AnimationCurve_CUSTOM_Init))(
        this, std::move(keys));
}

void AnimationCurve::Cleanup()
{
    VX_ICALL("VexelEngine.AnimationCurve::Cleanup()", decltype(&AnimationCurve_CUSTOM_Cleanup))(this);
}

AnimationCurve::~AnimationCurve()
{
    // Destructors are noexcept by default, so an exception leaving Cleanup would terminate the
    // program; it is swallowed instead.
    try
    {
        Cleanup();
    }
    catch (...)
    {
    }
}

VX_REGISTER_CLASS(Keyframe, "VexelEngine", vx::kEngineAssemblyName)
{
    VX_FIELD(m_Time);
    VX_FIELD(m_Value);
    VX_FIELD(m_InTangent);
    VX_FIELD(m_OutTangent);
}

VX_REGISTER_CLASS(AnimationCurve, "VexelEngine", vx::kEngineAssemblyName)
{
    // Both constructors share the script name ".ctor", so the cast selects which Construct
    // overload each entry binds.
    builder.template Method<static_cast<void (Self::*)()>(&Self::Construct)>(".ctor");
    builder.template Method<static_cast<void (Self::*)(vx::Ref<vx::Array<Keyframe>>)>(&Self::Construct)>(".ctor");
    VX_METHOD(Init);
    VX_METHOD(Cleanup);
}
}
