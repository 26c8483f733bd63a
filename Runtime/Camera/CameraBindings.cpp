// Bodies of the camera's script natives.
#include "Runtime/Camera/CameraBindings.h"

#include <vector>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Scripting/ScriptingObjectWrapper.h"

// Each function resolves the script's camera argument with GetReference and forwards to the native
// Camera, adding little more than casts and wrappers. Values go straight through to the camera's
// own getters and setters, which do the range checks, if any. Native objects travel back to script
// through ScriptingWrapperFor. The functions that list cameras take no receiver and read the
// render manager's on-screen and off-screen lists instead.
void Camera_Set_Custom_PropFieldOfView(ICallCamera self, float value) { self.GetReference().SetFov(value); }
float Camera_Get_Custom_PropNearClipPlane(ICallCamera self) { return self.GetReference().GetNear(); }
void Camera_Set_Custom_PropNearClipPlane(ICallCamera self, float value) { self.GetReference().SetNear(value); }
float Camera_Get_Custom_PropFarClipPlane(ICallCamera self) { return self.GetReference().GetFar(); }
void Camera_Set_Custom_PropFarClipPlane(ICallCamera self, float value) { self.GetReference().SetFar(value); }
float Camera_Get_Custom_PropDepth(ICallCamera self) { return self.GetReference().GetDepth(); }

// The mask's bits pass through a signed type, so a mask with every layer set, 0xFFFFFFFF, reaches
// script as -1.
int32_t Camera_Get_Custom_PropCullingMask(ICallCamera self)
{
    return static_cast<int32_t>(self.GetReference().GetCullingMask());
}

int32_t Camera_Get_Custom_PropEventMask(ICallCamera self)
{
    return static_cast<int32_t>(self.GetReference().GetEventMask());
}

int32_t Camera_Get_Custom_PropClearFlags(ICallCamera self) { return self.GetReference().GetClearFlags(); }

void Camera_CUSTOM_INTERNAL_get_pixelRect(ICallCamera self, Rectf& value)
{
    value = self.GetReference().GetCameraRect(true);
}

ScriptingObjectPtr Camera_Get_Custom_PropTargetTexture(ICallCamera self)
{
    return Scripting::ScriptingWrapperFor(self.GetReference().GetTargetTexture());
}

void Camera_Set_Custom_PropTargetTexture(ICallCamera self, ReadOnlyScriptingObjectOfType<RenderTexture> texture)
{
    self.GetReference().SetTargetTexture(texture.GetPtr());
}

Vector3f Camera_CUSTOM_INTERNAL_CALL_ScreenToViewportPoint(ICallCamera self, Vector3f& position)
{
    return self.GetReference().ScreenToViewportPoint(position);
}

Ray Camera_CUSTOM_INTERNAL_CALL_ScreenPointToRay(ICallCamera self, Vector3f& position)
{
    return self.GetReference().ScreenPointToRay(Vector2f(position.x, position.y));
}

ScriptingObjectPtr Camera_Get_Custom_PropMain() { return Scripting::ScriptingWrapperFor(Vexel::FindMainCamera()); }

// Counts the same two lists that GetAllCameras walks, entry for entry, so an array of this size
// fits as long as no camera is added in between.
int32_t Camera_Get_Custom_PropAllCamerasCount()
{
    RenderManager& manager = GetRenderManager();
    return static_cast<int32_t>(manager.GetOnscreenCameras().size() + manager.GetOffscreenCameras().size());
}

int32_t Camera_CUSTOM_GetAllCameras(ScriptingArrayPtr cameras)
{
    if (!cameras)
        Scripting::RaiseNullException("(null)");
    // The wrappers are gathered before the length check, so the array is written only once
    // everything is known to fit. With three cameras and an array of five, elements 0 to 2 get
    // cameras, 3 and 4 get null, and the result is 3.
    RenderManager& manager = GetRenderManager();
    std::vector<ScriptingObjectPtr> found;
    for (RenderManager::CameraContainer* list : {&manager.GetOnscreenCameras(), &manager.GetOffscreenCameras()})
        for (const PPtr<Camera>& camera : *list)
            found.push_back(Scripting::ScriptingWrapperFor(static_cast<Camera*>(camera)));
    if (static_cast<int>(found.size()) > cameras->Length())
        Scripting::RaiseArgumentException("Passed in array to fill with cameras is to small to hold the number of "
                                          "cameras. Use Camera.allCamerasCount to get the needed size.");
    for (int i = 0; i < cameras->Length(); ++i)
        Scripting::SetScriptingArrayObjectElementImpl(
            cameras, i, static_cast<size_t>(i) < found.size() ? found[static_cast<size_t>(i)] : ScriptingObjectPtr());
    return static_cast<int32_t>(found.size());
}

// The 2 is kRenderFlagSetTarget: the render activates the camera's target and sets its viewport.
// The null shader and empty tag ask for no replacement.
void Camera_CUSTOM_Render(ICallCamera self) { self.GetReference().StandaloneRender(2, nullptr, std::string()); }
