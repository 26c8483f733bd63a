// Shadow caster drawing: the caster parts of one shadow pass (a cascade
// tile, a spot map or a cube face) sorted so that parts sharing a caster
// pass and a mesh follow one another, drawn with their materials'
// shadow-caster passes into the target the caller set up.
#pragma once

#include <cstdint>

#include "Runtime/Camera/Shadows/ShadowCasterCulling.h"

struct ShadowCameraData;

struct CompactCasterSortData
{
    uint32_t key;
    uint32_t passHash;
    int casterIndex;
    int partIndex;
};

struct CompactShadowCasterKeySorter
{
    bool operator()(const CompactCasterSortData& a, const CompactCasterSortData& b) const
    {
        return a.passHash < b.passHash || (a.passHash == b.passHash && a.key < b.key);
    }
};

// The 14-bit depth of a world point through the world-to-clip matrix: z/w
// clamped below at 0, times 16383; beyond 1 (or NaN) gives the ends.
uint32_t QuantizeClipDepth(const Matrix4x4f& worldToClip, const Vector3f& point);
// Mesh id in bits 16-31, transform kind in 14-15, depth in 0-13.
uint32_t MakeCompactShadowKey(uint32_t meshID, int transformType, uint32_t depth);

// Draws every part of every caster whose visible-cascades bit for cascade
// is set; returns the number of parts drawn.
int RenderCasters(int cascade, const ShadowCasters& casters, const ShadowCasterParts& parts,
                  const ShadowCameraData& cameraData);
