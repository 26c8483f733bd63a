// The pre-pass render loop: lighting layers and stencil marks, the object
// order, the base pass into the normals buffer, the light buffer (one light
// at a time: its geometry, stencil volume and passes) and the final pass.
#include "Runtime/Camera/RenderLoops/PrePassRenderLoop.h"
#include "Runtime/Camera/RenderLoops/LayeringKey.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "External/facetry/Library/CachedPropertyName.h"
#include "External/facetry/Library/Facetry.h"
#include "External/facetry/Library/IntShader.h"
#include "External/facetry/Library/PropertySheet.h"
#include "External/facetry/Library/ShaderPass.h"
#include "External/facetry/Library/ShaderState.h"
#include "External/facetry/Library/SubShader.h"
#include "External/facetry/Library/TexEnv.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Camera/ComponentHelpers.h"
#include "Runtime/Camera/Culling/CullResults.h"
#include "Runtime/Camera/ImageFilters.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/LightManager.h"
#include "Runtime/Camera/LightProbes.h"
#include "Runtime/Camera/LightmapSettings.h"
#include "Runtime/Camera/MaterialHelpers.h"
#include "Runtime/Camera/ObjectMatrix.h"
#include "Runtime/Camera/RenderLoops/ReplacementRenderLoop.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Camera/Shadows/ShadowMaps.h"
#include "Runtime/Camera/Shadows/ShadowShaderState.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/GfxDevice/BuiltinShaderParamNames.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/BuiltinTextures.h"
#include "Runtime/Graphics/DrawUtil.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Math/ColorSpaceConversion.h"
#include "Runtime/Misc/BuiltinResourceManager.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderKeywords.h"

using Facetry::FastPropertyName;

namespace
{
// The three materials are shared by every camera's loop. Each use takes Get() and checks it for
// null: without the lighting material no light is drawn, without the combining one no
// depth-normals texture is made. CleanupPrePassRenderLoop drops all three.
HiddenMaterial gLightingMaterial("Hidden/Internal-PrePassLighting");
HiddenMaterial gCombineMaterial("Hidden/Internal-CombineDepthNormals");
HiddenMaterial gCollectShadowsMaterial("Hidden/Internal-PrePassCollectShadows");

const int kMeshClassID = 43;

// Null when there is no resource manager or when the resource found is not a mesh. RenderLightGeom
// then draws nothing for that light.
Mesh* BuiltinMesh(const char* name)
{
    BuiltinResourceManager* resources = GetBuiltinResourceManagerPtr();
    return resources != nullptr ? dynamic_cast<Mesh*>(resources->GetResource(kMeshClassID, name)) : nullptr;
}

// Alpha is passed through as it is, since the gamma curve applies to the colour channels alone.
ColorRGBAf ToLinearColor(const ColorRGBAf& c)
{
    return ColorRGBAf(GammaToLinearSpace(c.r), GammaToLinearSpace(c.g), GammaToLinearSpace(c.b), c.a);
}

// The caller owns the result. It either gives it back with ReleaseTempBuffer or hands it to the
// render loop with AddRenderLoopTempBuffer. Null means that no buffer could be had, and each
// caller has to cope with that.
RenderTexture* GetTempTarget(int width, int height, DepthBufferFormat depth, RenderTextureFormat format)
{
    RenderTexture* texture =
        GetRenderBufferManager().GetTempBuffer(width, height, depth, format, 0, kRTReadWriteLinear, 1);
    if (texture == nullptr)
        return nullptr;
    // Nearest filtering makes a lookup return one stored texel. Blending neighbours would mix the
    // normals or depths of different objects along their edges.
    texture->GetSettings().m_FilterMode = kTexFilterNearest;
    texture->ApplySettings();
    if (!texture->IsCreated())
        texture->Create();
    return texture;
}

// Draws into one texture's colour while using another's depth and stencil. This is how the normals
// and light buffers share the target's depth and the stencil marks of the base pass. A null depth
// owner means the back buffer's depth.
void BindColorWithDepth(RenderTexture* color, RenderTexture* depthOwner, RenderTexture* texture, uint32_t flags)
{
    RenderSurfaceHandle colorSurface = color->GetColorSurfaceHandle();
    RenderSurfaceHandle depthSurface =
        depthOwner != nullptr ? depthOwner->GetDepthSurfaceHandle() : GetGfxDevice().GetBackBufferDepthSurface();
    RenderTexture::SetActive(1, &colorSurface, depthSurface, texture, 0, kCubeFaceUnknown, flags);
}

// Clears colour alone. The light buffer is bound together with the target's depth and stencil, and
// clearing those here would wipe the base pass's marks.
void ClearColor(float r, float g, float b, float a)
{
    const float color[4] = {r, g, b, a};
    GetGfxDevice().Clear(kGfxClearColor, color, 1.0f, 0);
}

// Front and back faces get the same function and operations. Mind the argument order: the
// operation for a passed test comes first, then the one for a failed stencil test, then the one
// for a failed depth test. The reference value is not part of the state and is given when the
// state is set.
const DeviceStencilState* StencilState(bool enable, uint8_t readMask, uint8_t writeMask, int func, int pass, int fail,
                                       int zfail)
{
    GfxStencilState state;
    state.stencilEnable = enable;
    state.readMask = readMask;
    state.writeMask = writeMask;
    state.stencilFuncFront = state.stencilFuncBack = func;
    state.stencilPassOpFront = state.stencilPassOpBack = pass;
    state.stencilFailOpFront = state.stencilFailOpBack = fail;
    state.stencilZFailOpFront = state.stencilZFailOpBack = zfail;
    return GetGfxDevice().CreateStencilState(state);
}

// Sets the raster state along with the depth state, so a depth bias left over from earlier drawing
// is reset to zero as well.
void SetDepthAndCull(bool write, int func, int cull)
{
    GfxDevice& device = GetGfxDevice();
    GfxDepthState depth;
    depth.depthWrite = write;
    depth.depthFunc = func;
    device.SetDepthState(device.CreateDepthState(depth));
    GfxRasterState raster;
    raster.cullMode = cull;
    raster.depthBias = 0;
    raster.slopeScaledDepthBias = 0.0f;
    device.SetRasterState(device.CreateRasterState(raster));
}

Matrix4x4f Translation(float x, float y, float z)
{
    Matrix4x4f m;
    m.SetTranslate(Vector3f(x, y, z));
    return m;
}

Matrix4x4f Scaling(float x, float y, float z)
{
    Matrix4x4f m;
    m.SetScale(Vector3f(x, y, z));
    return m;
}

// The left factor is taken by value, so the caller's matrix stays unchanged. The right factor acts
// on a point first: Product(Translation, Scaling) scales and then moves.
Matrix4x4f Product(Matrix4x4f a, const Matrix4x4f& b)
{
    a *= b;
    return a;
}

// The shader's pre-pass sub-shader, or the entry's own choice.
int PrePassSubShader(const RenderObjectData& entry)
{
    if (entry.subShaderIndex != -1)
        return entry.subShaderIndex;
    Facetry::IntShader* runtime = entry.shader != nullptr ? entry.shader->GetRuntimeShader() : nullptr;
    return runtime != nullptr ? runtime->GetSubShaderIndexForPath(3) : -1;
}

// Null when the entry has no shader, the shader has no runtime form or the index is out of range,
// which includes the -1 of PrePassSubShader. RenderBasePass reads null as "leave this object to
// the forward loop"; the other passes skip the object.
const Facetry::SubShader* SubShaderOf(const RenderObjectData& entry, int subShader)
{
    Facetry::IntShader* runtime = entry.shader != nullptr ? entry.shader->GetRuntimeShader() : nullptr;
    if (runtime == nullptr || subShader < 0 || subShader >= static_cast<int>(runtime->GetSubShaders().size()))
        return nullptr;
    return &runtime->GetSubShader(subShader);
}

// The type sits in bits 16 to 23 of the pass options. Options of 0x00050003, for example, give
// type 5.
int PassType(const Facetry::SubShader& sub, int pass)
{
    return static_cast<int>((sub.GetPass(pass)->GetOptions() >> 16) & 0xFF);
}

// Works from the inverted box of EmptyBounds as well: the first box added replaces both
// infinities, and later ones can only widen the result.
void GrowBounds(MinMaxAABB& bounds, const AABB& box)
{
    const Vector3f lo = box.GetMin(), hi = box.GetMax();
    bounds.m_Min = Vector3f(std::min(bounds.m_Min.x, lo.x), std::min(bounds.m_Min.y, lo.y), std::min(bounds.m_Min.z, lo.z));
    bounds.m_Max = Vector3f(std::max(bounds.m_Max.x, hi.x), std::max(bounds.m_Max.y, hi.y), std::max(bounds.m_Max.z, hi.z));
}

// True while nothing has been added since EmptyBounds. RenderLighting then skips the padding and
// RenderLight skips the shadow map, as there is no receiver to fit it to.
bool IsEmptyBounds(const MinMaxAABB& bounds)
{
    const float inf = std::numeric_limits<float>::infinity();
    return (bounds.m_Min.x == inf && bounds.m_Min.y == inf && bounds.m_Min.z == inf) ||
           (bounds.m_Max.x == -inf && bounds.m_Max.y == -inf && bounds.m_Max.z == -inf);
}

MinMaxAABB EmptyBounds()
{
    const float inf = std::numeric_limits<float>::infinity();
    return MinMaxAABB(Vector3f(inf, inf, inf), Vector3f(-inf, -inf, -inf));
}

// Does nothing while the global property sheet does not exist.
void SetGlobalVector(const char* name, const Vector4f& v)
{
    if (Facetry::g_GlobalProperties != nullptr)
        Facetry::g_GlobalProperties->SetVector(FastPropertyName(name), v.x, v.y, v.z, v.w);
}

void SetGlobalFloat(const char* name, float value)
{
    if (Facetry::g_GlobalProperties != nullptr)
        Facetry::g_GlobalProperties->SetFloat(FastPropertyName(name), value);
}

// The distance within which objects receive shadows: the frame's shadow
// record's, else unlimited (a loop driven without culling).
float ShadowDistance(const RenderLoopContext& context)
{
    // With infinity, a comparison such as depth <= distance holds for any finite depth, so no
    // object is ruled out by its distance.
    return context.shadowCullData != nullptr ? context.shadowCullData->shadowDistance
                                             : std::numeric_limits<float>::infinity();
}

// Objects of one state that a batch may continue: set when a batch starts.
struct BatchKey
{
    int transformType = 0;
    const Vexel::Material* material = nullptr;
    const Shader* shader = nullptr;
    int subShader = -1;
    float invScale = 0.0f;
    float lodFade = 0.0f;
    int lightmapIndex = 0;
    Vector4f scaleOffset;

