// The sprite script classes: members and their native calls.
#include "ScriptAPI/VexelEngine/Sprite.h"

#include "Runtime/Graphics/TextureBindings.h"
#include "Runtime/Scripting/InternalCallTable.h"

namespace VexelEngine
{
namespace
{
// Gives script code read access to a sprite by sending each getter through VX_ICALL, which pairs
// the internal call's signature string with the type of the matching native binding, so the two
// must be changed together. Objects cross as ScriptingObjectPtr, and native rectangles and vectors
// come back through the FromNative overloads, which copy them component by component. Nothing is
// cached here, so each read makes a native call again. The registration blocks at the end list the
// members by name for the scripting side.
Rect FromNative(const Rectf& r) { return Rect(r.x, r.y, r.width, r.height); }
Vector4 FromNative(const Vector4f& v) { return Vector4(v.x, v.y, v.z, v.w); }
}

Rect Sprite::get_rect()
{
    return FromNative(VX_ICALL("VexelEngine.Sprite::get_rect()", decltype(&Sprite_Get_Custom_PropRect))(
        ScriptingObjectPtr(this)));
}

float Sprite::get_pixelsPerUnit()
{
    return VX_ICALL("VexelEngine.Sprite::get_pixelsPerUnit()",
                    decltype(&Sprite_Get_Custom_PropPixelsPerUnit))(ScriptingObjectPtr(this));
}

vx::Ref<Texture2D> Sprite::get_texture()
{
    // The native call returns a general object reference, so it has to be cast to Texture2D before
    // it matches the declared return type.
    return vx::RefCast<Texture2D>(VX_ICALL("VexelEngine.Sprite::get_texture()",
                                           decltype(&Sprite_Get_Custom_PropTexture))(ScriptingObjectPtr(this)));
}

Rect Sprite::get_textureRect()
{
    return FromNative(VX_ICALL("VexelEngine.Sprite::get_textureRect()",
                               decltype(&Sprite_Get_Custom_PropTextureRect))(ScriptingObjectPtr(this)));
}

Vector4 Sprite::get_border()
{
    return FromNative(VX_ICALL("VexelEngine.Sprite::get_border()", decltype(&Sprite_Get_Custom_PropBorder))(
        ScriptingObjectPtr(this)));
}

namespace Sprites
{
Vector4 DataUtility::GetInnerUV(vx::Ref<Sprite> sprite)
{
    return FromNative(VX_ICALL("VexelEngine.Sprites.DataUtility::GetInnerUV(VexelEngine.Sprite)",
                               decltype(&DataUtility_CUSTOM_GetInnerUV))(ScriptingObjectPtr(sprite)));
}

Vector4 DataUtility::GetOuterUV(vx::Ref<Sprite> sprite)
{
    return FromNative(VX_ICALL("VexelEngine.Sprites.DataUtility::GetOuterUV(VexelEngine.Sprite)",
                               decltype(&DataUtility_CUSTOM_GetOuterUV))(ScriptingObjectPtr(sprite)));
}

Vector4 DataUtility::GetPadding(vx::Ref<Sprite> sprite)
{
    return FromNative(VX_ICALL("VexelEngine.Sprites.DataUtility::GetPadding(VexelEngine.Sprite)",
                               decltype(&DataUtility_CUSTOM_GetPadding))(ScriptingObjectPtr(sprite)));
}

Vector2 DataUtility::GetMinSize(vx::Ref<Sprite> sprite)
{
    Vector2 size;
    Internal_GetMinSize(sprite, size);
    return size;
}

// The native side fills a Vector2f rather than the script's Vector2, so the result is staged in a
// local and output is assigned only after the call has returned.
void DataUtility::Internal_GetMinSize(vx::Ref<Sprite> sprite, Vector2& output)
{
    Vector2f size;
    VX_ICALL("VexelEngine.Sprites.DataUtility::Internal_GetMinSize(VexelEngine.Sprite,VexelEngine.Vector2&)",
             decltype(&DataUtility_CUSTOM_Internal_GetMinSize))(ScriptingObjectPtr(sprite), size);
    output = Vector2(size.x, size.y);
}
}

VX_REGISTER_CLASS(Sprite, "VexelEngine", vx::kEngineAssemblyName)
{
    VX_METHOD(get_rect);
    VX_METHOD(get_pixelsPerUnit);
    VX_METHOD(get_texture);
    VX_METHOD(get_textureRect);
    VX_METHOD(get_border);
}
}

namespace VexelEngine::Sprites
{
VX_REGISTER_CLASS(DataUtility, "VexelEngine.Sprites", vx::kEngineAssemblyName)
{
    VX_METHOD(GetInnerUV);
    VX_METHOD(GetOuterUV);
    VX_METHOD(GetPadding);
    VX_METHOD(GetMinSize);
    VX_METHOD(Internal_GetMinSize);
}
}
