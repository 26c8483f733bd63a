// The rendering of one camera in one frame after it was culled: the
// decision of the target (screen, target texture, image-filter buffer,
// high dynamic range), the fixed order of steps around its render loop,
// standalone renders with their state save and restore, and the skybox.
#include <algorithm>
#include <cmath>

#include "Platform/Host/DisplayEntryPoints.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Flare.h"
#include "Runtime/Camera/GUILayer.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Camera/Culling/CullResults.h"
#include "Runtime/Camera/Culling/CullingParameters.h"
#include "Runtime/Camera/IntermediateRenderers.h"
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Camera/RenderLoops/ReplacementRenderLoop.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Camera/Skybox.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/DestructionHold.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// Null until SetEmitCanvasGeometryForCamera sets it; StandaloneRender skips the emission step
// while it is null.
EmitCanvasGeometryForCameraFunction gEmitCanvasGeometryForCamera = nullptr;

// Without quality settings the answer is 0, which the callers treat as no anti-aliasing, so they
// need no null check of their own.
int GetQualityAntiAliasing()
{
    const QualitySettings* quality = GetQualitySettingsPtr();
    return quality != nullptr ? quality->GetCurrent().antiAliasing : 0;
}

// What a standalone render puts back: viewport, active render texture,
// current camera and the device's matrices.
struct CameraRenderOldState
{
    // In the order x, y, width, height. The array has no initial value, so StoreRenderState must
    // have filled the struct before RestoreRenderState reads it.
    int viewport[4];
    // Camera and texture are kept as instance IDs rather than pointers, because the render in
    // between runs callbacks that may destroy them. The ID is looked up again on restore, and 0
    // stands for none.
    int cameraID = 0;
    int activeTextureID = 0;
    Matrix4x4f world, view, projection;
};

// A hidden shader by name, when the device can draw with it.
Shader* FindSupportedShader(const char* name)
{
    // A missing mapper, an unknown name and an unsupported shader all give null, so callers have a
    // single case to handle.
    ScriptMapper* mapper = GetScriptMapperPtr();
    Shader* shader = mapper != nullptr ? mapper->FindShader(name) : nullptr;
    return shader != nullptr && shader->IsSupported() ? shader : nullptr;
}

// Has to run before StandaloneRender makes its own camera current, or it would record that camera
// instead of the one to return to.
void StoreRenderState(CameraRenderOldState& state)
{
    GfxDevice& device = GetGfxDevice();
    device.GetViewport(state.viewport);
    RenderTexture* active = RenderTexture::GetActive();
    state.activeTextureID = active != nullptr ? active->GetInstanceID() : 0;
    Camera* current = GetRenderManager().GetCurrentCamera();
    state.cameraID = current != nullptr ? current->GetInstanceID() : 0;
    state.world = Matrix4x4f(device.GetWorldMatrix());
    state.view = Matrix4x4f(device.GetViewMatrix());
    state.projection = Matrix4x4f(device.GetProjectionMatrix());
}

// Order matters: the old camera's SetupRender writes its own matrices and shader values, and the
// stored target, viewport and matrices then replace what it left. The other way round, the setup
// would overwrite the restored state.
void RestoreRenderState(const CameraRenderOldState& state)
{
    GfxDevice& device = GetGfxDevice();
    Camera* camera = PPtr<Camera>(state.cameraID);
    GetRenderManager().SetCurrentCamera(camera);
    if (camera != nullptr)
        camera->SetupRender();
    RenderTexture::SetActive(PPtr<RenderTexture>(state.activeTextureID));
    // The stored viewport was read from the device, so it goes back as it is, without another pass
    // through FlipScreenRectIfNeeded.
    device.SetViewport(state.viewport[0], state.viewport[1], state.viewport[2], state.viewport[3]);
    device.SetProjectionMatrix(state.projection);
    device.SetViewMatrix(state.view.GetPtr());
    device.SetWorldMatrix(state.world.GetPtr());
    // The clip planes are derived from the projection and view matrices, so they are recomputed
    // once both are back.
    SetClippingPlaneShaderProps(device);
}
}  // namespace

