// Camera: the component through which a scene is seen. Its view,
// projection and view-projection matrices are cached behind dirty flags
// (derived from the transform and the settings, or set from outside); it
// knows its viewport on its target, converts points between world, screen
// and viewport space and clears its part of the frame buffer.
#pragma once

#include <cstdint>
#include <string>

#include "Runtime/Camera/BitField.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/GfxDevice/RenderSurface.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"

#include "Runtime/Graphics/RenderTexture.h"

class IntermediateRenderers;
class RenderLoop;
class Shader;
struct CameraCullingParameters;
struct CullResults;
struct CullingParameters;
struct ImageFilter;
namespace Vexel
{
class Material;
}

enum CameraClearFlags
{
    kCameraClearSkybox = 1,
    kCameraClearSolidColor = 2,
    kCameraClearDepth = 3,
    kCameraClearNothing = 4,
};

// What a stereo render makes both eyes' matrices from.
struct StereoProjectionParams
{
    Vector3f position;
    // The first column of the view matrix: the camera's right axis.
    Vector3f right;
    float separation = 0.0f;
    float convergence = 0.0f;
    float nearPlane = 0.0f;
    float farPlane = 0.0f;
    float fieldOfView = 0.0f;
    float aspect = 1.0f;
};

// Flags of a camera's render call.
enum CameraRenderFlag
{
    kRenderFlagNone = 0,
    // The post steps run even when the camera is disabled.
    kRenderFlagEvenIfDisabled = 1,
    // Activate the render target and set the viewport.
    kRenderFlagSetTarget = 2,
    kRenderFlagPrepareImageFilters = 4,
    kRenderFlagDontRestoreRenderState = 8,
    kRenderFlagSetRenderTargetFinal = 16,
    // No pre- and post-render messages and no screen GUI.
    kRenderFlagReplacementShader = 32,
    // The camera's intermediate renderers stay for another render.
    kRenderFlagKeepIntermediates = 64,
};

class Camera : public Behaviour
{
    VX_DECLARE_OBJECT(Camera, Behaviour, 20, false)
    VX_DECLARE_TRANSFER_REDIRECTS(Camera)
public:
    Camera(MemLabelId label, ObjectCreationMode mode);
    ~Camera() override;

    static void InitializeClass();
    static void CleanupClass() {}

    void Reset() override;
    void CheckConsistency() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void AddToManager() override;
    void RemoveFromManager() override;
    void WindowSizeHasChanged();

    // Matrices.
    const Matrix4x4f& GetWorldToCameraMatrix() const;
    Matrix4x4f GetCameraToWorldMatrix() const;
    const Matrix4x4f& GetProjectionMatrix() const;
    const Matrix4x4f& GetWorldToClipMatrix() const;
    void GetImplicitProjectionMatrix(float nearPlane, float farPlane, Matrix4x4f& out) const;
    void SetWorldToCameraMatrix(const Matrix4x4f& matrix);
    void ResetWorldToCameraMatrix();
    void SetProjectionMatrix(const Matrix4x4f& matrix);
    void ResetProjectionMatrix();
    void GetSkyboxProjectionMatrix(float nearClip, Matrix4x4f& out) const;
    float GetProjectionNear() const;
    float GetProjectionFar() const;

