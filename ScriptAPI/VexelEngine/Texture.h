// The script side of textures: VexelEngine.Texture, Texture2D and
// RenderTexture with the TextureFormat and RenderTextureFormat enums. The
// race and stable scenes compose coats and silks into textures made here,
// and the race camera renders its finish photo into a render texture.
#pragma once

#include "Platform/ScriptRuntime/ScriptArray.h"
#include "ScriptAPI/VexelEngine/Color.h"
#include "ScriptAPI/VexelEngine/Object.h"
#include "ScriptAPI/VexelEngine/Rect.h"

namespace VexelEngine
{
enum TextureFormat : int32_t
{
    TextureFormat_Alpha8 = 1,
    TextureFormat_ARGB4444 = 2,
    TextureFormat_RGB24 = 3,
    TextureFormat_RGBA32 = 4,
    TextureFormat_ARGB32 = 5,
    TextureFormat_RGB565 = 7,
    TextureFormat_DXT1 = 10,
    TextureFormat_DXT5 = 12,
    TextureFormat_RGBA4444 = 13,
    TextureFormat_BGRA32 = 14,
    TextureFormat_PVRTC_RGB2 = 30,
    TextureFormat_PVRTC_RGBA2 = 31,
    TextureFormat_PVRTC_RGB4 = 32,
    TextureFormat_PVRTC_RGBA4 = 33,
    TextureFormat_ETC_RGB4 = 34,
    TextureFormat_ATC_RGB4 = 35,
    TextureFormat_ATC_RGBA8 = 36,
    TextureFormat_ATF_RGB_DXT1 = 38,
    TextureFormat_ATF_RGBA_JPG = 39,
    TextureFormat_ATF_RGB_JPG = 40,
    TextureFormat_EAC_R = 41,
    TextureFormat_EAC_R_SIGNED = 42,
    TextureFormat_EAC_RG = 43,
    TextureFormat_EAC_RG_SIGNED = 44,
    TextureFormat_ETC2_RGB = 45,
    TextureFormat_ETC2_RGBA1 = 46,
    TextureFormat_ETC2_RGBA8 = 47,
    TextureFormat_ASTC_RGB_4x4 = 48,
    TextureFormat_ASTC_RGB_5x5 = 49,
    TextureFormat_ASTC_RGB_6x6 = 50,
    TextureFormat_ASTC_RGB_8x8 = 51,
    TextureFormat_ASTC_RGB_10x10 = 52,
    TextureFormat_ASTC_RGB_12x12 = 53,
    TextureFormat_ASTC_RGBA_4x4 = 54,
    TextureFormat_ASTC_RGBA_5x5 = 55,
    TextureFormat_ASTC_RGBA_6x6 = 56,
    TextureFormat_ASTC_RGBA_8x8 = 57,
    TextureFormat_ASTC_RGBA_10x10 = 58,
    TextureFormat_ASTC_RGBA_12x12 = 59,
    // The earlier names of the PVRTC formats, kept for old scripts.
    TextureFormat_PVRTC_2BPP_RGB [[deprecated("Use PVRTC_RGB2")]] = 30,
    TextureFormat_PVRTC_2BPP_RGBA [[deprecated("Use PVRTC_RGBA2")]] = 31,
    TextureFormat_PVRTC_4BPP_RGB [[deprecated("Use PVRTC_RGB4")]] = 32,
    TextureFormat_PVRTC_4BPP_RGBA [[deprecated("Use PVRTC_RGBA4")]] = 33,
};
VX_SCRIPT_ENUM(TextureFormat)

enum RenderTextureFormat : int32_t
{
    RenderTextureFormat_ARGB32 = 0,
    RenderTextureFormat_Depth = 1,
    RenderTextureFormat_ARGBHalf = 2,
    RenderTextureFormat_RGB565 = 4,
    RenderTextureFormat_ARGB4444 = 5,
    RenderTextureFormat_ARGB1555 = 6,
    RenderTextureFormat_Default = 7,
    RenderTextureFormat_DefaultHDR = 9,
    RenderTextureFormat_ARGBFloat = 11,
    RenderTextureFormat_RGFloat = 12,
    RenderTextureFormat_RGHalf = 13,
    RenderTextureFormat_RFloat = 14,
    RenderTextureFormat_RHalf = 15,
    RenderTextureFormat_R8 = 16,
    RenderTextureFormat_ARGBInt = 17,
    RenderTextureFormat_RGInt = 18,
    RenderTextureFormat_RInt = 19,
};
VX_SCRIPT_ENUM(RenderTextureFormat)

class Texture : public Object
{
    VX_SCRIPT_CLASS(Texture, Object)