// Looked up by name on each call. When the result is null, RenderDepthTexture returns before it
// takes a buffer.
Shader* GetCameraDepthTextureShader()
{
    return FindSupportedShader("Hidden/Camera-DepthTexture");
}

Shader* GetCameraDepthNormalsTextureShader()
{
    return FindSupportedShader("Hidden/Camera-DepthNormalTexture");
}

// Returns the pooled depth textures, then empties the intermediate renderers before deleting their
// container. The null check is there for Clear; delete accepts null by itself.
Camera::~Camera()
{
    CleanupDepthTextures();
    if (m_IntermediateRenderers != nullptr)
        m_IntermediateRenderers->Clear(0);
    delete m_IntermediateRenderers;
    DeleteRenderLoop(m_RenderLoop);
}

void Camera::SetReplacementShader(Shader* shader, const std::string& tag)
{
    m_ReplacementShader = shader;
    m_ReplacementTag = tag;
}

// The filter list lives in the render loop, not in the camera, so m_RenderLoop must exist when
// filters are added or removed.
void Camera::AddImageFilter(const ImageFilter& filter)
{
    GetRenderLoopImageFilters(*m_RenderLoop).AddImageFilter(filter);
}

void Camera::RemoveImageFilter(const ImageFilter& filter)
{
    GetRenderLoopImageFilters(*m_RenderLoop).RemoveImageFilter(filter);
}

Vexel::Material* Camera::GetSkyboxMaterial() const
{
    const RenderSettings* settings = GetRenderSettingsPtr();
    return settings != nullptr ? settings->GetSkyboxMaterial() : nullptr;
}

// Draws nothing unless the clear mode is skybox and the render settings supply a material; a
// camera with another clear mode never asks for one.
void Camera::RenderSkybox()
{
    if (m_ClearFlags != kCameraClearSkybox)
        return;
    if (Vexel::Material* material = GetSkyboxMaterial())
        Skybox::RenderSkybox(material, *this);
}

// Binds what SetupRender chose: the current target texture if there is one, otherwise the camera's
// own colour and depth surfaces. It returns the first colour surface so that SetupRender can tell
// whether the back buffer was bound.
RenderSurfaceHandle Camera::ApplyRenderTexture()
{
    if (m_CurrentTargetTexture != nullptr)
    {
        // The stored face has a meaning for cube textures alone; other dimensions pass the unknown
        // face.
        const CubemapFace face = m_CurrentTargetTexture->GetDimension() == kTexDimCUBE
                                     ? static_cast<CubemapFace>(m_TargetCubeFace)
                                     : kCubeFaceUnknown;
        RenderSurfaceHandle color = m_CurrentTargetTexture->GetColorSurfaceHandle();
        RenderTexture::SetActive(1, &color, m_CurrentTargetTexture->GetDepthSurfaceHandle(), m_CurrentTargetTexture,
                                 0, face);
        return color;
    }
    // From here on m_CurrentTargetTexture names the texture that goes with the explicit surfaces,
    // so later readers see the same target the device has.
    m_CurrentTargetTexture = m_TargetBuffersTexture;
    RenderTexture::SetActive(m_TargetColorSurfaceCount, m_TargetColorSurfaces, m_TargetDepthSurface,
                             m_TargetBuffersTexture, 0, kCubeFaceUnknown);
    return m_TargetColorSurfaces[0];
}

// HDR needs the camera's switch, a device and a supported format. Anti-aliasing then rules it out
// except in path 2: with a setting of 4, path 2 keeps HDR and another path loses it.
bool Camera::CalculateUsingHDR() const
{
    if (m_HDR == 0 || !IsGfxDevice())
        return false;
    const RenderTextureFormat format = GetGfxDevice().GetDefaultHDRRTFormat();
    if (!gGraphicsCaps.supportsRenderTextureFormat[format])
        return false;
    return GetQualityAntiAliasing() == 0 || CalculateRenderingPath() == 2;
}

