// Camera utilities: viewport rounding and mirroring, pixel matrices,
// projection and unprojection of points, frustum planes and the device
// matrix scopes.
#include "Runtime/Camera/CameraUtil.h"

#include <algorithm>
#include <cmath>

#include "Runtime/GfxDevice/BuiltinShaderParamNames.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Math/Vector4.h"

namespace
{
// Set through SetScreenHeightQuery; FlipScreenRectIfNeeded checks it for null before use.
ScreenHeightQuery gScreenHeightQuery = nullptr;

// Rectangles come from files and scripts: NaN becomes 0 and values past
// any viewport are clamped, so converting them to int stays defined and
// sizes computed from two of them cannot overflow.
constexpr float kViewportLimit = 16777216.0f;

// NaN is tested first because std::clamp would hand it through, and converting NaN to int is
// undefined.
float ClampViewportValue(float v)
{
    return std::isnan(v) ? 0.0f : std::clamp(v, -kViewportLimit, kViewportLimit);
}

// A float to an unsigned size: negative values become 0.
int ToUnsignedSize(float v)
{
    v = ClampViewportValue(v);
    // The cast drops the fraction, so callers add 0.5 beforehand to round: 10.8 arrives as 11.3
    // and gives 11.
    return v > 0.0f ? static_cast<int>(static_cast<unsigned>(v)) : 0;
}

// The matrix is stored by columns: element d[4 * column + row], with the translation in d[12] to
// d[14].
Vector4f MultiplyPoint4(const Matrix4x4f& m, const Vector4f& p)
{
    const float* d = m.GetPtr();
    return Vector4f(d[0] * p.x + d[4] * p.y + d[8] * p.z + d[12] * p.w,
                    d[1] * p.x + d[5] * p.y + d[9] * p.z + d[13] * p.w,
                    d[2] * p.x + d[6] * p.y + d[10] * p.z + d[14] * p.w,
                    d[3] * p.x + d[7] * p.y + d[11] * p.z + d[15] * p.w);
}

Vector3f Column3(const Matrix4x4f& m, int column)
{
    return Vector3f(m.Get(0, column), m.Get(1, column), m.Get(2, column));
}
}  // namespace

// Rounds to the nearest integer, with halves going up for both signs: 2.5 gives 3 and -2.5 gives
// -2. For -2.6 the shifted value is -2.1, less 0.99999994 is about -3.1, and the cast cuts it to
// -3.
int RoundViewportCoordinate(float v)
{
    const float shifted = ClampViewportValue(v) + 0.5f;
    if (shifted >= 0.0f)
        return static_cast<int>(shifted);
    // In float, -2 - 0.99999994 is -3: halves would round down.
    return static_cast<int>(static_cast<double>(shifted) - 0.99999994);
}

void RectfToViewport(const Rectf& rect, int* viewport)
{
    const int x = RoundViewportCoordinate(rect.x);
    const int y = RoundViewportCoordinate(rect.y);
    viewport[0] = x;
    viewport[1] = y;
    viewport[2] = ToUnsignedSize(rect.x + rect.width + 0.5f) - x;
    viewport[3] = ToUnsignedSize(rect.y + rect.height + 0.5f) - y;
}

// Unlike RectfToViewport, this rounds the size by itself: x 0.4 and width 10.3 give a width of 10,
// not 11.
void SetGLViewport(const Rectf& rect)
{
    int viewport[4] = {RoundViewportCoordinate(rect.x), RoundViewportCoordinate(rect.y),
                       ToUnsignedSize(rect.width + 0.5f), ToUnsignedSize(rect.height + 0.5f)};
    GfxDevice& device = GetGfxDevice();
    FlipScreenRectIfNeeded(device, viewport);
    device.SetViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
}

void SetScreenHeightQuery(ScreenHeightQuery query)
{
    gScreenHeightQuery = query;
}

// Mirrors a rectangle vertically for screens whose rows count from the top. It returns early when
// the device already uses the OpenGL convention, or when a render texture is active, so the target
// must be bound before the call.
void FlipScreenRectIfNeeded(const GfxDevice& device, int* viewport)
{
    if (device.UsesOpenGLTextureCoords() && !device.GetInvertProjectionMatrix())
        return;
    if (device.GetActiveRenderTexture() != nullptr)
        return;
    const int renderer = static_cast<int>(device.GetRenderer());
    int height = 0;
    if (renderer == 1 || renderer == 2 || renderer == kGfxRendererMetal)
        height = device.GetCurrentTargetHeight();
    else if (gScreenHeightQuery != nullptr)
        height = gScreenHeightQuery();
    // With height 600, y 100 and size 200, top is 500 and low 300, giving y 300 and size 200. With
    // y 500 the mirrored span is -100 to 100; the part below 0 is cut off, leaving y 0 and size
    // 100.
    const int top = height - viewport[1];
    const int low = std::min(top - viewport[3], top);
    const int high = std::max(top - viewport[3], top);
    viewport[1] = std::max(0, low);
    viewport[3] = high - viewport[1];
}

