// Replacement-shader rendering: the entries of every (node, material slot)
// or of a render-loop list, the tag match, the front-to-back order and the
// unbatched drawing of every pass of the matched sub-shader.
#include "Runtime/Camera/RenderLoops/ReplacementRenderLoop.h"
#include "Runtime/Camera/RenderLoops/LayeringKey.h"

#include <algorithm>

#include "External/facetry/Library/IntShader.h"
#include "External/facetry/Library/ShaderTags.h"
#include "External/facetry/Library/SubShader.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Culling/CullResults.h"
#include "Runtime/Camera/ObjectMatrix.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"

namespace
{
float CameraDepthOf(const Matrix4x4f& m, const VisibleNode& node)
{
    const Vector3f& c = node.worldAABB.m_Center;
    return m.Get(2, 0) * c.x + m.Get(2, 1) * c.y + m.Get(2, 2) * c.z + m.Get(2, 3);
}

int PassCountOf(Shader& shader, int subShader)
{
    Facetry::IntShader* runtime = shader.GetRuntimeShader();
    if (runtime == nullptr || subShader < 0 || subShader >= static_cast<int>(runtime->GetSubShaders().size()))
        return 0;
    return runtime->GetSubShader(subShader).GetValidPassCount();
}
}  // namespace

bool ROSorterReplacement::operator()(const RODataReplacement& a, const RODataReplacement& b) const
{
    if (LowHalfOfKey(a.layeringData) != LowHalfOfKey(b.layeringData))
        return LowHalfOfKey(a.layeringData) < LowHalfOfKey(b.layeringData);
    if (HighHalfOfKey(a.layeringData) != HighHalfOfKey(b.layeringData))
        return HighHalfOfKey(a.layeringData) < HighHalfOfKey(b.layeringData);
    if (a.subShaderIndex != b.subShaderIndex)
        return a.subShaderIndex < b.subShaderIndex;
    if (a.depth != b.depth)
        return a.depth > b.depth;
    return a.distanceSortPriority > b.distanceSortPriority;
}

int FindReplacementSubShader(Shader* materialShader, Shader* replacementShader, bool tagSet, int tagID)
{
    if (!tagSet)
        return 0;
    if (materialShader == nullptr || materialShader->GetRuntimeShader() == nullptr || replacementShader == nullptr)
        return -1;
    const int value = materialShader->GetRuntimeShader()->GetTag(tagID, true);
    if (value < 0)
        return -1;
    return replacementShader->GetSubShaderWithTagValue(tagID, value);
}

void AddReplacementObject(RenderObjectsReplacement& list, Vexel::Material* material, Shader* replacementShader,
                          bool noTag, int tagID, const VisibleNode* node, float depth, int materialIndex,
                          uint32_t layeringData, int distanceSortPriority)
{
    if (material == nullptr)
        material = Vexel::Material::GetDefault();
    if (material == nullptr)
        return;
    const int subShader = FindReplacementSubShader(material->GetShader(), replacementShader, !noTag, tagID);
    if (subShader < 0)
        return;
    RODataReplacement& entry = list.push_back();
    entry.depth = depth;
    entry.subShaderIndex = subShader;
    entry.material = material;
    entry.visibleNode = node;
    entry.shader = replacementShader;
    entry.materialIndex = materialIndex;
    entry.layeringData = layeringData;
    entry.distanceSortPriority = static_cast<uint16_t>(distanceSortPriority);
}

void PerformRenderingReplacement(Camera&, const Matrix4x4f& worldToCamera, RenderObjectsReplacement& list)
{
    if (!list.empty())
        std::sort(list.begin(), list.end(), ROSorterReplacement());
    GfxDevice& device = GetGfxDevice();
    device.SetViewMatrix(worldToCamera.GetPtr());
    for (const RODataReplacement& entry : list)
    {
        device.SetInverseScale(1.0f);
        const VisibleNode& node = *entry.visibleNode;
        BaseRenderer& renderer = *node.renderer;
        if (const MaterialPropertyBlock* properties = renderer.GetCustomProperties())
            device.SetMaterialProperties(*properties);
        renderer.ApplyCustomProperties(*entry.material, entry.shader, entry.subShaderIndex);
        const int passes = PassCountOf(*entry.shader, entry.subShaderIndex);
        for (int pass = 0; pass < passes; ++pass)
        {
            const ChannelAssigns* channels = entry.material->SetPassWithShader(pass, entry.shader, entry.subShaderIndex);
            if (channels == nullptr)
                continue;
            SetupObjectMatrix(node.worldMatrix, node.transformType);
            renderer.Render(renderer.GetSubsetIndex(entry.materialIndex), *channels);
        }
    }
}

void RenderSceneShaderReplacement(const dynamic_array<VisibleNode>& nodes, Shader* shader, const std::string& tagName)
{
    ShaderReplaceData data;
    data.replacementShader = shader;
    data.replacementTagSet = !tagName.empty();
    data.replacementTagID = Facetry::GetShaderTagID(tagName.c_str());
    RenderSceneShaderReplacement(nodes, data);
}

void RenderSceneShaderReplacement(const dynamic_array<VisibleNode>& nodes, const ShaderReplaceData& data)
{
    Camera* camera = GetRenderManager().GetCurrentCamera();
    if (camera == nullptr)
        return;
    const Matrix4x4f worldToCamera = camera->GetWorldToCameraMatrix();
    RenderObjectsReplacement list(kMemTempAlloc);
    list.reserve(nodes.size() / 4);
    for (const VisibleNode& node : nodes)
    {
        BaseRenderer& renderer = *node.renderer;
        const float z = CameraDepthOf(worldToCamera, node);
        const int count = renderer.GetMaterialCount();
        for (int i = 0; i < count; ++i)
            AddReplacementObject(list, renderer.GetMaterial(i), data.replacementShader, !data.replacementTagSet,
                                 data.replacementTagID, &node, z, i, renderer.GetLayeringData(),
                                 renderer.GetDistanceSortPriority());
    }
    PerformRenderingReplacement(*camera, worldToCamera, list);
}

void RenderSceneShaderReplacement(const RenderObjectDataContainer& objects, Shader* shader, const std::string& tagName)
{
    Camera* camera = GetRenderManager().GetCurrentCamera();
    if (camera == nullptr)
        return;
    const bool noTag = tagName.empty();
    const int tagID = Facetry::GetShaderTagID(tagName.c_str());
    RenderObjectsReplacement list(kMemTempAlloc);
    list.reserve(objects.size() / 4);
    for (const RenderObjectData& entry : objects)
    {
        BaseRenderer& renderer = *entry.visibleNode->renderer;
        AddReplacementObject(list, renderer.GetMaterial(entry.sourceMaterialIndex), shader, noTag, tagID,
                             entry.visibleNode, entry.distance, entry.sourceMaterialIndex, renderer.GetLayeringData(),
                             renderer.GetDistanceSortPriority());
    }
    PerformRenderingReplacement(*camera, camera->GetWorldToCameraMatrix(), list);
}
