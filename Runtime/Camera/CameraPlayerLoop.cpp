// The cameras' services of the player's frame.
#include "Runtime/Camera/CameraPlayerLoop.h"

#include <cmath>
#include <vector>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/Scene.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Misc/CaptureScreenshot.h"
#include "Runtime/Misc/PlayerLoop.h"

namespace
{
// Connects the cameras to the player's frame loop, to window and screen-height queries and to
// supersampled screenshots. Small adapter functions look up the render manager or scene at each
// call and do nothing when it is gone, so the installed pointers stay callable during startup and
// shutdown. A supersampled capture runs as Begin, one ShiftCameras per tile, then End, sharing the
// saved state in gSupersample. A separate function sends cameras back to the screen when the
// surfaces they draw to are given up.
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

// Gives 0 while no screen-height function is installed in the player loop services.
int ScreenHeightService()
{
    int (*height)() = GetPlayerLoopServices().GetScreenHeight;
    return height != nullptr ? height() : 0;
}
}  // namespace

namespace
{
// A screenshot at a factor n of 2 or more renders the frame n x n times,
// each time with the cameras' projections shifted by a fraction of a pixel,
// with the textures' mipmaps sharpened for the finer sampling and
// anisotropic filtering at its most; what it changes is put back after.
struct SupersampleState
{
    // Objects are remembered by instance ID, not by pointer, because they may be destroyed between
    // the start and the end of a capture.
    struct SavedCamera
    {
        int instanceID;
        Rectf viewport;
    };
    struct SavedTexture
    {
        int instanceID;
        float mipMapBias;
    };
    std::vector<SavedCamera> cameras;
    std::vector<SavedTexture> textures;
    int anisoMinimum = 1, anisoMaximum = 1;
};
SupersampleState gSupersample;

// An ID that now belongs to an object of another class gives null, and the callers skip that
// entry.
Camera* LiveCamera(int instanceID)
{
    Object* object = Object::IDToPointerNoThreadCheck(instanceID);
    return IsDerivedFromClass<Camera>(object) ? static_cast<Camera*>(object) : nullptr;
}

Texture* LiveTexture(int instanceID)
{
    Object* object = Object::IDToPointerNoThreadCheck(instanceID);
    return IsDerivedFromClass<Texture>(object) ? static_cast<Texture*>(object) : nullptr;
}

// Drops matrices set from outside, so that both are derived from the camera's settings and
// transform again.
void ReturnToAutomaticMatrices(Camera& camera)
{
    camera.ResetProjectionMatrix();
    camera.ResetWorldToCameraMatrix();
}

// Only on-screen cameras are recorded, so cameras that render into textures are not shifted. The
// state is reset first so that nothing remains from an earlier capture.
void BeginSupersampledCapture(int factor)
{
    gSupersample = SupersampleState();
    if (RenderManager* manager = GetRenderManagerPtr())
        for (const PPtr<Camera>& entry : manager->GetOnscreenCameras())
            if (Camera* camera = entry)
                gSupersample.cameras.push_back({camera->GetInstanceID(), camera->GetNormalizedViewportRect()});
    // The bias falls by one level plus one for each doubling of the factor: 2 gives 1 + 1 = 2, 4
    // gives 1 + 2 = 3. A texture with bias 0 is thus sampled at -2 for a factor of 2.
    const float sharpen = 1.0f + std::log2(static_cast<float>(factor));
    std::vector<Object*> textures;
    Object::FindObjectsOfType(Texture::kClassID, &textures, false);
    for (Object* object : textures)
    {
        Texture& texture = *static_cast<Texture*>(object);
        gSupersample.textures.push_back({texture.GetInstanceID(), texture.GetMipMapBias()});
        if (!texture.HasMipMap())
            continue;
        texture.SetMipMapBias(texture.GetMipMapBias() - sharpen);
        texture.ApplySettings();
    }
    // The old limits must be read before they are overwritten, since End restores them from here.
    TextureSettings::GetAnisoLimits(gSupersample.anisoMinimum, gSupersample.anisoMaximum);
    TextureSettings::SetAnisoLimits(16, 16);
}

// Tile (row i, column j) of n: every camera's projection moved by
// (j / n - 0.5, i / n - 0.5) pixels.
void ShiftCamerasForTile(int row, int column, int factor)
{
    for (const SupersampleState::SavedCamera& saved : gSupersample.cameras)
    {
        Camera* camera = LiveCamera(saved.instanceID);
        if (camera == nullptr)
            continue;
        // The previous tile's shifted projection is dropped first; otherwise each shift would add
        // to the one before.
        ReturnToAutomaticMatrices(*camera);
        const Rectf pixels = camera->GetCameraRect(true);
        // Written as negated comparisons so that a NaN size is skipped along with zero and
        // negative ones, before the divisions below.
        if (!(pixels.width > 0.0f) || !(pixels.height > 0.0f))
            continue;
        const float n = static_cast<float>(factor);
        // Clip space is 2 units wide, so one pixel is 2 / width, which is the division by half the
        // width. With a factor of 2 and a width of 800, column 0 gives -0.5 / 400 = -0.00125 and
        // column 1 gives 0.
        const float dx = (static_cast<float>(column) / n - 0.5f) / (pixels.width * 0.5f);
        const float dy = (static_cast<float>(row) / n - 0.5f) / (pixels.height * 0.5f);
        Matrix4x4f projection = camera->GetProjectionMatrix();
        // An orthographic projection has w = 1, so the offset goes into the translation column. In
        // perspective the third column is multiplied by z and then divided by w = -z, which flips
        // the sign; adding there moves the image the same way as subtracting here.
        if (camera->GetOrthographic())
        {
            projection.Get(0, 3) -= dx;
            projection.Get(1, 3) -= dy;
        }
        else
        {
            projection.Get(0, 2) += dx;
            projection.Get(1, 2) += dy;
        }
        camera->SetProjectionMatrix(projection);
    }
}

// Must follow a Begin: a default state holds no objects, but its anisotropic limits of 1 and 1
// would still be applied. Objects destroyed meanwhile are passed over.
void EndSupersampledCapture()
{
    TextureSettings::SetAnisoLimits(gSupersample.anisoMinimum, gSupersample.anisoMaximum);
    for (const SupersampleState::SavedTexture& saved : gSupersample.textures)
        if (Texture* texture = LiveTexture(saved.instanceID))
        {
            texture->SetMipMapBias(saved.mipMapBias);
            texture->ApplySettings();
        }
    for (const SupersampleState::SavedCamera& saved : gSupersample.cameras)
        if (Camera* camera = LiveCamera(saved.instanceID))
        {
            camera->SetNormalizedViewportRect(saved.viewport);
            ReturnToAutomaticMatrices(*camera);
        }
    gSupersample = SupersampleState();
}

// Calls change(slot, service) for each of the frame's slots the cameras fill.
template <class Change>
void ForEachCameraService(Change change)
{
    // Install and uninstall both go through this list, so a slot added here is both filled and
    // cleared. The slot is handed over by reference so that the callback can assign it.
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
    // The window rectangle may have been set before the function was installed, so the current one
    // is applied at once, unless it is still empty.
    float x, y, width, height;
    GetRenderManagerWindowRect(x, y, width, height);
    if (width > 0.0f && height > 0.0f)
        WindowRectService(x, y, width, height);
    SetScreenHeightQuery(&ScreenHeightService);
    ScreenshotSupersampleHooks& supersample = GetScreenshotSupersampleHooks();
    supersample.Begin = &BeginSupersampledCapture;
    supersample.ShiftCameras = &ShiftCamerasForTile;
    supersample.End = &EndSupersampledCapture;
}

void UninstallCameraPlayerLoopServices()
{
    // Only the cameras' own services go: one a test harness installed in
    // their place stays with the harness.
    ForEachCameraService([](auto& slot, auto service) {
        if (slot == service)
            slot = nullptr;
    });
    // Unlike the slots above, these are cleared without checking who installed them.
    SetRenderManagerWindowRectFunction(nullptr);
    SetScreenHeightQuery(nullptr);
    GetScreenshotSupersampleHooks() = ScreenshotSupersampleHooks();
}

// A camera matches by its first colour surface or its depth surface. An invalid handle matches
// nothing, so a caller can pass just one of the two. Matching cameras lose their target texture
// and draw to the screen again.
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
