// The camera script class: members and their native calls.
#include "ScriptAPI/VexelEngine/Camera.h"

#include "Runtime/Camera/CameraBindings.h"
#include "Runtime/Scripting/InternalCallTable.h"

namespace VexelEngine
{
namespace
{
Vector3 FromNative(const Vector3f& v) { return Vector3(v.x, v.y, v.z); }
}

void Camera::set_fieldOfView(float value)
{
    VX_ICALL("VexelEngine.Camera::set_fieldOfView(System.Single)",
             decltype(&Camera_Set_Custom_PropFieldOfView))(ScriptingObjectPtr(this), value);
}

float Camera::get_nearClipPlane()
{
    return VX_ICALL("VexelEngine.Camera::get_nearClipPlane()",
                    decltype(&Camera_Get_Custom_PropNearClipPlane))(ScriptingObjectPtr(this));
}

void Camera::set_nearClipPlane(float value)
{
    VX_ICALL("VexelEngine.Camera::set_nearClipPlane(System.Single)",
             decltype(&Camera_Set_Custom_PropNearClipPlane))(ScriptingObjectPtr(this), value);
}

float Camera::get_farClipPlane()
{
    return VX_ICALL("VexelEngine.Camera::get_farClipPlane()",
                    decltype(&Camera_Get_Custom_PropFarClipPlane))(ScriptingObjectPtr(this));
}

void Camera::set_farClipPlane(float value)
{
    VX_ICALL("VexelEngine.Camera::set_farClipPlane(System.Single)",
             decltype(&Camera_Set_Custom_PropFarClipPlane))(ScriptingObjectPtr(this), value);
}

float Camera::get_depth()
{
    return VX_ICALL("VexelEngine.Camera::get_depth()", decltype(&Camera_Get_Custom_PropDepth))(ScriptingObjectPtr(this));
}

int32_t Camera::get_cullingMask()
{
    return VX_ICALL("VexelEngine.Camera::get_cullingMask()",
                    decltype(&Camera_Get_Custom_PropCullingMask))(ScriptingObjectPtr(this));
}

int32_t Camera::get_eventMask()
{
    return VX_ICALL("VexelEngine.Camera::get_eventMask()",
                    decltype(&Camera_Get_Custom_PropEventMask))(ScriptingObjectPtr(this));
}

CameraClearFlags Camera::get_clearFlags()
{
    return static_cast<CameraClearFlags>(VX_ICALL("VexelEngine.Camera::get_clearFlags()",
                                                  decltype(&Camera_Get_Custom_PropClearFlags))(ScriptingObjectPtr(this)));
}

Rect Camera::get_pixelRect()
{
    Rect value;
    INTERNAL_get_pixelRect(value);
    return value;
}

void Camera::INTERNAL_get_pixelRect(Rect& value)
{
    VX_ICALL("VexelEngine.Camera::INTERNAL_get_pixelRect(VexelEngine.Rect&)",
             decltype(&Camera_CUSTOM_INTERNAL_get_pixelRect))(ScriptingObjectPtr(this), reinterpret_cast<Rectf&>(value));
}

vx::Ref<RenderTexture> Camera::get_targetTexture()
{
    return vx::RefCast<RenderTexture>(VX_ICALL("VexelEngine.Camera::get_targetTexture()",
                                               decltype(&Camera_Get_Custom_PropTargetTexture))(ScriptingObjectPtr(this)));
}

void Camera::set_targetTexture(vx::Ref<RenderTexture> value)
{
    VX_ICALL("VexelEngine.Camera::set_targetTexture(VexelEngine.RenderTexture)",
             decltype(&Camera_Set_Custom_PropTargetTexture))(ScriptingObjectPtr(this), ScriptingObjectPtr(value));
}

Vector3 Camera::ScreenToViewportPoint(Vector3 position)
{
    return INTERNAL_CALL_ScreenToViewportPoint(vx::Ref<Camera>(this), position);
}

Vector3 Camera::INTERNAL_CALL_ScreenToViewportPoint(vx::Ref<Camera> self, Vector3& position)
{
    Vector3f point(position.x, position.y, position.z);
    return FromNative(VX_ICALL("VexelEngine.Camera::INTERNAL_CALL_ScreenToViewportPoint(VexelEngine.Camera,VexelEngine."
                               "Vector3&)",
                               decltype(&Camera_CUSTOM_INTERNAL_CALL_ScreenToViewportPoint))(ScriptingObjectPtr(self),
                                                                                             point));
}

Ray Camera::ScreenPointToRay(Vector3 position) { return INTERNAL_CALL_ScreenPointToRay(vx::Ref<Camera>(this), position); }

Ray Camera::INTERNAL_CALL_ScreenPointToRay(vx::Ref<Camera> self, Vector3& position)
{
    Vector3f point(position.x, position.y, position.z);
    const ::Ray ray = VX_ICALL("VexelEngine.Camera::INTERNAL_CALL_ScreenPointToRay(VexelEngine.Camera,VexelEngine."
                               "Vector3&)",
                               decltype(&Camera_CUSTOM_INTERNAL_CALL_ScreenPointToRay))(ScriptingObjectPtr(self), point);
    Ray result;
    result.m_Origin = FromNative(ray.GetOrigin());
    result.m_Direction = FromNative(ray.GetDirection());
    return result;
}

void Camera::Render()
{
    VX_ICALL("VexelEngine.Camera::Render()", decltype(&Camera_CUSTOM_Render))(ScriptingObjectPtr(this));
}

vx::Ref<Camera> Camera::get_main()
{
    return vx::RefCast<Camera>(VX_ICALL("VexelEngine.Camera::get_main()", decltype(&Camera_Get_Custom_PropMain))());
}

int32_t Camera::get_allCamerasCount()
{
    return VX_ICALL("VexelEngine.Camera::get_allCamerasCount()", decltype(&Camera_Get_Custom_PropAllCamerasCount))();
}

int32_t Camera::GetAllCameras(vx::Ref<vx::Array<vx::Ref<Camera>>> cameras)
{
    return VX_ICALL("VexelEngine.Camera::GetAllCameras(VexelEngine.Camera[])",
                    decltype(&Camera_CUSTOM_GetAllCameras))(ScriptingArrayPtr(cameras));
}

VX_REGISTER_ENUM(CameraClearFlags, "VexelEngine", vx::kEngineAssemblyName)

VX_REGISTER_CLASS(Camera, "VexelEngine", vx::kEngineAssemblyName)
{
    VX_METHOD(set_fieldOfView);
    VX_METHOD(get_nearClipPlane);
    VX_METHOD(set_nearClipPlane);
    VX_METHOD(get_farClipPlane);
    VX_METHOD(set_farClipPlane);
    VX_METHOD(get_depth);
    VX_METHOD(get_cullingMask);
    VX_METHOD(get_eventMask);
    VX_METHOD(get_clearFlags);
    VX_METHOD(get_pixelRect);
    VX_METHOD(INTERNAL_get_pixelRect);
    VX_METHOD(get_targetTexture);
    VX_METHOD(set_targetTexture);
    VX_METHOD(ScreenToViewportPoint);
    VX_METHOD(INTERNAL_CALL_ScreenToViewportPoint);
    VX_METHOD(ScreenPointToRay);
    VX_METHOD(INTERNAL_CALL_ScreenPointToRay);
    VX_METHOD(Render);
    VX_METHOD(get_main);
    VX_METHOD(get_allCamerasCount);
    VX_METHOD(GetAllCameras);
}
}
