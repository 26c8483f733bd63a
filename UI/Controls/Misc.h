// Misc: destroying an engine object the UI library made (materials, helper
// objects) in the manner that suits play mode.
#pragma once

#include "ScriptAPI/VexelEngine/Object.h"

namespace VexelEngine::UI
{
class Misc : public vx::ScriptObject
{
    VX_SCRIPT_CLASS(Misc, vx::ScriptObject)

    // Playing: deferred, a game object first taken out of its hierarchy so
    // it stops counting there this frame; otherwise at once. Nothing for a
    // null or destroyed object.
    static void Destroy(vx::Ref<Object> obj);
    // At once only in the editor; on the device always deferred.
    static void DestroyImmediate(vx::Ref<Object> obj);
};
}
