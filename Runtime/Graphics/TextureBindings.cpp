// Bodies of the texture, render texture and sprite script natives.
#include "Runtime/Graphics/TextureBindings.h"

#include <cmath>
#include <limits>
#include <vector>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/BuiltinTextures.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/Sprite.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Scripting/ScriptingObjectWrapper.h"

namespace
{
// Turns script calls into calls on the engine's texture, render texture and sprite objects. The
// Texture2D members that work on an existing texture come through this gate, which raises a script
// exception while the readable flag is clear, so the code after it can take a readable texture for
// granted. The two create functions run the other way: they produce an engine object, set it up,
// connect it to the script object and wake it last. Values from script are checked or converted
// here where the engine call could not take them as they are.
Texture2D& Readable(ICallTexture2D self)
{
    Texture2D& texture = self.GetReference();
    if (!texture.GetIsReadable())
        Scripting::RaiseMonoException("Texture '%s' is not readable, the texture memory can not be accessed from "
                                      "scripts. You can make the texture readable in the Texture Import Settings.",
                                      texture.GetName());
    return texture;
}

// A float of a script rectangle as a pixel coordinate: truncated toward
// zero; not a number gives 0, values past the integers the nearest one.
int32_t TruncatedCoordinate(float value)
{
    // This has to come first: comparisons with a NaN are false, so it would slip past both limits
    // to the cast, where the result is undefined.
    if (std::isnan(value))
        return 0;
    // Floats are 128 apart just below 2^31. This is the last one under it, and the next is 2^31
    // itself, which an int32_t cannot hold.
    if (value >= 2147483520.0f)
        return std::numeric_limits<int32_t>::max();
    // The lower limit is exactly representable as a float, so no gap is needed on this side.
    if (value <= -2147483648.0f)
        return std::numeric_limits<int32_t>::min();
    // In range by now, so the cast is defined: 1.7 gives 1 and -1.7 gives -1.
    return static_cast<int32_t>(value);
}
}

