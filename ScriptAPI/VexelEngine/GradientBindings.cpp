// Bodies of the native functions of Gradient.
#include "ScriptAPI/VexelEngine/GradientBindings.h"

#include "Runtime/Math/Gradient.h"
#include "ScriptAPI/VexelEngine/Gradient.h"

namespace
{
// The registry links this file; the script class must come with it.
[[maybe_unused]] const vx::ScriptClass& gGradientClass = VexelEngine::Gradient::StaticScriptClass();
}

void Gradient_CUSTOM_Init(VexelEngine::Gradient* self)
{
    // Made again, the gradient drops the one it held.
    delete self->m_Ptr;
    self->m_Ptr = new GradientNEW();
}

// The finalizer calls this again after any call of the script's own.
void Gradient_CUSTOM_Cleanup(VexelEngine::Gradient* self)
{
    if (self == nullptr)
        return;
    delete self->m_Ptr;
    self->m_Ptr = nullptr;
}
