// Sorting and drawing of shadow casters.
#include "Runtime/Camera/Shadows/ShadowCasterDrawing.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Camera/RenderLoops/BatchRenderer.h"
#include "Runtime/Camera/Shadows/ShadowMaps.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Shaders/Material.h"

// Worked example: a point with z = 3 and w = 6 has d = 0.5, and 0.5 * 16383 = 8191.5 truncates to
// 8191.
uint32_t QuantizeClipDepth(const Matrix4x4f& worldToClip, const Vector3f& point)
{
    const float* m = worldToClip.GetPtr();
    const float z = m[2] * point.x + m[6] * point.y + m[10] * point.z + m[14];
    const float w = m[3] * point.x + m[7] * point.y + m[11] * point.z + m[15];
    const float d = z / w;
    // Written as a negated comparison so that a NaN, such as 0/0 from a point with z and w both
    // zero, also ends here. A NaN would otherwise reach the integer cast below, which is
    // undefined.
    if (!(d > 0.0f))
        return 0;
    if (d > 1.0f)
        return 0x3FFF;
    return static_cast<uint32_t>(d * 16383.0f) & 0x3FFF;
}

// Each field is masked to its width so that no value spills into its neighbour. Mesh 5, transform
// kind 1 and depth 0x1FFF give 0x00055FFF. Mesh ids that agree in their low 16 bits share a key,
// so the key groups draws but does not identify a mesh.
uint32_t MakeCompactShadowKey(uint32_t meshID, int transformType, uint32_t depth)
{
    return ((meshID & 0xFFFF) << 16) | ((static_cast<uint32_t>(transformType) & 3) << 14) | (depth & 0x3FFF);
}

int RenderCasters(int cascade, const ShadowCasters& casters, const ShadowCasterParts& parts,
                  const ShadowCameraData& cameraData)
{
    GfxDevice& device = GetGfxDevice();
    // Held by value, because the references' contents may change while casters are drawn. View and
    // world are put back at the end; the projection stays as the caller set it.
    const Matrix4x4f savedView(device.GetViewMatrix());
    const Matrix4x4f savedWorld(device.GetWorldMatrix());
    device.SetInverseScale(1.0f);
    const uint32_t bit = 1u << cascade;
    std::vector<CompactCasterSortData> entries;
    entries.reserve(parts.size());
    for (size_t c = 0; c < casters.size(); ++c)
    {
        const ShadowCasterData& caster = casters[c];
        if ((caster.visibleCascades & bit) == 0)
            continue;
        BaseRenderer* renderer = caster.node->renderer;
        renderer->GetWorldAABB();
        // The depth comes from the camera's culling matrix, not the light's, and from the centre
        // of the bounds, so the parts of one caster share one key.
        const uint32_t depth = QuantizeClipDepth(cameraData.cullWorldToClip, caster.worldAABB->m_Center);
        const uint32_t key = MakeCompactShadowKey(renderer->GetMeshIDSmall(),
                                                  renderer->GetTransformInfo().transformType, depth);
        for (int j = caster.firstPartIndex; j < caster.endPartIndex; ++j)
        {
            Vexel::Material* material = parts[j].material;
            material->GetProperties();
            entries.push_back(CompactCasterSortData{key, material->GetShadowCasterHash(), static_cast<int>(c), j});
        }
    }
    // The code below reads entries[0] and needs at least one entry.
    if (entries.empty())
        return 0;

    device.GetFrameStats().GetClientStats().shadowCasters += static_cast<int>(entries.size());
    // The pass hash decides first, then the key. Depth sits in the key's lowest bits, so it orders
    // casters only within one mesh and transform kind, smaller depth first.
    std::sort(entries.begin(), entries.end(), CompactShadowCasterKeySorter());

    // Parts of one mesh, transform kind and caster pass follow one another
    // after the sort; the batch renderer merges their draws until the key
    // (depth aside), the pass or the renderer's property block changes.
    BatchRenderer batch;
    // The first entry's pass is set here and the previous values are seeded from it, so the loop
    // does not set it twice. The custom hash starts at 0: if the first renderer has another hash,
    // the loop sets the pass again with its values applied.
    const ShadowCasterPartData& firstPart = parts[entries[0].partIndex];
    const ChannelAssigns* channels =
        firstPart.material->SetShadowCasterPassWithShader(firstPart.shader, firstPart.subShaderIndex);
    uint32_t previousKey = entries[0].key & ~0x3FFFu;
    uint32_t previousHash = entries[0].passHash;
    uint32_t previousCustom = 0;
    for (const CompactCasterSortData& entry : entries)
    {
        const ShadowCasterPartData& part = parts[entry.partIndex];
        BaseRenderer* renderer = casters[entry.casterIndex].node->renderer;
        renderer->GetWorldAABB();
        // The renderer's own values reach the material before its pass is
        // set: a renderer whose block differs from the last one's sets the
        // pass again below.
        renderer->ApplyCustomProperties(*part.material, part.shader, part.subShaderIndex);
        const uint32_t custom = renderer->GetCustomPropertiesHash();
        const uint32_t stateKey = entry.key & ~0x3FFFu;
        if (stateKey != previousKey || entry.passHash != previousHash || custom != previousCustom)
        {
            // Draws still waiting in the batch belong to the old pass and must go out before the
            // new one is set.
            batch.Flush();
            channels = part.material->SetShadowCasterPassWithShader(part.shader, part.subShaderIndex);
        }
        previousKey = stateKey;
        previousHash = entry.passHash;
        previousCustom = custom;
        // The previous values are already updated, so later parts of the same state are skipped
        // too, until a change sets a pass again.
        if (channels == nullptr)
            continue;
        const TransformInfo& info = renderer->GetTransformInfo();
        batch.Add(renderer, part.subMeshIndex, channels, info.worldMatrix, info.transformType);
    }
    // The last group has no state change after it to flush it, and it must be drawn before the
    // matrices are restored.
    batch.Flush();
    device.SetViewMatrix(savedView.GetPtr());
    device.SetWorldMatrix(savedWorld.GetPtr());
    return static_cast<int>(entries.size());
}
