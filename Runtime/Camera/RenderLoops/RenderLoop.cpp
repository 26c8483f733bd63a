// The render loop frame: building the opaque and transparent lists from
// the visible nodes, the order of the phases, the image filters' grabs,
// the temporary buffers of a camera's frame and the per-object scale.
#include "Runtime/Camera/RenderLoops/RenderLoop.h"

#include <cmath>
#include <cstring>

#include "External/facetry/Library/IntShader.h"
#include "External/facetry/Library/ShaderPass.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Camera/Culling/CullResults.h"
#include "Runtime/Camera/RenderLoops/ForwardVertexRenderLoop.h"
#include "Runtime/Camera/RenderLoops/PrePassRenderLoop.h"
#include "Runtime/Camera/RenderLoops/ReplacementRenderLoop.h"
#include "Runtime/GfxDevice/BuiltinShaderParamNames.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Math/ColorSpaceConversion.h"
#include "Runtime/Shaders/CachedShaderKeyword.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// One flag for the process, not a nesting count: after two StartRenderLoop calls a single
// EndRenderLoop already clears it.
bool gInsideRenderLoop = false;

// Tests the bits rather than the value: infinities and NaNs are the floats whose eight exponent
// bits are all set. 1.0f is 0x3F800000, which the mask leaves different from 0x7F800000, so it
// passes; infinity is 0x7F800000 itself and fails.
bool IsFiniteFloat(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    return (bits & 0x7F800000u) != 0x7F800000u;
}

// Restores the device's wireframe state on every exit.
class WireframeScope
{
public:
    // The state is read when the scope opens, so it has to be constructed before anything that may
    // change wireframe. Copying is deleted because a second destructor would write the saved state
    // again at another moment.
    explicit WireframeScope(GfxDevice& device) : m_Device(device), m_Saved(device.GetWireframe()) {}
    ~WireframeScope() { m_Device.SetWireframe(m_Saved); }
    WireframeScope(const WireframeScope&) = delete;
    WireframeScope& operator=(const WireframeScope&) = delete;

private:
    GfxDevice& m_Device;
    bool m_Saved;
};

