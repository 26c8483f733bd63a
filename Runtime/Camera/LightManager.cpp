// The light manager's list of lights and the per-object light selection
// of the forward loop.
#include "Runtime/Camera/LightManager.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "External/facetry/Library/Facetry.h"
#include "Runtime/Camera/Culling/CullResults.h"
#include "Runtime/GfxDevice/BuiltinShaderParamNames.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Math/ColorSpaceConversion.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Shaders/ShaderKeywords.h"

#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/LightProbes.h"

// Keeps the enabled lights in an intrusive doubly linked list and, for each drawn object, chooses
// how its lights are applied. Selection scores the object's active lights by importance, sorts
// them, then appends the result to a byte buffer, either as a ForwardLightsBlock followed by light
// pointers or as a count followed by pointers. The Setup methods later read that data back and
// load it into built-in shader values or fixed-function lights. The selection and set-up methods
// are static and do not touch the list. The two halves share conventions: the order of the
// pointers, the two blend factors and the signs of the harmonics.
LightManager& GetLightManager()
{
    static LightManager manager;
    return manager;
}

// Appends at the tail, so walks see lights in the order they were added. The light's own flag
// makes a second add a no-op; without it, relinking a listed light would break the chain. The list
// does not own its lights.
void LightManager::AddLight(Light* light)
{
    if (light->IsInLightList())
        return;
    light->m_ListPrev = m_Last;
    light->m_ListNext = nullptr;
    if (m_Last != nullptr)
        m_Last->m_ListNext = light;
    else
        m_First = light;
    m_Last = light;
    light->SetInLightList(true);
    ++m_Count;
}

// Does nothing for an unlisted light, whose null links would otherwise make both ends of the list
// null.
void LightManager::RemoveLight(Light* light)
{
    if (!light->IsInLightList())
        return;
    if (light->m_ListPrev != nullptr)
        light->m_ListPrev->m_ListNext = light->m_ListNext;
    else
        m_First = light->m_ListNext;
    if (light->m_ListNext != nullptr)
        light->m_ListNext->m_ListPrev = light->m_ListPrev;
    else
        m_Last = light->m_ListPrev;
    // The links are cleared here, so a loop that removes lights while walking must read m_ListNext
    // before the removal.
    light->m_ListPrev = light->m_ListNext = nullptr;
    light->SetInLightList(false);
    --m_Count;
}

// ---------------------------------------------------------------------------
// Per-object light selection for the forward loop.