void Texture2D_CUSTOM_Internal_Create(ScriptingObjectPtr self, int32_t width, int32_t height, int32_t format,
                                      bool mipmap, bool linear, intptr_t nativeTexture)
{
    Texture2D* texture =
        static_cast<Texture2D*>(Object::Produce(Texture2D::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    if (texture == nullptr)
        Scripting::RaiseMonoException("Failed to create texture because of invalid parameters.");
    texture->Reset();
    if (!texture->InitTexture(width, height, static_cast<TextureFormat>(format), mipmap ? 1 : 0, 1, nativeTexture))
    {
        // Nothing is connected to the texture yet, so it must be destroyed before the exception
        // leaves the function, or it would stay behind with no script object to own it.
        DestroySingleObject(texture);
        Scripting::RaiseMonoException("Failed to create texture because of invalid parameters.");
    }
    // The stored value is the inverse of the script's flag: linear gives 0, otherwise 1.
    texture->SetStoredColorSpace(linear ? 0 : 1);
    Scripting::ConnectScriptingWrapperToObject(self, texture);
    // Runs last, so the texture wakes with its sides, colour space and script object already in
    // place.
    texture->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
}

ScriptingObjectPtr Texture2D_Get_Custom_PropWhiteTexture()
{
    return Scripting::ScriptingWrapperFor(builtintex::GetWhiteTexture());
}

void Texture2D_CUSTOM_INTERNAL_CALL_SetPixel(ICallTexture2D self, int32_t x, int32_t y, const ColorRGBAf& color)
{
    Readable(self).SetPixel(0, x, y, color);
}

ColorRGBAf Texture2D_CUSTOM_GetPixelBilinear(ICallTexture2D self, float u, float v)
{
    return Readable(self).GetPixelBilinear(0, u, v);
}

void Texture2D_CUSTOM_SetPixels(ICallTexture2D self, int32_t x, int32_t y, int32_t blockWidth, int32_t blockHeight,
                                ICallColorArray colors, int32_t mipLevel)
{
    Texture2D& texture = Readable(self);
    const int count = colors ? colors->Length() : 0;
    // An empty array has no element 0 to take the address of, so it is passed as null with a count
    // of 0, like a null array. The cast relies on both colour types having the same layout.
    const ColorRGBAf* data = count > 0 ? reinterpret_cast<const ColorRGBAf*>(&(*colors)[0]) : nullptr;
    texture.SetPixels(x, y, blockWidth, blockHeight, count, data, mipLevel, 0);
}

ICallColorArray Texture2D_CUSTOM_GetPixels(ICallTexture2D self, int32_t x, int32_t y, int32_t blockWidth,
                                           int32_t blockHeight, int32_t mipLevel)
{
    Texture2D& texture = Readable(self);
    // No block of a level is larger than the first level; a larger or
    // negative one would only ask for an array no level can fill.
    const int64_t area = int64_t(blockWidth) * int64_t(blockHeight);
    // The signs are tested separately because two negatives multiply to a positive: -2 by -3 would
    // pass as 6. Only areas are compared, so a 64 by 32 texture admits any block of up to 2048
    // colours; position and level go on to GetPixels. The 64-bit product keeps 65536 by 65536 from
    // wrapping to 0.
    if (blockWidth < 0 || blockHeight < 0 ||
        area > int64_t(texture.GetDataWidth()) * int64_t(std::max(texture.GetDataHeight(), 1)))
        Scripting::RaiseArgumentException("Texture rectangle is out of bounds");
    ICallColorArray colors = vx::New<vx::Array<VexelEngine::Color>>(static_cast<int>(area));
    // A block with a zero side returns an empty array, which has no first element to write
    // through.
    if (area > 0)
        texture.GetPixels(x, y, blockWidth, blockHeight, mipLevel, reinterpret_cast<ColorRGBAf*>(&(*colors)[0]), 0);
    return colors;
}

void Texture2D_CUSTOM_Apply(ICallTexture2D self, bool updateMipmaps, bool makeNoLongerReadable)
{
    Readable(self).Apply(updateMipmaps, makeNoLongerReadable);
}

bool Texture2D_CUSTOM_Internal_ResizeWH(ICallTexture2D self, int32_t width, int32_t height)
{
    Texture2D& texture = Readable(self);
    // Only the sides change; the current format and mip choice are handed back in.
    return texture.ResizeWithFormat(width, height, texture.GetTextureFormat(), texture.HasMipMap());
}

void Texture2D_CUSTOM_INTERNAL_CALL_ReadPixels(ICallTexture2D self, Rectf& source, int32_t destX, int32_t destY,
                                               bool recalculateMipMaps)
{
    Texture2D& texture = Readable(self);
    // Tested after readability, so an unreadable texture raises that exception first, whatever the
    // screen permission is.
    if (!Texture2D::GetScreenReadAllowed())
        Scripting::RaiseSecurityException("Reading from the screen is not allowed when you have used a downloaded "
                                          "texture without proper crossdomain.xml authorization");
    // The device is asked only once it is known to exist; without one the read counts as not
    // flipped.
    const bool flipped = IsGfxDevice() && GetGfxDevice().GetInvertProjectionMatrix();
    // Position and size are truncated separately, not the far edge: x 10.9 with width 5.9 reads 5
    // pixels from 10 and so ends at 15, although the sum is 16.8.
    texture.ReadPixels(0, TruncatedCoordinate(source.x), TruncatedCoordinate(source.y),
                       TruncatedCoordinate(source.width), TruncatedCoordinate(source.height), destX, destY, flipped,
                       recalculateMipMaps);
}

vx::Ref<vx::Array<uint8_t>> Texture2D_CUSTOM_EncodeToPNG(ICallTexture2D self)
{
    Texture2D& texture = Readable(self);
    std::vector<uint8_t> encoded;
    // Failure is reported to the script as null, not as an exception.
    if (!texture.EncodeToPNG(encoded))
        return nullptr;
    vx::Ref<vx::Array<uint8_t>> bytes = vx::New<vx::Array<uint8_t>>(static_cast<int>(encoded.size()));
    for (size_t i = 0; i < encoded.size(); ++i)
        (*bytes)[static_cast<int>(i)] = encoded[i];
    return bytes;
}

void RenderTexture_CUSTOM_Internal_CreateRenderTexture(ScriptingObjectPtr self)
{
    RenderTexture* texture = static_cast<RenderTexture*>(
        Object::Produce(RenderTexture::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    // Unlike the Texture2D version this raises nothing; the script object is simply left unbound.
    if (texture == nullptr)
        return;
    // Set ahead of Reset and AwakeFromLoad, so the flag already holds when both run.
    texture->SetCreatedFromScript(true);
    texture->Reset();
    Scripting::ConnectScriptingWrapperToObject(self, texture);
    texture->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
}

int32_t RenderTexture_CUSTOM_Internal_GetWidth(ICallRenderTexture self) { return self.GetReference().GetWidth(); }
int32_t RenderTexture_CUSTOM_Internal_GetHeight(ICallRenderTexture self) { return self.GetReference().GetHeight(); }

void RenderTexture_CUSTOM_Internal_SetWidth(ICallRenderTexture self, int32_t width)
{
    self.GetReference().SetWidth(width);
}

void RenderTexture_CUSTOM_Internal_SetHeight(ICallRenderTexture self, int32_t height)
{
    self.GetReference().SetHeight(height);
}

void RenderTexture_CUSTOM_Internal_SetSRGBReadWrite(ICallRenderTexture self, bool sRGB)
{
    self.GetReference().SetSRGBReadWrite(sRGB);
}

void RenderTexture_Set_Custom_PropDepth(ICallRenderTexture self, int32_t depth)
{
    // No value is refused: 0 and negatives give no depth buffer, 1 to 16 give 16 bits, and 17, 24
    // or 32 all give 24.
    self.GetReference().SetDepthFormat(depth < 1 ? kDepthFormatNone : depth <= 16 ? kDepthFormat16 : kDepthFormat24);
}

void RenderTexture_Set_Custom_PropFormat(ICallRenderTexture self, int32_t format)
{
    RenderTexture& texture = self.GetReference();
    // A value no format has would index the device's format tables when
    // the surfaces are made.
    if (format < 0 || format >= kRTFormatCount)
        Scripting::RaiseArgumentException("Invalid render texture format %d", format);
    texture.SetColorFormat(static_cast<RenderTextureFormat>(format));
}

Rectf Sprite_Get_Custom_PropRect(ICallSprite self) { return self.GetReference().GetRect(); }
float Sprite_Get_Custom_PropPixelsPerUnit(ICallSprite self) { return self.GetReference().GetPixelsToUnits(); }

ScriptingObjectPtr Sprite_Get_Custom_PropTexture(ICallSprite self)
{
    return Scripting::ScriptingWrapperFor(self.GetReference().GetRenderDataForPlayMode().ResolveTexture());
}

Rectf Sprite_Get_Custom_PropTextureRect(ICallSprite self)
{
    const SpriteRenderData& data = self.GetReference().GetRenderDataForPlayMode();
    // Looks at the two lowest bits together and raises only when bit 0 is set and bit 1 clear. A
    // raw value of 5 masks to 1 and raises, while 7 masks to 3 and returns the rectangle, as do 0
    // and 2.
    if ((data.settingsRaw & 3u) == 1u)
        Scripting::RaiseMonoException("Sprite is not rectangle-packed. TextureRect is invalid.");
    return data.textureRect;
}

Vector4f Sprite_Get_Custom_PropBorder(ICallSprite self) { return self.GetReference().GetBorder(); }
Vector4f DataUtility_CUSTOM_GetInnerUV(ICallSprite sprite) { return sprite.GetReference().GetInnerUVs(true); }
Vector4f DataUtility_CUSTOM_GetOuterUV(ICallSprite sprite) { return sprite.GetReference().GetOuterUVs(true); }
Vector4f DataUtility_CUSTOM_GetPadding(ICallSprite sprite) { return sprite.GetReference().GetPadding(true); }

void DataUtility_CUSTOM_Internal_GetMinSize(ICallSprite sprite, Vector2f& output)
{
    const Vector4f& border = sprite.GetReference().GetBorder();
    // Adds opposite borders, x with z for the width and y with w for the height: a border of (4,
    // 6, 8, 10) gives 12 by 16, and no border gives 0 by 0.
    output = Vector2f(border.x + border.z, border.y + border.w);
}
