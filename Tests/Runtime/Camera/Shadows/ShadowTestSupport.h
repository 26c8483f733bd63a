// Shared pieces of the shadow tests: the object model with cameras, lights
// and quality settings, renderers that stand in for mesh renderers (a box
// of given bounds, on a layer, with materials), and the renderer lists
// scene culling hands to the shadow code.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Camera/RenderLoops/BatchRenderer.h"
#include "Runtime/Camera/Shadows/ShadowCullData.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Tests/Runtime/Camera/CameraTestSupport.h"

// A renderer of a fixed world box that counts its draws.
class BoxRenderer : public BaseRenderer
{
public:
    BoxRenderer(const Vector3f& center, const Vector3f& extent, int layer = 0)
        : BaseRenderer(kRendererMesh), m_Layer(layer)
    {
        SetBox(center, extent);
    }
    void SetBox(const Vector3f& center, const Vector3f& extent)
    {
        m_TransformInfo.worldMatrix = Matrix4x4f::identity;
        m_TransformInfo.worldMatrix.SetTranslate(center);
        m_TransformInfo.localAABB = AABB(Vector3f::zero, extent);
        m_TransformInfo.worldAABB = AABB(center, extent);
        m_TransformDirty = m_BoundsDirty = false;
    }
    void Render(int subset, const ChannelAssigns&) override
    {
        drawnSubsets.push_back(subset);
        if (drawLog != nullptr)
            drawLog->push_back(this);
        if (drawTrace != nullptr)
            drawTrace->push_back(name);
    }
    void UpdateTransformInfo() override { ++transformUpdates; }
    int GetLayer() const override { return m_Layer; }
    int GetMaterialCount() const override { return static_cast<int>(materials.size()); }
    PPtr<Vexel::Material> GetMaterial(int index) const override { return PPtr<Vexel::Material>(materials[index]); }
    uint32_t GetMeshIDSmall() const override { return meshID; }
    void SetCastShadows(bool cast) { m_CastShadows = cast; }
    void SetReceiveShadowsForTest(bool receive) { m_ReceiveShadows = receive; }
    void MarkTransformDirty() { m_TransformDirty = true; }
    // Stands for a property block of its own.
    void SetCustomPropertiesHash(uint32_t hash) { m_CustomPropertiesHash = hash; }
    // A property block of its own (not owned), with its hash.
    void SetCustomProperties(MaterialPropertyBlock* block)
    {
        m_CustomProperties = block;
        ComputeCustomPropertiesHash();
    }

    std::vector<Vexel::Material*> materials;
    std::vector<int> drawnSubsets;
    int transformUpdates = 0;
    uint32_t meshID = 0;
    // Every renderer drawn, in order, when set.
    std::vector<const BoxRenderer*>* drawLog = nullptr;
    // The name of every draw of it, when set (batches add theirs).
    std::vector<std::string>* drawTrace = nullptr;
    std::string name;

private:
    int m_Layer;
};

// Box renderers stand in for mesh renderers but are none: while one of
// these lives, collected boxes go to function (null: each box draws on its
// own) instead of the mesh renderer's batching. Made after the object model
// starts, which registers the mesh renderer's.
class ScopedBoxBatching
{
public:
    explicit ScopedBoxBatching(RenderMultipleFunction function = nullptr)
        : m_Saved(BatchRenderer::GetRenderMultiple(kRendererMesh))
    {
        BatchRenderer::RegisterRenderMultiple(kRendererMesh, function);
    }
    ~ScopedBoxBatching() { BatchRenderer::RegisterRenderMultiple(kRendererMesh, m_Saved); }
    ScopedBoxBatching(const ScopedBoxBatching&) = delete;
    ScopedBoxBatching& operator=(const ScopedBoxBatching&) = delete;

private:
    RenderMultipleFunction m_Saved;
};