namespace
{
// Sort record: lightIndex points into ActiveLights::lights, not into the object's own index list.
struct CulledLight
{
    uint32_t lightIndex;
    float importance;
};

// Indexed by light render mode: 0 competes on brightness alone, 1 is lifted to the front and 2
// pushed to the back. BlendAt uses the same 1000 to notice a jump between modes.
const float kRenderModeSortBias[3] = {0.0f, 1000.0f, -1000.0f};

// Points from a lit surface back towards the light, as the shading code expects. A light without a
// game object or transform gets the unrotated axis.
Vector3f LightBackwardAxis(const Light& light)
{
    const Transform* transform = light.GetGameObjectPtr() != nullptr
                                     ? light.GetGameObject().QueryComponent<Transform>()
                                     : nullptr;
    return transform != nullptr ? transform->TransformDirection(Vector3f(0.0f, 0.0f, -1.0f))
                                : Vector3f(0.0f, 0.0f, -1.0f);
}

// Converts only when the active colour space is 1; alpha is passed through unchanged.
ColorRGBAf LinearLightColor(const Light& light)
{
    ColorRGBAf c = light.GetColor();
    if (GetActiveColorSpace() == 1)
        c = ColorRGBAf(GammaToLinearSpace(c.r), GammaToLinearSpace(c.g), GammaToLinearSpace(c.b), c.a);
    return c;
}

// Scores by luminance times intensity, using the colour as stored rather than its linear form. A
// white directional light of intensity 1 scores 1, or 16 with shadows; in render mode 1 the
// shadowed one becomes 1016, in mode 2 it becomes -984. Spot and point lights are attenuated by
// their distance to the object's centre instead.
float Importance(const ActiveLight& active, const Vector3f& center)
{
    const Light& light = *active.light;
    const ColorRGBAf& c = light.GetColor();
    float importance = light.GetIntensity() * (0.3f * c.r + 0.59f * c.g + 0.11f * c.b);
    if (active.lightType == kLightDirectional)
    {
        if (const_cast<Light&>(light).GetShadowSettings().m_Type != 0)
            importance *= 16.0f;
    }
    else
        importance *= light.AttenuateApprox(SqrMagnitude(center - light.GetWorldPosition()));
    // The clamp keeps an unexpected mode inside the three-entry bias table.
    const int mode = std::clamp(active.lightRenderMode, 0, 2);
    return importance + kRenderModeSortBias[mode];
}

// Projects one light onto the nine coefficients as if it came from a single direction, seen from
// the object's centre. It adds to block.sh, so the block must have been zeroed first. A weight
// below 1 adds just the share of a light that is also drawn per pixel.
void AddLightToSH(const VisibleNode& node, const ActiveLight& active, ForwardLightsBlock& block, float weight)
{
    const Light& light = *active.light;
    const Vector3f center = node.worldAABB.m_Center;
    Vector3f d;
    float intensity = light.GetIntensity();
    if (active.lightType == kLightDirectional)
        d = LightBackwardAxis(light);
    else
    {
        const Vector3f toLight = light.GetWorldPosition() - center;
        const float length = Magnitude(toLight);
        // A light sitting at the centre has no direction; the zero vector avoids dividing by zero.
        d = length > 1e-5f ? toLight / length : Vector3f::zero;
        // Dividing by invScale brings the local extent to world size: extent 1 with invScale 0.5
        // gives 2.
        const Vector3f size = node.localAABB.m_Extent / node.invScale;
        const float e2 = SqrMagnitude(size);
        const float range2 = light.GetRange() * light.GetRange();
        // A light smaller than the object can reach only part of it, so it is dimmed by the ratio
        // of squares: range 2 against a squared extent of 16 gives 4 / 16, a quarter of the
        // intensity.
        if (range2 < e2)
            intensity *= range2 / e2;
        // The squared distance is held to at least the squared extent, so a light inside or close
        // to a large object does not flood all of it.
        intensity *= light.AttenuateApprox(std::max(SqrMagnitude(center - light.GetWorldPosition()), e2));
    }
    const ColorRGBAf color = LinearLightColor(light);
    const float scale = intensity * 2.0f * weight * 2.9567931f;
    // The negative signs on terms 1, 3, 5 and 7 are undone by SetSHConstants; change both
    // together.
    const float y[9] = {0.2820948f,
                        -0.4886025f * d.y,
                        0.4886025f * d.z,
                        -0.4886025f * d.x,
                        1.0925485f * d.x * d.y,
                        -1.0925485f * d.y * d.z,
                        0.9461747f * (d.z * d.z - 1.0f / 3.0f),
                        -1.0925485f * d.x * d.z,
                        0.5462742f * (d.x * d.x - d.y * d.y)};
    for (int k = 0; k < 9; ++k)
    {
        block.sh[k][0] += color.r * scale * y[k];
        block.sh[k][1] += color.g * scale * y[k];
        block.sh[k][2] += color.b * scale * y[k];
    }
}

// Tells how firmly the light at the cut holds its place between its neighbours: near 1 when it
// scores like the one before, near 0 when it is about to be overtaken by the one after. Scores 5,
// 4, 1 with the cut at 4 give 3 / 4.001, about 0.75. A cut at either end of the list has no
// neighbour on one side and gives 1.
float BlendAt(const CulledLight* sorted, int n, int cut)
{
    if (cut >= 1 && cut < n - 1)
    {
        const float gap = sorted[cut - 1].importance - sorted[cut + 1].importance;
        // A gap of 1000 or more comes from the render mode bias, not from brightness, so no fade
        // is made. The 0.001 avoids a division by zero when all three scores are equal; the result
        // is then 0.
        if (gap < 1000.0f)
            return std::clamp((sorted[cut].importance - sorted[cut + 1].importance) / (gap + 0.001f), 0.0f, 1.0f);
    }
    return 1.0f;
}
}  // namespace

