// The canvas renderer's script members and their native calls.
#include "ScriptAPI/VexelEngine/CanvasRenderer.h"

#include "Runtime/Scripting/InternalCallTable.h"
#include "Runtime/UI/CanvasBindings.h"
#include "ScriptAPI/VexelEngine/Debug.h"
#include "ScriptAPI/VexelEngine/Material.h"
#include "ScriptAPI/VexelEngine/Texture.h"
#include "ScriptAPI/VexelEngine/VexelString.h"

namespace VexelEngine
{
void CanvasRenderer::SetColor(Color color) { INTERNAL_CALL_SetColor(vx::Ref<CanvasRenderer>(this), color); }

void CanvasRenderer::INTERNAL_CALL_SetColor(vx::Ref<CanvasRenderer> self, Color& color)
{
    VX_ICALL("VexelEngine.CanvasRenderer::INTERNAL_CALL_SetColor(VexelEngine.CanvasRenderer,VexelEngine.Color&)",
             decltype(&CanvasRenderer_CUSTOM_INTERNAL_CALL_SetColor))(ScriptingObjectPtr(self),
                                                                      reinterpret_cast<const ColorRGBAf&>(color));
}

Color CanvasRenderer::GetColor()
{
    const ColorRGBAf c =
        VX_ICALL("VexelEngine.CanvasRenderer::GetColor()", decltype(&CanvasRenderer_CUSTOM_GetColor))(ScriptingObjectPtr(this));
    return Color(c.r, c.g, c.b, c.a);
}

void CanvasRenderer::set_isMask(bool value)
{
    VX_ICALL("VexelEngine.CanvasRenderer::set_isMask(System.Boolean)",
             decltype(&CanvasRenderer_Set_Custom_PropIsMask))(ScriptingObjectPtr(this), value);
}

void CanvasRenderer::SetMaterial(vx::Ref<Material> material, vx::Ref<Texture> texture)
{
    VX_ICALL("VexelEngine.CanvasRenderer::SetMaterial(VexelEngine.Material,VexelEngine.Texture)",
             decltype(&CanvasRenderer_CUSTOM_SetMaterial))(ScriptingObjectPtr(this), ScriptingObjectPtr(material),
                                                           ScriptingObjectPtr(texture));
}

void CanvasRenderer::WarnTooManyVertices()
{
    const vx::String message = VexelString::Format(
        vx::String("Number of vertices set exceeds {0}, rendering of this element will be skipped"),
        static_cast<uint16_t>(kMaxVertices));
    Debug::LogWarning(message.Object(), vx::Ref<vx::ScriptObject>(this));
}

void CanvasRenderer::SetVertices(vx::Ref<vx::List<UIVertex>> vertices)
{
    if (vertices && vertices->Count() > kMaxVertices)
    {
        WarnTooManyVertices();
        vertices->Clear();
    }
    SetVerticesInternal(vertices);
}

void CanvasRenderer::SetVertices(vx::Ref<vx::Array<UIVertex>> vertices, int32_t size)
{
    if (size > kMaxVertices)
    {
        WarnTooManyVertices();
        size = 0;
    }
    SetVerticesInternalArray(vertices, size);
}

void CanvasRenderer::SetVerticesInternal(vx::Ref<vx::List<UIVertex>> vertices)
{
    VX_ICALL("VexelEngine.CanvasRenderer::SetVerticesInternal(System.Object)",
             decltype(&CanvasRenderer_CUSTOM_SetVerticesInternal))(ScriptingObjectPtr(this),
                                                                   ScriptingObjectPtr(vertices));
}

void CanvasRenderer::SetVerticesInternalArray(vx::Ref<vx::Array<UIVertex>> vertices, int32_t size)
{
    VX_ICALL("VexelEngine.CanvasRenderer::SetVerticesInternalArray(VexelEngine.UIVertex[],System.Int32)",
             decltype(&CanvasRenderer_CUSTOM_SetVerticesInternalArray))(ScriptingObjectPtr(this),
                                                                        ScriptingObjectPtr(vertices), size);
}

void CanvasRenderer::Clear()
{
    VX_ICALL("VexelEngine.CanvasRenderer::Clear()", decltype(&CanvasRenderer_CUSTOM_Clear))(ScriptingObjectPtr(this));
}

int32_t CanvasRenderer::get_absoluteDepth()
{
    return VX_ICALL("VexelEngine.CanvasRenderer::get_absoluteDepth()",
                    decltype(&CanvasRenderer_Get_Custom_PropAbsoluteDepth))(ScriptingObjectPtr(this));
}

VX_REGISTER_CLASS(CanvasRenderer, "VexelEngine", vx::kEngineAssemblyName)
{
    VX_METHOD(SetColor);
    VX_METHOD(GetColor);
    VX_METHOD(set_isMask);
    VX_METHOD(SetMaterial);
    VX_OVERLOAD(SetVertices, void (Self::*)(vx::Ref<vx::List<UIVertex>>));
    VX_OVERLOAD(SetVertices, void (Self::*)(vx::Ref<vx::Array<UIVertex>>, int32_t));
    VX_METHOD(Clear);
    VX_METHOD(get_absoluteDepth);
}
}  // namespace VexelEngine
