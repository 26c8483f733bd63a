// VexelEngine.Sprite and VexelEngine.Sprites.DataUtility: a sprite's
// rectangle, scale, texture and borders, and the UVs, padding and least
// size the retained UI draws a sprite with.
#pragma once

#include "ScriptAPI/VexelEngine/Object.h"
#include "ScriptAPI/VexelEngine/Rect.h"
#include "ScriptAPI/VexelEngine/Texture.h"

namespace VexelEngine
{
class Sprite : public Object
{
    VX_SCRIPT_CLASS(Sprite, Object)

    Rect get_rect();
    float get_pixelsPerUnit();
    vx::Ref<Texture2D> get_texture();
    // Raises VexelException for a sprite that is not rectangle-packed.
    Rect get_textureRect();
    Vector4 get_border();
};

namespace Sprites
{
class DataUtility : public vx::ScriptObject
{
    VX_SCRIPT_CLASS(DataUtility, vx::ScriptObject)

    static Vector4 GetInnerUV(vx::Ref<Sprite> sprite);
    static Vector4 GetOuterUV(vx::Ref<Sprite> sprite);
    static Vector4 GetPadding(vx::Ref<Sprite> sprite);
    static Vector2 GetMinSize(vx::Ref<Sprite> sprite);
    static void Internal_GetMinSize(vx::Ref<Sprite> sprite, Vector2& output);
};
}
}