// Appends one block to dest and leaves what is already there. The block stores pointers into
// activeLights.lights, so that array must not be resized or freed while the block is in use. Each
// index in lightIndices must be valid for it.
void LightManager::FindForwardLightsForObject(dynamic_array<uint8_t>& dest, const uint32_t* lightIndices,
                                              uint32_t lightCount, const ActiveLights& activeLights,
                                              const VisibleNode& node, bool lightmappedObject, bool dualLightmapsMode,
                                              bool useVertexLightsOnly, int maxAutoAddLights, bool disableAddLights,
                                              const ColorRGBAf& ambient)
{
    const Vector3f center = node.worldAABB.m_Center;
    dynamic_array<CulledLight> sorted(kMemTempAlloc);
    for (uint32_t i = 0; i < lightCount; ++i)
    {
        const ActiveLight& active = activeLights.lights[lightIndices[i]];
        // Stops at the first off-screen light rather than skipping it, which relies on those
        // lights coming last in lightIndices.
        if (!useVertexLightsOnly && active.isOffscreenVertexLight)
            break;
        sorted.push_back(CulledLight{lightIndices[i], Importance(active, center)});
    }
    // Highest score first; the order of equal scores is unspecified.
    std::sort(sorted.begin(), sorted.end(),
              [](const CulledLight& a, const CulledLight& b) { return a.importance > b.importance; });
    const int n = static_cast<int>(sorted.size());

    const size_t blockOffset = dest.size();
    // Room for the block and a pointer per considered light (the cut light
    // may be listed twice: as an additive light and faded as a vertex one).
    dest.resize_uninitialized(blockOffset + sizeof(ForwardLightsBlock) + (n + 1) * sizeof(ActiveLight*));
    // Taken after the resize, which may move the buffer. The block is then filled in place before
    // the buffer is resized again.
    ForwardLightsBlock* block = reinterpret_cast<ForwardLightsBlock*>(dest.data() + blockOffset);
    std::memset(block, 0, sizeof(ForwardLightsBlock));
    block->lastAddLightBlend = 1.0f;
    block->lastVertexLightBlend = 1.0f;
    const ActiveLight** out = reinterpret_cast<const ActiveLight**>(block + 1);
    // Trims the reserve to the pointers really written. It must come last, as block and out are
    // not to be used after it.
    auto finish = [&](int pointerCount) {
        dest.resize_uninitialized(blockOffset + sizeof(ForwardLightsBlock) + pointerCount * sizeof(ActiveLight*));
    };

    // In this mode the harmonics stay zero and mainLight null; the lights are just the top-ranked
    // ones, up to 8 or the device limit.
    if (useVertexLightsOnly)
    {
        const int count = std::min({n, 8, gGraphicsCaps.maxLights});
        for (int i = 0; i < count; ++i)
            out[i] = &activeLights.lights[sorted[i].lightIndex];
        block->vertexLightCount = count;
        finish(count);
        return;
    }

    const uint32_t layerMask = 1u << (node.renderer->GetLayer() & 31);
    const bool usesProbes = RendererUsesLightProbes(*node.renderer);
    if (activeLights.hasMainLight)
    {
        const ActiveLight& main = activeLights.lights[0];
        // A probe-lit object in single lightmaps gets a baked main light
        // from its probes instead.
        const bool bakedIntoProbes = usesProbes && !dualLightmapsMode && main.lightmappingForRender == 1;
        if ((main.cullingMask & layerMask) != 0 && !main.hasCookie && !bakedIntoProbes)
            block->mainLight = &main;
    }
    // Scaled so that the constant factor in SetSHConstants cancels it: 0.2 becomes about 0.709,
    // and times 0.2821 is 0.2 again. This assigns rather than adds, so it must run before the loop
    // below puts lights into the same coefficients.
    block->sh[0][0] = ambient.r * 3.5449078f;
    block->sh[0][1] = ambient.g * 3.5449078f;
    block->sh[0][2] = ambient.b * 3.5449078f;

    const ActiveLight* addLights[64];
    const ActiveLight* vertexLights[5];
    int addCount = 0, vertexCount = 0, cut = -1;
    for (int i = 0; i < n; ++i)
    {
        const ActiveLight& active = activeLights.lights[sorted[i].lightIndex];
        // A light with this flag is neither skipped nor picked as main light in the loop; it goes
        // on to the per-pixel test.
        const bool realtimeOnLightmapped = lightmappedObject && active.lightmappingForRender == 0;
        if (sorted[i].lightIndex == 0 && activeLights.hasMainLight && block->mainLight != nullptr &&
            !realtimeOnLightmapped)
            continue;
        // With no main light yet, the highest-ranked directional light that qualifies takes the
        // place, since the list is sorted. Lights with a cookie or in render mode 2 do not
        // qualify.
        if (block->mainLight == nullptr && active.lightType == kLightDirectional && active.lightRenderMode != 2 &&
            !active.hasCookie && !realtimeOnLightmapped)
        {
            block->mainLight = &active;
            continue;
        }
        bool perPixel;
        switch (active.lightRenderMode)
        {
            // Mode 1 ignores maxAutoAddLights but still counts towards it. As such lights sort
            // first, two of them with a limit of 2 leave no per-pixel place for automatic ones.
            case 1: perPixel = !disableAddLights; break;
            case 2: perPixel = false; break;
            default: perPixel = addCount < maxAutoAddLights && !disableAddLights; break;
        }
        // When the array of 64 is full, further lights fall through to the vertex and harmonics
        // path.
        if (perPixel && addCount < 64)
        {
            addLights[addCount++] = &active;
            // Remembers, as an index into sorted, the automatic light that took the last place.
            // With a limit of 2 and automatic lights A, B, C, the cut is B, and its blend compares
            // it with A and C.
            if (addCount == maxAutoAddLights && active.lightRenderMode != 1)
                cut = i;
            continue;
        }
        // Lightmapped objects take no vertex or harmonics lights, so what is not per pixel is
        // dropped.
        if (lightmappedObject)
            continue;
        // Vertex slots hold positions, so directional lights go into the harmonics, as does
        // whatever comes after the fourth slot is filled.
        if (active.lightType == kLightDirectional || vertexCount >= 4)
            AddLightToSH(node, active, *block, 1.0f);
        else
            vertexLights[vertexCount++] = &active;
    }

    int vertexCut = addCount + vertexCount - 1;
    if (cut >= 0)
    {
        block->lastAddLightBlend = BlendAt(sorted.data(), n, cut);
        // The cut light's missing share is given back in a cheaper form: at blend 0.75 the other
        // 0.25 goes to the harmonics or to a vertex slot. A light changing rank thus fades between
        // the two instead of popping.
        if (block->lastAddLightBlend != 1.0f && !lightmappedObject)
        {
            const ActiveLight& cutLight = activeLights.lights[sorted[cut].lightIndex];
            if (cutLight.lightType == kLightDirectional)
                AddLightToSH(node, cutLight, *block, 1.0f - block->lastAddLightBlend);
            else
            {
                if (vertexCount == 4)
                    --vertexCut;
                // At most three lights are kept, so that the count stays at four with the cut
                // light in front.
                const int kept = std::min(vertexCount, 3);
                for (int k = kept; k > 0; --k)
                    vertexLights[k] = vertexLights[k - 1];
                // Must be the first slot: SetupForwardBaseLights scales vertex light 0 by 1 -
                // lastAddLightBlend.
                vertexLights[0] = &cutLight;
                vertexCount = kept + 1;
            }
        }
    }
    if (vertexCount >= 1)
        block->lastVertexLightBlend = BlendAt(sorted.data(), n, vertexCut);

    if (usesProbes)
        AddLightProbeCoefficients(*node.renderer, node.worldAABB, &block->sh[0][0]);

    for (int i = 0; i < addCount; ++i)
        out[i] = addLights[i];
    for (int i = 0; i < vertexCount; ++i)
        out[addCount + i] = vertexLights[i];
    block->addLightCount = addCount;
    block->vertexLightCount = vertexCount;
    finish(addCount + vertexCount);
}

