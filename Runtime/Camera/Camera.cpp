// Camera: lifecycle, cached matrices, viewport and target, coordinate
// conversions and clearing.
#include "Runtime/Camera/Camera.h"

#include <algorithm>
#include <cmath>

#include "Platform/Host/DisplayEntryPoints.h"

#include "External/facetry/Library/CachedPropertyName.h"
#include "External/facetry/Library/Facetry.h"
#include "External/facetry/Library/PropertySheet.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Camera/ComponentHelpers.h"
#include "Runtime/Camera/IntermediateRenderers.h"
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GfxDevice/BuiltinShaderParamNames.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/GraphicsHelper.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Math/ColorSpaceConversion.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Profiler/ProfileTime.h"
#include "Runtime/Serialize/TransferFunctions/TypeTree.h"

namespace
{
constexpr ColorRGBAf kDefaultBackgroundColor(49.0f / 255.0f, 77.0f / 255.0f, 121.0f / 255.0f, 5.0f / 255.0f);

// The displays the shell has connected; the main display is there also
// before the shell reports any (and in a program without one).
unsigned ConnectedDisplayCount()
{
    return static_cast<unsigned>(std::max(1, VexelDisplayManager_DisplayCount()));
}

float Length(float x, float y, float z)
{
    return std::sqrt(x * x + y * y + z * z);
}
}  // namespace

Camera::Camera(MemLabelId label, ObjectCreationMode mode) : Super(label, mode)
{
    m_ViewMatrix = Matrix4x4f::identity;
    m_ProjMatrix = Matrix4x4f::identity;
    m_ViewProjMatrix = Matrix4x4f::identity;
    m_SkyboxProjMatrix = Matrix4x4f::identity;
    m_BackGroundColor = kDefaultBackgroundColor;
    m_NormalizedViewPortRect = Rectf(0.0f, 0.0f, 1.0f, 1.0f);
    if (IsGfxDevice())
    {
        m_TargetColorSurfaces[0] = GetGfxDevice().GetBackBufferColorSurface();
        m_TargetDepthSurface = GetGfxDevice().GetBackBufferDepthSurface();
    }
    m_RenderLoop = CreateRenderLoop(*this);
    m_IntermediateRenderers = new IntermediateRenderers();
}

void Camera::InitializeClass()
{
    Vexel::GameObject::RegisterMessageHandler(kClassID, kTransformChanged, &Camera::OnTransformChanged, 0);
    RegisterAllowNameConversion("Camera", "is ortho graphic", "orthographic");
}

void Camera::OnTransformChanged(void* receiver, int, MessageData&)
{
    Camera& camera = *static_cast<Camera*>(static_cast<Object*>(receiver));
    camera.m_ViewDirty = true;
    camera.m_ViewProjDirty = true;
}

void Camera::Reset()
{
    Super::Reset();
    m_NormalizedViewPortRect = Rectf(0.0f, 0.0f, 1.0f, 1.0f);
    m_BackGroundColor = kDefaultBackgroundColor;
    m_Depth = 0.0f;
    m_NearClip = 0.3f;
    m_FarClip = 1000.0f;
    m_RenderingPath = -1;
    m_AspectRatio = 1.0f;
    m_Orthographic = 0;
    m_HDR = 0;
    m_OrthographicSize = 5.0f;
    m_FieldOfView = 60.0f;
    m_ClearFlags = kCameraClearSkybox;
    m_ViewDirty = m_ProjDirty = m_ViewProjDirty = true;
    m_TargetDisplay = 0;
}

void Camera::CheckConsistency()
{
    Super::CheckConsistency();
    m_RenderingPath = std::clamp(m_RenderingPath, -1, 2);
    if (!GetOrthographic() && !(m_NearClip >= 0.01f))
        m_NearClip = 0.01f;
    if (!(m_FarClip >= m_NearClip + 0.01f))
        m_FarClip = m_NearClip + 0.01f;
}

void Camera::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    if ((mode & 1) == 0 && IsAddedToManager() && GetRenderManagerPtr() != nullptr)
    {
        GetRenderManager().RemoveCamera(this);
        GetRenderManager().AddCamera(this);
    }
    m_ViewDirty = m_ProjDirty = m_ViewProjDirty = true;
    if (m_AspectFromRect)
        ResetAspect();
    if (m_HDR != 0)
        DisplayHDRWarnings();
}

