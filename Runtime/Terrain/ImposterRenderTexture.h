// ImposterRenderTexture: the billboard texture of one tree renderer. One
// strip per tree prototype, drawn by a hidden orthographic camera from the
// viewing camera's pitch and yaw, and redrawn only when the camera turns.
#pragma once

#include <vector>

#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector3.h"

class Camera;
class RenderTexture;
class TreeDatabase;

class ImposterRenderTexture
{
public:
    explicit ImposterRenderTexture(TreeDatabase& database);
    ~ImposterRenderTexture();
    ImposterRenderTexture(const ImposterRenderTexture&) = delete;
    ImposterRenderTexture& operator=(const ImposterRenderTexture&) = delete;

    // True when the texture object was replaced.
    bool UpdateImposters(Camera& camera);
    void GetBillboardParams(float& a, float& b) const;

    RenderTexture* GetTexture() const { return m_Texture; }
    const std::vector<Rectf>& GetAreas() const { return m_Areas; }
    bool IsSupported() const { return m_Supported; }
    // The imposter camera's right, up and front at the last redraw.
    Vector3f GetCameraAxis(int column) const
    {
        return Vector3f(m_CameraOrientation.Get(0, column), m_CameraOrientation.Get(1, column),
                        m_CameraOrientation.Get(2, column));
    }
    float GetAngleX() const { return m_AngleX; }
    float GetAngleY() const { return m_AngleY; }

    // The strips of the prepared prototypes and the texture width they
    // fit in.
    static int ComputeLayout(const TreeDatabase& database, std::vector<Rectf>& areas);
    // Whether two angles (radians) lie a tenth of a degree or more apart
    // the short way round; an unset (infinite) angle always does.
    static bool HasTurned(float last, float now);
    // The shaping factors at a pitch (radians): a grows as the camera looks
    // down, b fades the squash in from 40 degrees of pitch.
    static void ComputeBillboardParams(float angleX, float& a, float& b);
    static RenderTexture* CreateImposterRT(int width, int height);

private:
    void UpdateImposter(const Rectf& area, int prototype);

    TreeDatabase& m_Database;
    std::vector<Rectf> m_Areas;
    Camera* m_Camera = nullptr;
    RenderTexture* m_Texture = nullptr;
    bool m_Supported = false;
    float m_AngleX;
    float m_AngleY;
    int m_TextureHeight = 256;
    int m_MaxTextureWidth = 2048;
    Matrix4x4f m_CameraOrientation = Matrix4x4f::identity;
};