    void ResetAspect();
    void SetAspect(float aspect);
    float GetAspect() const { return m_AspectRatio; }
    void SetFov(float fov);
    float GetFov() const { return m_FieldOfView; }
    void SetNear(float nearPlane);
    float GetNear() const { return m_NearClip; }
    void SetFar(float farPlane);
    float GetFar() const { return m_FarClip; }
    void SetOrthographicSize(float size);
    float GetOrthographicSize() const { return m_OrthographicSize; }
    void SetOrthographic(bool orthographic);
    bool GetOrthographic() const { return m_Orthographic != 0; }
    void SetBackgroundColor(const ColorRGBAf& color) { m_BackGroundColor = color; }
    const ColorRGBAf& GetBackgroundColor() const { return m_BackGroundColor; }
    void SetClearFlags(int flags) { m_ClearFlags = static_cast<uint32_t>(flags); }
    int GetClearFlags() const { return static_cast<int>(m_ClearFlags); }
    void SetCullingMask(uint32_t mask) { m_CullingMask.m_Bits = mask; }
    uint32_t GetCullingMask() const { return m_CullingMask.m_Bits; }
    float GetDepth() const { return m_Depth; }
    void SetDepth(float depth);
    int GetRenderingPath() const { return m_RenderingPath; }
    void SetRenderingPath(int path) { m_RenderingPath = path; }
    uint32_t GetEventMask() const { return m_EventMask; }
    void SetEventMask(uint32_t mask) { m_EventMask = mask; }
    int GetTargetCubeFace() const { return m_TargetCubeFace; }
    void SetTargetCubeFace(int face) { m_TargetCubeFace = face; }
    // Bit 0 asks for a depth texture, bit 1 for depth and normals.
    int GetDepthTextureFlags() const { return m_DepthTextureFlags; }
    void SetDepthTextureFlags(int flags) { m_DepthTextureFlags = flags; }
    // Whether the pre-pass clears the stencil once its lights are drawn, so
    // that later drawing finds none of the loop's own marks.
    bool GetClearStencilAfterLightingPass() const { return m_ClearStencilAfterLightingPass; }
    void SetClearStencilAfterLightingPass(bool clear) { m_ClearStencilAfterLightingPass = clear; }
    const float* GetLayerCullDistances() const { return m_LayerFarDistances; }
    float* GetLayerCullDistances() { return m_LayerFarDistances; }
    bool GetLayerCullSpherical() const { return m_SphericalLayerCulling != 0; }
    void SetLayerCullSpherical(bool spherical) { m_SphericalLayerCulling = spherical ? 1 : 0; }
    Vector3f GetPosition() const;

    // Viewport and target.
    Rectf GetCameraRect(bool zeroOrigin) const;
    const Rectf& GetNormalizedViewportRect() const { return m_NormalizedViewPortRect; }
    void SetNormalizedViewportRect(const Rectf& rect);
    Rectf GetRenderRectangle() const;
    RenderTexture* GetTargetTexture() const;
    void SetTargetTexture(RenderTexture* texture);
    void SetTargetTextureBuffers(RenderTexture* texture, int colorCount, const RenderSurfaceHandle* colorSurfaces,
                                 RenderSurfaceHandle depthSurface, RenderTexture* buffersTexture);
    RenderTexture* GetCurrentTargetTexture() const { return m_CurrentTargetTexture; }
    void SetCurrentTargetTexture(RenderTexture* texture) { m_CurrentTargetTexture = texture; }
    int GetTargetColorSurfaceCount() const { return m_TargetColorSurfaceCount; }
    RenderSurfaceHandle GetTargetColorSurface(int index) const { return m_TargetColorSurfaces[index]; }
    RenderSurfaceHandle GetTargetDepthSurface() const { return m_TargetDepthSurface; }

    // Coordinate conversions.
    Vector3f WorldToScreenPoint(const Vector3f& point, bool* ok = nullptr) const;
    Vector3f ScreenToWorldPoint(const Vector3f& point) const;
    Vector3f WorldToViewportPoint(const Vector3f& point) const;
    Vector3f ScreenToViewportPoint(const Vector3f& point) const;
    Vector3f ViewportToWorldPoint(const Vector3f& point) const;
    Vector3f ViewportToCameraPoint(const Vector3f& point) const;
    Ray ScreenPointToRay(const Vector2f& point) const;
    float CalculateFarPlaneWorldSpaceLength() const;

    // Publishes the camera's position, matrices, time, projection, screen
    // and depth-buffer values to the device's built-in values and the
    // global property sheet.
    void SetCameraShaderProps();

    // Clears the render rectangle as the clear flags say (colour only
    // when colorOnly).
    void ClearNoSkybox(bool colorOnly);
    // The render settings' skybox (no skybox component class exists).
    Vexel::Material* GetSkyboxMaterial() const;
    // Draws the sky when the camera clears to the skybox and there is one.
    void RenderSkybox();

    // --- culling ---
    void Cull(CullResults& results);
    void StandaloneCull(Shader* replacementShader, const std::string& replacementTag, CullResults& results);
    void CustomCull(const CameraCullingParameters& parameters, CullResults& results);
    bool IsValidToRender() const;
    // 0 vertex-lit, 1 forward, 2 deferred lighting.
    int CalculateRenderingPath() const;
    bool IsCulling() const { return m_IsCulling; }
    void PrepareSceneCullingParameters(const CameraCullingParameters& parameters, int renderingPath,
                                       CullResults& results);
    void CalculateCullingParameters(CullingParameters& out) const;
    void CalculateCustomCullingParameters(CullingParameters& out, const Plane* planes, int planeCount) const;
    void CalculateFrustumPlanes(Plane* planes, const Matrix4x4f& worldToClip, float farDistance,
                                float& baseFarDistance, bool forceExactNearFar) const;
    bool GetUseOcclusionCulling() const { return m_OcclusionCulling != 0; }
    void SetUseOcclusionCulling(bool use) { m_OcclusionCulling = use ? 1 : 0; }
    Shader* GetReplacementShader() const;
    const std::string& GetReplacementTag() const { return m_ReplacementTag; }