// Maps one unit to one pixel, with the rectangle's edges landing on the edges of clip space.
void CalcPixelMatrix(const Rectf& rect, Matrix4x4f& matrix)
{
    matrix.SetOrtho(rect.x, rect.x + rect.width, rect.y, rect.y + rect.height, -1.0f, 100.0f);
}

// Devices that sample at texel corners need a half-pixel shift. Its y sign turns around between a
// render texture and the screen; other devices get zeros.
void GetHalfTexelOffsets(float& x, float& y)
{
    const GfxDevice& device = GetGfxDevice();
    if (device.UsesHalfTexelOffset())
    {
        x = 0.5f;
        y = device.GetActiveRenderTexture() != nullptr ? 0.5f : -0.5f;
    }
    else
    {
        x = 0.0f;
        y = 0.0f;
    }
}

void ApplyTexelOffsetsToPixelMatrix(bool flipY, Matrix4x4f& matrix)
{
    float x, y;
    GetHalfTexelOffsets(x, y);
    if (flipY)
        y = -y;
    // An offset in pixels times the matrix scale is the same offset in clip space: for a width of
    // 800 the scale is 2/800, so half a pixel becomes 0.00125.
    matrix.Get(0, 3) -= matrix.Get(0, 0) * x;
    matrix.Get(1, 3) -= matrix.Get(1, 1) * y;
}

void LoadPixelMatrix(const Rectf& rect, GfxDevice& device, bool setViewToIdentity, bool flipY)
{
    Matrix4x4f matrix;
    CalcPixelMatrix(rect, matrix);
    ApplyTexelOffsetsToPixelMatrix(flipY, matrix);
    device.SetProjectionMatrix(matrix);
    if (setViewToIdentity)
        device.SetViewMatrix(Matrix4x4f::identity.GetPtr());
}

// Maps the range 0 to 1 to the whole viewport, so half a pixel here is 0.5 divided by the viewport
// size, or 0.000625 for a width of 800. A size of zero gives no offset instead of a division by
// zero.
void LoadFullScreenOrthoMatrix(float nearPlane, float farPlane, bool noTexelOffset, GfxDevice& device)
{
    float ox = 0.0f;
    float oy = 0.0f;
    if (device.UsesHalfTexelOffset() && !noTexelOffset)
    {
        int viewport[4];
        device.GetViewport(viewport);
        ox = viewport[2] != 0 ? 0.5f / static_cast<float>(viewport[2]) : 0.0f;
        oy = viewport[3] != 0 ? 0.5f / static_cast<float>(viewport[3]) : 0.0f;
        // The same change of sign on the screen as in GetHalfTexelOffsets.
        if (device.GetActiveRenderTexture() == nullptr)
            oy = -oy;
    }
    Matrix4x4f matrix;
    matrix.SetOrtho(ox, ox + 1.0f, oy, oy + 1.0f, nearPlane, farPlane);
    device.SetProjectionMatrix(matrix);
    device.SetViewMatrix(Matrix4x4f::identity.GetPtr());
}

// Gives pixel x and y, and in z the distance along the viewing direction. A point behind the
// camera still returns true, with a negative z, so callers that care must test it.
bool CameraProject(const Vector3f& point, const Matrix4x4f& cameraToWorld, const Matrix4x4f& worldToClip,
                   const int* viewport, Vector3f& out)
{
    const Vector4f clip = MultiplyPoint4(worldToClip, Vector4f(point.x, point.y, point.z, 1.0f));
    // Refuses a w near zero, which the division below could not use, and NaN, for which the
    // comparison is false.
    if (!(std::fabs(clip.w) > 1e-7f))
    {
        out = Vector3f::zero;
        return false;
    }
    const Vector3f cameraPosition = cameraToWorld.GetPosition();
    const Vector3f axisZ = Column3(cameraToWorld, 2);
    out.x = static_cast<float>(viewport[0]) + static_cast<float>(viewport[2]) * (clip.x / clip.w + 1.0f) * 0.5f;
    out.y = static_cast<float>(viewport[1]) + static_cast<float>(viewport[3]) * (clip.y / clip.w + 1.0f) * 0.5f;
    // The camera looks along its negative z axis, hence the minus sign: points in front get a
    // positive distance.
    out.z = -Dot(point - cameraPosition, axisZ);
    return true;
}

