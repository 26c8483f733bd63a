// The per-bone bind-space bounds behind Mesh::GetCachedBonesBounds: every
// vertex position (widened by the blend-shape offsets that move it) put
// through the bind pose of each bone that weighs on it.
#pragma once

#include <vector>

#include "Runtime/Filters/Mesh/VertexData.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/GfxDevice/GPUSkinningInfo.h"
#include "Runtime/Math/Matrix4x4.h"

struct BlendShapeVertex;

// outBounds has one box per bind pose, made empty by the caller; bones no
// positive weight refers to keep their empty box.
void ComputeBoneBindPoseAABB(const Matrix4x4f* bindPoses, int bindPoseCount, StrideIterator<Vector3f> positions,
                             const BoneInfluence* influences, int vertexCount,
                             const std::vector<BlendShapeVertex>& blendShapeVertices, MinMaxAABB* outBounds);
