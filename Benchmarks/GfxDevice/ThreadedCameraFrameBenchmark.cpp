// The camera scene's frame drawn directly on the OpenGL ES device and
// through the threaded device (its client on this thread, its worker
// driving the real device on a thread of its own), at 256x256 on a
// headless context: 36 boxes over a ground plane with the shadowed diffuse
// shader, a sun with hard shadows, a point light's additive pass and
// linear fog. A frame is the render manager's cameras drawn and one pixel
// read back (through the worker that waits for it to have drawn
// everything). Arguments: the OpenGL ES version and 1 for the threaded
// device. Before timing, one frame drawn each way must give the same
// pixels, with the shadow and the lit ground in them.
#include <benchmark/benchmark.h>

#include "Benchmarks/Support/CameraSceneSetup.h"
#include "Benchmarks/Support/MedianRatio.h"

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Camera/Scene.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Filters/Mesh/MeshRenderer.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Misc/ComponentRequirement.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Shaders/Material.h"
#include "Tests/Runtime/Shaders/ShaderTestSupport.h"
#include "Tests/Support/FakeNeighbours/ObjectModelTest.h"
#include "Tests/Support/GLES/GLESBackBuffer.h"
#include "Tests/Support/GLES/GLESTestContext.h"
#include "Tests/Support/GLES/ThreadedDeviceScope.h"
#include "Tools/DataBuilder/Shaders/DataFolderShaders.h"

