// GUIClip over its native functions.
#include "ScriptAPI/VexelEngine/GUIClip.h"

#include "Runtime/Scripting/InternalCallTable.h"

namespace VexelEngine
{
// Forwards each call straight to the engine, which owns the clip stack and matrix, so the order of
// Push and Pop calls takes effect there and no state is held here.
void GUIClip::Push(Rect screenRect, Vector2 scrollOffset, Vector2 renderOffset, bool resetOffset)
{
    VX_ICALL("VexelEngine.GUIClip::INTERNAL_CALL_Push(VexelEngine.Rect&,VexelEngine.Vector2&,VexelEngine.Vector2&,"
             "System.Boolean)",
             void (*)(Rect&, Vector2&, Vector2&, bool))(screenRect, scrollOffset, renderOffset, resetOffset);
}

void GUIClip::Pop() { VX_ICALL("VexelEngine.GUIClip::Pop()", void (*)())(); }

Vector2 GUIClip::Unclip(Vector2 pos)
{
    // The engine is handed a reference to the by-value parameter and writes the result over it, so
    // the caller's own point stays unchanged.
    VX_ICALL("VexelEngine.GUIClip::INTERNAL_CALL_Unclip_Vector2(VexelEngine.Vector2&)", void (*)(Vector2&))(pos);
    return pos;
}

Matrix4x4 GUIClip::GetMatrix() { return VX_ICALL("VexelEngine.GUIClip::GetMatrix()", Matrix4x4 (*)())(); }

void GUIClip::SetMatrix(Matrix4x4 m)
{
    // The by-value parameter gives the non-const reference an lvalue to bind to, so callers may
    // pass a temporary.
    VX_ICALL("VexelEngine.GUIClip::INTERNAL_CALL_SetMatrix(VexelEngine.Matrix4x4&)", void (*)(Matrix4x4&))(m);
}

VX_REGISTER_CLASS(GUIClip, "VexelEngine", vx::kEngineAssemblyName)
{
    VX_METHOD(Push);
    VX_METHOD(Pop);
    VX_METHOD(Unclip);
    VX_METHOD(GetMatrix);
    VX_METHOD(SetMatrix);
}
}
