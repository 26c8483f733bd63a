// The cameras' services of the player's frame.
#include "Runtime/Camera/CameraPlayerLoop.h"

#include <vector>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/Scene.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Misc/PlayerLoop.h"

namespace
{
void RenderOffscreenCamerasService()
{
    if (RenderManager* manager = GetRenderManagerPtr())
        manager->RenderOffscreenCameras();
}

void RenderCamerasService()
{
    if (RenderManager* manager = GetRenderManagerPtr())
        manager->RenderCameras();
}

void NotifyInvisibleService()
{
    if (Vexel::Scene* scene = Vexel::GetScenePtr())
        scene->NotifyInvisible();
}

void ClearIntermediateRenderersService()
{
    if (Vexel::Scene* scene = Vexel::GetScenePtr())
        scene->ClearIntermediateRenderers();
}

void WindowRectService(float x, float y, float width, float height)
{
    if (RenderManager* manager = GetRenderManagerPtr())
        manager->SetWindowRect(Rectf(x, y, width, height));
}

int ScreenHeightService()
{
    int (*height)() = GetPlayerLoopServices().GetScreenHeight;
    return height != nullptr ? height() : 0;
}
}  // namespace

namespace
{
// Calls change(slot, service) for each of the frame's slots the cameras fill.
template <class Change>
void ForEachCameraService(Change change)
{
    PlayerLoopServices& services = GetPlayerLoopServices();
    change(services.UpdateAllRenderers, &RenderManager::UpdateAllRenderers);
    change(services.RenderOffscreenCameras, &RenderOffscreenCamerasService);
    change(services.RenderCameras, &RenderCamerasService);
    change(services.NotifyInvisible, &NotifyInvisibleService);
    change(services.ClearIntermediateRenderers, &ClearIntermediateRenderersService);
}
}  // namespace

void InstallCameraPlayerLoopServices()
{
    // A service already installed (by a test harness) is kept.
    ForEachCameraService([](auto& slot, auto service) {
        if (slot == nullptr)
            slot = service;
    });
    SetRenderManagerWindowRectFunction(&WindowRectService);
    float x, y, width, height;
    GetRenderManagerWindowRect(x, y, width, height);
    if (width > 0.0f && height > 0.0f)
        WindowRectService(x, y, width, height);
    SetScreenHeightQuery(&ScreenHeightService);
}

void UninstallCameraPlayerLoopServices()
{
    // Only the cameras' own services go: one a test harness installed in
    // their place stays with the harness.
    ForEachCameraService([](auto& slot, auto service) {
        if (slot == service)
            slot = nullptr;
    });
    SetRenderManagerWindowRectFunction(nullptr);
    SetScreenHeightQuery(nullptr);
}

void DetachCamerasFromSurfaces(RenderSurfaceHandle color, RenderSurfaceHandle depth)
{
    RenderManager* manager = GetRenderManagerPtr();
    if (manager == nullptr)
        return;
    // Detaching moves a camera between the lists: collect first.
    std::vector<Camera*> detach;
    for (RenderManager::CameraContainer* list : {&manager->GetOnscreenCameras(), &manager->GetOffscreenCameras()})
    {
        for (const PPtr<Camera>& entry : *list)
        {
            Camera* camera = entry;
            if (camera == nullptr)
                continue;
            const bool onColor = color.IsValid() && camera->GetTargetColorSurface(0) == color;
            const bool onDepth = depth.IsValid() && camera->GetTargetDepthSurface() == depth;
            if (onColor || onDepth)
                detach.push_back(camera);
        }
    }
    for (Camera* camera : detach)
        camera->SetTargetTexture(nullptr);
}