// The dynamic renderer list of a small scene, as scene culling would hand
// it over.
class ShadowScene
{
public:
    BoxRenderer& Add(const Vector3f& center, const Vector3f& extent, int layer = 0)
    {
        m_Renderers.push_back(std::make_unique<BoxRenderer>(center, extent, layer));
        return *m_Renderers.back();
    }
    // Call after the last Add: the lists point into the arrays.
    const ShadowSceneCullingParameters& Parameters()
    {
        m_Nodes.clear();
        m_Bounds.clear();
        for (size_t i = 0; i < m_Renderers.size(); ++i)
        {
            const std::unique_ptr<BoxRenderer>& renderer = m_Renderers[i];
            m_Nodes.emplace_back(renderer.get(), static_cast<uint32_t>(renderer->GetLayer()));
            if (i < m_LODs.size())
            {
                m_Nodes.back().lodGroupIndex = m_LODs[i].first;
                m_Nodes.back().lodLevelMask = m_LODs[i].second;
            }
            m_Bounds.push_back(renderer->GetTransformInfo().worldAABB);
        }
        m_Parameters = ShadowSceneCullingParameters();
        m_Parameters.renderers[kDynamicRenderers] = {m_Nodes.data(), m_Bounds.data(), static_cast<int>(m_Nodes.size())};
        m_Parameters.lodMasks = m_LODMasks.data();
        m_Parameters.lodGroupCount = static_cast<int>(m_LODMasks.size());
        return m_Parameters;
    }
    // The renderer at index belongs to the levels of mask of a LOD group;
    // the camera draws the levels of masks (one per group).
    void SetLOD(size_t index, uint32_t group, uint32_t levelMask)
    {
        m_LODs.resize(std::max(m_LODs.size(), index + 1));
        m_LODs[index] = {group, levelMask};
    }
    void SetLODMasks(const std::vector<uint8_t>& masks) { m_LODMasks = masks; }
    void SetExcludeLightmapped(bool exclude) { m_Parameters.excludeLightmappedShadowCasters = exclude; }
    BoxRenderer& operator[](size_t index) { return *m_Renderers[index]; }
    size_t Size() const { return m_Renderers.size(); }

private:
    std::vector<std::unique_ptr<BoxRenderer>> m_Renderers;
    std::vector<SceneNode> m_Nodes;
    std::vector<AABB> m_Bounds;
    std::vector<std::pair<uint32_t, uint32_t>> m_LODs;
    std::vector<uint8_t> m_LODMasks;
    ShadowSceneCullingParameters m_Parameters;
};

// The camera object model with its loader open to the tests (the
// built-in error shader is read through it).
class ShadowObjectModel : public CameraObjectModel
{
public:
    using CameraObjectModel::persistentManager;
};

// Cameras and lights over the object model, with quality settings in their
// manager slot whose current level the tests edit.
class ShadowObjects
{
public:
    void Start()
    {
        m_Model.Start();
        m_Quality = m_Model.Make<QualitySettings>();
        std::vector<QualitySettings::QualitySetting>& levels = m_Quality->GetQualitySettings();
        levels.resize(QualitySettings::kDefaultLevelCount);
        SetManagerPtrInContext(ManagerContext::kQualitySettings, m_Quality);
        GetRenderManager().SetWindowRect(Rectf(0, 0, 800, 600));
    }
    void Stop()
    {
        SetManagerPtrInContext(ManagerContext::kQualitySettings, nullptr);
        m_Model.Stop();
    }
    QualitySettings::QualitySetting& Quality()
    {
        return m_Quality->GetQualitySettings()[m_Quality->GetCurrentIndex()];
    }
    // A camera at position looking along +z of its transform, rotated by
    // rotation.
    Camera& MakeCamera(const Vector3f& position, const Quaternionf& rotation = Quaternionf::identity())
    {
        Camera& camera = m_Model.MakeCamera("camera");
        Transform& transform = CameraObjectModel::TransformOfCamera(camera);
        transform.SetPosition(position);
        transform.SetRotation(rotation);
        return camera;
    }
    Light& MakeLight(LightType type, const Vector3f& position, const Quaternionf& rotation = Quaternionf::identity())
    {
        Light& light = m_Model.MakeLight("light", type);
        Transform& transform = CameraObjectModel::TransformOf(light.GetGameObject());
        transform.SetPosition(position);
        transform.SetRotation(rotation);
        return light;
    }
    ShadowObjectModel& Model() { return m_Model; }

private:
    ShadowObjectModel m_Model;
    QualitySettings* m_Quality = nullptr;
};

// Rotation taking +z to the given direction.
inline Quaternionf LookAlong(const Vector3f& direction, const Vector3f& up = Vector3f::yAxis)
{
    Quaternionf q = Quaternionf::identity();
    EXPECT_TRUE(LookRotationToQuaternion(direction, up, &q));
    return q;
}
