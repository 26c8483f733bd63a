// Registration of the yield instruction classes, and the finalizers that
// hand a coroutine record or an operation reference back to the engine.
#include "ScriptAPI/VexelEngine/YieldInstructions.h"

#include "Runtime/Scripting/InternalCallTable.h"
#include "ScriptAPI/VexelEngine/BehaviourBindings.h"

namespace VexelEngine
{
namespace
{
// A finalizer may not let a script exception out: the base finalizer (here
// the rest of the destructor) runs whatever the release raised.
template <class Release>
void Finalize(Release release) noexcept
{
    try
    {
        release();
    }
    catch (...)
    {
    }
}
}

// The natives take the script object by plain pointer: a finalizer must not
// make a counted reference to the object it is finalizing.
void Coroutine::ReleaseCoroutine()
{
    VX_ICALL("VexelEngine.Coroutine::ReleaseCoroutine()", decltype(&Coroutine_CUSTOM_ReleaseCoroutine))(this);
}

Coroutine::~Coroutine()
{
    Finalize([this] { ReleaseCoroutine(); });
}

void AsyncOperation::InternalDestroy()
{
    VX_ICALL("VexelEngine.AsyncOperation::InternalDestroy()", decltype(&AsyncOperation_CUSTOM_InternalDestroy))(this);
}

AsyncOperation::~AsyncOperation()
{
    Finalize([this] { InternalDestroy(); });
}

VX_REGISTER_CLASS(YieldInstruction, "VexelEngine", "VexelEngine.dll") {}
VX_REGISTER_CLASS(WaitForSeconds, "VexelEngine", "VexelEngine.dll")
{
    VX_FIELD(m_Seconds);
}
VX_REGISTER_CLASS(WaitForFixedUpdate, "VexelEngine", "VexelEngine.dll") {}
VX_REGISTER_CLASS(WaitForEndOfFrame, "VexelEngine", "VexelEngine.dll") {}
VX_REGISTER_CLASS(Coroutine, "VexelEngine", "VexelEngine.dll")
{
    VX_METHOD(ReleaseCoroutine);
}
VX_REGISTER_CLASS(AsyncOperation, "VexelEngine", "VexelEngine.dll")
{
    VX_METHOD(InternalDestroy);
}
}