// Does not look at m_HDR, so the caller decides whether HDR was asked for at all. The two checks
// are independent, and one call can log both warnings.
void Camera::DisplayHDRWarnings() const
{
    if (GetQualityAntiAliasing() > 0 && CalculateRenderingPath() == kRenderPathForward)
        DebugStringToFile("HDR and MultisampleAntiAliasing (in Forward Rendering Path) is not supported. This camera "
                          "will render without HDR buffers. Disable Antialiasing in the Quality settings if you want "
                          "to use HDR.",
                          0, "", __LINE__, kLogModeWarning, GetInstanceID());
    if (IsGfxDevice() && !gGraphicsCaps.supportsRenderTextureFormat[GetGfxDevice().GetDefaultHDRRTFormat()])
        DebugStringToFile("HDR RenderTexture format is not supported on this platform. This camera will render "
                          "without HDR buffers.",
                          0, "", __LINE__, kLogModeWarning, GetInstanceID());
}

// The order of the tests decides. Path 2 needs a texture even with anti-aliasing on; in another
// path, 4 samples on a multisampling device give false even if filters exist; with 0 samples the
// presence of filters decides.
bool Camera::CalculateNeedsToRenderIntoRT() const
{
    if (CalculateRenderingPath() == 2)
        return true;
    if (gGraphicsCaps.hasMultiSample && GetQualityAntiAliasing() > 1)
        return false;
    return GetRenderLoopImageFilters(*m_RenderLoop).HasAnyFilters();
}

// Returns the target texture's own sample count where multisampling applies; 1 means a single
// sample, as for path 2 or a camera without a target texture.
int Camera::CalculateAntiAliasingForRT() const
{
    RenderTexture* target = GetTargetTexture();
    if (target != nullptr && gGraphicsCaps.hasMultiSample && CalculateRenderingPath() != 2)
        return target->GetAntiAliasing();
    return 1;
}

// True means the camera draws straight to the back buffer and SetupRender skips the filter
// buffers. Needing a texture, having a target texture or drawing to another first colour surface
// each rule that out.
bool Camera::GetUsesScreenForCompositing(bool needsRenderTexture) const
{
    if (needsRenderTexture || GetTargetTexture() != nullptr)
        return false;
    if (!m_TargetColorSurfaces[0].IsValid() || !IsGfxDevice() ||
        !(m_TargetColorSurfaces[0] == GetGfxDevice().GetBackBufferColorSurface()))
        return false;
    if (GetQualityAntiAliasing() >= 2 && gGraphicsCaps.hasMultiSample)
        return true;
    // A camera that clears neither to skybox nor to a colour draws over the picture already on the
    // screen, so it has to work on that picture directly.
    return m_ClearFlags != kCameraClearSkybox && m_ClearFlags != kCameraClearSolidColor;
}

// Display 0 needs no switch, and an index without a device is ignored, leaving the display target
// as it was.
void Camera::HandleSecondaryDisplay() const
{
    if (m_TargetDisplay != 0 && VexelDisplayManager_GetDisplayDeviceAt(static_cast<int>(m_TargetDisplay)) != nullptr)
        GetGfxDevice().SetDisplayTarget(m_TargetDisplay);
}

