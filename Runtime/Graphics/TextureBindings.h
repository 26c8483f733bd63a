// The native functions behind VexelEngine.Texture2D, RenderTexture, Sprite
// and Sprites.DataUtility, entered by the registry under their
// "VexelEngine.<Class>::<member>" names. The pixel members of a Texture2D
// raise VexelException with the not-readable message when its readable
// flag is clear, and change nothing.
#pragma once

#include <cstdint>

#include "Platform/ScriptRuntime/ScriptArray.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Scripting/ScriptingArgumentWrappers.h"
#include "ScriptAPI/VexelEngine/Color.h"

class Texture2D;
class RenderTexture;
class Sprite;

typedef ReadOnlyScriptingObjectOfType<Texture2D> ICallTexture2D;
typedef ReadOnlyScriptingObjectOfType<RenderTexture> ICallRenderTexture;
typedef ReadOnlyScriptingObjectOfType<Sprite> ICallSprite;
typedef vx::Ref<vx::Array<VexelEngine::Color>> ICallColorArray;

// Binds the script object being constructed to a new texture; invalid
// parameters raise "Failed to create texture because of invalid
// parameters." and leave it unbound.
void Texture2D_CUSTOM_Internal_Create(ScriptingObjectPtr self, int32_t width, int32_t height, int32_t format,
                                      bool mipmap, bool linear, intptr_t nativeTexture);
ScriptingObjectPtr Texture2D_Get_Custom_PropWhiteTexture();
void Texture2D_CUSTOM_INTERNAL_CALL_SetPixel(ICallTexture2D self, int32_t x, int32_t y, const ColorRGBAf& color);
ColorRGBAf Texture2D_CUSTOM_GetPixelBilinear(ICallTexture2D self, float u, float v);
// A null array passes no colours.
void Texture2D_CUSTOM_SetPixels(ICallTexture2D self, int32_t x, int32_t y, int32_t blockWidth, int32_t blockHeight,
                                ICallColorArray colors, int32_t mipLevel);
// A new array of blockWidth x blockHeight colours; a block larger than the
// texture's first level raises an argument exception instead of asking for
// an array of that size.
ICallColorArray Texture2D_CUSTOM_GetPixels(ICallTexture2D self, int32_t x, int32_t y, int32_t blockWidth,
                                           int32_t blockHeight, int32_t mipLevel);
void Texture2D_CUSTOM_Apply(ICallTexture2D self, bool updateMipmaps, bool makeNoLongerReadable);
bool Texture2D_CUSTOM_Internal_ResizeWH(ICallTexture2D self, int32_t width, int32_t height);
// The rectangle's values are truncated toward zero; one that is not a
// number reads as 0 and one beyond the integers as the nearest integer.
void Texture2D_CUSTOM_INTERNAL_CALL_ReadPixels(ICallTexture2D self, Rectf& source, int32_t destX, int32_t destY,
                                               bool recalculateMipMaps);
// The PNG file's bytes, or null when encoding fails.
vx::Ref<vx::Array<uint8_t>> Texture2D_CUSTOM_EncodeToPNG(ICallTexture2D self);

// Binds the script object being constructed to a new render texture.
void RenderTexture_CUSTOM_Internal_CreateRenderTexture(ScriptingObjectPtr self);
int32_t RenderTexture_CUSTOM_Internal_GetWidth(ICallRenderTexture self);
int32_t RenderTexture_CUSTOM_Internal_GetHeight(ICallRenderTexture self);
void RenderTexture_CUSTOM_Internal_SetWidth(ICallRenderTexture self, int32_t width);
void RenderTexture_CUSTOM_Internal_SetHeight(ICallRenderTexture self, int32_t height);
void RenderTexture_CUSTOM_Internal_SetSRGBReadWrite(ICallRenderTexture self, bool sRGB);
// Bits of depth: 0 for none, 1 to 16 a 16-bit buffer, more a 24-bit one.
void RenderTexture_Set_Custom_PropDepth(ICallRenderTexture self, int32_t depth);
void RenderTexture_Set_Custom_PropFormat(ICallRenderTexture self, int32_t format);

Rectf Sprite_Get_Custom_PropRect(ICallSprite self);
float Sprite_Get_Custom_PropPixelsPerUnit(ICallSprite self);
ScriptingObjectPtr Sprite_Get_Custom_PropTexture(ICallSprite self);
// Raises "Sprite is not rectangle-packed. TextureRect is invalid." for a
// tightly packed sprite.
Rectf Sprite_Get_Custom_PropTextureRect(ICallSprite self);
Vector4f Sprite_Get_Custom_PropBorder(ICallSprite self);
Vector4f DataUtility_CUSTOM_GetInnerUV(ICallSprite sprite);
Vector4f DataUtility_CUSTOM_GetOuterUV(ICallSprite sprite);
Vector4f DataUtility_CUSTOM_GetPadding(ICallSprite sprite);
void DataUtility_CUSTOM_Internal_GetMinSize(ICallSprite sprite, Vector2f& output);
