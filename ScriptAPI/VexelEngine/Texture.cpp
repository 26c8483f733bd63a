// The texture script classes: members and their native calls.
#include "ScriptAPI/VexelEngine/Texture.h"

#include <algorithm>

#include "Platform/ScriptRuntime/ScriptException.h"
#include "Runtime/Camera/GUITextureBindings.h"
#include "Runtime/Graphics/TextureBindings.h"
#include "Runtime/Scripting/InternalCallTable.h"

namespace VexelEngine
{
void Texture::set_width(int32_t) { throw vx::Exception(vx::String("not implemented")); }
void Texture::set_height(int32_t) { throw vx::Exception(vx::String("not implemented")); }

int32_t Texture::Internal_GetWidth(vx::Ref<Texture> texture)
{
    return VX_ICALL("VexelEngine.Texture::Internal_GetWidth(VexelEngine.Texture)",
                    decltype(&Texture_CUSTOM_Internal_GetWidth))(ScriptingObjectPtr(texture));
}

int32_t Texture::Internal_GetHeight(vx::Ref<Texture> texture)
{
    return VX_ICALL("VexelEngine.Texture::Internal_GetHeight(VexelEngine.Texture)",
                    decltype(&Texture_CUSTOM_Internal_GetHeight))(ScriptingObjectPtr(texture));
}

void Texture2D::Init(int32_t width, int32_t height)
{
    Internal_Create(vx::Ref<Texture2D>(this), width, height, TextureFormat_ARGB32, true, false, 0);
}

void Texture2D::Init(int32_t width, int32_t height, TextureFormat format, bool mipmap)
{
    Internal_Create(vx::Ref<Texture2D>(this), width, height, format, mipmap, false, 0);
}

vx::Ref<Texture2D> Texture2D::Create(int32_t width, int32_t height, TextureFormat format, bool mipmap)
{
    vx::Ref<Texture2D> texture = vx::New<Texture2D>();
    texture->Init(width, height, format, mipmap);
    return texture;
}

void Texture2D::Internal_Create(vx::Ref<Texture2D> mono, int32_t width, int32_t height, TextureFormat format,
                                bool mipmap, bool linear, intptr_t nativeTexture)
{
    VX_ICALL("VexelEngine.Texture2D::Internal_Create(VexelEngine.Texture2D,System.Int32,System.Int32,VexelEngine."
             "TextureFormat,System.Boolean,System.Boolean,System.IntPtr)",
             decltype(&Texture2D_CUSTOM_Internal_Create))(ScriptingObjectPtr(mono), width, height, format, mipmap,
                                                          linear, nativeTexture);
}

vx::Ref<Texture2D> Texture2D::get_whiteTexture()
{
    return vx::RefCast<Texture2D>(VX_ICALL("VexelEngine.Texture2D::get_whiteTexture()",
                                           decltype(&Texture2D_Get_Custom_PropWhiteTexture))());
}

void Texture2D::SetPixel(int32_t x, int32_t y, Color color)
{
    INTERNAL_CALL_SetPixel(vx::Ref<Texture2D>(this), x, y, color);
}

void Texture2D::INTERNAL_CALL_SetPixel(vx::Ref<Texture2D> self, int32_t x, int32_t y, Color& color)
{
    VX_ICALL("VexelEngine.Texture2D::INTERNAL_CALL_SetPixel(VexelEngine.Texture2D,System.Int32,System.Int32,"
             "VexelEngine.Color&)",
             decltype(&Texture2D_CUSTOM_INTERNAL_CALL_SetPixel))(ScriptingObjectPtr(self), x, y,
                                                                 reinterpret_cast<const ColorRGBAf&>(color));
}

Color Texture2D::GetPixelBilinear(float u, float v)
{
    const ColorRGBAf c = VX_ICALL("VexelEngine.Texture2D::GetPixelBilinear(System.Single,System.Single)",
                                  decltype(&Texture2D_CUSTOM_GetPixelBilinear))(ScriptingObjectPtr(this), u, v);
    return Color(c.r, c.g, c.b, c.a);
}

int32_t Texture2D::LevelWidth(int32_t miplevel)
{
    return std::max(1, miplevel >= 0 && miplevel < 31 ? get_width() >> miplevel : 0);
}

int32_t Texture2D::LevelHeight(int32_t miplevel)
{
    return std::max(1, miplevel >= 0 && miplevel < 31 ? get_height() >> miplevel : 0);
}

void Texture2D::SetPixels(vx::Ref<vx::Array<Color>> colors, int32_t miplevel)
{
    SetPixels(0, 0, LevelWidth(miplevel), LevelHeight(miplevel), colors, miplevel);
}

void Texture2D::SetPixels(int32_t x, int32_t y, int32_t blockWidth, int32_t blockHeight,
                          vx::Ref<vx::Array<Color>> colors, int32_t miplevel)
{
    VX_ICALL("VexelEngine.Texture2D::SetPixels(System.Int32,System.Int32,System.Int32,System.Int32,VexelEngine."
             "Color[],System.Int32)",
             decltype(&Texture2D_CUSTOM_SetPixels))(ScriptingObjectPtr(this), x, y, blockWidth, blockHeight, colors,
                                                    miplevel);
}

vx::Ref<vx::Array<Color>> Texture2D::GetPixels(int32_t miplevel)
{
    return GetPixels(0, 0, LevelWidth(miplevel), LevelHeight(miplevel), miplevel);
}

vx::Ref<vx::Array<Color>> Texture2D::GetPixels(int32_t x, int32_t y, int32_t blockWidth, int32_t blockHeight,
                                               int32_t miplevel)
{
    return VX_ICALL("VexelEngine.Texture2D::GetPixels(System.Int32,System.Int32,System.Int32,System.Int32,System."
                    "Int32)",
                    decltype(&Texture2D_CUSTOM_GetPixels))(ScriptingObjectPtr(this), x, y, blockWidth, blockHeight,
                                                           miplevel);
}

void Texture2D::Apply(bool updateMipmaps, bool makeNoLongerReadable)
{
    VX_ICALL("VexelEngine.Texture2D::Apply(System.Boolean,System.Boolean)",
             decltype(&Texture2D_CUSTOM_Apply))(ScriptingObjectPtr(this), updateMipmaps, makeNoLongerReadable);
}

bool Texture2D::Internal_ResizeWH(int32_t width, int32_t height)
{
    return VX_ICALL("VexelEngine.Texture2D::Internal_ResizeWH(System.Int32,System.Int32)",
                    decltype(&Texture2D_CUSTOM_Internal_ResizeWH))(ScriptingObjectPtr(this), width, height);
}

void Texture2D::ReadPixels(Rect source, int32_t destX, int32_t destY)
{
    INTERNAL_CALL_ReadPixels(vx::Ref<Texture2D>(this), source, destX, destY, true);
}

void Texture2D::INTERNAL_CALL_ReadPixels(vx::Ref<Texture2D> self, Rect& source, int32_t destX, int32_t destY,
                                         bool recalculateMipMaps)
{
    VX_ICALL("VexelEngine.Texture2D::INTERNAL_CALL_ReadPixels(VexelEngine.Texture2D,VexelEngine.Rect&,System.Int32,"
             "System.Int32,System.Boolean)",
             decltype(&Texture2D_CUSTOM_INTERNAL_CALL_ReadPixels))(ScriptingObjectPtr(self),
                                                                   reinterpret_cast<Rectf&>(source), destX, destY,
                                                                   recalculateMipMaps);
}

vx::Ref<vx::Array<uint8_t>> Texture2D::EncodeToPNG()
{
    return VX_ICALL("VexelEngine.Texture2D::EncodeToPNG()",
                    decltype(&Texture2D_CUSTOM_EncodeToPNG))(ScriptingObjectPtr(this));
}

VX_REGISTER_ENUM(TextureFormat, "VexelEngine", vx::kEngineAssemblyName)

VX_REGISTER_CLASS(Texture, "VexelEngine", vx::kEngineAssemblyName)
{
    VX_METHOD(get_width);
    VX_METHOD(get_height);
    VX_METHOD(set_width);
    VX_METHOD(set_height);
    VX_METHOD(Internal_GetWidth);
    VX_METHOD(Internal_GetHeight);
}

VX_REGISTER_CLASS(Texture2D, "VexelEngine", vx::kEngineAssemblyName)
{
    builder.template Method<static_cast<void (Self::*)(int32_t, int32_t)>(&Self::Init)>(".ctor");
    builder.template Method<static_cast<void (Self::*)(int32_t, int32_t, TextureFormat, bool)>(&Self::Init)>(
        ".ctor");
    VX_METHOD(Internal_Create);
    VX_METHOD(get_whiteTexture);
    VX_METHOD(SetPixel);
    VX_METHOD(INTERNAL_CALL_SetPixel);
    VX_METHOD(GetPixelBilinear);
    builder.template Method<static_cast<void (Self::*)(vx::Ref<vx::Array<Color>>)>(&Self::SetPixels)>("SetPixels");
    builder.template Method<static_cast<void (Self::*)(vx::Ref<vx::Array<Color>>, int32_t)>(&Self::SetPixels)>(
        "SetPixels");
    builder.template Method<static_cast<void (Self::*)(int32_t, int32_t, int32_t, int32_t, vx::Ref<vx::Array<Color>>,
                                                       int32_t)>(&Self::SetPixels)>("SetPixels");
    builder.template Method<static_cast<vx::Ref<vx::Array<Color>> (Self::*)()>(&Self::GetPixels)>("GetPixels");
    builder.template Method<static_cast<vx::Ref<vx::Array<Color>> (Self::*)(int32_t)>(&Self::GetPixels)>(
        "GetPixels");
    builder.template Method<static_cast<vx::Ref<vx::Array<Color>> (Self::*)(int32_t, int32_t, int32_t, int32_t,
                                                                            int32_t)>(&Self::GetPixels)>(
        "GetPixels");
    builder.template Method<static_cast<void (Self::*)()>(&Self::Apply)>("Apply");
    builder.template Method<static_cast<void (Self::*)(bool, bool)>(&Self::Apply)>("Apply");
    VX_METHOD(Resize);
    VX_METHOD(Internal_ResizeWH);
    VX_METHOD(ReadPixels);
    VX_METHOD(INTERNAL_CALL_ReadPixels);
    VX_METHOD(EncodeToPNG);
}

}
