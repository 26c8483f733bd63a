// The native functions behind VexelEngine.Gradient that the registry
// enters under "VexelEngine.Gradient::Init" and "::Cleanup".
#pragma once

namespace VexelEngine
{
class Gradient;
}

// A new native gradient with its defaults, its address stored in m_Ptr.
void Gradient_CUSTOM_Init(VexelEngine::Gradient* self);
// Destroys and frees the native gradient when self and m_Ptr are set;
// m_Ptr keeps its value, so the finalizer calls it once only.
void Gradient_CUSTOM_Cleanup(VexelEngine::Gradient* self);
