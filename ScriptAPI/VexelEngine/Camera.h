// VexelEngine.Camera: field of view, clip planes, depth, masks and clear
// flags, the pixel rectangle and screen conversions, the render texture it
// draws into, the main camera, all cameras, and rendering on demand.
#pragma once

#include "Platform/ScriptRuntime/ScriptArray.h"
#include "ScriptAPI/VexelEngine/Behaviour.h"
#include "ScriptAPI/VexelEngine/Ray.h"
#include "ScriptAPI/VexelEngine/Rect.h"
#include "ScriptAPI/VexelEngine/Texture.h"

namespace VexelEngine
{
enum CameraClearFlags : int32_t
{
    CameraClearFlags_Skybox = 1,
    CameraClearFlags_Color = 2,
    CameraClearFlags_SolidColor = 2,
    CameraClearFlags_Depth = 3,
    CameraClearFlags_Nothing = 4,
};
VX_SCRIPT_ENUM(CameraClearFlags)

class Camera : public Behaviour
{
    VX_SCRIPT_CLASS(Camera, Behaviour)

    void set_fieldOfView(float value);
    float get_nearClipPlane();
    void set_nearClipPlane(float value);
    float get_farClipPlane();
    void set_farClipPlane(float value);
    float get_depth();
    int32_t get_cullingMask();
    int32_t get_eventMask();
    CameraClearFlags get_clearFlags();
    Rect get_pixelRect();
    void INTERNAL_get_pixelRect(Rect& value);
    vx::Ref<RenderTexture> get_targetTexture();
    void set_targetTexture(vx::Ref<RenderTexture> value);
    Vector3 ScreenToViewportPoint(Vector3 position);
    Ray ScreenPointToRay(Vector3 position);
    void Render();

    static vx::Ref<Camera> get_main();
    static int32_t get_allCamerasCount();
    static int32_t GetAllCameras(vx::Ref<vx::Array<vx::Ref<Camera>>> cameras);
    static Vector3 INTERNAL_CALL_ScreenToViewportPoint(vx::Ref<Camera> self, Vector3& position);
    static Ray INTERNAL_CALL_ScreenPointToRay(vx::Ref<Camera> self, Vector3& position);
};
}
