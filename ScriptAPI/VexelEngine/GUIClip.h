// GUIClip: the native clip stack and GUI matrix as scripts see them.
// Nothing is kept on this side.
#pragma once

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptAPI/VexelEngine/Matrix4x4.h"
#include "ScriptAPI/VexelEngine/Rect.h"

namespace VexelEngine
{
class GUIClip : public vx::ScriptObject
{
    VX_SCRIPT_CLASS(GUIClip, vx::ScriptObject)

    static void Push(Rect screenRect, Vector2 scrollOffset, Vector2 renderOffset, bool resetOffset);
    static void Pop();
    // The point in root coordinates.
    static Vector2 Unclip(Vector2 pos);
    static Matrix4x4 GetMatrix();
    // A matrix that cannot be inverted is refused natively.
    static void SetMatrix(Matrix4x4 m);
};
}
