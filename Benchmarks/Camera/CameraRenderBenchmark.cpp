// One camera's frame over 2,000 mesh renderers (cubes of 24 vertices in a
// 50 by 40 grid, four lit materials, one directional light) at 960x640 on
// a headless OpenGL ES context, about half of them inside the frustum.
// Each iteration runs the frame in its stages: culling, sorting (the draw
// lists, each entry's lights and passes, the step order) and draw
// submission (the sorted steps drawn and the driver waited for); then the
// reference, a hand-written loop that culls the scene's renderers itself
// (each world box against the six planes of the camera's world-to-clip
// matrix), sorts the visible ones by material and draws them with one pass
// set-up per material, all inside its time. Both sides must find the same
// visible renderers. The argument is the OpenGL ES version. Counters: the
// mean time of each stage in milliseconds per repetition and the visible
// renderers; the program prints the ratio of the medians of the whole
// frame's and the reference's times.
#include <benchmark/benchmark.h>

#include "Benchmarks/Support/CameraSceneSetup.h"
#include "Benchmarks/Support/MedianRatio.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Camera/Culling/CullResults.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/ObjectMatrix.h"
#include "Runtime/Camera/RenderLoops/ForwardShaderRenderLoop.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Camera/Scene.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Filters/Mesh/MeshRenderer.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/opengles/GLESDispatch.h"
#include "Runtime/Geometry/Plane.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Misc/ComponentRequirement.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Tests/Runtime/Shaders/ShaderTestSupport.h"
#include "Tests/Support/FakeNeighbours/ObjectModelTest.h"
#include "Tests/Support/GLES/GLESBackBuffer.h"
#include "Tests/Support/GLES/GLESTestContext.h"
#include "Tools/DataBuilder/Shaders/DataFolderShaders.h"

