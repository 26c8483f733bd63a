// The native functions behind VexelEngine.Camera, entered by the registry
// under their "VexelEngine.Camera::<member>" names.
#pragma once

#include <cstdint>

#include "Runtime/Geometry/Plane.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Scripting/ScriptingArgumentWrappers.h"

class Camera;
class RenderTexture;

// The receiver: null, destroyed or of another class raises the
// null-reference exception before anything changes.
typedef ReadOnlyScriptingObjectOfType<Camera> ICallCamera;

void Camera_Set_Custom_PropFieldOfView(ICallCamera self, float value);
float Camera_Get_Custom_PropNearClipPlane(ICallCamera self);
void Camera_Set_Custom_PropNearClipPlane(ICallCamera self, float value);
float Camera_Get_Custom_PropFarClipPlane(ICallCamera self);
void Camera_Set_Custom_PropFarClipPlane(ICallCamera self, float value);
float Camera_Get_Custom_PropDepth(ICallCamera self);
int32_t Camera_Get_Custom_PropCullingMask(ICallCamera self);
int32_t Camera_Get_Custom_PropEventMask(ICallCamera self);
int32_t Camera_Get_Custom_PropClearFlags(ICallCamera self);
// The camera's rectangle in pixels, origin at 0, 0.
void Camera_CUSTOM_INTERNAL_get_pixelRect(ICallCamera self, Rectf& value);
ScriptingObjectPtr Camera_Get_Custom_PropTargetTexture(ICallCamera self);
// Null returns the camera to the screen; a destroyed or wrong-class
// texture counts as null.
void Camera_Set_Custom_PropTargetTexture(ICallCamera self, ReadOnlyScriptingObjectOfType<RenderTexture> texture);
Vector3f Camera_CUSTOM_INTERNAL_CALL_ScreenToViewportPoint(ICallCamera self, Vector3f& position);
// Only x and y of the point are used.
Ray Camera_CUSTOM_INTERNAL_CALL_ScreenPointToRay(ICallCamera self, Vector3f& position);
// The enabled camera of the first game object tagged "MainCamera"; null.
ScriptingObjectPtr Camera_Get_Custom_PropMain();
int32_t Camera_Get_Custom_PropAllCamerasCount();
// Fills the array with the screen cameras, then the texture cameras, each
// in ascending depth, the rest with null; the number written. A null array
// raises the null-reference exception, a short one an argument exception
// and nothing is written.
int32_t Camera_CUSTOM_GetAllCameras(ScriptingArrayPtr cameras);
// Renders the camera once, now, into its target.
void Camera_CUSTOM_Render(ICallCamera self);