// Ranks as the forward path does, but with no block and without leaving out off-screen lights. The
// count is cut to 8 or the device limit.
void LightManager::FindVertexLightsForObject(dynamic_array<uint8_t>& dest, const uint32_t* lightIndices,
                                             uint32_t lightCount, const ActiveLights& activeLights,
                                             const VisibleNode& node)
{
    dynamic_array<CulledLight> sorted(kMemTempAlloc);
    for (uint32_t i = 0; i < lightCount; ++i)
        sorted.push_back(CulledLight{lightIndices[i], Importance(activeLights.lights[lightIndices[i]],
                                                                 node.worldAABB.m_Center)});
    std::sort(sorted.begin(), sorted.end(),
              [](const CulledLight& a, const CulledLight& b) { return a.importance > b.importance; });
    const int n = std::min({static_cast<int>(lightCount), 8, gGraphicsCaps.maxLights});
    const size_t offset = dest.size();
    dest.resize_uninitialized(offset + sizeof(int) + sizeof(const ActiveLight*) * n);
    // Copied bytewise because the pointers follow a bare int and may be misaligned; a reader of
    // this buffer has to allow for that too.
    std::memcpy(dest.data() + offset, &n, sizeof(int));
    for (int i = 0; i < n; ++i)
    {
        const ActiveLight* light = &activeLights.lights[sorted[i].lightIndex];
        std::memcpy(dest.data() + offset + sizeof(int) + sizeof(light) * i, &light, sizeof(light));
    }
}