void Camera::AddToManager()
{
    if (GetRenderManagerPtr() != nullptr)
        GetRenderManager().AddCamera(this);
    if (m_AspectFromRect)
        ResetAspect();
    if (Transform* transform = GetTransformOf(*this))
        m_PreviousPosition = transform->GetPosition();
    m_Velocity = Vector3f::zero;
    if (m_TargetDisplay >= ConnectedDisplayCount())
        SetEnabled(false);
}

void Camera::RemoveFromManager()
{
    if (GetRenderManagerPtr() != nullptr)
        GetRenderManager().RemoveCamera(this);
}

void Camera::WindowSizeHasChanged()
{
    if (m_AspectFromRect)
        ResetAspect();
}

void Camera::SetDepth(float depth)
{
    m_Depth = depth;
    // The manager keeps its lists in depth order.
    if (IsAddedToManager() && GetRenderManagerPtr() != nullptr)
    {
        GetRenderManager().RemoveCamera(this);
        GetRenderManager().AddCamera(this);
    }
}

const Matrix4x4f& Camera::GetWorldToCameraMatrix() const
{
    if (m_ViewDirty && m_ViewFromTransform)
    {
        m_ViewMatrix.SetScale(Vector3f(1.0f, 1.0f, -1.0f));
        if (Transform* transform = GetTransformOf(*this))
            m_ViewMatrix *= transform->GetWorldToLocalMatrixNoScale();
        m_ViewDirty = false;
    }
    return m_ViewMatrix;
}

Matrix4x4f Camera::GetCameraToWorldMatrix() const
{
    Matrix4x4f result;
    InvertMatrix4x4_Full(GetWorldToCameraMatrix().GetPtr(), result.GetPtr());
    return result;
}

void Camera::GetImplicitProjectionMatrix(float nearPlane, float farPlane, Matrix4x4f& out) const
{
    if (GetOrthographic())
        out.SetOrtho(-m_OrthographicSize * m_AspectRatio, m_OrthographicSize * m_AspectRatio, -m_OrthographicSize,
                     m_OrthographicSize, nearPlane, farPlane);
    else
        out.SetPerspective(m_FieldOfView, m_AspectRatio, nearPlane, farPlane);
}

const Matrix4x4f& Camera::GetProjectionMatrix() const
{
    if (m_ProjDirty && m_ProjFromSettings)
    {
        GetImplicitProjectionMatrix(m_NearClip, m_FarClip, m_ProjMatrix);
        m_ProjDirty = false;
    }
    return m_ProjMatrix;
}

const Matrix4x4f& Camera::GetWorldToClipMatrix() const
{
    if (m_ViewProjDirty)
    {
        m_ViewProjMatrix = GetProjectionMatrix();
        m_ViewProjMatrix *= GetWorldToCameraMatrix();
        m_ViewProjDirty = false;
    }
    return m_ViewProjMatrix;
}

void Camera::SetWorldToCameraMatrix(const Matrix4x4f& matrix)
{
    m_ViewMatrix = matrix;
    m_ViewFromTransform = false;
    m_ViewProjDirty = true;
}

bool Camera::GetStereoEnabled() const
{
    if (GetTargetTexture() != nullptr)
        return false;
    const ScreenManager* screen = GetScreenManagerPtr();
    return screen != nullptr && screen->IsStereoscopic();
}

StereoProjectionParams Camera::GetStereoProjectionParams() const
{
    StereoProjectionParams params;
    params.position = GetPosition();
    const Matrix4x4f& view = GetWorldToCameraMatrix();
    params.right = Vector3f(view.Get(0, 0), view.Get(1, 0), view.Get(2, 0));
    params.separation = m_StereoSeparation;
    params.convergence = m_StereoConvergence;
    params.nearPlane = m_NearClip;
    params.farPlane = m_FarClip;
    params.fieldOfView = m_FieldOfView;
    params.aspect = m_AspectRatio;
    return params;
}

void Camera::ResetWorldToCameraMatrix()
{
    m_ViewFromTransform = true;
    m_ViewDirty = true;
    m_ViewProjDirty = true;
}

void Camera::SetProjectionMatrix(const Matrix4x4f& matrix)
{
    m_ProjMatrix = matrix;
    m_ProjFromSettings = false;
    m_ViewProjDirty = true;
    if (matrix.Get(2, 0) == 0.0f && matrix.Get(2, 1) == 0.0f)
    {
        m_SkyboxProjFromSettings = false;
        m_SkyboxProjMatrix = matrix;
    }
}

void Camera::ResetProjectionMatrix()
{
    m_ProjFromSettings = true;
    m_SkyboxProjFromSettings = true;
    RaiseProjectionDirty();
}

