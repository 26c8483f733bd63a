// VexelEngine.Gradient: members and their native calls.
#include "ScriptAPI/VexelEngine/Gradient.h"

#include "Runtime/Scripting/InternalCallTable.h"
#include "ScriptAPI/VexelEngine/GradientBindings.h"

namespace VexelEngine
{
// The natives take the script object by plain pointer: the finalizer must
// not make a counted reference to the object it is finalizing.
void Gradient::Init() { VX_ICALL("VexelEngine.Gradient::Init()", decltype(&Gradient_CUSTOM_Init))(this); }

void Gradient::Cleanup() { VX_ICALL("VexelEngine.Gradient::Cleanup()", decltype(&Gradient_CUSTOM_Cleanup))(this); }

void Gradient::Construct() { Init(); }

Gradient::~Gradient()
{
    // A finalizer lets no script exception out.
    try
    {
        Cleanup();
    }
    catch (...)
    {
    }
}

VX_REGISTER_CLASS(Gradient, "VexelEngine", "VexelEngine.dll")
{
    VX_CONSTRUCTOR(Construct);
    VX_METHOD(Init);
    VX_METHOD(Cleanup);
}
}
