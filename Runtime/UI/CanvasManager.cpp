// The canvas list's insertion order and sort, and the fitting hooks.
#include "Runtime/UI/CanvasManager.h"

#include <algorithm>
#include <memory>

#include "External/facetry/Library/CachedPropertyName.h"
#include "External/facetry/Library/Facetry.h"
#include "External/facetry/Library/FastPropertyName.h"
#include "External/facetry/Library/PropertySheet.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/UI/Canvas.h"
#include "Runtime/UI/CanvasRenderer.h"

namespace UI
{
namespace
{
// Holds the canvases in drawing order and runs the per-frame steps that fit, align, draw and emit
// them. The player loop reaches the single instance through small free functions that do nothing
// while it does not exist. Each pass walks a copy of the list and checks that a canvas is still
// registered before using it, since the work may change the list. Apart from that, changed
// renderers are collected in one set per canvas, and UpdateDirtyRenderers empties a canvas's set
// by syncing each renderer in it.
std::unique_ptr<CanvasManager> gCanvasManager;

void CanvasManagerFitHook()
{
    if (gCanvasManager)
        gCanvasManager->UpdateCanvasRectTransform();
}

void CanvasManagerOverlayHook()
{
    if (gCanvasManager)
        gCanvasManager->RenderOverlays();
}

// Writes a global shader property, so the value stays in force for later draws until another pass
// sets its own. Without the global property sheet nothing is set.
void SetGUIZTestMode(float mode)
{
    // Looked up again after a restart, which numbers the names anew.
    static const Facetry::CachedPropertyName name("vexel_GUIZTestMode");
    if (Facetry::g_GlobalProperties != nullptr)
        Facetry::g_GlobalProperties->SetFloat(name, mode);
}

void CanvasManagerEmitWorldHook()
{
    if (gCanvasManager)
        gCanvasManager->EmitWorldGeometry();
}

void CanvasManagerEmitCamerasHook()
{
    if (gCanvasManager)
        gCanvasManager->EmitScreenSpaceCamerasGeometry();
}

void CanvasManagerAlignHook()
{
    if (gCanvasManager)
        gCanvasManager->AlignCanvasRectTransformWithCamera();
}

void CanvasManagerEmitForCameraHook(Camera& camera)
{
    if (gCanvasManager)
        gCanvasManager->EmitGeometryForCamera(&camera);
}
}  // namespace

void CanvasManager::AddCanvas(Canvas* canvas)
{
    // Canvases of the other modes keep this end position and are simply appended.
    auto place = m_Canvases.end();
    // Overlays keep their drawing order from insertion on, so the overlay
    // pass is a plain walk; equal orders stay in arrival order.
    if (canvas->GetRenderMode() == Canvas::kScreenSpaceOverlay)
        place = std::find_if(m_Canvases.begin(), m_Canvases.end(), [canvas](const Canvas* listed)
                             { return listed->GetSortingOrder() > canvas->GetSortingOrder(); });
    // With overlays of orders 0, 2 and 5 listed, a new one of order 2 goes in just before the 5.
    m_Canvases.insert(place, canvas);
}

void CanvasManager::RemoveCanvas(Canvas* canvas)
{
    auto found = std::find(m_Canvases.begin(), m_Canvases.end(), canvas);
    if (found != m_Canvases.end())
        m_Canvases.erase(found);
    // The queue is dropped even if the canvas was not listed, so no entry stays behind under its
    // pointer.
    m_DirtyRenderers.erase(canvas);
}

// The set keeps a renderer once however often it is marked. Without a canvas there is no queue to
// join, and the renderer just keeps its dirty bits.
void CanvasManager::AddDirtyRenderer(Canvas* canvas, CanvasRenderer* renderer)
{
    if (canvas != nullptr)
        m_DirtyRenderers[canvas].insert(renderer);
}

void CanvasManager::RemoveDirtyRenderer(Canvas* canvas, CanvasRenderer* renderer)
{
    if (canvas != nullptr)
        m_DirtyRenderers[canvas].erase(renderer);
}

void CanvasManager::UpdateDirtyRenderers(Canvas* canvas)
{
    if (canvas == nullptr)
        return;
    // Taken out first: a sync never queues, but the set must not be
    // walked while anything could change it.
    std::set<CanvasRenderer*> dirty;
    // The swap leaves an empty set under the canvas, ready for renderers marked later.
    dirty.swap(m_DirtyRenderers[canvas]);
    for (CanvasRenderer* renderer : dirty)
        renderer->SyncDirtyElements();
}

int CanvasManager::GetRenderOrder(const Canvas* canvas) const
{
    return static_cast<int>(std::find(m_Canvases.begin(), m_Canvases.end(), canvas) - m_Canvases.begin());
}

// Camera canvases go from the farthest plane to the nearest, so a distance of 100 draws before 10
// and the nearer one lands on top. Overlays go from the lowest sorting order up. World canvases
// never compare as before one another and keep their relative places.
bool CompareFunc(const Canvas* a, const Canvas* b)
{
    const int mode = a->GetRenderMode();
    if (mode != b->GetRenderMode())
        return false;
    if (mode == Canvas::kScreenSpaceCamera)
        return a->GetPlaneDistance() > b->GetPlaneDistance();
    if (mode == Canvas::kScreenSpaceOverlay)
        return a->GetSortingOrder() < b->GetSortingOrder();
    return false;
}

void CanvasManager::SortList()
{
    // The comparison leaves different modes unordered, which is no strict
    // weak ordering over a mixed list: an insertion sort stays within the
    // list whatever the mix and never reorders canvases it cannot compare
    // across a canvas of another mode that sits between them.
    for (size_t i = 1; i < m_Canvases.size(); ++i)
    {
        Canvas* moving = m_Canvases[i];
        size_t j = i;
        // The comparison is strict, so the walk stops at an equal canvas and ties keep their
        // order. Overlays of orders 3, 1, 2 become 1, 3, 2 and then 1, 2, 3.
        while (j > 0 && CompareFunc(moving, m_Canvases[j - 1]))
        {
            m_Canvases[j] = m_Canvases[j - 1];
            --j;
        }
        m_Canvases[j] = moving;
    }
}

void CanvasManager::RenderOverlays()
{
    // A headless player has no device to draw with.
    if (!IsGfxDevice())
        return;
    GfxDevice& device = GetGfxDevice();
    // The viewport is set to the window's rectangle, flipped if the device needs it, before any
    // canvas draws. Without a render manager the current viewport stays.
    if (RenderManager* renderManager = GetRenderManagerPtr())
    {
        int viewport[4];
        RectfToViewport(renderManager->GetWindowRect(), viewport);
        FlipScreenRectIfNeeded(device, viewport);
        device.SetViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
    }
    SetGUIZTestMode(8);
    // The copy keeps the loop valid if drawing adds or removes canvases. The search compares
    // pointers only and has to come before GetRenderMode, because a canvas that has left the list
    // may no longer exist.
    const std::vector<Canvas*> canvases = m_Canvases;
    for (Canvas* canvas : canvases)
        if (std::find(m_Canvases.begin(), m_Canvases.end(), canvas) != m_Canvases.end() &&
            canvas->GetRenderMode() == Canvas::kScreenSpaceOverlay)
            canvas->RenderOverlays();
}

void CanvasManager::EmitScreenSpaceCamerasGeometry()
{
    SetGUIZTestMode(4);
    // One counter goes to all camera canvases of this pass, so numbering runs on from canvas to
    // canvas and starts over with the next pass.
    uint16_t counter = 0;
    const std::vector<Canvas*> canvases = m_Canvases;
    for (Canvas* canvas : canvases)
        if (std::find(m_Canvases.begin(), m_Canvases.end(), canvas) != m_Canvases.end() &&
            canvas->GetRenderMode() == Canvas::kScreenSpaceCamera)
            canvas->EmitWorldGeometry(canvas->GetRootCamera(), counter, false);
}

// World canvases are emitted with a null camera, unlike camera canvases, which pass their root
// camera.
void CanvasManager::EmitWorldGeometry()
{
    SetGUIZTestMode(4);
    uint16_t counter = 0;
    const std::vector<Canvas*> canvases = m_Canvases;
    for (Canvas* canvas : canvases)
        if (std::find(m_Canvases.begin(), m_Canvases.end(), canvas) != m_Canvases.end() &&
            canvas->GetRenderMode() == Canvas::kWorldSpace)
            canvas->EmitWorldGeometry(nullptr, counter, false);
}

void CanvasManager::EmitGeometryForCamera(Camera* camera)
{
    SetGUIZTestMode(4);
    uint16_t counter = 0;
    const std::vector<Canvas*> canvases = m_Canvases;
    for (Canvas* canvas : canvases)
    {
        if (std::find(m_Canvases.begin(), m_Canvases.end(), canvas) == m_Canvases.end())
            continue;
        const int mode = canvas->GetRenderMode();
        // A camera canvas belongs only to its own root camera; overlays match neither case and are
        // left out.
        if (mode == Canvas::kWorldSpace || (mode == Canvas::kScreenSpaceCamera && canvas->GetRootCamera() == camera))
            canvas->EmitWorldGeometry(camera, counter, false);
    }
}

// Static and placed in the player loop directly, because it uses no manager state. The script
// manager is checked first, and a missing method ends the call quietly.
void CanvasManager::WillRenderCanvases()
{
    if (!IsManagerContextAvailable(ManagerContext::kMonoManager))
        return;
    // Looked up on every call: the script class may come and go with the
    // script assemblies.
    ScriptingMethodPtr method =
        GetScriptingMethodRegistry().GetMethod("VexelEngine.dll", "VexelEngine", "Canvas", "SendWillRenderCanvases");
    if (!method)
        return;
    ScriptingInvocation invocation(method);
    invocation.Invoke();
}

void CanvasManager::UpdateCanvasRectTransform()
{
    // A refit may add or remove canvases (a dimensions message reaching a
    // script): walk a copy.
    const std::vector<Canvas*> canvases = m_Canvases;
    for (Canvas* canvas : canvases)
        if (std::find(m_Canvases.begin(), m_Canvases.end(), canvas) != m_Canvases.end())
            canvas->UpdateCanvasRectTransform(false);
}

// Only camera canvases follow a camera, so the other modes are skipped.
void CanvasManager::AlignCanvasRectTransformWithCamera()
{
    const std::vector<Canvas*> canvases = m_Canvases;
    for (Canvas* canvas : canvases)
        if (std::find(m_Canvases.begin(), m_Canvases.end(), canvas) != m_Canvases.end() &&
            canvas->GetRenderMode() == Canvas::kScreenSpaceCamera)
            canvas->AlignCanvasRectTransformWithCamera();
}

void InitializeCanvasManager()
{
    // The manager exists before the slots are filled, so a hook called from then on finds it.
    gCanvasManager = std::make_unique<CanvasManager>();
    gPlayerLoopCallbacks.UpdateCanvasRectTransform = &CanvasManagerFitHook;
    gPlayerLoopCallbacks.CanvasManagerRenderOverlays = &CanvasManagerOverlayHook;
    gPlayerLoopCallbacks.WillRenderCanvases = &CanvasManager::WillRenderCanvases;
    gPlayerLoopCallbacks.CanvasManagerEmitWorldGeometry = &CanvasManagerEmitWorldHook;
    gPlayerLoopCallbacks.CanvasmanagerEmitScreenSpaceCameraGeometry = &CanvasManagerEmitCamerasHook;
    gPlayerLoopCallbacks.AlignCanvasRectTransformWithCamera = &CanvasManagerAlignHook;
    SetEmitCanvasGeometryForCamera(&CanvasManagerEmitForCameraHook);
}

void CleanupCanvasManager()
{
    // Hooks still in their slots at this point see an empty pointer and return; the slots are then
    // cleared one by one.
    gCanvasManager.reset();
    gPlayerLoopCallbacks.UpdateCanvasRectTransform = nullptr;
    gPlayerLoopCallbacks.CanvasManagerRenderOverlays = nullptr;
    gPlayerLoopCallbacks.WillRenderCanvases = nullptr;
    gPlayerLoopCallbacks.CanvasManagerEmitWorldGeometry = nullptr;
    gPlayerLoopCallbacks.CanvasmanagerEmitScreenSpaceCameraGeometry = nullptr;
    gPlayerLoopCallbacks.AlignCanvasRectTransformWithCamera = nullptr;
    SetEmitCanvasGeometryForCamera(nullptr);
}

CanvasManager* GetCanvasManager() { return gCanvasManager.get(); }
}  // namespace UI