    BatchKey() = default;
    // The material and shader are compared later as pointers, so two equal materials that are
    // separate objects do not share a batch.
    BatchKey(const RenderObjectData& entry, int subShaderIndex, const Vector4f& lightmapScaleOffset)
        : transformType(entry.visibleNode->transformType),
          material(entry.material),
          shader(entry.shader),
          subShader(subShaderIndex),
          invScale(entry.visibleNode->invScale),
          lodFade(entry.visibleNode->lodFade),
          lightmapIndex(entry.lightmapIndex),
          scaleOffset(lightmapScaleOffset)
    {
    }
    // Whether an object of the next key may join the batch this key began:
    // the same state, its level-of-detail fade within the tolerance, and
    // where the pass reads lightmaps the same lightmap placed alike.
    bool TakesNext(const BatchKey& next, float lodFadeTolerance, bool lightmaps) const
    {
        // The float tests are written as a negated "less than", so a NaN ends the batch instead of
        // joining it. With the tolerance of 0.0625 used in the base pass, fades of 0.50 and 0.55
        // may share a batch; with the final pass's 1e-6 they may not.
        if (next.transformType != transformType || next.material != material || next.shader != shader ||
            next.subShader != subShader || !(std::fabs(next.invScale - invScale) < 1e-6f) ||
            !(std::fabs(next.lodFade - lodFade) < lodFadeTolerance))
            return false;
        // The placement is compared bit by bit, so 0.0 and -0.0 count as different. That costs one
        // more batch and no wrong lighting.
        return !lightmaps || (next.lightmapIndex == lightmapIndex &&
                              std::memcmp(&next.scaleOffset, &scaleOffset, sizeof(Vector4f)) == 0);
    }
};

// A run of statically batched objects drawn with one state: an object joins
// the run when it is batched, the run's key takes it and it has the custom
// properties of the object before it; otherwise what was gathered is drawn
// and the object begins a new run.
struct StaticBatchRun
{
    // The key stays that of the run's first object, so small differences cannot add up. With a
    // tolerance of 0.0625 and fades of 0.50, 0.55 and 0.60, the third is measured against 0.50 and
    // begins a new run.
    BatchKey key;
    bool started = false;
    bool havePrevious = false;
    uint32_t previousHash = 0;
    // How many objects joined after the first: 0 for the first, 1 for the second, 2 for the third.
    // The passes also set it back to 0 when the pass or stencil value changes, and skip setting
    // the pass again once it exceeds 1.
    int count = 0;