// Appends the draw entries of one node: one per material slot that can be
// drawn (with the replacement shader, only slots whose shader has the
// replacement tag's value in a sub-shader of it).
void AddNodeEntries(RenderLoop& loop, const VisibleNode& node, const ShaderReplaceData& replace)
{
    const RenderLoopContext& context = loop.m_Context;
    const Matrix4x4f& m = context.worldToCamera;
    const Vector3f center = node.worldAABB.m_Center;
    const float* e = m.GetPtr();
    // Third row of the column-major view matrix applied to the bounds' centre, giving its
    // camera-space z. Points in front of the camera come out negative, which is why
    // distanceAlongView stores -z.
    const float z = e[2] * center.x + e[6] * center.y + e[10] * center.z + e[14];
    // Both forms grow as the object comes nearer, so one sort order serves both. For a centre 5
    // units straight ahead, z is -5: the orthographic key is -5, the perspective key is -25
    // because it is a negated squared distance.
    const float d = context.sortOrthographic ? z : -SqrMagnitude(center - context.cameraPosition);

    BaseRenderer& renderer = *node.renderer;
    const float fudge = renderer.GetSortingFudge();
    const int count = renderer.GetMaterialCount();
    const int staticBatchIndex = renderer.GetStaticBatchIndex();
    const uint8_t lightmapIndex = renderer.GetLightmapIndex();
    for (int i = 0; i < count; ++i)
    {
        Vexel::Material* material = renderer.GetMaterial(i);
        // An empty slot is still drawn, with the default material; it is skipped only when there
        // is no default either.
        if (material == nullptr)
            material = Vexel::Material::GetDefault();
        if (material == nullptr)
            continue;
        Shader* shader = material->GetShader();
        if (shader == nullptr || shader->GetRuntimeShader() == nullptr)
            continue;
        // -1 stays in the entry when no replacement shader is in use, meaning that no sub-shader
        // was picked here.
        int subShader = -1;
        if (replace.replacementShader != nullptr)
        {
            // Without a tag to match, each slot takes the replacement's first sub-shader. With
            // one, the slot's own shader supplies the tag value and the replacement must have a
            // sub-shader carrying that same value, or the slot is left out.
            if (!replace.replacementTagSet)
                subShader = 0;
            else
            {
                const int value = shader->GetRuntimeShader()->GetTag(replace.replacementTagID, true);
                if (value < 0)
                    continue;
                subShader = replace.replacementShader->GetSubShaderWithTagValue(replace.replacementTagID, value);
                if (subShader == -1)
                    continue;
            }
        }
        // A queue set on the material wins, even under shader replacement. A negative value means
        // none is set, and the queue then comes from the shader that will really draw: the
        // replacement's chosen sub-shader, or the material's own shader.
        int queue = material->GetCustomRenderQueue();
        if (queue < 0)
        {
            if (replace.replacementShader != nullptr && replace.replacementShader->GetRuntimeShader() != nullptr)
                queue = replace.replacementShader->GetRuntimeShader()->GetRenderQueue(subShader);
            else
                queue = shader->GetRuntimeShader()->GetRenderQueue();
        }
        // The threshold itself belongs to the transparent list, matching the half-open queue
        // ranges DoRenderLoop sets for its two phases.
        const int list = queue < kQueueIndexMinTransparent ? RenderLoop::kOpaqueList : RenderLoop::kTransparentList;
        RenderObjectData& entry = loop.m_Objects[list].push_back();
        entry.material = material;
        // Stored in 16 signed bits, so queue, subset and sub-shader numbers above 32767 would not
        // survive.
        entry.queueIndex = static_cast<int16_t>(queue);
        entry.subsetIndex = static_cast<int16_t>(renderer.GetSubsetIndex(i));
        entry.subShaderIndex = static_cast<int16_t>(subShader);
        entry.sourceMaterialIndex = static_cast<uint16_t>(i);
        entry.lightmapIndex = lightmapIndex;
        entry.distanceSortPriority = static_cast<uint16_t>(renderer.GetDistanceSortPriority());
        entry.staticBatchIndex = staticBatchIndex;
        // A positive fudge makes the object sort as if it were farther: -25 with a fudge of 10
        // becomes -35. The fudge is in the key's units, so squared distance in perspective and
        // plain distance in orthographic sorting.
        entry.distance = d - fudge;
        entry.distanceAlongView = -z;
        // Points into the cull results' node array, so an entry is usable only while those results
        // live and their nodes stay in place.
        entry.visibleNode = &node;
        entry.shader = replace.replacementShader != nullptr ? replace.replacementShader : shader;
        entry.layeringData = renderer.GetLayeringData();
    }
}
}  // namespace

RenderLoop::RenderLoop(Camera& camera)
{
    m_Context.camera = &camera;
    // The context points back at the loop that contains it, so a bytewise copy of a loop would
    // still refer to the first one.
    m_Context.renderLoop = this;
}

RenderLoop::~RenderLoop() = default;

RenderLoop* CreateRenderLoop(Camera& camera)
{
    // The caller owns the loop and gives it back through DeleteRenderLoop. The camera is held by
    // pointer only and must outlive it.
    return new RenderLoop(camera);
}

void DeleteRenderLoop(RenderLoop* loop)
{
    delete loop;
}

ImageFilters& GetRenderLoopImageFilters(RenderLoop& loop)
{
    return loop.m_ImageFilters;
}

