// UI::CanvasManager: the one registry of sorting-root canvases, in drawing
// order, and the per-frame hooks that fit and align them.
#pragma once

#include <map>
#include <set>
#include <vector>

namespace UI
{
class Canvas;
class CanvasRenderer;
}  // namespace UI
class Camera;
namespace UI
{

class CanvasManager
{
public:
    void AddCanvas(Canvas* canvas);
    void RemoveCanvas(Canvas* canvas);
    // The list position, or the list's length when the canvas is absent.
    int GetRenderOrder(const Canvas* canvas) const;
    void SortList();
    void AddDirtyRenderer(Canvas* canvas, CanvasRenderer* renderer);
    void RemoveDirtyRenderer(Canvas* canvas, CanvasRenderer* renderer);
    // Syncs the canvas's dirty renderers into their records, once each.
    void UpdateDirtyRenderers(Canvas* canvas);
    // Every overlay canvas over the finished frame, in list order.
    void RenderOverlays();
    // Camera canvases for their cameras, world canvases for every camera,
    // as one-frame renderers; each pass numbers its draws from 1.
    void EmitScreenSpaceCamerasGeometry();
    void EmitWorldGeometry();
    // What a camera rendered on demand sees: world canvases and its own.
    void EmitGeometryForCamera(Camera* camera);
    void UpdateCanvasRectTransform();
    void AlignCanvasRectTransformWithCamera();

    // Raises the scripts' will-render event (the UI library rebuilds its
    // layouts and graphics there); nothing without the script class.
    static void WillRenderCanvases();

    const std::vector<Canvas*>& GetCanvases() const { return m_Canvases; }

private:
    std::vector<Canvas*> m_Canvases;
    std::map<Canvas*, std::set<CanvasRenderer*>> m_DirtyRenderers;
};

// Creates the manager and fills its player-loop slots.
void InitializeCanvasManager();
void CleanupCanvasManager();
// Null outside InitializeCanvasManager ... CleanupCanvasManager.
CanvasManager* GetCanvasManager();
// True when a draws before b; canvases of different modes are unordered.
bool CompareFunc(const Canvas* a, const Canvas* b);
}  // namespace UI