// Picks the target, then sets viewport, matrices and shader values. The flags choose how much
// happens: without kRenderFlagSetTarget the bound target and the device viewport stay as they are,
// while the matrices and the manager's viewport are still updated.
void Camera::SetupRender(int renderFlags)
{
    GfxDevice& device = GetGfxDevice();
    m_UsingHDR = CalculateUsingHDR();
    const bool needs = CalculateNeedsToRenderIntoRT();
    const int antiAliasing = CalculateAntiAliasingForRT();
    ImageFilters& filters = GetRenderLoopImageFilters(*m_RenderLoop);
    // Runs before the filter targets are asked for below. RenderHeld adds this flag;
    // StandaloneSetup does not, so it works with the filters as they stand.
    if ((renderFlags & kRenderFlagPrepareImageFilters) != 0)
        filters.Prepare(needs, m_UsingHDR, antiAliasing);

    // Starts from null so that a texture left from an earlier setup can't be taken for this one's
    // choice.
    m_CurrentTargetTexture = nullptr;
    if (!GetUsesScreenForCompositing(needs))
    {
        if ((renderFlags & kRenderFlagSetRenderTargetFinal) != 0)
            m_CurrentTargetTexture = filters.GetTargetFinal();
        else
        {
            m_CurrentTargetTexture = filters.GetTargetBeforeOpaque();
            // A camera that clears depth or nothing expects to keep the colours in its target
            // texture. Since it will draw into a filter buffer instead, those colours are copied
            // there first.
            if (m_CurrentTargetTexture != nullptr && GetTargetTexture() != nullptr &&
                (m_ClearFlags == kCameraClearDepth || m_ClearFlags == kCameraClearNothing))
                ImageFilters::Blit(GetTargetTexture(), m_CurrentTargetTexture);
        }
    }
    // No filter buffer was chosen, so the camera's target texture is used. If that is null too,
    // ApplyRenderTexture falls back to the camera's surfaces.
    if (m_CurrentTargetTexture == nullptr)
        m_CurrentTargetTexture = GetTargetTexture();

    RenderManager& manager = GetRenderManager();
    int viewport[4];
    RectfToViewport(GetCameraRect(false), viewport);
    manager.SetCurrentViewport(viewport);

    if ((renderFlags & kRenderFlagSetTarget) != 0)
    {
        HandleSecondaryDisplay();
        // Comes before ApplyRenderTexture, which reads the texture's surface handles.
        EnsureRenderTextureIsCreated(m_CurrentTargetTexture);
        const RenderSurfaceHandle color = ApplyRenderTexture();
        if (m_TargetDisplay == 0)
        {
            // On the back buffer the camera covers its own part of the screen, so the viewport
            // stored above applies. Any other target takes the render rectangle.
            if (color == device.GetBackBufferColorSurface())
                std::copy(manager.GetCurrentViewport(), manager.GetCurrentViewport() + 4, viewport);
            else
                RectfToViewport(GetRenderRectangle(), viewport);
            // Works on the local copy, so the manager keeps the unflipped viewport. It must follow
            // ApplyRenderTexture, because the flip depends on which render texture is active.
            FlipScreenRectIfNeeded(device, viewport);
            device.SetViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
        }
    }
    device.SetProjectionMatrix(GetProjectionMatrix());
    device.SetViewMatrix(GetWorldToCameraMatrix().GetPtr());
    SetCameraShaderProps();
}

// Prepares the device for drawing with this camera outside Render. It leaves this camera as the
// current one; putting the former one back is up to the caller.
void Camera::StandaloneSetup()
{
    GetRenderManager().SetCurrentCamera(this);
    SetupRender(kRenderFlagSetTarget | kRenderFlagEvenIfDisabled);
}

// An invalid camera or an unfilled cull result is skipped without a message, so culling has to
// come first.
void Camera::Render(CullResults& results, int renderFlags)
{
    if (!IsValidToRender() || !results.isValid)
        return;
    // Its own callbacks (renderables, render-object messages, image
    // filters) may destroy the camera: that waits for the render's end, so
    // the loop, its buffers and the render state are cleaned up first. The
    // hold ends last; nothing may touch the camera after it.
    Vexel::DestructionHoldScope hold(*this);
    // So may its OnPreRender, renderables and filters destroy renderers,
    // materials and meshes the loop holds pointers to: they go at the end.
    Vexel::DestructionHoldAllScope holdAll;
    // On return the scopes end in reverse order of declaration, holdAll before hold. Swapping the
    // two declarations would let the camera go while other held objects are still waiting.
    RenderHeld(results, renderFlags);
}