    // --- rendering ---
    void Render(CullResults& results, int renderFlags);
    typedef void (*RenderLoopCallback)(Camera& camera, CullResults& results);
    void DoRender(CullResults& results, RenderLoopCallback callback, int renderFlags);
    void SetupRender(int renderFlags = kRenderFlagNone);
    void StandaloneSetup();
    void StandaloneRender(int renderFlags, Shader* replacementShader, const std::string& replacementTag);
    // Activates the render target of this frame; its first colour surface.
    RenderSurfaceHandle ApplyRenderTexture();
    bool CalculateUsingHDR() const;
    bool CalculateNeedsToRenderIntoRT() const;
    int CalculateAntiAliasingForRT() const;
    bool GetUsesScreenForCompositing(bool needsRenderTexture) const;
    void DoRenderPostLayers();
    void DoRenderGUILayer();
    bool IsRendering() const { return m_IsRendering; }
    bool GetUsingHDR() const { return m_UsingHDR; }
    // Whether the camera renders both eyes: never into a target texture,
    // else when the screen is stereoscopic.
    bool GetStereoEnabled() const;
    StereoProjectionParams GetStereoProjectionParams() const;
    // Culls and renders the left eye, then the right, each with its own
    // matrices and culling; the camera's own matrices afterwards.
    void RenderStereo(int renderFlags);
    uint32_t GetTargetDisplay() const { return m_TargetDisplay; }
    RenderLoop& GetRenderLoop() const { return *m_RenderLoop; }
    IntermediateRenderers& GetIntermediateRenderers() { return *m_IntermediateRenderers; }
    void AddImageFilter(const ImageFilter& filter);
    void RemoveImageFilter(const ImageFilter& filter);
    // The depth textures the camera was asked for, rendered before its
    // scene with the hidden depth shaders and published to shaders as
    // "_CameraDepthTexture" and "_CameraDepthNormalsTexture".
    void UpdateDepthTextures(const CullResults& results);
    // Renders the visible nodes into a temporary texture of the format with
    // the replacement shader and sets it as the global texture of that name;
    // nothing without a shader or a temporary texture.
    void RenderDepthTexture(const CullResults& results, RenderTexture*& slot, RenderTextureFormat format,
                            Shader* shader, const ColorRGBAf& clearColor, const char* propertyName);
    // Gives the depth textures back to the temporary pool.
    void CleanupDepthTextures();
    RenderTexture* GetDepthTexture() const { return m_DepthTexture; }
    RenderTexture* GetDepthNormalsTexture() const { return m_DepthNormalsTexture; }
    // 0: by the projection, 1: by squared distance, 2: by view depth.
    int GetTransparencySortMode() const { return m_TransparencySortMode; }
    void SetTransparencySortMode(int mode) { m_TransparencySortMode = mode; }
    void SetReplacementShader(Shader* shader, const std::string& tag);
    const Vector3f& GetVelocity() const { return m_Velocity; }

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

private:
    // Render's steps, inside the hold on the camera's destruction.
    void RenderHeld(CullResults& results, int renderFlags);
    // The warnings of a camera asking for high dynamic range where it will
    // not have it.
    void DisplayHDRWarnings() const;
    // A camera on another display that has a device draws there.
    void HandleSecondaryDisplay() const;
    static void OnTransformChanged(void* receiver, int messageID, MessageData& data);
    void RaiseProjectionDirty()
    {
        m_ProjDirty = true;
        m_ViewProjDirty = true;
    }

    mutable Matrix4x4f m_ViewMatrix;
    mutable Matrix4x4f m_ProjMatrix;
    mutable Matrix4x4f m_ViewProjMatrix;
    Matrix4x4f m_SkyboxProjMatrix;