// The inverse of CameraProject: point.z is the wanted distance from the camera along its viewing
// direction, not a depth buffer value.
bool CameraUnProject(const Vector3f& point, const Matrix4x4f& cameraToWorld, const Matrix4x4f& clipToWorld,
                     const int* viewport, Vector3f& out)
{
    const float nx = (point.x - static_cast<float>(viewport[0])) * 2.0f / static_cast<float>(viewport[2]) - 1.0f;
    const float ny = (point.y - static_cast<float>(viewport[1])) * 2.0f / static_cast<float>(viewport[3]) - 1.0f;
    // Finds some point on the pixel's ray by unprojecting an arbitrary depth; the steps below
    // slide it to the wanted distance.
    const Vector4f probe = MultiplyPoint4(clipToWorld, Vector4f(nx, ny, 0.95f, 1.0f));
    // The negated comparisons also refuse NaN (a zero-sized viewport).
    if (!(std::fabs(probe.w) > 1e-7f))
    {
        out = Vector3f::zero;
        return false;
    }
    const Vector3f q(probe.x / probe.w, probe.y / probe.w, probe.z / probe.w);
    const Vector3f cameraPosition = cameraToWorld.GetPosition();
    const Vector3f axisZ = Column3(cameraToWorld, 2);
    const Vector3f d = q - cameraPosition;
    const float distance = -Dot(d, axisZ);
    if (!(std::fabs(distance) >= 1e-6f))
    {
        out = Vector3f::zero;
        return false;
    }
    // A last row of 0, 0, 0, 1 means the matrix does no perspective division, so the rays are
    // parallel.
    const bool perspective = clipToWorld.Get(3, 0) != 0.0f || clipToWorld.Get(3, 1) != 0.0f ||
                             clipToWorld.Get(3, 2) != 0.0f || clipToWorld.Get(3, 3) != 1.0f;
    // Perspective rays all leave the camera position, so the offset is scaled: a probe at distance
    // 2 and a wanted 10 multiply it by 5. Parallel rays move along the axis instead, here 8 units
    // forward.
    if (perspective)
        out = cameraPosition + d * (point.z / distance);
    else
        out = q + axisZ * (distance - point.z);
    return true;
}

// Each plane is the last matrix row plus or minus one of the other three, in pairs: rows 0, 1 and
// 2 give planes 0-1, 2-3 and 4-5. Normals point into the frustum.
void ExtractProjectionPlanes(const Matrix4x4f& matrix, Plane* planes)
{
    const Vector4f r0(matrix.Get(0, 0), matrix.Get(0, 1), matrix.Get(0, 2), matrix.Get(0, 3));
    const Vector4f r1(matrix.Get(1, 0), matrix.Get(1, 1), matrix.Get(1, 2), matrix.Get(1, 3));
    const Vector4f r2(matrix.Get(2, 0), matrix.Get(2, 1), matrix.Get(2, 2), matrix.Get(2, 3));
    const Vector4f r3(matrix.Get(3, 0), matrix.Get(3, 1), matrix.Get(3, 2), matrix.Get(3, 3));
    const Vector4f* rows[3] = {&r0, &r1, &r2};
    for (int i = 0; i < 6; ++i)
    {
        const Vector4f& r = *rows[i / 2];
        const float sign = (i % 2 == 0) ? 1.0f : -1.0f;
        const Vector3f normal(r3.x + sign * r.x, r3.y + sign * r.y, r3.z + sign * r.z);
        const float length = Magnitude(normal);
        // Dividing normal and distance by the same length makes plane distances come out in real
        // units.
        planes[i] = Plane(normal / length, (r3.w + sign * r.w) / length);
    }
}

// Projection times view takes world space to clip space, so the planes come out in world space.
// They are a copy, so this has to be called again after either matrix changes.
void SetClippingPlaneShaderProps(GfxDevice& device)
{
    const Matrix4x4f projection(device.GetDeviceProjectionMatrix());
    Matrix4x4f viewProjection = projection;
    viewProjection *= Matrix4x4f(device.GetViewMatrix());
    Plane planes[kPlaneFrustumNum];
    ExtractProjectionPlanes(viewProjection, planes);
    BuiltinShaderParamValues& values = device.GetBuiltinParamValues();
    for (int i = 0; i < kPlaneFrustumNum; ++i)
        values.SetVectorParam(kShaderVecCameraWorldClipPlanes0 + i,
                              Vector4f(planes[i].normal.x, planes[i].normal.y, planes[i].normal.z, planes[i].distance));
}

// Copies the three matrices for the destructor to put back. It keeps a reference to the device,
// which must outlive the scope.
DeviceMVPMatricesState::DeviceMVPMatricesState(GfxDevice& device)
    : m_Device(device), m_World(device.GetWorldMatrix()), m_View(device.GetViewMatrix()),
      m_Proj(device.GetProjectionMatrix())
{
}

DeviceMVPMatricesState::~DeviceMVPMatricesState()
{
    m_Device.SetProjectionMatrix(m_Proj);
    m_Device.SetViewMatrix(m_View.GetPtr());
    m_Device.SetWorldMatrix(m_World.GetPtr());
    // Comes last, since it reads the matrices just restored.
    SetClippingPlaneShaderProps(m_Device);
}

// Leaves the world matrix out: a change made to it inside this scope stays after the scope ends.
DeviceViewProjMatricesState::DeviceViewProjMatricesState(GfxDevice& device)
    : m_Device(device), m_View(device.GetViewMatrix()), m_Proj(device.GetProjectionMatrix())
{
}

DeviceViewProjMatricesState::~DeviceViewProjMatricesState()
{
    m_Device.SetProjectionMatrix(m_Proj);
    m_Device.SetViewMatrix(m_View.GetPtr());
    SetClippingPlaneShaderProps(m_Device);
}