void Camera::GetSkyboxProjectionMatrix(float nearClip, Matrix4x4f& out) const
{
    if (!m_SkyboxProjFromSettings)
    {
        const Matrix4x4f& s = m_SkyboxProjMatrix;
        const float n = m_NearClip;
        const float width = 2.0f * n / s.Get(0, 0);
        const float height = 2.0f * n / s.Get(1, 1);
        const float scale = nearClip / n;
        const float left = width * ((s.Get(0, 2) + 1.0f) * 0.5f - 1.0f) * scale;
        const float right = width * (s.Get(0, 2) + 1.0f) * 0.5f * scale;
        const float bottom = height * ((s.Get(1, 2) + 1.0f) * 0.5f - 1.0f) * scale;
        const float top = height * (s.Get(1, 2) + 1.0f) * 0.5f * scale;
        out.SetPerspective(left, right, top, bottom, nearClip, m_FarClip);
        return;
    }
    GetImplicitProjectionMatrix(nearClip, m_FarClip, out);
}

namespace
{
bool ProjectionHasOffDiagonal(const Matrix4x4f& p)
{
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            if (r != c && p.Get(r, c) != 0.0f)
                return true;
    return false;
}
}  // namespace

float Camera::GetProjectionNear() const
{
    if (m_ProjFromSettings)
        return m_NearClip;
    const Matrix4x4f& p = m_ProjMatrix;
    if (ProjectionHasOffDiagonal(p))
        return m_NearClip;
    return -(p.Get(3, 3) + p.Get(2, 3)) /
           Length(p.Get(3, 0) + p.Get(2, 0), p.Get(3, 1) + p.Get(2, 1), p.Get(3, 2) + p.Get(2, 2));
}

float Camera::GetProjectionFar() const
{
    if (m_ProjFromSettings)
        return m_FarClip;
    const Matrix4x4f& p = m_ProjMatrix;
    if (ProjectionHasOffDiagonal(p))
        return m_FarClip;
    return (p.Get(3, 3) - p.Get(2, 3)) /
           Length(p.Get(3, 0) - p.Get(2, 0), p.Get(3, 1) - p.Get(2, 1), p.Get(3, 2) - p.Get(2, 2));
}

void Camera::ResetAspect()
{
    const Rectf rect = GetCameraRect(true);
    m_AspectRatio = rect.height != 0.0f ? rect.width / rect.height : 1.0f;
    RaiseProjectionDirty();
    m_AspectFromRect = true;
}

void Camera::SetAspect(float aspect)
{
    m_AspectRatio = aspect;
    RaiseProjectionDirty();
    m_AspectFromRect = false;
}

void Camera::SetFov(float fov)
{
    m_FieldOfView = fov;
    RaiseProjectionDirty();
}

void Camera::SetNear(float nearPlane)
{
    m_NearClip = nearPlane;
    RaiseProjectionDirty();
}

void Camera::SetFar(float farPlane)
{
    m_FarClip = farPlane;
    RaiseProjectionDirty();
}

void Camera::SetOrthographicSize(float size)
{
    m_OrthographicSize = size;
    RaiseProjectionDirty();
}

void Camera::SetOrthographic(bool orthographic)
{
    m_Orthographic = orthographic ? 1 : 0;
    RaiseProjectionDirty();
}

Vector3f Camera::GetPosition() const
{
    Transform* transform = GetTransformOf(*this);
    return transform != nullptr ? transform->GetPosition() : Vector3f::zero;
}

RenderTexture* Camera::GetTargetTexture() const
{
    return m_TargetTexture;
}

Rectf Camera::GetCameraRect(bool zeroOrigin) const
{
    float width = 0.0f, height = 0.0f, originX = 0.0f, originY = 0.0f;
    if (RenderTexture* texture = GetTargetTexture())
    {
        width = static_cast<float>(texture->GetWidth());
        height = static_cast<float>(texture->GetHeight());
    }
    else if (m_TargetColorSurfaces[0].IsValid() && m_TargetBuffersTexture != nullptr)
    {
        width = static_cast<float>(m_TargetColorSurfaces[0].object->width);
        height = static_cast<float>(m_TargetColorSurfaces[0].object->height);
    }
    else if (GetRenderManagerPtr() != nullptr)
    {
        const Rectf& window = GetRenderManager().GetWindowRect();
        width = window.width;
        height = window.height;
        if (!zeroOrigin)
        {
            originX = window.x;
            originY = window.y;
        }
    }
    const Rectf& v = m_NormalizedViewPortRect;
    float x0 = v.x * width + originX;
    float y0 = v.y * height + originY;
    float x1 = x0 + v.width * width;
    float y1 = y0 + v.height * height;
    // The window's edge first: a NaN edge (a damaged or script-set
    // rectangle) loses the comparison and becomes the window's edge.
    x0 = std::max(originX, x0);
    y0 = std::max(originY, y0);
    x1 = std::min(originX + width, x1);
    y1 = std::min(originY + height, y1);
    return Rectf(x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0));
}