// Refreshes the camera values that AddNodeEntries reads for its sort keys, so it must run before
// any node is added.
void RenderLoop::PrepareFrame(bool skipRenderObjectCallbacks, bool renderingShaderReplace)
{
    Camera& camera = *m_Context.camera;
    m_Context.worldToCamera = camera.GetWorldToCameraMatrix();
    m_Context.cameraPosition = camera.GetPosition();
    m_Context.renderRect = camera.GetRenderRectangle();
    // Mode 2 forces sorting along the view axis and mode 1 sorting by distance from the camera;
    // any other value follows the camera's own projection.
    switch (camera.GetTransparencySortMode())
    {
        case 2: m_Context.sortOrthographic = true; break;
        case 1: m_Context.sortOrthographic = false; break;
        default: m_Context.sortOrthographic = camera.GetOrthographic(); break;
    }
    m_Context.skipRenderObjectCallbacks = skipRenderObjectCallbacks;
    m_Context.renderingShaderReplace = renderingShaderReplace;
    m_Objects[kOpaqueList].resize_uninitialized(0);
    m_Objects[kTransparentList].resize_uninitialized(0);
    // Only the count is reset and nothing is released, so CleanupAfterRenderLoop has to run for
    // one frame before the next is prepared.
    m_TempBufferCount = 0;
}

// Leaves the context pointing at the given cull results. DoRenderLoop clears those pointers when
// it ends; any other caller has to keep the results alive while it uses the loop.
void BuildRenderObjectLists(RenderLoop& loop, CullResults& cullResults, bool skipRenderObjectCallbacks)
{
    RenderLoopContext& context = loop.m_Context;
    context.cullResults = &cullResults;
    context.shadowCullData = cullResults.shadowCullData;
    const ShaderReplaceData& replace = cullResults.shaderReplaceData;
    loop.PrepareFrame(skipRenderObjectCallbacks, replace.replacementShader != nullptr);
    for (const VisibleNode& node : cullResults.nodes)
    {
        // An infinite or NaN inverse scale, such as a zero scale would give, keeps the whole node
        // out of both lists.
        if (!IsFiniteFloat(node.invScale))
            continue;
        AddNodeEntries(loop, node, replace);
    }
}

// Runs the camera's frame in a fixed order: lists, opaque objects by the chosen path, skybox,
// after-opaque filters, then transparent objects over the filtered image. Both phases share the
// context, whose queue range is changed between them.
void DoRenderLoop(RenderLoop& loop, int renderPath, CullResults& cullResults, bool skipRenderObjectCallbacks)
{
    RenderLoopContext& context = loop.m_Context;
    GfxDevice& device = GetGfxDevice();
    WireframeScope wireframe(device);
    BuildRenderObjectLists(loop, cullResults, skipRenderObjectCallbacks);

    const bool linear = GetActiveColorSpace() == 1;
    Camera& camera = *context.camera;
    context.renderQueueStart = 0;
    context.renderQueueEnd = kQueueIndexMinTransparent;
    RenderObjectDataContainer& opaque = loop.m_Objects[RenderLoop::kOpaqueList];
    // Only a pre-pass makes depth textures here.
    RenderTexture* depthTexture = nullptr;
    RenderTexture* depthNormalsTexture = nullptr;
    bool depthWasCopied = false;
    if (renderPath == kRenderPathPrePass)
    {
        // What the pre-pass cannot draw comes back in this list and goes
        // through the forward loop over the lit pre-pass image.
        RenderObjectDataContainer remaining(kMemTempAlloc);
        RenderTexture* mainShadowMap = nullptr;
        DoPrePassRenderLoop(context, opaque, remaining, depthTexture, depthNormalsTexture, mainShadowMap,
                            cullResults.activeLights, linear, &depthWasCopied);
        if (!remaining.empty())
        {
            DoForwardShaderRenderLoop(context, remaining, true, true, mainShadowMap, cullResults.activeLights,
                                      linear, false);
            // Brings the objects the pre-pass handed back into the depth-normals texture. The
            // depth texture itself is skipped by this call.
            UpdateCameraDepthTextures(camera, depthTexture, depthNormalsTexture, remaining, depthWasCopied, true,
                                      true);
        }
    }
    else if (renderPath == kRenderPathForward)
        DoForwardShaderRenderLoop(context, opaque, true, false, nullptr, cullResults.activeLights, linear, true);
    else
        DoForwardVertexRenderLoop(context, opaque, true, cullResults.activeLights, linear, true);

    // The colour-space write conversion is on just for the skybox and is switched off again before
    // the filters run.
    device.SetSRGBWrite(linear);
    camera.RenderSkybox();
    device.SetSRGBWrite(false);

    RenderImageFilters(loop, camera.GetTargetTexture(), true);

    context.renderQueueStart = kQueueIndexMinTransparent;
    context.renderQueueEnd = 5000;
    RenderObjectDataContainer& transparent = loop.m_Objects[RenderLoop::kTransparentList];
    // Only the vertex path keeps its own loop here; transparent objects of the pre-pass path go
    // through the forward shader loop.
    if (renderPath == kRenderPathVertex)
        DoForwardVertexRenderLoop(context, transparent, false, cullResults.activeLights, linear, false);
    else
        DoForwardShaderRenderLoop(context, transparent, false, false, nullptr, cullResults.activeLights, linear,
                                  false);
    // Does nothing on the forward and vertex paths, where depthTexture is still null.
    UpdateCameraDepthTextures(camera, depthTexture, depthNormalsTexture, transparent, depthWasCopied, false, false);

    // The cull results belong to the caller, so the context must not keep pointers to them past
    // this call.
    context.cullResults = nullptr;
    context.shadowCullData = nullptr;
}