namespace
{
constexpr int kSize = 256;
constexpr int kGrid = 6;

Vexel::GameObject& MakeRenderer(Mesh* mesh, Vexel::Material* material, const Vector3f& position)
{
    Vexel::GameObject& go = Vexel::CreateGameObject("box", "Transform", "MeshFilter", "MeshRenderer", nullptr);
    go.QueryComponent<MeshFilter>()->SetSharedMesh(mesh);
    MeshRenderer& renderer = *go.QueryComponent<MeshRenderer>();
    renderer.SetMaterialCount(1);
    renderer.SetMaterial(material, 0);
    go.QueryComponent<Transform>()->SetPosition(position);
    return go;
}

// The context, the device (under the threaded device when asked), the
// object model, the shader library and the scene. The shaders are parsed
// with the device the frame draws with current, as the player does.
class ThreadedSceneBench
{
public:
    ThreadedSceneBench(int version, bool threaded) : m_Setup(version, kSize, kSize, threaded)
    {
        if (!m_Setup.Error().empty())
            return;
        m_Quality = static_cast<QualitySettings*>(
            Object::Produce(QualitySettings::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        SetManagerPtrInContext(ManagerContext::kQualitySettings, m_Quality);
        BuildScene();
    }
    ~ThreadedSceneBench()
    {
        if (m_Quality != nullptr)
            SetManagerPtrInContext(ManagerContext::kQualitySettings, nullptr);
    }
    const std::string& Error() const { return m_Setup.Error(); }

    // One frame; the pixels read back when asked for, else one.
    std::vector<uint8_t> Frame(bool allPixels)
    {
        GfxDevice& device = GetGfxDevice();
        device.BeginFrame();
        Vexel::GetScene().NotifyInvisible();
        RenderManager::UpdateAllRenderers();
        GetRenderManager().RenderOffscreenCameras();
        GetRenderManager().RenderCameras();
        const int side = allPixels ? kSize : 1;
        std::vector<uint8_t> pixels(static_cast<size_t>(side) * side * 4);
        if (!device.CaptureScreenshot(0, 0, side, side, pixels.data()))
            pixels.clear();
        device.EndFrame();
        return pixels;
    }
    // The back buffer's pixel over a world point, in pixels of Frame(true).
    size_t PixelOffset(const Vector3f& world) const
    {
        const Vector3f screen = m_Camera->WorldToScreenPoint(world);
        const int x = static_cast<int>(screen.x), y = static_cast<int>(screen.y);
        if (x < 0 || y < 0 || x >= kSize || y >= kSize)
            return 0;
        return (static_cast<size_t>(y) * kSize + x) * 4;
    }

private:
    void BuildScene()
    {
        QualitySettings::QualitySetting& quality = m_Quality->GetQualitySettings()[m_Quality->GetCurrentIndex()];
        quality.shadows = 1;
        quality.shadowDistance = 20.0f;
        quality.shadowCascades = 1;
        quality.shadowProjection = 0;
        quality.pixelLightCount = 4;
        RenderSettings& settings = m_Setup.Settings();
        settings.SetAmbientLight(ColorRGBAf(0.1f, 0.1f, 0.2f, 1.0f));
        settings.SetFogMode(1);
        settings.SetFogColor(ColorRGBAf(0, 0, 1, 1));
        settings.SetUseFog(true);
        settings.SetLinearFogStart(4.0f);
        settings.SetLinearFogEnd(40.0f);
        settings.ApplyFog();

        Shader* shadowed =
            m_Setup.Library().RegisterShader(FindDataFolderShader("Forward-ShadowedDiffuse.shader")->text);
        Vexel::Material* material = Vexel::Material::CreateMaterial(shadowed, 0);
        material->SetColor(Facetry::FastPropertyName("_Color"), ColorRGBAf(1, 1, 1, 1));
        MakeRenderer(MakeBenchmarkBox(Vector3f(8, 0.05f, 8)), material, Vector3f(0, -0.05f, 0));
        Mesh* box = MakeBenchmarkBox(Vector3f(0.3f, 0.3f, 0.3f));
        for (int row = 0; row < kGrid; ++row)
            for (int column = 0; column < kGrid; ++column)
                MakeRenderer(box, material, Vector3f(-5.0f + column * 2.0f, 0.3f, -3.0f + row * 2.0f));

        Vexel::GameObject& sun = Vexel::CreateGameObject("sun", "Transform", "Light", nullptr);
        Light& light = *sun.QueryComponent<Light>();
        light.SetType(kLightDirectional);
        Quaternionf rotation = Quaternionf::identity();
        LookRotationToQuaternion(Vector3f(1, -1, 0), Vector3f::zAxis, &rotation);
        sun.QueryComponent<Transform>()->SetRotation(rotation);
        light.GetShadowSettings().m_Type = 1;
        light.GetShadowSettings().m_Resolution = 3;
        light.Precalc();
        Vexel::GameObject& lamp = Vexel::CreateGameObject("lamp", "Transform", "Light", nullptr);
        Light& point = *lamp.QueryComponent<Light>();
        point.SetType(kLightPoint);
        point.SetColor(ColorRGBAf(1, 0, 0, 1));
        point.SetRange(4.0f);
        lamp.QueryComponent<Transform>()->SetPosition(Vector3f(2.0f, 1.0f, -1.0f));

        Vexel::GameObject& eye = Vexel::CreateGameObject("camera", "Transform", "Camera", nullptr);
        m_Camera = eye.QueryComponent<Camera>();
        m_Camera->SetClearFlags(kCameraClearSolidColor);
        m_Camera->SetNear(0.3f);
        eye.QueryComponent<Transform>()->SetPosition(Vector3f(0, 6, -6));
        eye.QueryComponent<Transform>()->SetRotation(EulerToQuaternion(Vector3f(0.785398f, 0, 0)));
        RenderManager::UpdateAllRenderers();
    }

    CameraSceneSetup m_Setup;
    QualitySettings* m_Quality = nullptr;
    Camera* m_Camera = nullptr;
};

void BM_ThreadedCameraFrame(benchmark::State& state)
{
    ThreadedSceneBench bench(static_cast<int>(state.range(0)), state.range(1) != 0);
    if (!bench.Error().empty())
    {
        state.SkipWithError(bench.Error().c_str());
        return;
    }
    // The first frame makes the shadow map and the programs' fog variants.
    bench.Frame(false);
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        const std::vector<uint8_t> pixel = bench.Frame(false);
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        if (pixel.empty())
        {
            state.SkipWithError("the frame could not be read back");
            return;
        }
    }
}

// One frame each way: the same pixels, and a frame that shows the shadow
// of a box (dark) next to lit ground.
bool CheckBothWays()
{
    for (int version : {2, 3})
    {
        std::vector<uint8_t> ways[2];
        size_t shadowed = 0, lit = 0;
        for (int threaded = 0; threaded < 2; ++threaded)
        {
            ThreadedSceneBench bench(version, threaded != 0);
            if (!bench.Error().empty())
            {
                std::printf("OpenGL ES %d: %s\n", version, bench.Error().c_str());
                return false;
            }
            ways[threaded] = bench.Frame(true);
            // Below the box at (-1, 0.3, -1), lit sunwards of it.
            shadowed = bench.PixelOffset(Vector3f(-0.5f, 0, -1.0f));
            lit = bench.PixelOffset(Vector3f(0.0f, 0, -2.0f));
        }
        if (ways[0].empty() || ways[0] != ways[1])
        {
            std::printf("OpenGL ES %d: the frame through the threaded device differs from the direct one\n", version);
            return false;
        }
        const uint8_t* dark = &ways[0][shadowed];
        const uint8_t* bright = &ways[0][lit];
        if (!(dark[0] + 60 < bright[0] && dark[1] + 60 < bright[1]))
        {
            std::printf("OpenGL ES %d: no shadow next to lit ground (%d,%d,%d against %d,%d,%d)\n", version, dark[0],
                        dark[1], dark[2], bright[0], bright[1], bright[2]);
            return false;
        }
    }
    return true;
}
}  // namespace

BENCHMARK(BM_ThreadedCameraFrame)
    ->Args({2, 0})
    ->Args({2, 1})
    ->Args({3, 0})
    ->Args({3, 1})
    ->UseManualTime()
    ->Iterations(40)
    ->Unit(benchmark::kMillisecond);
int main(int argc, char** argv)
{
    const auto name = [](int version, int threaded) {
        return "BM_ThreadedCameraFrame/" + std::to_string(version) + "/" + std::to_string(threaded) +
               "/iterations:40/manual_time";
    };
    return vexel::bench::RunBenchmarks(
        argc, argv,
        {{"Camera scene frame, OpenGL ES 2, through client and worker / directly", {name(2, 1)}, {name(2, 0)}},
         {"Camera scene frame, OpenGL ES 3, through client and worker / directly", {name(3, 1)}, {name(3, 0)}}},
        CheckBothWays);
}