    int32_t get_width() { return Internal_GetWidth(vx::Ref<Texture>(this)); }
    int32_t get_height() { return Internal_GetHeight(vx::Ref<Texture>(this)); }
    // A plain texture cannot be resized: both raise "not implemented".
    void set_width(int32_t value);
    void set_height(int32_t value);

    static int32_t Internal_GetWidth(vx::Ref<Texture> texture);
    static int32_t Internal_GetHeight(vx::Ref<Texture> texture);
};

class Texture2D : public Texture
{
    VX_SCRIPT_CLASS(Texture2D, Texture)

    // The script constructors: ARGB32 with mip maps, or the given format.
    void Init(int32_t width, int32_t height);
    void Init(int32_t width, int32_t height, TextureFormat format, bool mipmap);
    static vx::Ref<Texture2D> Create(int32_t width, int32_t height, TextureFormat format, bool mipmap);

    static vx::Ref<Texture2D> get_whiteTexture();

    void SetPixel(int32_t x, int32_t y, Color color);
    Color GetPixelBilinear(float u, float v);
    void SetPixels(vx::Ref<vx::Array<Color>> colors) { SetPixels(colors, 0); }
    void SetPixels(vx::Ref<vx::Array<Color>> colors, int32_t miplevel);
    void SetPixels(int32_t x, int32_t y, int32_t blockWidth, int32_t blockHeight, vx::Ref<vx::Array<Color>> colors,
                   int32_t miplevel);
    vx::Ref<vx::Array<Color>> GetPixels() { return GetPixels(0); }
    vx::Ref<vx::Array<Color>> GetPixels(int32_t miplevel);
    vx::Ref<vx::Array<Color>> GetPixels(int32_t x, int32_t y, int32_t blockWidth, int32_t blockHeight,
                                        int32_t miplevel);
    void Apply() { Apply(true, false); }
    void Apply(bool updateMipmaps, bool makeNoLongerReadable);
    bool Resize(int32_t width, int32_t height) { return Internal_ResizeWH(width, height); }
    bool Internal_ResizeWH(int32_t width, int32_t height);
    void ReadPixels(Rect source, int32_t destX, int32_t destY);
    vx::Ref<vx::Array<uint8_t>> EncodeToPNG();

    static void Internal_Create(vx::Ref<Texture2D> mono, int32_t width, int32_t height, TextureFormat format,
                                bool mipmap, bool linear, intptr_t nativeTexture);
    static void INTERNAL_CALL_SetPixel(vx::Ref<Texture2D> self, int32_t x, int32_t y, Color& color);
    static void INTERNAL_CALL_ReadPixels(vx::Ref<Texture2D> self, Rect& source, int32_t destX, int32_t destY,
                                         bool recalculateMipMaps);

private:
    // The sizes of a mip level: never below 1.
    int32_t LevelWidth(int32_t miplevel);
    int32_t LevelHeight(int32_t miplevel);
};

class RenderTexture : public Texture
{
    VX_SCRIPT_CLASS(RenderTexture, Texture)

    // The script constructor; the surfaces are made when first used.
    void Init(int32_t width, int32_t height, int32_t depth);
    static vx::Ref<RenderTexture> Create(int32_t width, int32_t height, int32_t depth);

    int32_t get_width() { return Internal_GetWidth(vx::Ref<RenderTexture>(this)); }
    int32_t get_height() { return Internal_GetHeight(vx::Ref<RenderTexture>(this)); }
    void set_width(int32_t value) { Internal_SetWidth(vx::Ref<RenderTexture>(this), value); }
    void set_height(int32_t value) { Internal_SetHeight(vx::Ref<RenderTexture>(this), value); }
    void set_depth(int32_t value);
    void set_format(RenderTextureFormat value);

    static void Internal_CreateRenderTexture(vx::Ref<RenderTexture> rt);
    static int32_t Internal_GetWidth(vx::Ref<RenderTexture> mono);
    static int32_t Internal_GetHeight(vx::Ref<RenderTexture> mono);
    static void Internal_SetWidth(vx::Ref<RenderTexture> mono, int32_t width);
    static void Internal_SetHeight(vx::Ref<RenderTexture> mono, int32_t height);
    static void Internal_SetSRGBReadWrite(vx::Ref<RenderTexture> mono, bool sRGB);
};
}
