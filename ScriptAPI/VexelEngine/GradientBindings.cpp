// Bodies of the native functions of Gradient.
#include "ScriptAPI/VexelEngine/GradientBindings.h"

#include "Runtime/Math/Gradient.h"
#include "ScriptAPI/VexelEngine/Gradient.h"

namespace
{
// The registry links this file; the script class must come with it.
[[maybe_unused]] const vx::ScriptClass& gGradientClass = VexelEngine::Gradient::StaticScriptClass();
}

void Gradient_CUSTOM_Init(VexelEngine::Gradient* self) { self->m_Ptr = new GradientNEW(); }

void Gradient_CUSTOM_Cleanup(VexelEngine::Gradient* self)
{
    if (self != nullptr && self->m_Ptr != nullptr)
        delete self->m_Ptr;
}
