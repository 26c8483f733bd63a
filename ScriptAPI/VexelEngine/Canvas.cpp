// The canvas's script members, their native calls and the will-render event.
#include "ScriptAPI/VexelEngine/Canvas.h"

#include "Runtime/Scripting/InternalCallTable.h"
#include "Runtime/UI/CanvasBindings.h"

namespace VexelEngine
{
#define VX_CANVAS_GETTER(Type, name, body)                                                                          \
    Type Canvas::get_##name()                                                                                      \
    {                                                                                                              \
        return VX_ICALL("VexelEngine.Canvas::get_" #name "()", decltype(&body))(ScriptingObjectPtr(this));          \
    }
VX_CANVAS_GETTER(int32_t, renderMode, Canvas_Get_Custom_PropRenderMode)
VX_CANVAS_GETTER(bool, isRootCanvas, Canvas_Get_Custom_PropIsRootCanvas)
VX_CANVAS_GETTER(float, scaleFactor, Canvas_Get_Custom_PropScaleFactor)
VX_CANVAS_GETTER(float, referencePixelsPerUnit, Canvas_Get_Custom_PropReferencePixelsPerUnit)
VX_CANVAS_GETTER(bool, pixelPerfect, Canvas_Get_Custom_PropPixelPerfect)
VX_CANVAS_GETTER(int32_t, renderOrder, Canvas_Get_Custom_PropRenderOrder)
VX_CANVAS_GETTER(int32_t, sortingOrder, Canvas_Get_Custom_PropSortingOrder)
VX_CANVAS_GETTER(int32_t, cachedSortingLayerValue, Canvas_Get_Custom_PropCachedSortingLayerValue)
#undef VX_CANVAS_GETTER

vx::Ref<Camera> Canvas::get_worldCamera()
{
    return vx::RefCast<Camera>(VX_ICALL("VexelEngine.Canvas::get_worldCamera()",
                                        decltype(&Canvas_Get_Custom_PropWorldCamera))(ScriptingObjectPtr(this)));
}

void Canvas::set_scaleFactor(float value)
{
    VX_ICALL("VexelEngine.Canvas::set_scaleFactor(System.Single)",
             decltype(&Canvas_Set_Custom_PropScaleFactor))(ScriptingObjectPtr(this), value);
}

void Canvas::set_referencePixelsPerUnit(float value)
{
    VX_ICALL("VexelEngine.Canvas::set_referencePixelsPerUnit(System.Single)",
             decltype(&Canvas_Set_Custom_PropReferencePixelsPerUnit))(ScriptingObjectPtr(this), value);
}

vx::Ref<Material> Canvas::GetDefaultCanvasMaterial()
{
    return vx::RefCast<Material>(
        VX_ICALL("VexelEngine.Canvas::GetDefaultCanvasMaterial()", decltype(&Canvas_CUSTOM_GetDefaultCanvasMaterial))());
}

vx::Ref<Material> Canvas::GetDefaultCanvasTextMaterial()
{
    return vx::RefCast<Material>(VX_ICALL("VexelEngine.Canvas::GetDefaultCanvasTextMaterial()",
                                          decltype(&Canvas_CUSTOM_GetDefaultCanvasTextMaterial))());
}

vx::Ref<CanvasWillRenderCanvases>& Canvas::willRenderCanvases()
{
    static vx::Ref<CanvasWillRenderCanvases> handlers;
    return handlers;
}

void Canvas::add_willRenderCanvases(const vx::Ref<CanvasWillRenderCanvases>& handler)
{
    willRenderCanvases() = CanvasWillRenderCanvases::Combine(willRenderCanvases(), handler);
}

void Canvas::remove_willRenderCanvases(const vx::Ref<CanvasWillRenderCanvases>& handler)
{
    willRenderCanvases() = CanvasWillRenderCanvases::Remove(willRenderCanvases(), handler);
}

void Canvas::SendWillRenderCanvases()
{
    if (vx::Ref<CanvasWillRenderCanvases> handlers = willRenderCanvases())
        handlers->Invoke();
}

void Canvas::ForceUpdateCanvases() { SendWillRenderCanvases(); }

VX_REGISTER_CLASS_NAMED(CanvasWillRenderCanvases, "Canvas/WillRenderCanvases", "VexelEngine", vx::kEngineAssemblyName)
{
}

VX_REGISTER_CLASS(Canvas, "VexelEngine", vx::kEngineAssemblyName)
{
    VX_METHOD(get_renderMode);
    VX_METHOD(get_isRootCanvas);
    VX_METHOD(get_worldCamera);
    VX_METHOD(get_scaleFactor);
    VX_METHOD(set_scaleFactor);
    VX_METHOD(get_referencePixelsPerUnit);
    VX_METHOD(set_referencePixelsPerUnit);
    VX_METHOD(get_pixelPerfect);
    VX_METHOD(get_renderOrder);
    VX_METHOD(get_sortingOrder);
    VX_METHOD(get_cachedSortingLayerValue);
    VX_METHOD(GetDefaultCanvasMaterial);
    VX_METHOD(GetDefaultCanvasTextMaterial);
    VX_METHOD(add_willRenderCanvases);
    VX_METHOD(remove_willRenderCanvases);
    VX_METHOD(SendWillRenderCanvases);
    VX_METHOD(ForceUpdateCanvases);
}
}  // namespace VexelEngine