namespace
{
constexpr int kWidth = 960;
constexpr int kHeight = 640;
constexpr int kColumns = 50;
constexpr int kRows = 40;

double Seconds(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The context, device, object model, shader library and the scene.
class SceneBench
{
public:
    explicit SceneBench(int version) : m_Setup(version, kWidth, kHeight, false)
    {
        if (m_Setup.Error().empty())
            BuildScene();
    }
    const std::string& Error() const { return m_Setup.Error(); }
    Camera& GetCamera() { return *m_Camera; }
    // Every renderer of the scene, for the reference's own culling.
    const std::vector<BaseRenderer*>& Renderers() const { return m_Renderers; }

private:
    void BuildScene()
    {
        Shader* lit = m_Setup.Library().RegisterShader(FindDataFolderShader("Forward-Diffuse.shader")->text);
        Vexel::Material* materials[4];
        const ColorRGBAf colors[4] = {{0.9f, 0.2f, 0.2f, 1}, {0.2f, 0.9f, 0.2f, 1}, {0.2f, 0.2f, 0.9f, 1}, {0.9f, 0.9f, 0.9f, 1}};
        for (int i = 0; i < 4; ++i)
        {
            materials[i] = Vexel::Material::CreateMaterial(lit, 0);
            materials[i]->SetColor(Facetry::FastPropertyName("_Color"), colors[i]);
        }
        // A unit cube.
        Mesh* cube = MakeBenchmarkBox(Vector3f(0.5f, 0.5f, 0.5f));
        for (int row = 0; row < kRows; ++row)
            for (int column = 0; column < kColumns; ++column)
            {
                Vexel::GameObject& go =
                    Vexel::CreateGameObject("cube", "Transform", "MeshFilter", "MeshRenderer", nullptr);
                go.QueryComponent<MeshFilter>()->SetSharedMesh(cube);
                MeshRenderer& renderer = *go.QueryComponent<MeshRenderer>();
                renderer.SetMaterialCount(1);
                renderer.SetMaterial(materials[(row + column) % 4], 0);
                m_Renderers.push_back(&renderer);
                go.QueryComponent<Transform>()->SetPosition(
                    Vector3f((column - kColumns / 2) * 2.0f, 0.0f, row * 2.0f));
            }
        Vexel::GameObject& sun = Vexel::CreateGameObject("sun", "Transform", "Light", nullptr);
        Light& light = *sun.QueryComponent<Light>();
        light.SetType(kLightDirectional);
        sun.QueryComponent<Transform>()->SetRotation(EulerToQuaternion(Vector3f(0.9f, -0.5f, 0.0f)));
        Vexel::GameObject& eye = Vexel::CreateGameObject("camera", "Transform", "Camera", nullptr);
        m_Camera = eye.QueryComponent<Camera>();
        m_Camera->SetClearFlags(kCameraClearSolidColor);
        m_Camera->SetFar(80.0f);
        eye.QueryComponent<Transform>()->SetPosition(Vector3f(0.0f, 12.0f, -12.0f));
        eye.QueryComponent<Transform>()->SetRotation(EulerToQuaternion(Vector3f(0.6f, 0.0f, 0.0f)));
        RenderManager::UpdateAllRenderers();
    }

    CameraSceneSetup m_Setup;
    Camera* m_Camera = nullptr;
    std::vector<BaseRenderer*> m_Renderers;
};

// The renderers whose world boxes are not wholly outside one plane.
void CullByHand(const std::vector<BaseRenderer*>& renderers, const Matrix4x4f& worldToClip,
                std::vector<BaseRenderer*>& visible)
{
    Plane planes[6];
    ExtractProjectionPlanes(worldToClip, planes);
    visible.clear();
    for (BaseRenderer* renderer : renderers)
    {
        const AABB& box = renderer->GetTransformInfo().worldAABB;
        const Vector3f& center = box.m_Center;
        const Vector3f& extent = box.m_Extent;
        bool inside = true;
        for (const Plane& plane : planes)
        {
            const Vector3f& n = plane.normal;
            const float reach = extent.x * std::fabs(n.x) + extent.y * std::fabs(n.y) + extent.z * std::fabs(n.z);
            if (Dot(n, center) + plane.distance + reach < 0.0f)
            {
                inside = false;
                break;
            }
        }
        if (inside)
            visible.push_back(renderer);
    }
}

// Whether the hand culling finds exactly the renderers the camera's culling
// found.
bool SameVisibleSet(const std::vector<BaseRenderer*>& byHand, const CullResults& results)
{
    std::vector<const BaseRenderer*> a(byHand.begin(), byHand.end()), b;
    for (const VisibleNode& node : results.nodes)
        b.push_back(node.renderer);
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    return a == b;
}

// The scene culled by hand, the visible renderers grouped by material
// (sorted, as a renderer that knows its scene would), each material's pass
// set up once, then a direct draw of each.
double DirectFrame(Camera& camera, const std::vector<BaseRenderer*>& renderers, std::vector<BaseRenderer*>& order)
{
    GfxDevice& device = GetGfxDevice();
    const auto start = std::chrono::steady_clock::now();
    CullByHand(renderers, camera.GetWorldToClipMatrix(), order);
    std::sort(order.begin(), order.end(), [](const BaseRenderer* a, const BaseRenderer* b) {
        return a->GetMaterial(0) < b->GetMaterial(0);
    });
    camera.SetupRender(kRenderFlagSetTarget);
    camera.ClearNoSkybox(false);
    Vexel::Material* current = nullptr;
    const ChannelAssigns* channels = nullptr;
    for (BaseRenderer* renderer : order)
    {
        Vexel::Material* material = renderer->GetMaterial(0);
        if (material != current)
        {
            current = material;
            device.SetWorldMatrix(Matrix4x4f::identity.GetPtr());
            channels = material->SetPass(0);
        }
        if (channels == nullptr)
            continue;
        const TransformInfo& info = renderer->GetTransformInfo();
        SetupObjectMatrix(info.worldMatrix, info.transformType);
        renderer->Render(0, *channels);
    }
    gGL.glFinish();
    return Seconds(start);
}

void BM_CameraFrame(benchmark::State& state)
{
    SceneBench bench(static_cast<int>(state.range(0)));
    if (!bench.Error().empty())
    {
        state.SkipWithError(bench.Error().c_str());
        return;
    }
    Camera& camera = bench.GetCamera();
    GfxDevice& device = GetGfxDevice();
    double total[5] = {0, 0, 0, 0, 0};  // cull, sort, submit, frame, direct
    size_t visible = 0;
    std::vector<BaseRenderer*> order;
    bool sameSet = true;
    for (auto _ : state)
    {
        device.BeginFrame();
        Vexel::GetScene().NotifyInvisible();
        RenderManager::UpdateAllRenderers();
        auto start = std::chrono::steady_clock::now();
        CullResults results;
        camera.Cull(results);
        const double cull = Seconds(start);
        visible = results.nodes.size();

        // The stages of the opaque phase one by one.
        start = std::chrono::steady_clock::now();
        RenderLoop& loop = camera.GetRenderLoop();
        BuildRenderObjectLists(loop, results, false);
        loop.m_Context.renderQueueStart = 0;
        loop.m_Context.renderQueueEnd = kQueueIndexMinTransparent;
        ForwardShaderRenderLoop forward(loop.m_Context, loop.m_Objects[RenderLoop::kOpaqueList]);
        forward.BuildSteps(results.activeLights, true);
        forward.SortSteps(true);
        const double sort = Seconds(start);
        start = std::chrono::steady_clock::now();
        camera.SetupRender(kRenderFlagSetTarget);
        forward.PerformRendering(nullptr, false, false, true);
        gGL.glFinish();
        const double submit = Seconds(start);
        loop.m_Context.cullResults = nullptr;

        // The whole frame as the render manager runs it.
        start = std::chrono::steady_clock::now();
        CullResults frameResults;
        camera.Cull(frameResults);
        camera.Render(frameResults, kRenderFlagSetTarget);
        gGL.glFinish();
        const double frame = Seconds(start);

        const double direct = DirectFrame(camera, bench.Renderers(), order);
        sameSet = sameSet && SameVisibleSet(order, results);
        device.EndFrame();
        const double times[5] = {cull, sort, submit, frame, direct};
        for (int i = 0; i < 5; ++i)
            total[i] += times[i];
        state.SetIterationTime(frame);
    }
    const double milliseconds = 1e3 / double(state.iterations());
    state.counters["cull_ms"] = total[0] * milliseconds;
    state.counters["sort_ms"] = total[1] * milliseconds;
    state.counters["submit_ms"] = total[2] * milliseconds;
    state.counters["frame_ms"] = total[3] * milliseconds;
    state.counters["direct_ms"] = total[4] * milliseconds;
    state.counters["visible"] = static_cast<double>(visible);
    if (visible == 0)
        state.SkipWithError("no renderer was visible: the frame drew nothing");
    else if (!sameSet)
        state.SkipWithError("the hand-written culling and the camera's found different renderers");
}
}  // namespace

BENCHMARK(BM_CameraFrame)->Arg(2)->Arg(3)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);
int main(int argc, char** argv)
{
    const std::string es2 = "BM_CameraFrame/2/iterations:10/manual_time";
    const std::string es3 = "BM_CameraFrame/3/iterations:10/manual_time";
    return vexel::bench::RunBenchmarks(
        argc, argv,
        {{"Camera frame, OpenGL ES 2, engine / hand-written loop grouped by material", {es2, "frame_ms"}, {es2, "direct_ms"}},
         {"Camera frame, OpenGL ES 3, engine / hand-written loop grouped by material", {es3, "frame_ms"}, {es3, "direct_ms"}}});
}