// The body of a render, run under the holds Render sets up. The steps are depth textures, target
// setup, render loop, flares and render-object callbacks, image filters, GUI layer, then clean-up.
void Camera::RenderHeld(CullResults& results, int renderFlags)
{
    // Callbacks sent during the render may ask for the same camera again. A nested run would
    // replace the target and depth textures still in use, so it is refused with a warning.
    if (m_IsRendering)
    {
        DebugStringToFile("Attempting to render from a camera that is currently rendering. Create a copy of the "
                          "camera (Camear.CopyFrom) if you wish to do this.",
                          0, "", __LINE__, kLogModeWarning, GetInstanceID());
        return;
    }
    m_IsRendering = true;
    const Vector3f position = GetPosition();
    // Velocity is the distance moved since the last render times the inverse frame time: 0.5 units
    // at 60 frames per second gives 30 units per second. Without a time manager the old velocity
    // stays.
    if (GetManagerPtrFromContext(ManagerContext::kTimeManager) != nullptr)
        m_Velocity = (position - m_PreviousPosition) * GetTimeManager().GetInvDeltaTime();
    m_PreviousPosition = position;
    GetRenderManager().SetCurrentCamera(this);

    // The depth passes bind their own textures and run SetupRender themselves, so they must finish
    // before the camera's real target is set up.
    UpdateDepthTextures(results);
    SetupRender(renderFlags | kRenderFlagPrepareImageFilters);
    DoRender(results, nullptr, renderFlags);
    // Read after DoRender, since a script may have enabled or disabled the camera in its
    // callbacks. Standalone renders pass the flag and get the later steps even from a disabled
    // camera.
    const bool postSteps = (renderFlags & kRenderFlagEvenIfDisabled) != 0 || GetEnabled();
    if (postSteps)
    {
        if (results.shaderReplaceData.replacementShader == nullptr)
            DoRenderPostLayers();
        RenderImageFilters(*m_RenderLoop, GetTargetTexture(), false);
    }
    // With the filters done, the current target is the camera's own again and no longer names a
    // filter buffer.
    m_CurrentTargetTexture = GetTargetTexture();
    m_IsRendering = false;
    // Drawn after the image filters, so they don't alter the GUI. Replacement renders leave it
    // out.
    if ((renderFlags & kRenderFlagReplacementShader) == 0 && postSteps)
        DoRenderGUILayer();
    // One-frame renderers go here unless the flag keeps them, as RenderStereo does for its first
    // eye so that the second can draw them too.
    if ((renderFlags & kRenderFlagKeepIntermediates) == 0)
        m_IntermediateRenderers->Clear(0);
    CleanupAfterRenderLoop(*m_RenderLoop);
    CleanupDepthTextures();
}

