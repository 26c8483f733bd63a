// RenderManager: the engine-wide registry of cameras. Enabled cameras are
// kept in two lists by ascending depth (screen cameras and render-texture
// cameras); cameras joining or leaving while a pass walks the lists are
// held back until the pass ends. Cameras are held by instance id, so a
// destroyed camera is skipped, never touched.
#pragma once

#include <list>
#include <map>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Utilities/LinkedList.h"

class Behaviour;
class Camera;

// Something the render loops draw when the render queue reaches its key.
class Renderable
{
public:
    virtual ~Renderable() = default;
    virtual void RenderRenderable(struct CullResults& cullResults) = 0;
};

class RenderManager
{
public:
    typedef std::list<PPtr<Camera>> CameraContainer;
    typedef std::multimap<int, Renderable*> Renderables;
    typedef ListNode<Behaviour> BehaviourListNode;
    // Runs a script behaviour's OnRenderObject (the script bridge installs
    // it).
    typedef void (*InvokeOnRenderObjectFunction)(Behaviour& behaviour);

    static void InitializeClass();
    static void CleanupClass();
    ~RenderManager() { m_OnRenderObjectCallbacks.clear(); }

    void AddCamera(Camera* camera);
    void RemoveCamera(Camera* camera);

    // Marks the start and the end of a pass over the cameras; at the end
    // the held-back removals are applied, then the additions.
    void BeginCameraPass() { m_InsideRenderOrCull = true; }
    void EndCameraPass();
    bool IsInsideCameraPass() const { return m_InsideRenderOrCull; }

    // The frame's camera passes, in this order: cameras drawing into render
    // textures, then cameras drawing to the screen.
    void RenderOffscreenCameras();
    void RenderCameras();
    // Brings every changed renderer's transform, bounds and scene node up
    // to date.
    static void UpdateAllRenderers();

    void SetWindowRect(const Rectf& rect);
    const Rectf& GetWindowRect() const { return m_WindowRect; }

    Camera* GetCurrentCamera() const { return m_CurrentCamera; }
    void SetCurrentCamera(Camera* camera) { m_CurrentCamera = camera; }
    const int* GetCurrentViewport() const { return m_CurrentViewport; }
    void SetCurrentViewport(const int* viewport);

    CameraContainer& GetOnscreenCameras() { return m_Cameras; }
    CameraContainer& GetOffscreenCameras() { return m_OffScreenCameras; }

    void AddCameraRenderable(Renderable* renderable, int queue);
    void RemoveCameraRenderable(Renderable* renderable);
    const Renderables& GetRenderables() const { return m_Renderables; }

    void AddOnRenderObject(BehaviourListNode& node) { m_OnRenderObjectCallbacks.push_back(node); }
    void InvokeOnRenderObjectCallbacks();
    static void SetInvokeOnRenderObjectFunction(InvokeOnRenderObjectFunction function);

private:
    PPtr<Camera> m_CurrentCamera;
    CameraContainer m_Cameras;
    CameraContainer m_OffScreenCameras;
    CameraContainer m_CamerasToAdd;
    CameraContainer m_CamerasToRemove;
    bool m_InsideRenderOrCull = false;
    Rectf m_WindowRect{0.0f, 0.0f, 128.0f, 128.0f};
    int m_CurrentViewport[4] = {0, 0, 128, 128};
    Renderables m_Renderables;
    List<BehaviourListNode> m_OnRenderObjectCallbacks;
};

RenderManager& GetRenderManager();
RenderManager* GetRenderManagerPtr();