void RenderImageFilters(RenderLoop& loop, RenderTexture* targetTexture, bool afterOpaque)
{
    Camera& camera = *loop.m_Context.camera;
    ImageFilters& filters = loop.m_ImageFilters;
    const bool needs = camera.CalculateNeedsToRenderIntoRT();
    const bool any = filters.HasAnyFilters();
    if (any && camera.GetUsesScreenForCompositing(needs))
    {
        // After the opaque phase a grab is needed only if some filter runs at that point;
        // otherwise the null skips the copy.
        RenderTexture* grab = afterOpaque ? (filters.GetAfterOpaqueFilters().empty() ? nullptr
                                                                                     : filters.GetTargetBeforeOpaque())
                                          : filters.GetTargetAfterOpaque(needs, true);
        if (grab != nullptr)
        {
            GetGfxDevice().IgnoreNextUnresolveOnCurrentRenderTarget();
            int viewport[4];
            RectfToViewport(camera.GetCameraRect(false), viewport);
            // The copy is limited to the texture's size: a viewport 1920 wide and a texture 1024
            // wide copy 1024 columns.
            grab->GrabPixels(viewport[0], viewport[1], std::min(grab->GetWidth(), viewport[2]),
                             std::min(grab->GetHeight(), viewport[3]));
            grab->CorrectVerticalTexelSize(false);
        }
    }
    const bool usesScreen = any ? camera.GetUsesScreenForCompositing(needs) : false;
    filters.DoRender(targetTexture, needs, afterOpaque, usesScreen, camera.GetUsingHDR());
    // Later drawing moves to the filters' target, even when there are no filters, since usesScreen
    // is then false. The transparent phase and UpdateCameraDepthTextures follow, and the latter
    // reads the camera's current target, so this has to come first.
    if (afterOpaque && !usesScreen)
        camera.SetCurrentTargetTexture(filters.GetTargetAfterOpaque(needs, false));
}