    // Call this before setting the object's scale, properties or pass. The flush draws what was
    // gathered earlier, and that has to happen while the device still holds the earlier objects'
    // state.
    void Next(BatchRenderer& renderer, const RenderObjectData& entry, const BatchKey& next, uint32_t hash,
              float lodFadeTolerance, bool lightmaps)
    {
        // A static batch index of 0 means the object is not batched, so it begins a run of its own
        // even when its state equals that of the object before it.
        if (entry.staticBatchIndex != 0 && started && havePrevious &&
            key.TakesNext(next, lodFadeTolerance, lightmaps) && hash == previousHash)
        {
            ++count;
            return;
        }
        renderer.Flush();
        key = next;
        started = true;
        count = 0;
    }
    // The object is drawn: the next one is compared with its properties.
    void Drawn(uint32_t hash)
    {
        previousHash = hash;
        havePrevious = true;
    }
};

// The default spot cookie of the level's render settings, looked up again
// when the one kept no longer exists.
Texture* DefaultSpotCookie()
{
    static PPtr<Texture2D> s_Cookie;
    if (Texture2D* cookie = s_Cookie)
        return cookie;
    const RenderSettings* settings = GetRenderSettingsPtr();
    Texture2D* cookie = settings != nullptr ? settings->GetDefaultSpotCookie() : nullptr;
    // A null result is stored too, but it does not stick: the next call finds no cookie and asks
    // the settings again.
    s_Cookie = PPtr<Texture2D>(cookie);
    return cookie;
}

// Half a texel towards each of the four diagonals, for sampling around a pixel. A texture of 1024
// by 512 gives offsets of 0.00048828125 across and 0.0009765625 down, with the signs in the order
// (-,-), (+,-), (-,+), (+,+).
void SetShadowOffsets(BuiltinShaderParamValues& values, const RenderTexture& texture)
{
    const float w = static_cast<float>(texture.GetWidth()), h = static_cast<float>(texture.GetHeight());
    values.SetVectorParam(kShaderVecShadowOffsets0 + 0, Vector4f(-0.5f / w, -0.5f / h, 0, 0));
    values.SetVectorParam(kShaderVecShadowOffsets0 + 1, Vector4f(0.5f / w, -0.5f / h, 0, 0));
    values.SetVectorParam(kShaderVecShadowOffsets0 + 2, Vector4f(-0.5f / w, 0.5f / h, 0, 0));
    values.SetVectorParam(kShaderVecShadowOffsets0 + 3, Vector4f(0.5f / w, 0.5f / h, 0, 0));
}

// Draws the shape that covers a light's pixels: a pyramid for a spot, a sphere for a point light,
// otherwise a quad over its screen rectangle. The material pass, depth, cull and stencil states
// must be set already; RenderLight uses this both for the stencil volume and for the lighting
// passes.
void RenderLightGeom(const RenderLoopContext& context, const ActiveLight& active, const Vector3f& lightPosition,
                     const Matrix4x4f& lightMatrix, bool drawAsQuad)
{
    GfxDevice& device = GetGfxDevice();
    const Light& light = *active.light;
    const ChannelAssigns channels = LightGeometryChannels(device.GetRenderer());
    if (!drawAsQuad && light.GetType() == kLightSpot)
    {
        if (Mesh* pyramid = BuiltinMesh("pyramid.fbx"))
        {
            // Range divided by the cotangent of the half angle is the half width of the cone at
            // its far end. A range of 10 with a half angle of 45 degrees gives 10; with 30 degrees
            // it gives about 5.77.
            const float side = light.GetRange() / light.GetCotanHalfSpotAngle();
            Matrix4x4f matrix = lightMatrix;
            for (int row = 0; row < 3; ++row)
            {
                // The light matrix carries no scale, so its first three columns are unit axes.
                // Columns 0 and 1 take the half width, column 2 the range, and column 3, the
                // position, is left alone.
                matrix.Get(row, 0) *= side;
                matrix.Get(row, 1) *= side;
                matrix.Get(row, 2) *= light.GetRange();
            }
            DrawUtil::DrawMesh(channels, *pyramid, matrix, -1);
        }
        return;
    }
    if (!drawAsQuad && light.GetType() == kLightPoint)
    {
        // A light that covers more than a quarter of the view's height gets the rounder mesh. For
        // smaller ones the pixels wasted by a coarse outline cost less than the extra vertices.
        Mesh* sphere = BuiltinMesh(active.screenRect.height > 0.25f ? "icosphere.fbx" : "icosahedron.fbx");
        if (sphere != nullptr)
            DrawUtil::DrawMesh(channels, *sphere,
                               Product(Translation(lightPosition.x, lightPosition.y, lightPosition.z),
                                       Scaling(light.GetRange(), light.GetRange(), light.GetRange())),
                               -1);
        return;
    }
    Camera& camera = *context.camera;
    // Holds the camera's matrices while the full-screen projection replaces them for the quad.
    DeviceViewProjMatricesState saved(device);
    // A thousandth beyond the near plane, so that rounding does not put the corner points in front
    // of it.
    const float z = camera.GetProjectionNear() * 1.001f;
    const Rectf& r = active.screenRect;
    // The corners run around the rectangle's edge in order, as a quad needs. The rectangle is in
    // viewport units, from 0 to 1 across the view.
    const float corners[4][2] = {{r.x, r.y}, {r.x, r.y + r.height}, {r.x + r.width, r.y + r.height}, {r.x + r.width, r.y}};
    Vector3f points[4];
    for (int i = 0; i < 4; ++i)
        points[i] = camera.ViewportToCameraPoint(Vector3f(corners[i][0], corners[i][1], z));
    LoadFullScreenOrthoMatrix(0.0f, camera.GetProjectionFar(), true, device);
    device.ImmediateBegin(kPrimitiveQuads);
    for (int i = 0; i < 4; ++i)
    {
        // The normal channel carries the camera-space point of the corner. Interpolated over the
        // quad, it gives each pixel its view ray, along which a position can be found from the
        // depth. It is set before the vertex because immediate mode attaches the current values to
        // the vertex that follows.
        device.ImmediateNormal(points[i].x, points[i].y, points[i].z);
        device.ImmediateVertex(corners[i][0], corners[i][1], 0.0f);
    }
    device.ImmediateEnd();
}

// What stays the same for all the lights of one lighting step. Most members point to
// RenderLighting's arguments and locals, so this must not outlive that call.
struct LightStepInputs
{
    const RenderLoopContext* context;
    // The frame's shadow record (null: no shadows in this loop).
    const ShadowCullData* shadowCullData;
    int shadowQuality;
    int lightmapMode;
    // A pointer to the caller's pointer, because the first light drawn creates the buffer and the
    // later ones and the final pass must see it.
    RenderTexture** lightBuffer;
    // May be null, in which case the back buffer's depth and stencil are used.
    RenderTexture* target;
    const DeviceStencilState* disabledStencil;
    const MinMaxAABB* receiverBounds;
    // The camera's matrices as the lighting step found them.
    Matrix4x4f savedView;
    Matrix4x4f savedProjection;
    const Vector4f* lightFade;
    const LightingLayers* layers;
    Vexel::Material* material;
    // Decides the light buffer's format, the value it is cleared to and the pass of the lighting
    // material.
    bool hdr;
};

// The main directional light's shadows gathered on the screen: each
// pixel's depth brought into the shadow map. Returns the screen-sized
// texture (null when none could be made); the map is released.
RenderTexture* CollectPrePassShadows(const LightStepInputs& in, RenderTexture* shadowMap, int shadowType)
{
    GfxDevice& device = GetGfxDevice();
    Camera& camera = *in.context->camera;
    Vexel::Material* collect = gCollectShadowsMaterial.Get();
    // The keywords are set for the gathering here and once more, with other flags, before
    // returning, because the caller draws the light itself next.
    SetShadowsKeywords(kLightDirectional, shadowType, false, false);
    RenderTexture* screen = GetTempTarget(-1, -1, kDepthFormatNone, kRTFormatARGB32);
    if (screen != nullptr)
    {
        RenderTexture::SetActive(screen);
        // This colour remains wherever nothing is drawn over it, including the whole texture when
        // the collecting material is missing.
        ClearColor(1.0f, 0.0f, 1.0f, 0.0f);
        // The depth range of -1 to 100 has to contain the 0.1 at which the quad's vertices are
        // placed.
        LoadFullScreenOrthoMatrix(-1.0f, 100.0f, false, device);
        if (collect != nullptr)
        {
            static const Facetry::CachedPropertyName kShadowMap("_ShadowMapTexture");
            SetMaterialTexture(*collect, kShadowMap, shadowMap);
            collect->SetPass(0);
            Transform* transform = GetTransformOf(camera);
            // The matrix without scale keeps lengths in world units, so a scaled camera object
            // does not stretch the rays. A camera without a transform counts as standing at the
            // origin.
            const Matrix4x4f toCamera =
                transform != nullptr ? transform->GetWorldToLocalMatrixNoScale() : Matrix4x4f::identity;
            const float farPlane = camera.GetFar();
            const float corners[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
            device.ImmediateBegin(kPrimitiveQuads);
            for (const float* corner : corners)
            {
                // Each far-plane corner goes from the viewport to the world and on to camera
                // space. The interpolated ray ends on the far plane, so scaling it by a pixel's
                // linear depth from 0 to 1 gives that pixel's camera-space position.
                const Vector3f ray =
                    toCamera.MultiplyPoint3(camera.ViewportToWorldPoint(Vector3f(corner[0], corner[1], farPlane)));
                device.ImmediateTexCoord(0, corner[0], corner[1], 0.0f);
                device.ImmediateNormal(ray.x, ray.y, ray.z);
                device.ImmediateVertex(corner[0], corner[1], 0.1f);
            }
            device.ImmediateEnd();
        }
    }
    // Released even if no screen texture could be made, so the caller must not touch the map
    // afterwards. RenderLight overwrites its own pointer with the result for that reason.
    GetRenderBufferManager().ReleaseTempBuffer(shadowMap);
    SetShadowsKeywords(kLightDirectional, shadowType, true, true);
    return screen;
}

// Adds one light to the light buffer: parameters first, then the shadow map, an optional stencil
// volume, and one or two passes filtered by the base pass's stencil marks. The shadow texture is
// returned for the main light alone, and the caller then owns it; for other lights it is released
// here and the result is null.
RenderTexture* RenderLight(const LightStepInputs& in, const ActiveLight& active, bool isMainLight)
{
    GfxDevice& device = GetGfxDevice();
    const Light& light = *active.light;
    Vexel::Material& material = *in.material;
    const bool linear = GetActiveColorSpace() == 1;

    // The buffer is made with the first light that is drawn, so a view without lights never pays
    // for a full-sized one. If it cannot be had, this light is skipped and the next one tries
    // again.
    if (*in.lightBuffer == nullptr)
    {
        RenderTexture* buffer = GetTempTarget(-1, -1, kDepthFormatNone,
                                              in.hdr ? device.GetDefaultHDRRTFormat() : kRTFormatARGB32);
        if (buffer == nullptr)
            return nullptr;
        *in.lightBuffer = buffer;
        BindColorWithDepth(buffer, in.target, buffer, RenderTexture::kFlagDontRestoreColor);
        // "No light" is 0 in the HDR buffer and 1 in the other. RenderFinalPass relies on the same
        // rule when it binds a black or white texture for a missing buffer.
        const float v = in.hdr ? 0.0f : 1.0f;
        ClearColor(v, v, v, v);
    }
    light.SetLightKeyword();

    const ColorRGBAf base = linear ? ToLinearColor(light.GetColor()) : light.GetColor();
    // Conversion to linear comes before this factor, so the intensity scales linear light. An
    // intensity of 0.5 leaves the colour as it is, and 1 doubles it. Alpha is scaled as well.
    const float k = light.GetIntensity() * 2.0f;
    const Vector4f color(base.r * k, base.g * k, base.b * k, base.a * k);

    Transform* transform = light.GetGameObjectPtr() != nullptr ? light.GetGameObject().QueryComponent<Transform>() : nullptr;
    const Matrix4x4f localToWorld = transform != nullptr ? transform->GetLocalToWorldMatrixNoScale() : Matrix4x4f::identity;
    // Column 3 of the matrix is the light's position and column 2 its forward axis.
    const Vector3f position(localToWorld.Get(0, 3), localToWorld.Get(1, 3), localToWorld.Get(2, 3));
    const Vector3f forward(localToWorld.Get(0, 2), localToWorld.Get(1, 2), localToWorld.Get(2, 2));
    const Matrix4x4f& worldToLocal = light.GetWorldToLocalMatrix();
    Matrix4x4f lightMatrix = worldToLocal;
    if (light.GetType() == kLightDirectional)
    {
        // Maps light space to cookie coordinates with the light's axis at the centre. For a cookie
        // size of 10, x = -5 becomes 0, x = 0 becomes 0.5 and x = 5 becomes 1. Depth is flattened
        // to 0, since a directional cookie does not change along the light.
        const float inv = 1.0f / light.GetCookieSize();
        lightMatrix = Product(Product(Translation(0.5f, 0.5f, 0.0f), Scaling(inv, inv, 0.0f)), worldToLocal);
    }
    else if (light.GetType() == kLightSpot)
    {
        // Read from right to left: into light space, halve and mirror x and y, project with the
        // cone's angle, then shift. The shift is multiplied by w, so it is exactly 0.5 after the
        // division, and the cone's axis lands in the middle of the cookie.
        Matrix4x4f perspective;
        perspective.SetPerspectiveCotan(light.GetCotanHalfSpotAngle(), 0.0f, light.GetRange());
        lightMatrix = Product(Product(Product(Translation(0.5f, 0.5f, 0.0f), perspective), Scaling(-0.5f, -0.5f, 1.0f)),
                              worldToLocal);
    }
    BuiltinShaderParamValues& values = device.GetBuiltinParamValues();
    values.SetMatrixParam(kShaderMatLightMatrix, lightMatrix);

    static const Facetry::CachedPropertyName kLightTexture0("_LightTexture0");
    Texture* cookie = light.GetCookie();
    if (cookie == nullptr && light.GetType() == kLightSpot)
        cookie = DefaultSpotCookie();
    if (cookie != nullptr)
        SetMaterialTexture(material, kLightTexture0, cookie);

    // A directional light has no bounded shape. A volume that crosses both the near and far planes
    // may lose its front and back faces to clipping, so its screen rectangle is covered instead.
    const bool asQuad = (active.intersectsNear && active.intersectsFar) || light.GetType() == kLightDirectional;
    SetGlobalFloat("_LightAsQuad", asQuad ? 1.0f : 0.0f);
    const float range = light.GetRange();
    // The w value turns a squared distance into a fraction that reaches 1 at the range. For a
    // range of 10 it is 0.01, so a point 5 away gets 25 * 0.01 = 0.25 without a square root.
    SetGlobalVector("_LightPos", Vector4f(position.x, position.y, position.z, 1.0f / (range * range)));
    SetGlobalVector("_LightDir", Vector4f(forward.x, forward.y, forward.z, 0.0f));
    SetGlobalVector("_LightColor", color);
    SetMaterialTexture(material, FastPropertyName("_LightTextureB0"), builtintex::GetAttenuationTexture());

    // The light's shadow map, made just before it is drawn; the main
    // directional light's is gathered on the screen first.
    RenderTexture* shadowTexture = nullptr;
    if (active.shadowedLight != nullptr && in.shadowCullData != nullptr && !IsEmptyBounds(*in.receiverBounds) &&
        in.shadowQuality != 0)
    {
        int shadowType = light.GetShadowSettings().m_Type;
        // Shadow quality 1 turns any shadowed light into type 1. Type 2, the one that is blurred
        // below, needs a higher quality.
        if (in.shadowQuality == 1 && shadowType != 0)
            shadowType = 1;
        SetShadowsKeywords(light.GetType(), shadowType, false, true);
        device.SetViewMatrix(in.context->worldToCamera.GetPtr());
        // The stencil test left by earlier drawing would otherwise also apply to the shadow
        // casters.
        device.SetStencilState(in.disabledStencil, 0);
        device.IgnoreNextUnresolveOnCurrentRenderTarget();
        // Passed to RenderShadowMaps together with the matrices; the split distances and spheres
        // are read from it afterwards for directional lights.
        ShadowCameraData cameraData(*in.shadowCullData);
        Matrix4x4f matrices[4];
        RenderTexture* shadowMap =
            RenderShadowMaps(cameraData, light, Vector2f(active.screenRect.width, active.screenRect.height),
                             *in.receiverBounds, matrices);
        // Without a map the light is still drawn, just unshadowed, so the shadow keywords set
        // above have to go.
        if (shadowMap == nullptr)
            SetNoShadowsKeywords();
        else
        {
            shadowTexture = shadowMap;
            if (light.GetType() == kLightSpot || light.GetType() == kLightDirectional)
                values.SetMatrixParam(kShaderMatWorldToShadow, matrices[0]);
            if (light.GetType() == kLightDirectional)
            {
                // The cascade parameters must be set before the shadows are gathered, because the
                // gathering is what looks up the cascades.
                SetCascadedShadowShaderParams(matrices, cameraData.splitDistances, cameraData.splitSpheres);
                shadowTexture = CollectPrePassShadows(in, shadowMap, shadowType);
                const ShadowSettings& settings = light.GetShadowSettings();
                // Blurring applies to type 2 alone and can be switched off globally. From here on
                // the blurred texture takes the place of the gathered one.
                if (shadowTexture != nullptr && shadowType == 2 && GetSoftShadowsEnabled())
                    shadowTexture = BlurScreenShadowMap(shadowTexture, 2, in.context->camera->GetFar(),
                                                        settings.m_Softness, settings.m_SoftnessFade);
            }
            if (shadowTexture != nullptr)
            {
                // The offsets come from the texture that is finally sampled. For a directional
                // light that is the screen-sized one, not the shadow map.
                SetShadowOffsets(values, *shadowTexture);
                static const Facetry::CachedPropertyName kShadowMapTexture("_ShadowMapTexture");
                SetMaterialTexture(material, kShadowMapTexture, shadowTexture);
            }
            // Flags of 0 here, not the "don't restore" flag used when the buffer was created: it
            // already holds the light of earlier lights, and that has to survive the trip to the
            // shadow map.
            BindColorWithDepth(*in.lightBuffer, in.target, *in.lightBuffer, 0);
        }
        // Shadow maps and the full-screen gathering leave their own matrices behind. The light's
        // geometry needs the camera's again, and the clipping plane values are set again after
        // them.
        device.SetProjectionMatrix(in.savedProjection);
        device.SetViewMatrix(in.savedView.GetPtr());
        SetClippingPlaneShaderProps(device);
        device.SetNormalizationBackface(kNormalizationDisabled, false);
    }
    else
        SetNoShadowsKeywords();

    const int mode = PrePassLightingMode(active);
    // Bit 0x40 is set on objects lit in real time and clear on lightmapped ones. Mode 0 makes one
    // pass and does not test the bit. Other modes first light the objects with the bit, then those
    // without it, unless mode 1 without dual lightmaps stops after the first.
    int selectors[2] = {0, 0};
    int passCount = 1;
    if (mode == 1 && in.lightmapMode != 1)
        selectors[0] = 0x40;
    else if (mode != 0)
    {
        selectors[0] = 0x40;
        selectors[1] = 0;
        passCount = 2;
    }

    // The stencil volume needs a closed shape that no clip plane cuts open, as its counting
    // depends on seeing both the front and the back face. It is limited to mode 0, where a single
    // pass uses the mark and clears it.
    const bool wantsVolume = !active.intersectsNear && !active.intersectsFar && mode == 0 &&
                             (light.GetType() == kLightSpot || light.GetType() == kLightPoint);
    // Without the default material the volume is left out and the light is drawn by its geometry
    // alone.
    Vexel::Material* volumeMaterial = wantsVolume ? Vexel::Material::GetDefault() : nullptr;
    const bool useVolume = volumeMaterial != nullptr;
    int leftOut = 0;
    // Collects the stencil bits of layers this light does not reach. If layer 8 is missing from
    // the mask and was given stencil bit 3, leftOut becomes 0x08. Layers without a stencil bit add
    // nothing.
    if (light.GetCullingMask() != 0xFFFFFFFFu)
    {
        for (int layer = 0; layer < 32; ++layer)
            if ((light.GetCullingMask() & (1u << layer)) == 0 && in.layers->layerToStencil[layer] != -1)
                leftOut |= 1 << in.layers->layerToStencil[layer];
    }

    if (useVolume)
    {
        volumeMaterial->SetPass(0);
        GfxBlendState blend{};
        blend.srcBlend = blend.srcBlendAlpha = kBlendOne;
        blend.dstBlend = blend.dstBlendAlpha = kBlendZero;
        blend.renderTargetWriteMask = 0;
        device.SetBlendState(device.CreateBlendState(blend), 0.0f);
        // Both faces are drawn without depth writes. The volume bit flips whenever a face fails
        // the depth test: a surface in front of the light fails both faces and flips twice, one
        // behind it fails neither, and one inside fails the back face alone. So the bit ends up
        // set inside the volume.
        SetDepthAndCull(false, kFuncLEqual, kCullOff);
        // The write mask keeps the flips away from the base pass's marks. With left-out layers, a
        // pixel whose whole stencil value equals the reference is not marked: for leftOut 0x08
        // that is 0xC8, a real-time object in that layer.
        device.SetStencilState(StencilState(true, 0xFF, kPrePassStencilLightVolume,
                                            leftOut != 0 ? kFuncNotEqual : kFuncAlways, kStencilOpKeep, kStencilOpKeep,
                                            kStencilOpInvert),
                               leftOut | 0xC0);
        RenderLightGeom(*in.context, active, position, localToWorld, false);
        // Colour writes were off while the volume was marked and are turned on again before the
        // light itself is drawn.
        blend.renderTargetWriteMask = 15;
        device.SetBlendState(device.CreateBlendState(blend), 0.0f);
    }

    const Vector4f& fade = *in.lightFade;
    const float strength = light.GetShadowSettings().m_Strength;
    for (int i = 0; i < passCount; ++i)
    {
        // The first pass gets the distance fade in the shadow data and zeros in the lightmap fade.
        // The second pass, over lightmapped objects, swaps them, so its fade goes to the blend
        // with the lightmaps. In both, x of the shadow data is 1 minus the strength: 0.75 gives
        // 0.25.
        if (i == 0 || mode == 0)
        {
            values.SetVectorParam(kShaderVecLightmapFade, Vector4f(fade.x, fade.y, 0.0f, 0.0f));
            values.SetVectorParam(kShaderVecLightShadowData, Vector4f(1.0f - strength, fade.y, fade.z, fade.w));
        }
        else
        {
            values.SetVectorParam(kShaderVecLightmapFade, fade);
            values.SetVectorParam(kShaderVecLightShadowData, Vector4f(1.0f - strength, fade.y, 0.0f, 0.0f));
        }
        // The negative bias makes sampling choose sharper mip levels of the cookie. It is set
        // ahead of SetPass, which puts the material's textures to use.
        if (const Facetry::PropertySheet* sheet = material.GetProperties())
            if (Facetry::TexEnv* env = sheet->GetTexEnv(kLightTexture0))
                env->TextureMipBiasChanged(-8.0f);
        // The second pass is for the HDR buffer. A material with a single pass uses that one for
        // both kinds.
        material.SetPass(material.GetPassCount() >= 2 && in.hdr ? 1 : 0);

        // Bit 0x80 marks any object drawn by the pre-pass, so sky and forward objects fail the
        // test in every mode. The second pass additionally asks for bit 0x20 to be clear.
        int readMask = mode != 0 ? 0xC0 : 0x80;
        if (mode != 0 && i > 0)
            readMask |= 0x20;
        // The reference leaves these bits at 0, so a pixel passes only if it belongs to none of
        // the left-out layers.
        readMask |= leftOut;
        int writeMask = 0xFF;
        int op = kStencilOpKeep;
        // Example for two passes: a real-time object marked 0xC0 equals the first reference, 0xC0,
        // under mask 0xC0. A lightmapped one marked 0x80 fails there, but equals the second
        // reference, 0x80, under mask 0xE0.
        int reference = 0x80 | selectors[i];
        // The light is drawn where the volume bit is set, and the bit is zeroed whether the tests
        // pass or fail. That also clears pixels rejected for their layer, so the next light finds
        // the bit unset. The write mask protects the other marks.
        if (useVolume)
        {
            reference |= kPrePassStencilLightVolume;
            readMask |= kPrePassStencilLightVolume;
            writeMask = kPrePassStencilLightVolume;
            op = kStencilOpZero;
        }
        device.SetStencilState(StencilState(true, static_cast<uint8_t>(readMask), static_cast<uint8_t>(writeMask),
                                            kFuncEqual, op, op, op),
                               reference);
        const bool insideNearOnly = active.intersectsNear && !active.intersectsFar &&
                                    (light.GetType() == kLightSpot || light.GetType() == kLightPoint);
        // With the camera close to or inside the volume, its front faces may be clipped away. The
        // back faces are drawn instead, where they lie behind the surface. In the usual case the
        // front faces are drawn where they are not hidden.
        if (insideNearOnly)
            SetDepthAndCull(false, kFuncGreater, kCullFront);
        else
            SetDepthAndCull(false, kFuncLEqual, kCullBack);
        RenderLightGeom(*in.context, active, position, localToWorld, asQuad);
    }
    // Other lights have finished with their shadows at this point, so the buffer can serve the
    // next light. The main light's texture is kept for the forward objects.
    if (shadowTexture != nullptr && !isMainLight)
    {
        GetRenderBufferManager().ReleaseTempBuffer(shadowTexture);
        shadowTexture = nullptr;
    }
    return shadowTexture;
}
}  // namespace

// The mask holds the layers that at least one light leaves out. The first four get stencil bits 3,
// 2, 1 and 0 in order of layer, and the others stay at -1. A mask of 0x700 gives layer 8 bit 3,
// layer 9 bit 2 and layer 10 bit 1.
LightingLayers::LightingLayers(uint32_t mask) : lightingLayerMask(mask), layerCount(0)
{
    int numbered = 0;
    for (int layer = 0; layer < 32; ++layer)
    {
        layerToStencil[layer] = -1;
        if ((mask & (1u << layer)) == 0)
            continue;
        if (numbered < 4)
            layerToStencil[layer] = 3 - numbered++;
        // Counts the layers beyond the fourth too: with six layers in the mask it is 6, though two
        // of them have no stencil bit.
        ++layerCount;
    }
}

// A chain of keys, each one consulted when those before it are equal. Layering and queue come
// first because they fix the required order; lightmap, static batch and material follow to bring
// equal state together for StaticBatchRun.
bool RenderPrePassObjectSorter::operator()(const RenderObjectData& a, const RenderObjectData& b) const
{
    if (LowHalfOfKey(a.layeringData) != LowHalfOfKey(b.layeringData))
        return LowHalfOfKey(a.layeringData) < LowHalfOfKey(b.layeringData);
    if (HighHalfOfKey(a.layeringData) != HighHalfOfKey(b.layeringData))
        return HighHalfOfKey(a.layeringData) < HighHalfOfKey(b.layeringData);
    if (a.queueIndex != b.queueIndex)
        return a.queueIndex < b.queueIndex;
    if (a.lightmapIndex != b.lightmapIndex)
        return a.lightmapIndex < b.lightmapIndex;
    // Larger indices come first, so batched objects stand together ahead of those with index 0,
    // which cannot join a run.
    if (a.staticBatchIndex != b.staticBatchIndex)
        return a.staticBatchIndex > b.staticBatchIndex;
    if (a.material != b.material)
    {
        // Instance IDs are compared and not addresses, so the order does not depend on where
        // materials lie in memory. A missing material sorts as 0.
        const int ia = a.material != nullptr ? a.material->GetInstanceID() : 0;
        const int ib = b.material != nullptr ? b.material->GetInstanceID() : 0;
        return ia < ib;
    }
    if (a.distance != b.distance)
        return a.distance > b.distance;
    return a.distanceSortPriority > b.distanceSortPriority;
}

// Positions are enough to draw the light shapes. On Metal normals are bound as well, matching the
// quad, which sends a normal with each vertex.
ChannelAssigns LightGeometryChannels(GfxDeviceRenderer renderer)
{
    ChannelAssigns channels;
    channels.Bind(kShaderChannelVertex, kVertexCompVertex);
    if (renderer == kGfxRendererMetal)
        channels.Bind(kShaderChannelNormal, kVertexCompNormal);
    return channels;
}

// RenderLight reads the value as follows: 0 lights all pre-pass objects in one pass; 1 lights just
// the real-time ones, unless dual lightmaps are in use; anything else takes two passes, real-time
// objects first and lightmapped ones second.
int PrePassLightingMode(const ActiveLight& light)
{
    return light.lightmappingForRender;
}

// Both arguments are kept as pointers and must outlive the loop. The list of entries to draw
// starts empty and has to be filled before any pass is run.
PrePassRenderLoop::PrePassRenderLoop(RenderLoopContext& context, RenderObjectDataContainer& objects)
    : m_Context(&context), m_Objects(&objects), m_RenderData(kMemTempAlloc)
{
}

// Fills the light buffer from the base pass's normals, depth and stencil marks, so it must run
// after RenderBasePass and before the stencil is cleared. The buffer pointer is expected to be
// null on entry. The bounds are widened in place.
void PrePassRenderLoop::RenderLighting(const ActiveLights& activeLights, RenderTexture* target,
                                       TextureID depthTextureID, RenderTexture* normalsBuffer,
                                       RenderTexture*& lightBuffer, const Vector4f& lightFade,
                                       const LightingLayers& layers, MinMaxAABB& receiverBounds,
                                       RenderTexture** mainShadowMap)
{
    if (mainShadowMap != nullptr)
        *mainShadowMap = nullptr;
    GfxDevice& device = GetGfxDevice();
    const int shadowQuality = GetShadowQuality().shadows;
    const LightmapSettings* lightmaps = GetLightmapSettingsPtr();
    const int lightmapMode = lightmaps != nullptr ? lightmaps->GetLightmapsMode() : 0;
    // The margin gives flat receivers some thickness: a floor from y = 0 to y = 0 becomes -0.01 to
    // 0.01. Shadow maps are then fitted to a box that has volume.
    if (!IsEmptyBounds(receiverBounds))
    {
        receiverBounds.m_Min = receiverBounds.m_Min - Vector3f(0.01f, 0.01f, 0.01f);
        receiverBounds.m_Max = receiverBounds.m_Max + Vector3f(0.01f, 0.01f, 0.01f);
    }
    Vexel::Material* material = gLightingMaterial.Get();
    const bool hdr = m_Context->camera->GetUsingHDR();

    // The depth is bound by its raw texture ID because it may belong to the target itself. The
    // size is taken from the normals buffer, the texel size and scale from the target.
    if (gGraphicsCaps.hasRenderToDepthTexture && Facetry::g_GlobalProperties != nullptr && target != nullptr &&
        normalsBuffer != nullptr)
        Facetry::g_GlobalProperties->SetRectTextureID(FastPropertyName("_CameraDepthTexture"), depthTextureID,
                                                      normalsBuffer->GetWidth(), normalsBuffer->GetHeight(),
                                                      target->GetTexelSizeX(), target->GetTexelSizeY(),
                                                      target->GetUVScaleX(), target->GetUVScaleY());
    if (normalsBuffer != nullptr)
        SetGlobalTexture(FastPropertyName("_CameraNormalsTexture"), normalsBuffer);

    const bool wireframe = device.GetWireframe();
    // Lights must fill their shapes even when the scene is shown as wireframe. The setting is put
    // back at the end.
    device.SetWireframe(false);
    device.SetNormalizationBackface(kNormalizationDisabled, false);
    const DeviceStencilState* disabled =
        StencilState(false, 0xFF, 0xFF, kFuncAlways, kStencilOpKeep, kStencilOpKeep, kStencilOpKeep);
    {
        const Matrix4x4f savedView(device.GetViewMatrix());
        const Matrix4x4f savedProjection(device.GetProjectionMatrix());
        DeviceMVPMatricesState savedMatrices(device);
        device.SetWorldMatrix(Matrix4x4f::identity.GetPtr());
        if (material != nullptr)
        {
            // The values are matched to the members of LightStepInputs by position, so a member
            // added or moved there has to be added or moved here too.
            const LightStepInputs inputs{m_Context,     m_Context->shadowCullData,
                                         shadowQuality, lightmapMode,
                                         &lightBuffer,  target,
                                         disabled,      &receiverBounds,
                                         savedView,     savedProjection,
                                         &lightFade,    &layers,
                                         material,      hdr};
            const size_t count = activeLights.lights.size();
            // The main light is at index 0. It is left out of this loop and drawn last, and the
            // visibility flag is tested for the other lights alone.
            const size_t first = activeLights.hasMainLight ? 1 : 0;
            for (size_t i = first; i < count; ++i)
                if (activeLights.lights[i].isVisibleInPrepass)
                    RenderLight(inputs, activeLights.lights[i], false);
            if (activeLights.hasMainLight && count > 0)
            {
                RenderTexture* shadow = RenderLight(inputs, activeLights.lights[0], true);
                if (shadow != nullptr)
                {
                    // The render loop takes over the texture here and releases it later. The
                    // pointer given to the caller is borrowed and must not be released by it.
                    AddRenderLoopTempBuffer(m_Context->renderLoop, shadow);
                    if (mainShadowMap != nullptr)
                        *mainShadowMap = shadow;
                }
            }
        }
        // Keywords are global. Without this the last light's shadow variant would also be chosen
        // for the shaders of the final pass.
        SetNoShadowsKeywords();
        // The last two parts carry the distance fade for dual lightmaps, which is lightmap mode 1.
        // In other modes they are fixed at 1, so the lightmaps do not change with distance.
        const Vector4f dual = lightmapMode == 1 ? lightFade : Vector4f(lightFade.x, lightFade.y, 1.0f, 1.0f);
        device.GetBuiltinParamValues().SetVectorParam(kShaderVecLightmapFade, dual);
        device.SetStencilState(disabled, 0);
        // No light was drawn, so a small buffer of "no light" is enough: every lookup returns the
        // same value whatever the size. If this fails too, the final pass binds a built-in
        // texture.
        if (lightBuffer == nullptr)
        {
            lightBuffer = GetTempTarget(16, 16, kDepthFormatNone, kRTFormatARGB32);
            if (lightBuffer != nullptr)
            {
                RenderTexture::SetActive(lightBuffer);
                const float v = hdr ? 0.0f : 1.0f;
                ClearColor(v, v, v, v);
                // The target's depth is left while this small buffer is active and is bound again
                // in the final pass with its contents still needed.
                if (target != nullptr)
                    device.IgnoreNextUnresolveOnRS(target->GetDepthSurfaceHandle());
            }
        }
    }
    device.SetWireframe(wireframe);
}

// Draws the base passes into a new normals buffer and marks each pixel's stencil with what the
// lights must know: real-time or lightmapped, beyond the shadow distance, and its layer. Objects
// without a pre-pass sub-shader go to the remaining list. Returns null if no buffer could be made;
// otherwise the buffer belongs to the render loop.
RenderTexture* PrePassRenderLoop::RenderBasePass(RenderTexture* target, const LightingLayers& layers,
                                                 RenderObjectDataContainer& remaining, MinMaxAABB& receiverBounds)
{
    GfxDevice& device = GetGfxDevice();
    Camera& camera = *m_Context->camera;
    const float shadowDistance = ShadowDistance(*m_Context);
    device.SetNormalizationBackface(kNormalizationDisabled, false);
    // The mark is written when the pixel passes the depth test and kept otherwise, so in the end
    // it describes the nearest object. The write mask leaves the other stencil bits alone.
    const DeviceStencilState* stencil = StencilState(true, 0xFF, kPrePassStencilBaseWriteMask, kFuncAlways,
                                                     kStencilOpReplace, kStencilOpKeep, kStencilOpKeep);

    RenderTexture* normals = GetTempTarget(-1, -1, kDepthFormatNone, kRTFormatARGB32);
    if (normals == nullptr)
        return nullptr;
    // A camera that clears nothing draws over what is already there, so its depth must survive and
    // hide new objects correctly. The normals are cleared in both cases.
    const bool keepDepth = camera.GetClearFlags() == kCameraClearNothing;
    BindColorWithDepth(normals, target, normals, keepDepth ? 4 : 12);
    AddRenderLoopTempBuffer(m_Context->renderLoop, normals);
    const float clear[4] = {0, 0, 0, 0};
    device.Clear(keepDepth ? kGfxClearColor : kGfxClearAll, clear, 1.0f, 0);
    device.SetViewMatrix(m_Context->worldToCamera.GetPtr());

    // Probe-lit objects are marked with the lightmapped ones, except where
    // dual lightmaps light them in real time.
    const LightmapSettings* lightmaps = GetLightmapSettingsPtr();
    const LightProbes* probes = GetLightProbes();
    const bool markProbes =
        probes != nullptr && probes->GetCount() > 0 && (lightmaps == nullptr || lightmaps->GetLightmapsMode() != 1);

    // A first guess of one object in sixteen, or 100 for 1600. The list still grows if more are
    // left over.
    remaining.reserve(m_Objects->size() / 16);
    const Matrix4x4f& view = m_Context->worldToCamera;
    int lastPass = -1, lastReference = -1;
    StaticBatchRun run;
    const ChannelAssigns* channels = nullptr;
    for (const PrePassRenderData& data : m_RenderData)
    {
        const RenderObjectData& entry = (*m_Objects)[data.roIndex];
        const VisibleNode& node = *entry.visibleNode;
        BaseRenderer& renderer = *node.renderer;
        const int subShader = PrePassSubShader(entry);
        const Vector3f& c = node.worldAABB.m_Center;
        const Vector3f& e = node.worldAABB.m_Extent;
        // The third row of the view matrix gives the centre's depth, negated because the camera
        // looks along negative z. Subtracting the extents projected onto that axis gives the box's
        // nearest depth. With a centre 105 ahead, an extent of 10 along the view and a shadow
        // distance of 100, the nearest depth is 95, so the object still counts as in range.
        const float depth = -(view.Get(2, 0) * c.x + view.Get(2, 1) * c.y + view.Get(2, 2) * c.z + view.Get(2, 3));
        const float nearest = depth - (std::fabs(view.Get(2, 0)) * e.x + std::fabs(view.Get(2, 1)) * e.y +
                                       std::fabs(view.Get(2, 2)) * e.z);
        const bool withinRange = depth <= shadowDistance || nearest <= shadowDistance;
        const bool receiver = withinRange && renderer.GetReceiveShadows();
        const Facetry::SubShader* sub = SubShaderOf(entry, subShader);
        if (sub == nullptr)
        {
            // The forward loop draws this object, but it can still receive the main light's
            // shadows, so the shadow map has to cover it.
            if (receiver)
                GrowBounds(receiverBounds, node.worldAABB);
            remaining.push_back(entry);
            continue;
        }
        const uint32_t hash = renderer.GetCustomPropertiesHash();
        // The base pass reads no lightmaps, so a fixed placement is used and lightmaps do not
        // split its runs.
        const BatchKey key(entry, subShader, Vector4f(1, 1, 0, 0));
        run.Next(m_BatchRenderer, entry, key, hash, 0.0625f, false);
        SetObjectScale(device, node.lodFade, node.invScale);
        if (const MaterialPropertyBlock* properties = renderer.GetCustomProperties())
            device.SetMaterialProperties(*properties);
        renderer.ApplyCustomProperties(*entry.material, entry.shader, subShader);

        // 0xC0 marks an object lit in real time. 0x80 drops bit 0x40, and lights with a mode other
        // than 0 then treat the object as lightmapped.
        int base = 0xC0;
        if (markProbes && RendererUsesLightProbes(renderer))
            base = 0x80;
        if (sub->GetValidPassCount() > 0)
        {
            if (renderer.IsLightmappedForRendering())
                base = 0x80;
            if (!withinRange)
                base |= kPrePassStencilBeyondShadows;
        }
        const int layer = renderer.GetLayer();
        for (int pass = 0; pass < sub->GetValidPassCount(); ++pass)
        {
            if (PassType(*sub, pass) != Facetry::kPassPrepassBase)
                continue;
            int reference = base;
            // A real-time object in a layer with stencil bit 3 gets 0xC0 | 0x08 = 0xC8. A light
            // that leaves this layer out tests that bit and skips the pixel.
            if (layer >= 0 && layer < 32 && layers.layerToStencil[layer] != -1)
                reference |= 1 << layers.layerToStencil[layer];
            if (pass == lastPass && reference == lastReference)
            {
                // A run of one state: set again while it holds one object,
                // else the channels of its first stay.
                if (run.count <= 1)
                {
                    device.SetStencilState(stencil, reference);
                    channels = entry.material->SetPassWithShader(pass, entry.shader, subShader);
                }
            }
            else
            {
                // What was gathered belongs to the old pass and stencil value, so it is drawn
                // before either changes.
                m_BatchRenderer.Flush();
                run.count = 0;
                device.SetStencilState(stencil, reference);
                channels = entry.material->SetPassWithShader(pass, entry.shader, subShader);
                lastReference = reference;
            }
            if (receiver)
                GrowBounds(receiverBounds, node.worldAABB);
            // Without channels there is nothing to feed the pass with, so the object is not added.
            if (channels != nullptr)
                m_BatchRenderer.Add(&renderer, entry.subsetIndex, channels, node.worldMatrix, node.transformType);
            lastPass = pass;
        }
        run.Drawn(hash);
    }
    // The last run is still waiting in the batch renderer and needs the stencil state and target
    // that are set now.
    m_BatchRenderer.Flush();
    return normals;
}

// Draws the base passes once more for their depth alone. The caller must have bound and cleared
// the target and set the view matrix. Objects are drawn one by one without batching, so no flush
// is needed.
void PrePassRenderLoop::RenderDepthOnly()
{
    GfxDevice& device = GetGfxDevice();
    for (const PrePassRenderData& data : m_RenderData)
    {
        const RenderObjectData& entry = (*m_Objects)[data.roIndex];
        Facetry::IntShader* runtime = entry.shader != nullptr ? entry.shader->GetRuntimeShader() : nullptr;
        const int subShader = runtime != nullptr ? runtime->GetSubShaderIndexForPath(3) : -1;
        const Facetry::SubShader* sub = SubShaderOf(entry, subShader);
        if (sub == nullptr)
            continue;
        const VisibleNode& node = *entry.visibleNode;
        BaseRenderer& renderer = *node.renderer;
        SetObjectScale(device, node.lodFade, node.invScale);
        if (const MaterialPropertyBlock* properties = renderer.GetCustomProperties())
            device.SetMaterialProperties(*properties);
        renderer.ApplyCustomProperties(*entry.material, entry.shader, subShader);
        for (int pass = 0; pass < sub->GetValidPassCount(); ++pass)
        {
            if (PassType(*sub, pass) != Facetry::kPassPrepassBase)
                continue;
            const ChannelAssigns* channels = entry.material->SetPassWithShader(pass, entry.shader, subShader);
            if (channels == nullptr)
                continue;
            SetupObjectMatrix(node.worldMatrix, node.transformType);
            renderer.Render(entry.subsetIndex, *channels);
        }
    }
}

// Draws the objects into the camera's target a second time, now with their materials, taking the
// light from the light buffer and adding lightmaps, probes and ambient light. RenderLighting must
// have finished before.
void PrePassRenderLoop::RenderFinalPass(RenderTexture* target, RenderTexture* lightBuffer, bool hdr,
                                        bool linearLighting)
{
    GfxDevice& device = GetGfxDevice();
    device.SetNormalizationBackface(kNormalizationDisabled, false);
    RenderTexture::SetActive(target);
    // The hardware converts to sRGB on writing when lighting is linear and the target stores sRGB.
    // An HDR target keeps linear values, and the back buffer, a null target, is taken as sRGB.
    const bool sRGBWrite = !hdr && linearLighting && (target == nullptr || target->GetSRGBReadWrite());
    device.SetSRGBWrite(sRGBWrite);
    m_Context->camera->ClearNoSkybox(true);
    if (lightBuffer != nullptr)
        lightBuffer->SetGlobalProperty("_LightBuffer");
    else
        SetGlobalTexture(FastPropertyName("_LightBuffer"),
                         hdr ? builtintex::GetBlackTexture() : builtintex::GetWhiteTexture());
    static const int hdrKeyword = keywords::Create("HDR_LIGHT_PREPASS_ON");
    // Both cases are set explicitly, because the keyword is global and another camera may have
    // left it the other way.
    if (hdr)
        g_ShaderKeywords.Enable(hdrKeyword);
    else
        g_ShaderKeywords.Disable(hdrKeyword);

    const LightProbes* probes = GetLightProbes();
    const bool probeLighting = probes != nullptr && probes->GetCount() > 0;
    ColorRGBAf ambient(0, 0, 0, 1);
    if (const RenderSettings* settings = GetRenderSettingsPtr())
        ambient = settings->GetAmbientLight();
    if (linearLighting)
        ambient = ToLinearColor(ambient);
    device.SetViewMatrix(m_Context->worldToCamera.GetPtr());
    const LightmapSettings* lightmaps = GetLightmapSettingsPtr();
    const ChannelAssigns* channels = nullptr;
    int lastPass = -1;
    StaticBatchRun run;
    for (const PrePassRenderData& data : m_RenderData)
    {
        const RenderObjectData& entry = (*m_Objects)[data.roIndex];
        const int subShader = PrePassSubShader(entry);
        const Facetry::SubShader* sub = SubShaderOf(entry, subShader);
        if (sub == nullptr)
            continue;
        const VisibleNode& node = *entry.visibleNode;
        BaseRenderer& renderer = *node.renderer;
        // Statically batched objects all use the same neutral placement, so the run's comparison
        // of placements does not separate them.
        const Vector4f scaleOffset = entry.staticBatchIndex != 0 ? Vector4f(1, 1, 0, 0) : renderer.GetLightmapST();
        const uint32_t hash = renderer.GetCustomPropertiesHash();
        const BatchKey key(entry, subShader, scaleOffset);
        run.Next(m_BatchRenderer, entry, key, hash, 1e-6f, true);
        SetObjectScale(device, node.lodFade, node.invScale);
        if (const MaterialPropertyBlock* properties = renderer.GetCustomProperties())
            device.SetMaterialProperties(*properties);
        renderer.ApplyCustomProperties(*entry.material, entry.shader, subShader);
        for (int pass = 0; pass < sub->GetValidPassCount(); ++pass)
        {
            if (PassType(*sub, pass) != Facetry::kPassPrepassFinal)
                continue;
            // Lightmaps, probe light and the pass are set for a run's first and second object and
            // whenever the pass changes. From the third on, the state and channels already set are
            // used again.
            if (pass != lastPass || run.count <= 1)
            {
                if (pass != lastPass)
                {
                    m_BatchRenderer.Flush();
                    run.count = 0;
                }
                if (lightmaps != nullptr)
                    SetupObjectLightmaps(*lightmaps, entry.lightmapIndex, scaleOffset, false);
                float sh[9][3] = {};
                // Without probes all coefficients stay zero and the object gets the ambient colour
                // alone.
                if (probeLighting && RendererUsesLightProbes(renderer))
                    AddLightProbeCoefficients(renderer, node.worldAABB, &sh[0][0]);
                // Ambient light goes into the constant coefficient, so it is the same in all
                // directions. An ambient red of 0.2 adds about 0.709. The indexing relies on r, g
                // and b lying next to each other in the colour.
                for (int c = 0; c < 3; ++c)
                    sh[0][c] += (&ambient.r)[c] * 3.5449078f;
                SetSHConstants(sh, device.GetBuiltinParamValues());
                channels = entry.material->SetPassWithShader(pass, entry.shader, subShader);
            }
            if (channels != nullptr)
                m_BatchRenderer.Add(&renderer, entry.subsetIndex, channels, node.worldMatrix, node.transformType);
            lastPass = pass;
        }
        run.Drawn(hash);
    }
    // The last run has to be drawn before sRGB writing is turned off, or its colours would be
    // stored differently from the rest.
    m_BatchRenderer.Flush();
    device.SetSRGBWrite(false);
}

namespace
{
// The depth of the objects the pre-pass leaves to the forward loop, added
// to the depth the lights and the camera's depth texture read: all of them
// when the camera asks for a depth texture, else the shadow receivers
// among them for the main directional light's shadows.
void RenderRemainingDepth(const Camera& camera, const RenderObjectDataContainer& remaining,
                          const ActiveLights& activeLights, RenderTexture* colorOwner, RenderTexture* depthOwner,
                          RenderTexture* target)
{
    // Leaves when the platform cannot render to a depth texture or when the base pass made no
    // normals buffer, whose colour surface is needed for binding.
    if (!gGraphicsCaps.hasRenderToDepthTexture || colorOwner == nullptr)
        return;
    const bool depthTexture = (camera.GetDepthTextureFlags() & 1) != 0;
    // Only a shadowed directional main light needs this, since its shadows are gathered per pixel
    // from the depth and forward objects must be found there.
    const bool mainShadows = activeLights.hasMainLight && !activeLights.lights.empty() &&
                             activeLights.lights[0].light != nullptr &&
                             activeLights.lights[0].light->GetType() == kLightDirectional &&
                             activeLights.lights[0].light->GetShadowSettings().m_Type != 0;
    if (!depthTexture && !mainShadows)
        return;
    Shader* shader = GetCameraDepthTextureShader();
    if (remaining.empty() || shader == nullptr)
        return;
    RenderObjectDataContainer receivers(kMemTempAlloc);
    if (!depthTexture)
    {
        for (const RenderObjectData& entry : remaining)
        {
            const Facetry::IntShader* runtime = entry.shader != nullptr ? entry.shader->GetRuntimeShader() : nullptr;
            // An object counts if it receives shadows and its shader has a sub-shader for path 2.
            // If none does, the target is not switched at all.
            if (entry.visibleNode->renderer->GetReceiveShadows() && runtime != nullptr &&
                runtime->GetSubShaderIndexForPath(2) != -1)
                receivers.push_back(entry);
        }
        if (receivers.empty())
            return;
    }
    RenderSurfaceHandle color = colorOwner->GetColorSurfaceHandle();
    const RenderSurfaceHandle depth =
        depthOwner != nullptr ? depthOwner->GetDepthSurfaceHandle() : GetGfxDevice().GetBackBufferDepthSurface();
    // Bound with flags of 0 and no clear, so the new depth joins what the pre-pass objects wrote.
    RenderTexture::SetActive(1, &color, depth, target, 0, kCubeFaceUnknown, 0);
    RenderSceneShaderReplacement(depthTexture ? remaining : receivers, shader, "RenderType");
}
}  // namespace

// The order is fixed: sort, base pass, depth of the remaining objects, depth copy, lighting, final
// pass, and last the depth-normals texture. The textures handed back belong to the render loop and
// may be null. The copy flag tells the caller that the depth is in a texture of its own and not in
// the target.
void DoPrePassRenderLoop(RenderLoopContext& context, RenderObjectDataContainer& objects,
                         RenderObjectDataContainer& remaining, RenderTexture*& depthTexture,
                         RenderTexture*& depthNormalsTexture, RenderTexture*& mainShadowMap,
                         const ActiveLights& activeLights, bool linearLighting, bool* depthWasCopied)
{
    depthTexture = depthNormalsTexture = mainShadowMap = nullptr;
    if (depthWasCopied != nullptr)
        *depthWasCopied = false;
    GfxDevice& device = GetGfxDevice();
    Camera& camera = *context.camera;
    PrePassRenderLoop loop(context, objects);
    const size_t count = objects.size();
    loop.m_RenderData.reserve(count);
    // The entries are positions, not objects, so it does not matter that the objects are sorted
    // afterwards: position 0 then names whichever object came first.
    for (size_t i = 0; i < count; ++i)
        loop.m_RenderData.push_back(PrePassRenderData{static_cast<int>(i)});
    if (count > 0)
        std::sort(objects.begin(), objects.end(), RenderPrePassObjectSorter());

    BuiltinShaderParamValues& values = device.GetBuiltinParamValues();
    Vector4f fade, fadeCenter;
    CalculateLightShadowFade(camera, 1.0f, fade, fadeCenter);
    values.SetVectorParam(kShaderVecLightmapFade, fade);
    values.SetVectorParam(kShaderVecShadowFadeCenterAndType, fadeCenter);
    ColorRGBAf ambient(0, 0, 0, 1);
    if (const RenderSettings* settings = GetRenderSettingsPtr())
        ambient = settings->GetAmbientLight();
    if (GetActiveColorSpace() == 1)
        ambient = ToLinearColor(ambient);
    values.SetVectorParam(kShaderVecAmbient, Vector4f(ambient.r, ambient.g, ambient.b, ambient.a));

    RenderTexture* target = camera.GetCurrentTargetTexture();
    if (target != nullptr && !target->IsCreated())
        target->Create();

    // Intersecting the masks leaves the layers that all lights reach; the complement is those some
    // light leaves out. Masks 0xFFFFFFFF and 0xFFFFFEFF give 0x100, which is layer 8. A mask of 0
    // is skipped, as it would mark every layer for a light that reaches none.
    uint32_t kept = 0xFFFFFFFFu;
    for (Light* light = GetLightManager().GetFirstLight(); light != nullptr; light = light->m_ListNext)
        if (light->GetCullingMask() != 0)
            kept &= light->GetCullingMask();
    const LightingLayers layers(GetLightManager().GetFirstLight() != nullptr ? ~kept : 0u);

    // The loop's own stencil marks; shaders' stencil settings wait until
    // the lighting is done.
    Facetry::g_GlobalAllowShaderStencil = false;
    MinMaxAABB receiverBounds = EmptyBounds();
    RenderTexture* normals = loop.RenderBasePass(target, layers, remaining, receiverBounds);
    depthTexture = normals;

    // By default the lights read the target's own depth through its secondary texture. The
    // branches below replace the ID where the platform needs a separate depth texture.
    TextureID depthID = target != nullptr ? target->GetSecondaryTextureID() : TextureID();
    // Whose colour and depth surfaces the forward objects' depth goes to.
    RenderTexture* depthColorOwner = normals;
    RenderTexture* depthOwner = target;
    const GfxDeviceRenderer renderer = device.GetRenderer();
    const bool es2 = renderer == kGfxRendererOpenGLES20 || renderer == kGfxRendererOpenGLES20Mobile;
    if (es2)
    {
        // No depth resolve: the pre-pass objects are drawn once more into a
        // depth texture of their own.
        if (RenderTexture* depth = GetTempTarget(-1, -1, kDepthFormat24, kRTFormatDepth))
        {
            RenderTexture::SetActive(depth);
            AddRenderLoopTempBuffer(context.renderLoop, depth);
            const float clear[4] = {0, 0, 0, 0};
            device.Clear(kGfxClearAll, clear, 1.0f, 0);
            device.SetViewMatrix(context.worldToCamera.GetPtr());
            loop.RenderDepthOnly();
            depthTexture = depth;
            depthID = depth->GetTextureID();
            // The remaining objects' depth must go to this texture as well, since the lights now
            // read it in place of the target's.
            depthColorOwner = depth;
            depthOwner = depth;
            if (depthWasCopied != nullptr)
                *depthWasCopied = true;
        }
    }
    // Must come before the depth is copied below, or the copy would lack the forward objects and
    // they would get no gathered shadows.
    RenderRemainingDepth(camera, remaining, activeLights, depthColorOwner, depthOwner, target);
    // During lighting the target's depth and stencil stay bound for testing while the shader reads
    // the depth. Reading a surface that is also bound is undefined in OpenGL ES, so the lights get
    // a copy.
    if (renderer == kGfxRendererOpenGLES30 && target != nullptr)
    {
        if (RenderTexture* copy =
                GetRenderBufferManager().GetTempBuffer(-1, -1, target->GetDepthFormat(), kRTFormatDepth,
                                                       RenderBufferManager::kRBDepthSurfaceFlag, kRTReadWriteLinear, 1))
        {
            copy->GetSettings().m_FilterMode = kTexFilterNearest;
            copy->ApplySettings();
            if (!copy->IsCreated())
                copy->Create();
            AddRenderLoopTempBuffer(context.renderLoop, copy);
            device.ResolveDepthIntoTexture(copy->GetColorSurfaceHandle(), copy->GetDepthSurfaceHandle());
            depthTexture = copy;
            depthID = copy->GetTextureID();
            if (depthWasCopied != nullptr)
                *depthWasCopied = true;
        }
    }

    RenderTexture* lightBuffer = nullptr;
    loop.RenderLighting(activeLights, target, depthID, normals, lightBuffer, fade, layers, receiverBounds,
                        &mainShadowMap);
    Facetry::g_GlobalAllowShaderStencil = true;
    // The base pass's marks have served their purpose. Clearing them lets materials that use the
    // stencil themselves start from 0.
    if (camera.GetClearStencilAfterLightingPass())
    {
        const float none[4] = {0, 0, 0, 0};
        device.Clear(kGfxClearStencil, none, 1.0f, 0);
    }
    loop.RenderFinalPass(target, lightBuffer, camera.GetUsingHDR(), linearLighting);
    if (lightBuffer != nullptr)
    {
        // The buffer is read no more: its surfaces lose the hints that
        // would keep or load their contents.
        device.SetSurfaceFlags(lightBuffer->GetColorSurfaceHandle(), 0, ~3u);
        device.SetSurfaceFlags(lightBuffer->GetDepthSurfaceHandle(), 0, ~3u);
        // The render loop takes over the light buffer here, after the final pass has read it.
        AddRenderLoopTempBuffer(context.renderLoop, lightBuffer);
    }

    if ((camera.GetDepthTextureFlags() & 2) != 0)
    {
        if (Vexel::Material* combine = gCombineMaterial.Get())
        {
            RenderTexture* depthNormals = GetTempTarget(-1, -1, kDepthFormatNone, kRTFormatARGB32);
            if (depthNormals != nullptr)
            {
                RenderTexture::SetActive(depthNormals);
                ClearColor(0.5f, 0.5f, 1.0f, 1.0f);
                // There is no source texture: the material takes its input from the globally set
                // depth and normals, so this has to come after the lighting step that sets them.
                ImageFilters::Blit(nullptr, depthNormals, combine, 0, false);
                AddRenderLoopTempBuffer(context.renderLoop, depthNormals);
                depthNormals->SetGlobalProperty("_CameraDepthNormalsTexture");
                depthNormalsTexture = depthNormals;
                // The blit left the depth-normals texture active, and whatever is drawn next
                // expects the camera's target.
                RenderTexture::SetActive(target);
            }
        }
    }
    // Full-screen drawing may have changed the view matrix, so the camera's is set again for the
    // loops that follow.
    device.SetViewMatrix(context.worldToCamera.GetPtr());
    device.SetNormalizationBackface(kNormalizationDisabled, false);
}

void CleanupPrePassRenderLoop()
{
    gLightingMaterial.Forget();
    gCombineMaterial.Forget();
    gCollectShadowsMaterial.Forget();
}
