// Bodies of the native functions of the animator's script class.
#include "Runtime/Animation/AnimatorBindings.h"

#include "Runtime/Animation/Animator.h"
#include "Runtime/Kinetra/generic/crc32.h"
#include "Runtime/Scripting/ScriptingObjectWrapper.h"
#include "ScriptAPI/VexelEngine/Animator.h"

namespace
{
// The registry links this file; the script classes must come with it.
[[maybe_unused]] const vx::ScriptClass& gAnimatorClass = VexelEngine::Animator::StaticScriptClass();

uint32_t NameHash(const ICallString& name)
{
    if (name.IsNull())
        return 0;
    // A zero character ends the name.
    const std::string bytes = name.AsUTF8();
    return Kinetra::crc32(bytes.c_str());
}
} // namespace

int32_t Animator_CUSTOM_StringToHash(ICallString name) { return static_cast<int32_t>(NameHash(name)); }

void Animator_CUSTOM_SetTriggerString(ICallAnimator self, ICallString name)
{
    const Animator::GetSetValueResult result = self.GetReference().SetTrigger(NameHash(name));
    if (result != Animator::kGetSetSuccess)
        Animator::ValidateParameterString(result, name.IsNull() ? "" : name.AsUTF8().c_str());
}

void Animator_CUSTOM_ResetTriggerString(ICallAnimator self, ICallString name)
{
    const Animator::GetSetValueResult result = self.GetReference().ResetTrigger(NameHash(name));
    if (result != Animator::kGetSetSuccess)
        Animator::ValidateParameterString(result, name.IsNull() ? "" : name.AsUTF8().c_str());
}

ScriptingObjectPtr Animator_Get_Custom_PropRuntimeAnimatorController(ICallAnimator self)
{
    return Scripting::ScriptingWrapperFor(self.GetReference().GetRuntimeAnimatorController());
}
