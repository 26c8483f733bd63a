// Level-of-detail masks per camera and the renderer-facing operations of
// a LOD group (see LODGroupManager.h).
#include "Runtime/Camera/LODGroupManager.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Camera/Culling/CullingParameters.h"
#include "Runtime/Utilities/InitializeAndCleanup.h"

namespace
{
LODGroupManager* gLODGroupManager = nullptr;

RegisterRuntimeInitializeAndCleanup gLODGroupManagerInitialization(&InitializeLODGroupManager,
                                                                   &CleanupLODGroupManager, 0);

// The argument remaining is the distance left before the level ends. Within fadeDistance of that
// end the next level's bit is set too, and the fade falls from 1 towards 0: bit 2 with 2 left of a
// fadeDistance of 8 gives mask 6 and fade 0.25.
void SetLevelMask(uint32_t bit, float remaining, float fadeDistance, uint8_t* outMask, float* outFade)
{
    if (fadeDistance != 0.0f && remaining < fadeDistance)
    {
        *outMask = static_cast<uint8_t>(bit | (bit << 1));
        *outFade = remaining / fadeDistance;
    }
    else
    {
        *outMask = static_cast<uint8_t>(bit);
        *outFade = 1.0f;
    }
}

bool ApplyForcedMask(const LODGroupManager::LODSelectionData& data, uint8_t* outMask, float* outFade)
{
    // Zero means that nothing is forced; otherwise the low eight bits replace the selection by
    // distance, at full fade.
    if (data.forceLODLevelMask == 0)
        return false;
    *outMask = static_cast<uint8_t>(data.forceLODLevelMask & 0xFF);
    *outFade = 1.0f;
    return true;
}
}  // namespace

void InitializeLODGroupManager()
{
    if (gLODGroupManager == nullptr)
        gLODGroupManager = new LODGroupManager();
}

void CleanupLODGroupManager()
{
    delete gLODGroupManager;
    gLODGroupManager = nullptr;
}

LODGroupManager& GetLODGroupManager()
{
    // Dereferences without a check, so it needs InitializeLODGroupManager to have run;
    // GetLODGroupManagerPtr returns null outside that span.
    return *gLODGroupManager;
}

LODGroupManager* GetLODGroupManagerPtr()
{
    return gLODGroupManager;
}

LODGroupManager::LODGroupManager() : m_SelectionData(kMemRenderer)
{
    // Occupies entry 0, so the first group added gets index 1.
    m_SelectionData.push_back(LODSelectionData());
}

int LODGroupManager::AddLODGroup(const LODSelectionData& data)
{
    m_SelectionData.push_back(data);
    return GetLODGroupCount() - 1;
}

void CalculateLODFudge(const CullingParameters& parameters, float outFudge[2])
{
    float x;
    // The angle is in degrees: 60 becomes half an angle of 30 degrees, whose tangent 0.577 gives a
    // first factor of about 1.155.
    if (parameters.isOrthographic)
        x = parameters.orthoSize;
    else
        x = static_cast<float>(std::tan(static_cast<double>(parameters.lodFieldOfView) / 360.0 * 2.0 * M_PI * 0.5));
    outFudge[0] = 2.0f * x;
    outFudge[1] = 2.0f * x / static_cast<float>(parameters.cameraPixelHeight);
}

