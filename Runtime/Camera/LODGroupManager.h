// Level-of-detail selection: one selection record per LOD group (entry 0
// is reserved for renderers without a group) and, per camera, one mask
// byte and one cross-fade value per group telling which detail levels are
// drawn. Scene culling keeps a renderer only when its level bit is in its
// group's mask. LODGroup here is what renderers see of a group: its levels'
// renderer lists, its index in the manager and its cached renderers.
#pragma once

#include <cstdint>
#include <vector>

#include "Runtime/Allocator/dynamic_array.h"
#include "Runtime/Math/Vector3.h"

struct CullingParameters;
class BaseRenderer;

class LODGroupManager
{
public:
    enum
    {
        kMaximumLODLevels = 8
    };

    struct LODSelectionData
    {
        Vector3f worldReferencePoint = Vector3f::zero;
        float maxDistanceSqr = 0.0f;
        float maxDistances[kMaximumLODLevels] = {};
        int lodCount = 0;
        float fadeDistance = 0.0f;
        int unused = 0;
        int forceLODLevelMask = 0;
    };

    LODGroupManager();

    void CalculateLODMasks(const CullingParameters& parameters, uint8_t* outMasks, float* outFades) const;
    static void CalculatePerspectiveLODMask(const LODSelectionData& data, const Vector3f& position, int firstLevel,
                                            uint32_t bit, const float fudge[2], uint8_t* outMask, float* outFade);
    static void CalculateOrthoLODMask(const LODSelectionData& data, int firstLevel, uint32_t bit,
                                      const float fudge[2], uint8_t* outMask, float* outFade);

    // Entries including the reserved one.
    int GetLODGroupCount() const { return static_cast<int>(m_SelectionData.size()); }
    // A new group's entry; returns its index (never 0).
    int AddLODGroup(const LODSelectionData& data);
    LODSelectionData& GetSelectionData(int index) { return m_SelectionData[index]; }

    float GetLODBias() const { return m_LODBias; }
    void SetLODBias(float bias) { m_LODBias = bias; }
    int GetMaximumLODLevel() const { return m_MaximumLODLevel; }
    void SetMaximumLODLevel(int level) { m_MaximumLODLevel = level; }

private:
    dynamic_array<LODSelectionData> m_SelectionData;
    float m_LODBias = 1.0f;
    int m_MaximumLODLevel = 0;
};

// (f0, f1): twice the tangent of half the vertical field of view (or the
// orthographic size), and that per pixel of the camera's height.
void CalculateLODFudge(const CullingParameters& parameters, float outFudge[2]);

void InitializeLODGroupManager();
void CleanupLODGroupManager();
LODGroupManager& GetLODGroupManager();
LODGroupManager* GetLODGroupManagerPtr();

class LODGroup
{
public:
    struct LOD
    {
        // Instance ids of the level's renderers.
        std::vector<int> renderers;
    };

    std::vector<LOD>& GetLODs() { return m_LODs; }
    int GetLODGroupIndex() const { return m_LODGroupIndex; }
    void SetLODGroupIndex(int index) { m_LODGroupIndex = index; }
    std::vector<BaseRenderer*>& GetCachedRenderers() { return m_CachedRenderers; }

    // Bit i of the mask when the renderer's instance id is listed in level i.
    void GetLODGroupIndexAndMask(int rendererInstanceID, uint32_t* outIndex, uint32_t* outMask) const;
    void RemoveFromCachedRenderers(BaseRenderer* renderer);

private:
    std::vector<LOD> m_LODs;
    int m_LODGroupIndex = 0;
    std::vector<BaseRenderer*> m_CachedRenderers;
};