void Camera::SetNormalizedViewportRect(const Rectf& rect)
{
    m_NormalizedViewPortRect = rect;
    if (m_AspectFromRect)
        ResetAspect();
}

Rectf Camera::GetRenderRectangle() const
{
    if (m_CurrentTargetTexture != nullptr && m_CurrentTargetTexture != GetTargetTexture())
        return Rectf(0.0f, 0.0f, static_cast<float>(m_CurrentTargetTexture->GetWidth()),
                     static_cast<float>(m_CurrentTargetTexture->GetHeight()));
    return GetCameraRect(false);
}

void Camera::SetTargetTexture(RenderTexture* texture)
{
    RenderSurfaceHandle color, depth;
    if (texture != nullptr)
    {
        color = texture->GetColorSurfaceHandle();
        depth = texture->GetDepthSurfaceHandle();
    }
    else if (IsGfxDevice())
    {
        color = GetGfxDevice().GetBackBufferColorSurface();
        depth = GetGfxDevice().GetBackBufferDepthSurface();
    }
    SetTargetTextureBuffers(texture, 1, &color, depth, nullptr);
}

void Camera::SetTargetTextureBuffers(RenderTexture* texture, int colorCount, const RenderSurfaceHandle* colorSurfaces,
                                     RenderSurfaceHandle depthSurface, RenderTexture* buffersTexture)
{
    colorCount = std::clamp(colorCount, 0, 4);
    const int newID = texture != nullptr ? texture->GetInstanceID() : 0;
    if (newID == m_TargetTexture.GetInstanceID())
    {
        if (texture != nullptr)
            return;
        bool same = colorCount == m_TargetColorSurfaceCount && depthSurface == m_TargetDepthSurface;
        for (int i = 0; same && i < colorCount; ++i)
            same = colorSurfaces[i] == m_TargetColorSurfaces[i];
        if (same)
            return;
    }
    const bool wasOnScreen = m_TargetTexture.IsNull() && m_TargetBuffersTexture == nullptr;
    RenderManager* manager = GetRenderManagerPtr();
    const bool wasCurrent = manager != nullptr && manager->GetCurrentCamera() == this;
    m_TargetTexture = PPtr<RenderTexture>(newID);
    for (int i = 0; i < 4; ++i)
        m_TargetColorSurfaces[i] = i < colorCount ? colorSurfaces[i] : RenderSurfaceHandle();
    m_TargetColorSurfaceCount = colorCount;
    m_TargetDepthSurface = depthSurface;
    m_TargetBuffersTexture = buffersTexture;
    if (m_AspectFromRect)
        ResetAspect();
    if (manager != nullptr && IsAddedToManager())
    {
        manager->RemoveCamera(this);
        manager->AddCamera(this);
    }
    if (wasCurrent && wasOnScreen && (texture != nullptr || buffersTexture != nullptr))
        manager->SetCurrentCamera(this);
}

namespace
{
void CameraViewport(const Camera& camera, int* viewport)
{
    RectfToViewport(camera.GetCameraRect(true), viewport);
}
}  // namespace

Vector3f Camera::WorldToScreenPoint(const Vector3f& point, bool* ok) const
{
    int viewport[4];
    CameraViewport(*this, viewport);
    Vector3f out;
    const bool projected = CameraProject(point, GetCameraToWorldMatrix(), GetWorldToClipMatrix(), viewport, out);
    if (ok != nullptr)
        *ok = projected;
    return out;
}

Vector3f Camera::ScreenToWorldPoint(const Vector3f& point) const
{
    int viewport[4];
    CameraViewport(*this, viewport);
    Matrix4x4f clipToWorld;
    InvertMatrix4x4_Full(GetWorldToClipMatrix().GetPtr(), clipToWorld.GetPtr());
    Vector3f out;
    CameraUnProject(point, GetCameraToWorldMatrix(), clipToWorld, viewport, out);
    return out;
}