std::vector<Light*> LightManager::GetLights(int type, int layer) const
{
    std::vector<Light*> result;
    // A layer outside 0 to 31 gives an empty bit, and so an empty result, instead of an invalid
    // shift.
    const uint32_t bit = layer >= 0 && layer < 32 ? 1u << layer : 0u;
    for (Light* light = m_First; light != nullptr; light = light->m_ListNext)
        if (light->GetType() == type && (light->GetCullingMask() & bit) != 0)
            result.push_back(light);
    return result;
}

// Folds the basis constants into the coefficients, so the shader has only to multiply by products
// of the normal's components.
void SetSHConstants(const float sh[9][3], BuiltinShaderParamValues& values)
{
    const float sqrtPi = 1.7724539f;
    const float c0 = 1.0f / (2.0f * sqrtPi);
    const float k1 = std::sqrt(3.0f) / (3.0f * sqrtPi);
    const float k2 = std::sqrt(5.0f) / (16.0f * sqrtPi);
    const float k3 = std::sqrt(15.0f) / (8.0f * sqrtPi);
    for (int c = 0; c < 3; ++c)
    {
        // The minus signs cancel those in AddLightToSH. The z-squared basis is 3z² - 1: its
        // constant part is subtracted here in w, its 3z² part goes into the next vector.
        values.SetVectorParam(kShaderVecSHAr + c,
                              Vector4f(-k1 * sh[3][c], -k1 * sh[1][c], k1 * sh[2][c], c0 * sh[0][c] - k2 * sh[6][c]));
        values.SetVectorParam(kShaderVecSHBr + c,
                              Vector4f(k3 * sh[4][c], -k3 * sh[5][c], 3.0f * k2 * sh[6][c], -k3 * sh[7][c]));
    }
    values.SetVectorParam(kShaderVecSHC, Vector4f(k3 * 0.5f * sh[8][0], k3 * 0.5f * sh[8][1], k3 * 0.5f * sh[8][2], 1.0f));
}

namespace
{
// The light's own values for a pass: colour faded by blend and its light
// texture, direction or position, light-texture matrix and keyword.
void SetLightPassValues(const Light& light, const Vector4f& position, float blend)
{
    BuiltinShaderParamValues& values = GetGfxDevice().GetBuiltinParamValues();
    values.SetVectorParam(kShaderVecWorldSpaceLightPos0, position);
    Matrix4x4f lightMatrix = Matrix4x4f::identity;
    light.GetMatrix(&light.GetWorldToLocalMatrix(), &lightMatrix);
    values.SetMatrixParam(kShaderMatLightMatrix, lightMatrix);
    light.SetLightKeyword();
    light.SetPropsToFacetry(blend);
}
}  // namespace

