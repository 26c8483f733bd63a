// Camera utilities: float rectangles rounded to pixel viewports, rectangles
// mirrored for devices whose window origin is at the top, pixel-exact and
// full-screen orthographic matrices, projection of points to the screen and
// back, frustum planes of a matrix, the world clip planes published to
// shaders, and scopes that save and restore the device's matrices.
#pragma once

#include "Runtime/Geometry/Plane.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector3.h"

class GfxDevice;

// Rounds a coordinate halves up, also for negative values.
int RoundViewportCoordinate(float v);

// Pixel viewport (x, y, width, height): the right and top edges are
// rounded, not the sizes.
void RectfToViewport(const Rectf& rect, int* viewport);
// Rounds the corner and the sizes, mirrors when the device needs it and
// sets the device's viewport.
void SetGLViewport(const Rectf& rect);

// The screen height used to mirror rectangles on devices that neither take
// their target height nor use OpenGL texture coordinates. The screen
// manager installs its query; without one the height is 0.
typedef int (*ScreenHeightQuery)();
void SetScreenHeightQuery(ScreenHeightQuery query);

void FlipScreenRectIfNeeded(const GfxDevice& device, int* viewport);

void CalcPixelMatrix(const Rectf& rect, Matrix4x4f& matrix);
void GetHalfTexelOffsets(float& x, float& y);
void ApplyTexelOffsetsToPixelMatrix(bool flipY, Matrix4x4f& matrix);
void LoadPixelMatrix(const Rectf& rect, GfxDevice& device, bool setViewToIdentity, bool flipY);
void LoadFullScreenOrthoMatrix(float nearPlane, float farPlane, bool noTexelOffset, GfxDevice& device);

// Screen position of a world point; z is the distance in front of the
// camera. False (and a zero point) when the point's clip w is about 0.
bool CameraProject(const Vector3f& point, const Matrix4x4f& cameraToWorld, const Matrix4x4f& worldToClip,
                   const int* viewport, Vector3f& out);
// World point under a screen position at the distance point.z in front of
// the camera. False (and a zero point) when the position does not map.
bool CameraUnProject(const Vector3f& point, const Matrix4x4f& cameraToWorld, const Matrix4x4f& clipToWorld,
                     const int* viewport, Vector3f& out);

enum
{
    kPlaneFrustumLeft,
    kPlaneFrustumRight,
    kPlaneFrustumBottom,
    kPlaneFrustumTop,
    kPlaneFrustumNear,
    kPlaneFrustumFar,
    kPlaneFrustumNum
};

// Left, right, bottom, top, near, far; normals point inside, unit length.
void ExtractProjectionPlanes(const Matrix4x4f& matrix, Plane* planes);

void SetClippingPlaneShaderProps(GfxDevice& device);

class DeviceMVPMatricesState
{
public:
    explicit DeviceMVPMatricesState(GfxDevice& device);
    ~DeviceMVPMatricesState();
    DeviceMVPMatricesState(const DeviceMVPMatricesState&) = delete;
    DeviceMVPMatricesState& operator=(const DeviceMVPMatricesState&) = delete;

private:
    GfxDevice& m_Device;
    Matrix4x4f m_World;
    Matrix4x4f m_View;
    Matrix4x4f m_Proj;
};

class DeviceViewProjMatricesState
{
public:
    explicit DeviceViewProjMatricesState(GfxDevice& device);
    ~DeviceViewProjMatricesState();
    DeviceViewProjMatricesState(const DeviceViewProjMatricesState&) = delete;
    DeviceViewProjMatricesState& operator=(const DeviceViewProjMatricesState&) = delete;

private:
    GfxDevice& m_Device;
    Matrix4x4f m_View;
    Matrix4x4f m_Proj;
};