Vector3f Camera::WorldToViewportPoint(const Vector3f& point) const
{
    const Rectf rect = GetCameraRect(true);
    const Vector3f screen = WorldToScreenPoint(point);
    return Vector3f((screen.x - rect.x) / rect.width, (screen.y - rect.y) / rect.height, screen.z);
}

Vector3f Camera::ScreenToViewportPoint(const Vector3f& point) const
{
    const Rectf rect = GetCameraRect(true);
    return Vector3f((point.x - rect.x) / rect.width, (point.y - rect.y) / rect.height, point.z);
}

Vector3f Camera::ViewportToWorldPoint(const Vector3f& point) const
{
    const Rectf rect = GetCameraRect(true);
    return ScreenToWorldPoint(
        Vector3f(rect.width * point.x + rect.x, rect.height * point.y + rect.y, point.z));
}

Vector3f Camera::ViewportToCameraPoint(const Vector3f& point) const
{
    // The point on the view ray through the viewport position, at the
    // distance point.z in front of the camera: the ray is unprojected at
    // the far plane and scaled, so the depth mapping of the projection
    // does not bend x and y.
    Matrix4x4f inverse;
    if (!InvertMatrix4x4_Full(GetProjectionMatrix().GetPtr(), inverse.GetPtr()))
        return Vector3f(0.0f, 0.0f, point.z);
    const float x = 2.0f * point.x - 1.0f, y = 2.0f * point.y - 1.0f;
    const float* m = inverse.GetPtr();
    const float w = m[3] * x + m[7] * y + m[11] + m[15];
    if (!(std::fabs(w) > 1e-7f))
        return Vector3f(0.0f, 0.0f, point.z);
    const Vector3f far((m[0] * x + m[4] * y + m[8] + m[12]) / w, (m[1] * x + m[5] * y + m[9] + m[13]) / w,
                       (m[2] * x + m[6] * y + m[10] + m[14]) / w);
    if (GetOrthographic() || !(std::fabs(far.z) > 1e-7f))
        return Vector3f(far.x, far.y, point.z);
    const float scale = point.z / -far.z;
    return Vector3f(far.x * scale, far.y * scale, point.z);
}

Ray Camera::ScreenPointToRay(const Vector2f& point) const
{
    const Matrix4x4f cameraToWorld = GetCameraToWorldMatrix();
    int viewport[4];
    CameraViewport(*this, viewport);
    Matrix4x4f clipToWorld;
    InvertMatrix4x4_Full(GetWorldToClipMatrix().GetPtr(), clipToWorld.GetPtr());
    Vector3f start, end;
    if (!CameraUnProject(Vector3f(point.x, point.y, m_NearClip), cameraToWorld, clipToWorld, viewport, start))
        return Ray(GetPosition(), Vector3f::zAxis);
    if (GetOrthographic())
    {
        const Vector3f forward(-cameraToWorld.Get(0, 2), -cameraToWorld.Get(1, 2), -cameraToWorld.Get(2, 2));
        return Ray(start, Normalize(forward));
    }
    if (!CameraUnProject(Vector3f(point.x, point.y, m_NearClip + 1000.0f), cameraToWorld, clipToWorld, viewport,
                         end))
        return Ray(GetPosition(), Vector3f::zAxis);
    return Ray(start, Normalize(end - start));
}

float Camera::CalculateFarPlaneWorldSpaceLength() const
{
    const Rectf rect = GetCameraRect(true);
    const Vector3f a = ScreenToWorldPoint(Vector3f(rect.x, rect.y, m_FarClip));
    const Vector3f b = ScreenToWorldPoint(Vector3f(rect.x + rect.width, rect.y, m_FarClip));
    return Magnitude(a - b);
}

void ClearFramebuffer(uint32_t flags, const Rectf& rect, const ColorRGBAf& color)
{
    GfxDevice& device = GetGfxDevice();
    int viewport[4];
    RectfToViewport(rect, viewport);
    FlipScreenRectIfNeeded(device, viewport);
    const uint64_t start = GetProfilerTicks();
    device.SetScissorRect(viewport[0], viewport[1], viewport[2], viewport[3]);
    const float values[4] = {color.r, color.g, color.b, color.a};
    GraphicsHelper::Clear(flags, values, 1.0f, 0);
    device.GetFrameStats().GetClientStats().clearTicks += static_cast<int64_t>(GetProfilerTicks() - start);
    device.DisableScissor();
}