// Loads the harmonics, four vertex light slots and the main light from a block made by
// FindForwardLightsForObject.
void LightManager::SetupForwardBaseLights(const ForwardLightsBlock& lights)
{
    BuiltinShaderParamValues& values = GetGfxDevice().GetBuiltinParamValues();
    SetSHConstants(lights.sh, values);
    const int n = lights.vertexLightCount;
    const ActiveLight* const* vertexLights = lights.GetLights() + lights.addLightCount;
    // Slots without a light keep these values and a black colour, so they add nothing; attenuation
    // 1 is a harmless filler.
    Vector4f posX(0, 0, 0, 0), posY(0, 0, 0, 0), posZ(0, 0, 0, 0), atten(1, 1, 1, 1);
    for (int i = 0; i < 4; ++i)
    {
        Vector4f color(0, 0, 0, 0);
        if (i < n)
        {
            const Light& light = *vertexLights[i]->light;
            float scale = 2.0f * light.GetIntensity();
            // Light 0 may be the faded half of the cut additive light. The else matters when it is
            // also the last one: it then takes this fade alone, not both.
            if (i == 0 && lights.lastAddLightBlend != 1.0f)
                scale *= 1.0f - lights.lastAddLightBlend;
            else if (i == n - 1)
                scale *= lights.lastVertexLightBlend;
            const ColorRGBAf c = LinearLightColor(light);
            color = Vector4f(c.r * scale, c.g * scale, c.b * scale, c.a * scale);
            const Vector3f& p = light.GetWorldPosition();
            (&posX.x)[i] = p.x;
            (&posY.x)[i] = p.y;
            (&posZ.x)[i] = p.z;
            (&atten.x)[i] = Light::CalcQuadFac(light.GetRange());
        }
        if (n > 0)
            values.SetVectorParam(kShaderVecLightColor0 + i, color);
    }
    static const int vertexLightKeyword = keywords::Create("VERTEXLIGHT_ON");
    // With no vertex lights the keyword alone turns them off; the position and attenuation vectors
    // keep their old values.
    if (n == 0)
        g_ShaderKeywords.Disable(vertexLightKeyword);
    else
    {
        values.SetVectorParam(kShaderVec4LightPosX0, posX);
        values.SetVectorParam(kShaderVec4LightPosY0, posY);
        values.SetVectorParam(kShaderVec4LightPosZ0, posZ);
        values.SetVectorParam(kShaderVec4LightAtten0, atten);
        g_ShaderKeywords.Enable(vertexLightKeyword);
    }
    // Without a main light a black colour is enough to cancel it, so the direction, matrix and
    // light keyword are left as last set.
    if (lights.mainLight == nullptr)
    {
        values.SetVectorParam(kShaderVecLightColor0Forward, Vector4f(0, 0, 0, 0));
        return;
    }
    const Light& main = *lights.mainLight->light;
    const Vector3f back = LightBackwardAxis(main);
    SetLightPassValues(main, Vector4f(back.x, back.y, back.z, 0.0f), 1.0f);
}

// The w of the position tells the kinds apart: 0 with a direction for directional lights, 1 with a
// world position for the others. Blend fades the light's colour, which is how the cut light gets
// its per-pixel share.
void LightManager::SetupForwardAddLight(const Light* light, float blend)
{
    Vector4f position;
    if (light->GetType() == kLightDirectional)
    {
        const Vector3f back = LightBackwardAxis(*light);
        position = Vector4f(back.x, back.y, back.z, 0.0f);
    }
    else
    {
        const Vector3f& p = light->GetWorldPosition();
        position = Vector4f(p.x, p.y, p.z, 1.0f);
    }
    SetLightPassValues(*light, position, blend);
}

// Lights beyond the device limit are ignored, so the most important should come first. The const
// is cast away because SetupVertexLight caches data in the light.
void LightManager::SetupVertexLights(int lightCount, const ActiveLight* const* lights)
{
    const int count = std::min(lightCount, gGraphicsCaps.maxLights);
    for (int i = 0; i < count; ++i)
        const_cast<Light*>(lights[i]->light)->SetupVertexLight(i, lights[i]->visibilityFade);
    GetGfxDevice().DisableLights(count);
}