void LODGroupManager::CalculateLODMasks(const CullingParameters& parameters, uint8_t* outMasks,
                                        float* outFades) const
{
    float fudge[2];
    CalculateLODFudge(parameters, fudge);
    // A larger bias shrinks the scaled distance, so detail lasts longer: with a bias of 2 each
    // level reaches twice as far. The bias must not be 0.
    fudge[0] /= m_LODBias;
    fudge[1] /= m_LODBias;
    outMasks[0] = 0;
    outFades[0] = 0.0f;
    // The bit belongs to the first level allowed, for example 4 for level 2, and the loops shift
    // it along with their index. Outside 0 to 31 the shift would be undefined, so the bit is 0.
    // Both output arrays need room for GetLODGroupCount() entries.
    const uint32_t bit = m_MaximumLODLevel >= 32 || m_MaximumLODLevel < 0 ? 0u : 1u << m_MaximumLODLevel;
    for (int i = 1; i < GetLODGroupCount(); ++i)
    {
        if (parameters.isOrthographic)
            CalculateOrthoLODMask(m_SelectionData[i], m_MaximumLODLevel, bit, fudge, &outMasks[i], &outFades[i]);
        else
            CalculatePerspectiveLODMask(m_SelectionData[i], parameters.lodPosition, m_MaximumLODLevel, bit, fudge,
                                        &outMasks[i], &outFades[i]);
    }
}

void LODGroupManager::CalculatePerspectiveLODMask(const LODSelectionData& data, const Vector3f& position,
                                                  int firstLevel, uint32_t bit, const float fudge[2],
                                                  uint8_t* outMask, float* outFade)
{
    if (ApplyForcedMask(data, outMask, outFade))
        return;
    *outMask = 0;
    *outFade = 0.0f;
    // Squares are compared so that a root is needed only for the chosen level. With a factor of
    // 1.155 and a distance of 10, m is about 133; a level reaching to 12 (144) is taken, with
    // about 0.45 remaining.
    const float m = fudge[0] * fudge[0] * SqrMagnitude(position - data.worldReferencePoint);
    if (m > data.maxDistanceSqr)
        return;
    const int count = std::min<int>(data.lodCount, kMaximumLODLevels);
    for (int a = std::max(firstLevel, 0); a < count; ++a, bit <<= 1)
    {
        const float u = data.maxDistances[a];
        // The first level that reaches far enough wins, so maxDistances must ascend. If none does,
        // the mask stays 0 and the group is not drawn.
        if (m < u * u)
        {
            SetLevelMask(bit, u - std::sqrt(m), data.fadeDistance, outMask, outFade);
            return;
        }
    }
}

void LODGroupManager::CalculateOrthoLODMask(const LODSelectionData& data, int firstLevel, uint32_t bit,
                                            const float fudge[2], uint8_t* outMask, float* outFade)
{
    if (ApplyForcedMask(data, outMask, outFade))
        return;
    *outMask = 0;
    *outFade = 0.0f;
    const int count = std::min<int>(data.lodCount, kMaximumLODLevels);
    for (int a = std::max(firstLevel, 0); a < count; ++a, bit <<= 1)
    {
        const float u = data.maxDistances[a];
        // The view size stands in for the distance, so the camera's position plays no part: an
        // orthographic size of 5 at bias 1 gives 10, which selects the first level whose limit is
        // above 10.
        if (fudge[0] < u)
        {
            SetLevelMask(bit, u - fudge[0], data.fadeDistance, outMask, outFade);
            return;
        }
    }
}

void LODGroup::GetLODGroupIndexAndMask(int rendererInstanceID, uint32_t* outIndex, uint32_t* outMask) const
{
    uint32_t mask = 0;
    // A renderer may be listed in several levels: levels 0 and 2 give mask 5. One listed nowhere
    // gets mask 0, but the index is still written.
    for (size_t i = 0; i < m_LODs.size() && i < 32; ++i)
    {
        const std::vector<int>& renderers = m_LODs[i].renderers;
        if (std::find(renderers.begin(), renderers.end(), rendererInstanceID) != renderers.end())
            mask |= 1u << i;
    }
    *outIndex = static_cast<uint32_t>(m_LODGroupIndex);
    *outMask = mask;
}

void LODGroup::RemoveFromCachedRenderers(BaseRenderer* renderer)
{
    // The last entry fills the gap, so the list does not keep its order.
    auto it = std::find(m_CachedRenderers.begin(), m_CachedRenderers.end(), renderer);
    if (it == m_CachedRenderers.end())
        return;
    *it = m_CachedRenderers.back();
    m_CachedRenderers.pop_back();
}