// Draws objects that came after the pre-pass into the camera's existing depth textures, using
// replacement shaders chosen by the "RenderType" tag. Each part rebinds the render target, so each
// ends with SetupRender to put the camera's own back.
void UpdateCameraDepthTextures(Camera& camera, RenderTexture* depthTexture, RenderTexture* depthNormalsTexture,
                               const RenderObjectDataContainer& objects, bool depthWasCopied, bool skipDepthTexture,
                               bool beforeFinalTarget)
{
    if (depthTexture == nullptr || objects.empty())
        return;
    const int setupFlags =
        beforeFinalTarget ? kRenderFlagSetTarget : kRenderFlagSetTarget | kRenderFlagSetRenderTargetFinal;
    // The objects are tested against the scene's depth, which the pre-pass
    // left in its target; without one there is nothing to test against.
    RenderTexture* target = camera.GetCurrentTargetTexture();
    const int flags = camera.GetDepthTextureFlags();
    Shader* depthShader = GetCameraDepthTextureShader();
    // Bit 1 of the flags asks for the depth texture, bit 2 for depth-normals. A copied depth
    // texture is bound whole and needs no camera target; otherwise its colour surface is paired
    // with the target's depth surface.
    if (!skipDepthTexture && gGraphicsCaps.hasRenderToDepthTexture && (flags & 1) != 0 && depthShader != nullptr &&
        (depthWasCopied || target != nullptr))
    {
        if (depthWasCopied)
            RenderTexture::SetActive(depthTexture, 0, kCubeFaceUnknown, 0);
        else
        {
            RenderSurfaceHandle color = depthTexture->GetColorSurfaceHandle();
            RenderTexture::SetActive(1, &color, target->GetDepthSurfaceHandle(), depthTexture, 0, kCubeFaceUnknown);
        }
        RenderSceneShaderReplacement(objects, depthShader, "RenderType");
        camera.SetupRender(setupFlags);
    }
    Shader* normalsShader = GetCameraDepthNormalsTextureShader();
    // There is no copied case here: depth-normals are always drawn against the target's depth, so
    // a target is required.
    if (depthNormalsTexture != nullptr && (flags & 2) != 0 && normalsShader != nullptr && target != nullptr)
    {
        RenderSurfaceHandle color = depthNormalsTexture->GetColorSurfaceHandle();
        RenderTexture::SetActive(1, &color, target->GetDepthSurfaceHandle(), depthNormalsTexture, 0,
                                 kCubeFaceUnknown);
        RenderSceneShaderReplacement(objects, normalsShader, "RenderType");
        camera.SetupRender(setupFlags);
    }
}

void CleanupAfterRenderLoop(RenderLoop& loop)
{
    RenderBufferManager* buffers = GetRenderBufferManagerPtr();
    for (int i = 0; i < loop.m_TempBufferCount; ++i)
    {
        // With no buffer manager the pointers are simply dropped. Zeroing the count afterwards
        // means a second call releases nothing twice.
        if (buffers != nullptr)
            buffers->ReleaseTempBuffer(loop.m_TempBuffers[i]);
        loop.m_TempBuffers[i] = nullptr;
    }
    loop.m_TempBufferCount = 0;
    Facetry::ClearGrabPassFrameState();
}

// On true the loop takes over releasing the texture, in CleanupAfterRenderLoop. On false nothing
// was stored and the texture remains the caller's to release.
bool AddRenderLoopTempBuffer(RenderLoop* loop, RenderTexture* texture)
{
    if (loop->m_TempBufferCount >= RenderLoop::kMaxTempBuffers)
    {
        ErrorString("Too many temporary render textures in one camera's frame.");
        return false;
    }
    loop->m_TempBuffers[loop->m_TempBufferCount++] = texture;
    return true;
}

void StartRenderLoop()
{
    gInsideRenderLoop = true;
}

void EndRenderLoop()
{
    gInsideRenderLoop = false;
}

bool IsInsideRenderLoop()
{
    return gInsideRenderLoop;
}

void SetObjectScale(GfxDevice& device, float lodFade, float invScale)
{
    device.SetInverseScale(invScale);
    device.GetBuiltinParamValues().SetInstanceVectorParam(kShaderInstanceVecScale,
                                                          Vector4f(0.0f, 0.0f, lodFade, invScale));
    // The keyword holder is a function static, built on the first call and reused for each object
    // after that.
    static const keywords::CachedKeyword lodFadeName("ENABLE_LOD_FADE");
    const int lodFadeKeyword = lodFadeName.Get();
    // An exact comparison: 0.999f itself is the value for "no fade", while 0.5f and even 1.0f turn
    // the keyword on. The keyword is global and keeps its state until the next call, so it must be
    // set for each object drawn.
    if (lodFade == 0.999f)
        g_ShaderKeywords.Disable(lodFadeKeyword);
    else
        g_ShaderKeywords.Enable(lodFadeKeyword);
}