// Renders the camera twice through temporary view and projection matrices. All culling is done
// before the first eye is drawn, and the camera's own matrices are put back at the end even if it
// is disabled and nothing was drawn.
void Camera::RenderStereo(int renderFlags)
{
    const Matrix4x4f savedView = GetWorldToCameraMatrix();
    const Matrix4x4f savedProjection = GetProjectionMatrix();
    // Remembered before the first override, to tell at the end whether each matrix was computed by
    // the camera or set explicitly.
    const bool viewFromTransform = m_ViewFromTransform;
    const bool projectionFromSettings = m_ProjFromSettings;
    const StereoProjectionParams params = GetStereoProjectionParams();
    // Half the field of view, converted from degrees to radians: 90 degrees gives the tangent of
    // 45 degrees, which is 1.
    const float halfFovTangent = std::tan(params.fieldOfView * 0.5f * 3.14159265358979f / 180.0f);
    Matrix4x4f views[2];
    Matrix4x4f projections[2];
    CullResults results[2];
    for (int eye = 0; eye < 2; ++eye)
    {
        // Maps eye 0 to -1 and eye 1 to +1.
        const float side = static_cast<float>(2 * eye - 1);
        views[eye] = savedView;
        views[eye].Get(0, 3) += side * params.separation * 0.5f;
        projections[eye] = savedProjection;
        projections[eye].Get(0, 2) -=
            side * params.separation / (2.0f * params.convergence * halfFovTangent * params.aspect);
        SetWorldToCameraMatrix(views[eye]);
        SetProjectionMatrix(projections[eye]);
        Cull(results[eye]);
    }
    if (GetEnabled())
    {
        GfxDevice& device = GetGfxDevice();
        for (int eye = 0; eye < 2; ++eye)
        {
            device.SetStereoTarget(static_cast<StereoscopicEye>(eye));
            // The cull loop ended with the second eye's matrices in place, so each eye's own pair
            // is set again before it renders.
            SetWorldToCameraMatrix(views[eye]);
            SetProjectionMatrix(projections[eye]);
            // The right eye still sees the left eye's intermediate renderers.
            Render(results[eye], renderFlags | (eye == 0 ? kRenderFlagKeepIntermediates : 0));
        }
        device.SetStereoTarget(kStereoscopicEyeLeft);
    }
    // A view that came from the transform is reset so that it goes on following it; writing the
    // saved matrix back would fix it in place. An explicitly set matrix is written back. The
    // projection below is treated the same way.
    if (viewFromTransform)
        ResetWorldToCameraMatrix();
    else
        SetWorldToCameraMatrix(savedView);
    if (projectionFromSettings)
        ResetProjectionMatrix();
    else
        SetProjectionMatrix(savedProjection);
}

// Runs the render loop, or the given callback in its place, between the pre-render and post-render
// messages. Replacement renders send neither message.
void Camera::DoRender(CullResults& results, RenderLoopCallback callback, int renderFlags)
{
    if (!IsValidToRender())
        return;
    MessageData none;
    if ((renderFlags & kRenderFlagReplacementShader) == 0)
        SendMessageAny(kPreRender, none);
    // The render path is taken from the cull results, not calculated again, so the loop uses the
    // path the scene was culled for even if a callback has changed the settings since.
    if (callback != nullptr)
        callback(*this, results);
    else
        DoRenderLoop(*m_RenderLoop, results.sceneCullParameters.renderPath, results, false);
    if ((renderFlags & kRenderFlagReplacementShader) == 0)
        SendMessageAny(kPostRender, none);
    GetGfxDevice().SetNormalizationBackface(kNormalizationDisabled, false);
    Shader::HandleShadersWithErrors();
}

// Flares need an enabled FlareLayer on the camera's game object, but the render-object callbacks
// run with or without one.
void Camera::DoRenderPostLayers()
{
    Vexel::GameObject* gameObject = GetGameObjectPtr();
    const FlareLayer* flares = gameObject != nullptr ? gameObject->QueryComponent<FlareLayer>() : nullptr;
    if (flares != nullptr && flares->GetEnabled())
        FlareManager::Get().RenderFlares();
    GetRenderManager().InvokeOnRenderObjectCallbacks();
}

void Camera::DoRenderGUILayer()
{
    Vexel::GameObject* gameObject = GetGameObjectPtr();
    GUILayer* layer = gameObject != nullptr ? gameObject->QueryComponent<GUILayer>() : nullptr;
    if (layer != nullptr && layer->GetEnabled())
        layer->RenderGUILayer();
}

