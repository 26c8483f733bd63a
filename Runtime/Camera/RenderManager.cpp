// The render manager's camera lists, deferred changes and renderables.
#include "Runtime/Camera/RenderManager.h"

#include <algorithm>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraGrabPass.h"
#include "Runtime/Camera/Culling/CullResults.h"
#include "Runtime/Camera/Scene.h"
#include "Runtime/Filters/Renderer.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystem.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Misc/DestructionHold.h"

namespace
{
RenderManager* gRenderManager = nullptr;
RenderManager::InvokeOnRenderObjectFunction gInvokeOnRenderObject = nullptr;

// Temporary textures asked for at the camera's size take the current
// camera's pixel rectangle; a camera narrower than a pixel has none.
bool CurrentCameraRect(int rect[4])
{
    Camera* camera = gRenderManager != nullptr ? gRenderManager->GetCurrentCamera() : nullptr;
    if (camera == nullptr)
        return false;
    RectfToViewport(camera->GetCameraRect(true), rect);
    return rect[2] > 0 && rect[3] > 0;
}
}

void RenderManager::InitializeClass()
{
    delete gRenderManager;
    gRenderManager = new RenderManager();
    RenderBufferManager::SetCurrentCameraRectProvider(&CurrentCameraRect);
    InstallCameraGrabPassServices();
}

void RenderManager::CleanupClass()
{
    RenderBufferManager::SetCurrentCameraRectProvider(nullptr);
    RemoveCameraGrabPassServices();
    delete gRenderManager;
    gRenderManager = nullptr;
}

RenderManager& GetRenderManager()
{
    return *gRenderManager;
}

RenderManager* GetRenderManagerPtr()
{
    return gRenderManager;
}

void RenderManager::AddCamera(Camera* camera)
{
    const PPtr<Camera> entry(camera);
    if (m_InsideRenderOrCull)
    {
        m_CamerasToRemove.remove(entry);
        m_CamerasToAdd.push_back(entry);
        return;
    }
    m_CamerasToAdd.remove(entry);
    m_CamerasToRemove.remove(entry);
    m_Cameras.remove(entry);
    m_OffScreenCameras.remove(entry);

    CameraContainer& list = camera->GetTargetTexture() != nullptr ? m_OffScreenCameras : m_Cameras;
    for (CameraContainer::iterator i = list.begin(); i != list.end(); ++i)
    {
        Camera* other = *i;
        if (other != nullptr && other->GetDepth() > camera->GetDepth())
        {
            list.insert(i, entry);
            return;
        }
    }
    list.push_back(entry);
}

void RenderManager::RemoveCamera(Camera* camera)
{
    const PPtr<Camera> entry(camera);
    m_CamerasToAdd.remove(entry);
    m_CamerasToRemove.remove(entry);
    if (m_InsideRenderOrCull)
    {
        m_CamerasToRemove.push_back(entry);
    }
    else
    {
        m_Cameras.remove(entry);
        m_OffScreenCameras.remove(entry);
    }
    if (static_cast<Camera*>(m_CurrentCamera) == camera)
        m_CurrentCamera = m_Cameras.empty() ? PPtr<Camera>() : m_Cameras.front();
}

void RenderManager::EndCameraPass()
{
    m_InsideRenderOrCull = false;
    // Each call may change the other lists; take the pending ones first.
    CameraContainer removals;
    removals.swap(m_CamerasToRemove);
    for (const PPtr<Camera>& entry : removals)
        if (Camera* camera = entry)
            RemoveCamera(camera);
    CameraContainer additions;
    additions.swap(m_CamerasToAdd);
    for (const PPtr<Camera>& entry : additions)
        if (Camera* camera = entry)
            AddCamera(camera);
}

void RenderManager::SetWindowRect(const Rectf& rect)
{
    m_WindowRect = rect;
    for (const PPtr<Camera>& entry : m_Cameras)
        if (Camera* camera = entry)
            camera->WindowSizeHasChanged();
}

void RenderManager::SetCurrentViewport(const int* viewport)
{
    for (int i = 0; i < 4; ++i)
        m_CurrentViewport[i] = viewport[i];
}

void RenderManager::AddCameraRenderable(Renderable* renderable, int queue)
{
    // A multimap inserts after the entries of an equal key.
    m_Renderables.insert(std::make_pair(queue, renderable));
}

void RenderManager::RemoveCameraRenderable(Renderable* renderable)
{
    for (Renderables::iterator i = m_Renderables.begin(); i != m_Renderables.end();)
    {
        if (i->second == renderable)
            i = m_Renderables.erase(i);
        else
            ++i;
    }
}

void RenderManager::RenderOffscreenCameras()
{
    m_InsideRenderOrCull = true;
    int savedViewport[4];
    std::copy(m_CurrentViewport, m_CurrentViewport + 4, savedViewport);
    for (const PPtr<Camera>& entry : m_OffScreenCameras)
    {
        Camera* camera = entry;
        m_CurrentCamera = camera;
        CullResults results;
        if (camera != nullptr && camera->GetEnabled())
        {
            // A callback of this camera's cull or render that destroys it
            // is carried out once both are done.
            Vexel::DestructionHoldScope hold(*camera);
            camera->Cull(results);
            if (camera->GetEnabled())
                camera->Render(results, kRenderFlagSetTarget);
        }
    }
    SetCurrentViewport(savedViewport);
    EndCameraPass();
}

void RenderManager::RenderCameras()
{
    m_InsideRenderOrCull = true;
    Vexel::Scene* scene = Vexel::GetScenePtr();
    for (const PPtr<Camera>& entry : m_Cameras)
    {
        Camera* camera = entry;
        if (scene != nullptr)
            scene->BeginCameraRender();
        m_CurrentCamera = camera;
        if (camera != nullptr && camera->GetEnabled())
        {
            Vexel::DestructionHoldScope hold(*camera);
            // The stereo path culls each eye itself.
            if (camera->GetStereoEnabled())
                camera->RenderStereo(kRenderFlagSetTarget);
            else
            {
                CullResults results;
                camera->Cull(results);
                if (camera->GetEnabled())
                    camera->Render(results, kRenderFlagSetTarget);
            }
        }
        if (scene != nullptr)
            scene->EndCameraRender();
    }
    EndCameraPass();
}

void RenderManager::UpdateAllRenderers()
{
    // The frame's particle jobs may still be writing the systems these
    // renderers draw: a camera rendered on demand from a late update comes
    // here while they run.
    ParticleSystem::SyncJobs();
    Renderer::UpdateAllRenderersInternal();
}

void RenderManager::SetInvokeOnRenderObjectFunction(InvokeOnRenderObjectFunction function)
{
    gInvokeOnRenderObject = function;
}

void RenderManager::InvokeOnRenderObjectCallbacks()
{
    if (m_OnRenderObjectCallbacks.empty())
        return;
    // Each node goes back to the list before its call: a behaviour that
    // leaves during a call just unlinks, one that joins waits for the next
    // pass.
    List<BehaviourListNode> pending;
    pending.append(m_OnRenderObjectCallbacks);
    while (!pending.empty())
    {
        BehaviourListNode& node = pending.front();
        m_OnRenderObjectCallbacks.push_back(node);
        if (gInvokeOnRenderObject != nullptr && node.GetData() != nullptr)
            gInvokeOnRenderObject(*node.GetData());
    }
}
