// The render texture script class: members and their native calls. Kept
// apart from the other texture classes so that a program links it only
// when it uses render textures.
#include "Runtime/Graphics/TextureBindings.h"
#include "Runtime/Scripting/InternalCallTable.h"
#include "ScriptAPI/VexelEngine/Application.h"
#include "ScriptAPI/VexelEngine/Texture.h"

namespace VexelEngine
{
// Creates render textures for scripts and forwards their settings to the native object. Init is
// the script constructor, and Create does the same for C++ callers by allocating the object and
// running Init on it. Inside Init the native texture has to be created first, since the setters
// after it pass this object on to native functions. The remaining methods are thin forwards, some
// working on this object and the static Internal_ ones on the texture handed to them.
void RenderTexture::Init(int32_t width, int32_t height, int32_t depth)
{
    // The static Internal_ functions take a reference, so this object is wrapped once and used for
    // both calls.
    vx::Ref<RenderTexture> self(this);
    Internal_CreateRenderTexture(self);
    set_width(width);
    set_height(height);
    set_depth(depth);
    // Neither Init nor Create takes a format, so a caller wanting another one calls set_format
    // afterwards.
    set_format(RenderTextureFormat_Default);
    // sRGB conversion on read and write is turned on only when the project's active color space is
    // linear; in any other it is explicitly turned off.
    Internal_SetSRGBReadWrite(self, QualitySettings::activeColorSpace() == ColorSpace::Linear);
}

vx::Ref<RenderTexture> RenderTexture::Create(int32_t width, int32_t height, int32_t depth)
{
    vx::Ref<RenderTexture> texture = vx::New<RenderTexture>();
    texture->Init(width, height, depth);
    return texture;
}

void RenderTexture::set_depth(int32_t value)
{
    // The string names the native function together with its script parameter types. The decltype
    // operand isn't evaluated and supplies just the signature, so the string and the binding must
    // be kept in step by hand.
    VX_ICALL("VexelEngine.RenderTexture::set_depth(System.Int32)",
             decltype(&RenderTexture_Set_Custom_PropDepth))(ScriptingObjectPtr(this), value);
}

void RenderTexture::set_format(RenderTextureFormat value)
{
    VX_ICALL("VexelEngine.RenderTexture::set_format(VexelEngine.RenderTextureFormat)",
             decltype(&RenderTexture_Set_Custom_PropFormat))(ScriptingObjectPtr(this), value);
}

void RenderTexture::Internal_CreateRenderTexture(vx::Ref<RenderTexture> rt)
{
    VX_ICALL("VexelEngine.RenderTexture::Internal_CreateRenderTexture(VexelEngine.RenderTexture)",
             decltype(&RenderTexture_CUSTOM_Internal_CreateRenderTexture))(ScriptingObjectPtr(rt));
}

int32_t RenderTexture::Internal_GetWidth(vx::Ref<RenderTexture> mono)
{
    return VX_ICALL("VexelEngine.RenderTexture::Internal_GetWidth(VexelEngine.RenderTexture)",
                    decltype(&RenderTexture_CUSTOM_Internal_GetWidth))(ScriptingObjectPtr(mono));
}

int32_t RenderTexture::Internal_GetHeight(vx::Ref<RenderTexture> mono)
{
    return VX_ICALL("VexelEngine.RenderTexture::Internal_GetHeight(VexelEngine.RenderTexture)",
                    decltype(&RenderTexture_CUSTOM_Internal_GetHeight))(ScriptingObjectPtr(mono));
}

void RenderTexture::Internal_SetWidth(vx::Ref<RenderTexture> mono, int32_t width)
{
    VX_ICALL("VexelEngine.RenderTexture::Internal_SetWidth(VexelEngine.RenderTexture,System.Int32)",
             decltype(&RenderTexture_CUSTOM_Internal_SetWidth))(ScriptingObjectPtr(mono), width);
}

void RenderTexture::Internal_SetHeight(vx::Ref<RenderTexture> mono, int32_t height)
{
    VX_ICALL("VexelEngine.RenderTexture::Internal_SetHeight(VexelEngine.RenderTexture,System.Int32)",
             decltype(&RenderTexture_CUSTOM_Internal_SetHeight))(ScriptingObjectPtr(mono), height);
}

void RenderTexture::Internal_SetSRGBReadWrite(vx::Ref<RenderTexture> mono, bool sRGB)
{
    VX_ICALL("VexelEngine.RenderTexture::Internal_SetSRGBReadWrite(VexelEngine.RenderTexture,System.Boolean)",
             decltype(&RenderTexture_CUSTOM_Internal_SetSRGBReadWrite))(ScriptingObjectPtr(mono), sRGB);
}

VX_REGISTER_ENUM(RenderTextureFormat, "VexelEngine", vx::kEngineAssemblyName)

VX_REGISTER_CLASS(RenderTexture, "VexelEngine", vx::kEngineAssemblyName)
{
    // Registered under the constructor's name, so constructing the class from a script with three
    // integers runs Init. The template keyword is needed because builder's type depends on a
    // template parameter.
    builder.template Method<&Self::Init>(".ctor");
    VX_METHOD(get_width);
    VX_METHOD(get_height);
    VX_METHOD(set_width);
    VX_METHOD(set_height);
    VX_METHOD(set_depth);
    VX_METHOD(set_format);
    VX_METHOD(Internal_CreateRenderTexture);
    VX_METHOD(Internal_GetWidth);
    VX_METHOD(Internal_GetHeight);
    VX_METHOD(Internal_SetWidth);
    VX_METHOD(Internal_SetHeight);
    VX_METHOD(Internal_SetSRGBReadWrite);
}
}
