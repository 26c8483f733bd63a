// Registration of the yield instruction classes and the release of a
// coroutine's native record when its script object goes.
#include "ScriptAPI/VexelEngine/YieldInstructions.h"

namespace VexelEngine
{
void (*gReleaseCoroutine)(::Coroutine* coroutine) = nullptr;

Coroutine::~Coroutine()
{
    if (m_Ptr != nullptr && gReleaseCoroutine != nullptr)
        gReleaseCoroutine(m_Ptr);
}

VX_REGISTER_CLASS(WaitForSeconds, "VexelEngine", "VexelEngine.dll")
{
    VX_FIELD(m_Seconds);
}
VX_REGISTER_CLASS(WaitForFixedUpdate, "VexelEngine", "VexelEngine.dll") {}
VX_REGISTER_CLASS(WaitForEndOfFrame, "VexelEngine", "VexelEngine.dll") {}
VX_REGISTER_CLASS(Coroutine, "VexelEngine", "VexelEngine.dll") {}
VX_REGISTER_CLASS(AsyncOperation, "VexelEngine", "VexelEngine.dll") {}
}