// Decides which depth textures this camera needs, switches the soft-particle keyword to match, and
// renders them from the same cull results as the main pass.
void Camera::UpdateDepthTextures(const CullResults& results)
{
    static const int softParticles = keywords::Create("SOFTPARTICLES_ON");
    // The keyword is global, so it is switched off first; otherwise a camera without depth would
    // inherit it from the one before.
    g_ShaderKeywords.Disable(softParticles);
    const QualitySettings* quality = GetQualitySettingsPtr();
    const bool soft = quality != nullptr && quality->GetCurrent().softParticles;
    const bool deferred = CalculateRenderingPath() == kRenderPathPrePass;
    // The deferred path has scene depth of its own, so soft particles work there without the
    // camera asking for a depth texture.
    if (soft && deferred)
        g_ShaderKeywords.Enable(softParticles);

    // Bit 1 asks for the depth texture and bit 2 for depth with normals. In the deferred path a
    // value of 3 becomes 0 on a device that can render to a depth texture, and 1 on one that
    // can't.
    int mode = m_DepthTextureFlags;
    if (deferred)
    {
        // The pre-pass leaves a depth texture where the device can render
        // into one, and always the normals.
        if (gGraphicsCaps.hasRenderToDepthTexture)
            mode &= ~1;
        else
            mode |= 1;
        mode &= ~2;
    }
    if (mode == 0 || gGraphicsCaps.shaderLevel < 20 || !gGraphicsCaps.supportsRenderTextureFormat[kRTFormatDepth])
        return;
    // Outside the deferred path soft particles depend on the texture made below, so they go on
    // only if that texture was asked for.
    if ((mode & 1) != 0 && soft)
        g_ShaderKeywords.Enable(softParticles);
    if (!IsValidToRender())
        return;
    if ((mode & 1) != 0)
        RenderDepthTexture(results, m_DepthTexture, kRTFormatDepth, GetCameraDepthTextureShader(),
                           ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f), "_CameraDepthTexture");
    if ((mode & 2) != 0)
        RenderDepthTexture(results, m_DepthNormalsTexture, kRTFormatARGB32, GetCameraDepthNormalsTextureShader(),
                           ColorRGBAf(0.5f, 0.5f, 1.0f, 1.0f), "_CameraDepthNormalsTexture");
    const GfxDeviceRenderer renderer = GetGfxDevice().GetRenderer();
    if (renderer == kGfxRendererOpenGLES20 || renderer == kGfxRendererOpenGLES20Mobile ||
        renderer == kGfxRendererOpenGLES30)
        RenderTexture::SetActive(m_CurrentTargetTexture, 0, kCubeFaceUnknown);
}

// Fills one of the camera's texture slots by drawing the culled nodes with a replacement shader.
// The slot is a reference to the member, so CleanupDepthTextures can later release what is stored
// here.
void Camera::RenderDepthTexture(const CullResults& results, RenderTexture*& slot, RenderTextureFormat format,
                                Shader* shader, const ColorRGBAf& clearColor, const char* propertyName)
{
    if (shader == nullptr)
        return;
    RenderBufferManager* buffers = GetRenderBufferManagerPtr();
    if (buffers == nullptr)
        return;
    // A texture left in the slot goes back to the pool first; overwriting the pointer would lose
    // it.
    if (slot != nullptr)
        buffers->ReleaseTempBuffer(slot);
    slot = buffers->GetTempBuffer(-1, -1, kDepthFormat16, format, 0, kRTReadWriteLinear, 1);
    if (slot == nullptr)
        return;
    // A texture the device could not make would leave the screen active:
    // the depth pass would draw over the picture.
    if (EnsureRenderTextureIsCreated(slot) == nullptr)
    {
        buffers->ReleaseTempBuffer(slot);
        // Emptied after the release, so CleanupDepthTextures doesn't release the same buffer a
        // second time.
        slot = nullptr;
        return;
    }
    // Blending neighbouring texels would invent depths: 0.2 next to 0.8 would read as 0.5, where
    // there is no surface.
    slot->SetFilterMode(kTexFilterNearest);
    RenderTexture::SetActive(slot);
    GfxDevice& device = GetGfxDevice();
    const float color[4] = {clearColor.r, clearColor.g, clearColor.b, clearColor.a};
    // Follows SetActive, so it clears the new texture and not the target that was bound before.
    device.Clear(kGfxClearAll, color, 1.0f, 0);
    SetupRender();
    RenderSceneShaderReplacement(results.nodes, shader, "RenderType");
    device.SetNormalizationBackface(kNormalizationDisabled, false);
    // Published after the drawing is done; the early returns above leave the global property
    // untouched.
    slot->SetGlobalProperty(propertyName);
}

