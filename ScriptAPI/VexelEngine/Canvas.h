// The script side of the retained UI's canvas: its settings through the
// native canvas, and the class-level event that the engine raises once a
// frame before canvases are brought up to date (the UI library's update
// registry answers it with its layout and graphic rebuilds).
#pragma once

#include "ScriptAPI/VexelEngine/Behaviour.h"
#include "ScriptAPI/VexelEngine/Camera.h"
#include "ScriptAPI/VexelEngine/Material.h"
#include "ScriptAPI/VexelEngine/ScriptDelegate.h"

namespace VexelEngine
{
class CanvasWillRenderCanvases final : public ScriptDelegate<CanvasWillRenderCanvases>
{
    VX_SCRIPT_CLASS(CanvasWillRenderCanvases, vx::ScriptObject)
    using ScriptDelegate::ScriptDelegate;
};

class Canvas : public Behaviour
{
    VX_SCRIPT_CLASS(Canvas, Behaviour)
public:
    enum RenderMode
    {
        ScreenSpaceOverlay = 0,
        ScreenSpaceCamera = 1,
        WorldSpace = 2,
    };

    int32_t get_renderMode();
    bool get_isRootCanvas();
    vx::Ref<Camera> get_worldCamera();
    float get_scaleFactor();
    void set_scaleFactor(float value);
    float get_referencePixelsPerUnit();
    void set_referencePixelsPerUnit(float value);
    bool get_pixelPerfect();
    int32_t get_renderOrder();
    int32_t get_sortingOrder();
    int32_t get_cachedSortingLayerValue();
    // The built-in materials of UI graphics and texts, one object each for
    // the process.
    static vx::Ref<Material> GetDefaultCanvasMaterial();
    static vx::Ref<Material> GetDefaultCanvasTextMaterial();

    static void add_willRenderCanvases(const vx::Ref<CanvasWillRenderCanvases>& handler);
    static void remove_willRenderCanvases(const vx::Ref<CanvasWillRenderCanvases>& handler);
    // Called by the engine every frame; raises the event when anyone listens.
    static void SendWillRenderCanvases();
    static void ForceUpdateCanvases();

private:
    static vx::Ref<CanvasWillRenderCanvases>& willRenderCanvases();
};
}  // namespace VexelEngine