    PPtr<RenderTexture> m_TargetTexture;
    RenderSurfaceHandle m_TargetColorSurfaces[4];
    int m_TargetColorSurfaceCount = 1;
    RenderSurfaceHandle m_TargetDepthSurface;
    RenderTexture* m_TargetBuffersTexture = nullptr;
    RenderTexture* m_CurrentTargetTexture = nullptr;
    uint32_t m_TargetDisplay = 0;

    uint32_t m_ClearFlags = kCameraClearSkybox;
    ColorRGBAf m_BackGroundColor;
    Rectf m_NormalizedViewPortRect;
    BitField m_CullingMask{0xFFFFFFFFu};
    uint32_t m_EventMask = 0xFFFFFFFFu;
    float m_Depth = 0.0f;
    Vector3f m_Velocity = Vector3f::zero;
    Vector3f m_PreviousPosition = Vector3f::zero;
    float m_OrthographicSize = 5.0f;
    float m_FieldOfView = 60.0f;
    float m_NearClip = 0.3f;
    float m_FarClip = 1000.0f;
    int m_RenderingPath = -1;
    float m_LayerFarDistances[32] = {};
    float m_AspectRatio = 1.0f;
    int m_TargetCubeFace = -1;
    int m_DepthTextureFlags = 0;

    mutable bool m_ViewDirty = true;
    mutable bool m_ProjDirty = true;
    mutable bool m_ViewProjDirty = true;
    bool m_ViewFromTransform = true;
    bool m_ProjFromSettings = true;
    bool m_SkyboxProjFromSettings = true;
    bool m_AspectFromRect = true;
    uint8_t m_Orthographic = 0;
    uint8_t m_OcclusionCulling = 1;
    uint8_t m_SphericalLayerCulling = 0;
    uint8_t m_HDR = 0;
    bool m_UsingHDR = false;
    bool m_IsRendering = false;
    bool m_IsCulling = false;
    bool m_ClearStencilAfterLightingPass = false;
    int m_TransparencySortMode = 0;
    RenderLoop* m_RenderLoop = nullptr;
    IntermediateRenderers* m_IntermediateRenderers = nullptr;
    RenderTexture* m_DepthTexture = nullptr;
    RenderTexture* m_DepthNormalsTexture = nullptr;
    PPtr<Shader> m_ReplacementShader;
    std::string m_ReplacementTag;
    float m_StereoConvergence = 10.0f;
    float m_StereoSeparation = 0.022f;
};

// The hidden shaders of the depth textures; null when missing or not
// supported by the device.
Shader* GetCameraDepthTextureShader();
Shader* GetCameraDepthNormalsTextureShader();

// Clears the rectangle (rounded, mirrored for the device) with the flags
// of GfxClearFlags, depth 1 and stencil 0, under a scissor.
void ClearFramebuffer(uint32_t flags, const Rectf& rect, const ColorRGBAf& color);

// The retained UI's canvases add their draws for one camera (its camera
// canvases and every world canvas) before the camera renders on demand.
// The UI module's canvas manager installs it; null without one.
typedef void (*EmitCanvasGeometryForCameraFunction)(Camera& camera);
void SetEmitCanvasGeometryForCamera(EmitCanvasGeometryForCameraFunction function);

template <class TransferFunction>
void Camera::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.Transfer(m_ClearFlags, "m_ClearFlags");
    transfer.Transfer(m_BackGroundColor, "m_BackGroundColor");
    transfer.Transfer(m_NormalizedViewPortRect, "m_NormalizedViewPortRect");
    transfer.Transfer(m_NearClip, "near clip plane");
    transfer.Transfer(m_FarClip, "far clip plane");
    transfer.Transfer(m_FieldOfView, "field of view");
    transfer.Transfer(m_Orthographic, "orthographic");
    transfer.Align();
    transfer.Transfer(m_OrthographicSize, "orthographic size");
    transfer.Transfer(m_Depth, "m_Depth");
    transfer.Transfer(m_CullingMask, "m_CullingMask");
    transfer.Transfer(m_RenderingPath, "m_RenderingPath");
    transfer.Transfer(m_TargetTexture, "m_TargetTexture");
    transfer.Transfer(m_TargetDisplay, "m_TargetDisplay");
    transfer.Transfer(m_HDR, "m_HDR");
    transfer.Transfer(m_OcclusionCulling, "m_OcclusionCulling");
    transfer.Align();
    transfer.Transfer(m_StereoConvergence, "m_StereoConvergence");
    transfer.Transfer(m_StereoSeparation, "m_StereoSeparation");
}
