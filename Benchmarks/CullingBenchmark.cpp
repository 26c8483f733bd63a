// Culling a camera's view of 2,000 renderers: the scene culling step (the
// frustum and per-node tests into index lists, gathering the visible nodes
// with a copy of their transform info, visibility notification), against
// a plain loop that tests the same boxes against the same six planes and
// copies the same records (the reference). About half the renderers are
// in view.
#include <benchmark/benchmark.h>

#include "Benchmarks/Support/MedianRatio.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Camera/Culling/CullResults.h"
#include "Runtime/Camera/Culling/SceneCulling.h"
#include "Runtime/Camera/Scene.h"

namespace
{
constexpr int kRendererCount = 2000;

class GridRenderer : public BaseRenderer
{
public:
    explicit GridRenderer(const AABB& box) : BaseRenderer(kRendererMesh)
    {
        m_TransformInfo.worldAABB = box;
        m_TransformInfo.localAABB = AABB(Vector3f::zero, box.m_Extent);
        m_TransformInfo.worldMatrix.SetTranslate(box.m_Center);
        m_TransformDirty = m_BoundsDirty = false;
    }
    void Render(int, const ChannelAssigns&) override {}
    void UpdateTransformInfo() override {}
    int GetLayer() const override { return 0; }
    int GetMaterialCount() const override { return 1; }
    PPtr<Vexel::Material> GetMaterial(int) const override { return PPtr<Vexel::Material>(); }
};

// A 50 x 40 grid on the ground in front of and behind a camera at the
// origin looking along +z with a 60 degree view.
struct GridScene
{
    GridScene()
    {
        Vexel::Scene::InitializeClass();
        for (int i = 0; i < kRendererCount; ++i)
        {
            const AABB box(Vector3f(static_cast<float>(i % 50 - 25) * 4.0f, 0.0f,
                                    static_cast<float>(i / 50 - 20) * 10.0f),
                           Vector3f(1.0f, 1.0f, 1.0f));
            renderers.push_back(new GridRenderer(box));
            Vexel::GetScene().AddRenderer(renderers.back());
        }
        Matrix4x4f projection;
        projection.SetPerspective(60.0f, 1.5f, 0.3f, 1000.0f);
        Matrix4x4f view;
        view.SetScale(Vector3f(1.0f, 1.0f, -1.0f));
        worldToClip = projection;
        worldToClip *= view;
    }
    ~GridScene()
    {
        Vexel::Scene::CleanupClass();
        for (GridRenderer* renderer : renderers)
            delete renderer;
    }
    void FillParameters(SceneCullingParameters& parameters) const
    {
        Vexel::Scene& scene = Vexel::GetScene();
        parameters.renderers[kDynamicRenderers].bounds = scene.GetDynamicBoundingBoxes();
        parameters.renderers[kDynamicRenderers].nodes = scene.GetDynamicSceneNodes();
        parameters.renderers[kDynamicRenderers].rendererCount = scene.GetDynamicObjectCount();
        ExtractProjectionPlanes(worldToClip, parameters.cullingPlanes);
        parameters.cullingPlaneCount = 6;
        parameters.cullingMask = ~0u;
        parameters.layerCull = kLayerCullNone;
        parameters.worldToClipMatrix = worldToClip;
    }
    std::vector<GridRenderer*> renderers;
    Matrix4x4f worldToClip;
};

void CullSceneOf2000Renderers(benchmark::State& state)
{
    GridScene grid;
    size_t visible = 0;
    for (auto _ : state)
    {
        CullResults results;
        grid.FillParameters(results.sceneCullParameters);
        results.Init(nullptr, results.sceneCullParameters.renderers);
        CullScene(results.sceneCullParameters, results);
        visible = results.nodes.size();
        benchmark::DoNotOptimize(results.nodes.data());
        Vexel::GetScene().NotifyInvisible();
    }
    state.counters["visible"] = static_cast<double>(visible);
    state.SetItemsProcessed(state.iterations() * kRendererCount);
}
BENCHMARK(CullSceneOf2000Renderers);

// The reference: the same six-plane box test in a plain loop over the same
// arrays, then the same 128-byte copies of the visible renderers' records.
void ReferencePlainFrustumLoop(benchmark::State& state)
{
    GridScene grid;
    SceneCullingParameters parameters;
    grid.FillParameters(parameters);
    const AABB* bounds = parameters.renderers[kDynamicRenderers].bounds;
    const SceneNode* nodes = parameters.renderers[kDynamicRenderers].nodes;
    std::vector<int> indices(kRendererCount);
    std::vector<VisibleNode> out;
    out.reserve(kRendererCount);
    size_t visible = 0;
    for (auto _ : state)
    {
        int count = 0;
        for (int i = 0; i < kRendererCount; ++i)
        {
            const AABB& box = bounds[i];
            bool inside = true;
            for (int p = 0; p < 6 && inside; ++p)
            {
                const Plane& plane = parameters.cullingPlanes[p];
                const float d = Dot(plane.normal, box.m_Center) + plane.distance;
                const float r = std::abs(plane.normal.x) * box.m_Extent.x + std::abs(plane.normal.y) * box.m_Extent.y +
                                std::abs(plane.normal.z) * box.m_Extent.z;
                inside = d + r >= 0.0f;
            }
            if (inside)
                indices[count++] = i;
        }
        out.clear();
        for (int i = 0; i < count; ++i)
        {
            VisibleNode node;
            node.renderer = nodes[indices[i]].renderer;
            node.SetTransformInfo(node.renderer->GetTransformInfo());
            out.push_back(node);
        }
        visible = out.size();
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.counters["visible"] = static_cast<double>(visible);
    state.SetItemsProcessed(state.iterations() * kRendererCount);
}
BENCHMARK(ReferencePlainFrustumLoop);

}  // namespace

int main(int argc, char** argv)
{
    return vexel::bench::RunBenchmarks(
        argc, argv, {{"Culling 2000 renderers, engine / reference", {"CullSceneOf2000Renderers"}, {"ReferencePlainFrustumLoop"}}});
}
