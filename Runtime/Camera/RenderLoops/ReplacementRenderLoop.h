// Replacement-shader rendering: a set of renderers drawn with one shader
// chosen for all of them instead of their materials' shaders (the camera's
// depth textures, and what a pre-pass left to others). Each material picks
// the replacement shader's sub-shader whose tag value equals the value of
// the same tag in the material's own shader; objects are drawn front to
// back with every pass of it, without lights, lightmaps or batching.
#pragma once

#include <cstdint>
#include <string>

#include "Runtime/Allocator/dynamic_array.h"
#include "Runtime/Camera/Culling/CullResults.h"
#include "Runtime/Camera/RenderLoops/RenderLoop.h"

class Camera;
class Shader;
namespace Vexel
{
class Material;
}

struct RODataReplacement
{
    // Larger is nearer.
    float depth;
    int subShaderIndex;
    Vexel::Material* material;
    const VisibleNode* visibleNode;
    Shader* shader;
    int materialIndex;
    uint32_t layeringData;
    uint16_t distanceSortPriority;
};

typedef dynamic_array<RODataReplacement> RenderObjectsReplacement;

struct ROSorterReplacement
{
    bool operator()(const RODataReplacement& a, const RODataReplacement& b) const;
};

// The sub-shader of the replacement shader a material's shader draws with:
// 0 without a tag; else the one whose value of the tag equals the value in
// the material's shader; -1 when the material's shader lacks the tag or no
// sub-shader has its value.
int FindReplacementSubShader(Shader* materialShader, Shader* replacementShader, bool tagSet, int tagID);

void AddReplacementObject(RenderObjectsReplacement& list, Vexel::Material* material, Shader* replacementShader,
                          bool noTag, int tagID, const VisibleNode* node, float depth, int materialIndex,
                          uint32_t layeringData, int distanceSortPriority);
void PerformRenderingReplacement(Camera& camera, const Matrix4x4f& worldToCamera, RenderObjectsReplacement& list);

void RenderSceneShaderReplacement(const dynamic_array<VisibleNode>& nodes, Shader* shader, const std::string& tagName);
void RenderSceneShaderReplacement(const dynamic_array<VisibleNode>& nodes, const ShaderReplaceData& data);
void RenderSceneShaderReplacement(const RenderObjectDataContainer& objects, Shader* shader, const std::string& tagName);