// Runs at the end of a render and again from the destructor; empty slots make the second call
// harmless. Without a buffer manager the pointers are just dropped.
void Camera::CleanupDepthTextures()
{
    RenderBufferManager* buffers = GetRenderBufferManagerPtr();
    for (RenderTexture** slot : {&m_DepthTexture, &m_DepthNormalsTexture})
    {
        if (*slot != nullptr && buffers != nullptr)
            buffers->ReleaseTempBuffer(*slot);
        *slot = nullptr;
    }
}

// Passing null takes the function out again, and StandaloneRender then skips the step.
void SetEmitCanvasGeometryForCamera(EmitCanvasGeometryForCameraFunction function)
{
    gEmitCanvasGeometryForCamera = function;
}

// Renders this camera on request, outside the frame's normal order: bring renderers and canvases
// up to date, save the state, cull, render, restore.
void Camera::StandaloneRender(int renderFlags, Shader* replacementShader, const std::string& replacementTag)
{
    // Taken here as well as in Render, because the canvas callbacks below run before Render's own
    // hold begins and may destroy the camera.
    Vexel::DestructionHoldScope hold(*this);
    GetRenderManager().UpdateAllRenderers();
    // Canvases come up to date as in the frame: aligned with their cameras,
    // rebuilt by the scripts, then emitted for this camera alone, so that
    // the draws land in this camera's one-frame renderers.
    if (gPlayerLoopCallbacks.AlignCanvasRectTransformWithCamera != nullptr)
        gPlayerLoopCallbacks.AlignCanvasRectTransformWithCamera();
    if (gPlayerLoopCallbacks.WillRenderCanvases != nullptr)
        gPlayerLoopCallbacks.WillRenderCanvases();
    if (gEmitCanvasGeometryForCamera != nullptr)
        gEmitCanvasGeometryForCamera(*this);
    CameraRenderOldState state;
    const bool saveState = (renderFlags & kRenderFlagDontRestoreRenderState) == 0;
    // Saved after the canvas callbacks and before this camera becomes current, so the state is the
    // one the caller goes on with.
    if (saveState)
        StoreRenderState(state);
    GetRenderManager().SetCurrentCamera(this);
    // Refreshed before culling, which needs the frustum for the present aspect. An aspect that
    // does not come from the rectangle is left alone.
    if (m_AspectFromRect)
        ResetAspect();
    CullResults results;
    StandaloneCull(replacementShader, replacementTag, results);
    GfxDevice& device = GetGfxDevice();
    // Called in the middle of a frame, this neither begins nor ends one; a frame opened here is
    // closed here, even when the device state was invalid and nothing was drawn.
    const bool beganFrame = !device.IsInsideFrame();
    if (beganFrame)
        device.BeginFrame();
    if (device.IsValidState())
    {
        // Forces the post steps for a disabled camera. With a replacement shader, the added flag
        // also suppresses the pre-render and post-render messages and the GUI layer.
        Render(results, renderFlags | kRenderFlagEvenIfDisabled |
                            (replacementShader != nullptr ? kRenderFlagReplacementShader : 0));
        if (saveState)
            RestoreRenderState(state);
    }
    if (beganFrame)
        device.EndFrame();
}