void Camera::ClearNoSkybox(bool colorOnly)
{
    uint32_t flags;
    switch (m_ClearFlags)
    {
        case kCameraClearDepth: flags = kGfxClearDepth | kGfxClearStencil; break;
        case kCameraClearNothing: flags = 0; break;
        default: flags = kGfxClearAll; break;
    }
    if (colorOnly)
        flags &= kGfxClearColor;
    if (flags == 0)
        return;
    ClearFramebuffer(flags, GetRenderRectangle(), GammaToActiveColorSpace(m_BackGroundColor));
}

void Camera::SetCameraShaderProps()
{
    GfxDevice& device = GetGfxDevice();
    BuiltinShaderParamValues& values = device.GetBuiltinParamValues();
    Transform* transform = GetTransformOf(*this);
    const Vector3f position = GetPosition();
    values.SetVectorParam(kShaderVecWorldSpaceCameraPos, Vector4f(position.x, position.y, position.z, 0.0f));
    const Matrix4x4f worldToCamera =
        transform != nullptr ? transform->GetWorldToLocalMatrixNoScale() : Matrix4x4f::identity;
    const Matrix4x4f cameraToWorld =
        transform != nullptr ? transform->GetLocalToWorldMatrixNoScale() : Matrix4x4f::identity;
    values.SetMatrixParam(kShaderMatWorldToCamera, worldToCamera);
    values.SetMatrixParam(kShaderMatCameraToWorld, cameraToWorld);

    Matrix4x4f reflection = GetCameraToWorldMatrix();
    reflection.Get(0, 3) = reflection.Get(1, 3) = reflection.Get(2, 3) = 0.0f;
    reflection.Scale(Vector3f(1.0f, -1.0f, 1.0f));
    if (Facetry::g_GlobalProperties != nullptr)
    {
        static const Facetry::CachedPropertyName kReflection("_Reflection");
        Facetry::g_GlobalProperties->SetValueProp(kReflection, 16, reflection.GetPtr());
    }

    SetClippingPlaneShaderProps(device);

    float t = 0.0f, dt = 0.005f, sdt = 0.005f;
    if (GetManagerPtrFromContext(ManagerContext::kTimeManager) != nullptr)
    {
        const TimeManager& time = GetTimeManager();
        t = static_cast<float>(time.GetTimeSinceLevelLoad());
        dt = std::clamp(time.GetDeltaTime(), 0.005f, 0.2f);
        sdt = std::clamp(time.GetSmoothDeltaTime(), 0.005f, 0.2f);
    }
    const float pi = 3.14159265f;
    values.SetVectorParam(kShaderVecTime, Vector4f(t / 20.0f, t, 2.0f * t, 3.0f * t));
    values.SetVectorParam(kShaderVecSinTime,
                          Vector4f(std::sin(t / 8.0f), std::sin(t / 4.0f), std::sin(t / 2.0f), std::sin(t)));
    values.SetVectorParam(kShaderVecCosTime,
                          Vector4f(std::cos(t / 8.0f), std::cos(t / 4.0f), std::cos(t / 2.0f), std::cos(t)));
    values.SetVectorParam(kShaderVecPiTime, Vector4f(std::fmod(t, pi), std::fmod(2.0f * t, pi),
                                                     std::fmod(3.0f * t, pi), std::fmod(4.0f * t, pi)));
    values.SetVectorParam(kShaderVecDeltaTime, Vector4f(dt, 1.0f / dt, sdt, 1.0f / sdt));

    const float nearPlane = GetProjectionNear();
    const float farPlane = GetProjectionFar();
    values.SetVectorParam(kShaderVecProjectionParams, Vector4f(device.GetInvertProjectionMatrix() ? -1.0f : 1.0f,
                                                               nearPlane, farPlane, 1.0f / farPlane));
    const Rectf rect = GetCameraRect(true);
    values.SetVectorParam(kShaderVecScreenParams,
                          Vector4f(rect.width, rect.height, 1.0f + 1.0f / rect.width, 1.0f + 1.0f / rect.height));
    const double ratio = static_cast<double>(farPlane) / nearPlane;
    values.SetVectorParam(kShaderVecZBufferParams,
                          Vector4f(static_cast<float>(1.0 - ratio), static_cast<float>(ratio),
                                   static_cast<float>((1.0 - ratio) / farPlane), static_cast<float>(ratio / farPlane)));
    const float grey = GetActiveColorSpace() == 1 ? std::pow(0.52606636f, 2.4f) : 0.5f;
    values.SetVectorParam(kShaderVecColorSpaceGrey, Vector4f(grey, grey, grey, 0.5f));
}
