// One camera's frame (culling and drawing) at 960x640 on a headless OpenGL
// ES 3 context over a 513 x 513 terrain of rolling hills with 5,000 trees
// and a field of grass: the terrain's own tree renderer (near trees as
// meshes, far ones as billboards from the billboard texture), against the
// same terrain and grass with the same tree mesh and shader drawn as 5,000
// plain mesh renderers. Before timing, each side checks what it drew: the
// tree renderer has mesh trees and far batches, the plain side visible
// renderers. The program prints the ratio of the medians of the frames.
#include <benchmark/benchmark.h>

#include "Benchmarks/Support/CameraSceneSetup.h"
#include "Benchmarks/Support/MedianRatio.h"

#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Culling/CullResults.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/Scene.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Filters/Mesh/MeshIntermediateRenderer.h"
#include "Runtime/Filters/Mesh/MeshRenderer.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/opengles/GLESDispatch.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Interfaces/ITerrainManager.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Terrain/QuadTreeNodeRenderer.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Terrain/TerrainInstance.h"
#include "Runtime/Terrain/TreeRenderer.h"
#include "Tools/DataBuilder/Shaders/DataFolderShaders.h"

namespace
{
constexpr int kWidth = 960;
constexpr int kHeight = 640;
constexpr int kSamples = 513;
constexpr float kSize = 1024.0f;
constexpr float kTerrainHeight = 60.0f;
constexpr int kTrees = 5000;

double Seconds(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

Texture2D* SolidTexture(uint8_t r, uint8_t g, uint8_t b, uint8_t a)
{
    Texture2D* texture = static_cast<Texture2D*>(Object::Produce(Texture2D::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    texture->Reset();
    texture->InitTexture(4, 4, kTexFormatRGBA32, 0, 1);
    uint8_t* bytes = texture->GetRawImageData();
    for (int i = 0; i < 16; ++i)
        bytes[4 * i] = r, bytes[4 * i + 1] = g, bytes[4 * i + 2] = b, bytes[4 * i + 3] = a;
    texture->UpdateImageDataDontTouchMipmap();
    return texture;
}

// The scene of one side: plainTrees puts the trees in mesh renderers and
// keeps the terrain's own tree layer off.
class TerrainBench
{
public:
    explicit TerrainBench(bool plainTrees) : m_Setup(3, kWidth, kHeight, false)
    {
        if (m_Setup.Error().empty())
            BuildScene(plainTrees);
    }
    ~TerrainBench()
    {
        if (m_Instance != nullptr)
        {
            GetITerrainManager()->RemoveTerrain(m_Instance.get());
            m_Instance->OnDisable();
            m_Instance->Flush();
        }
        m_Instance.reset();
        if (m_Camera != nullptr)
            m_Camera->GetIntermediateRenderers().Clear();
        if (m_Data != nullptr)
            DestroySingleObject(m_Data);
        SetManagerPtrInContext(ManagerContext::kTimeManager, nullptr);
        MeshIntermediateRenderer::StaticDestroy();
        QuadTreeNodeRenderer::StaticDestroy();
    }
    const std::string& Error() const { return m_Error.empty() ? m_Setup.Error() : m_Error; }
    Camera& GetCamera() { return *m_Camera; }
    TerrainInstance& GetTerrain() { return *m_Instance; }
    TimeManager& Time() { return *m_Time; }

private:
    static float HeightAt(float x, float z)
    {
        return 0.5f + 0.25f * std::sin(x / 90.0f) * std::cos(z / 70.0f) + 0.2f * std::sin((x + z) / 150.0f);
    }

    void BuildScene(bool plainTrees)
    {
        QuadTreeNodeRenderer::StaticInitialize();
        MeshIntermediateRenderer::StaticInitialize();
        m_Time = static_cast<TimeManager*>(Object::Produce(TimeManager::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        m_Time->Reset();
        SetManagerPtrInContext(ManagerContext::kTimeManager, m_Time);
        if (GetITerrainManager() == nullptr)
        {
            m_Error = "no terrain manager";
            return;
        }
        // Dependencies first, so that each shader finds the ones it names.
        for (const char* path : {"Normal-Diffuse.shader", "Terrain-AddPass.shader", "Terrain-FirstPass.shader",
                                 "TerrainEngine-Details-WavingDoublePass.shader",
                                 "TerrainEngine-Details-Vertexlit.shader",
                                 "TerrainEngine-Details-BillboardWavingDoublePass.shader",
                                 "TerrainEngine-BillboardTree.shader", "Nature-TerrainTreeBillboard.shader"})
            m_Setup.Library().RegisterShader(FindDataFolderShader(path)->text);
        Shader* treeShader = m_Setup.Library().RegisterShader(FindDataFolderShader("Nature-TerrainTree.shader")->text);

        m_Data = static_cast<TerrainData*>(Object::Produce(TerrainData::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        m_Data->Reset();
        const float cell = kSize / float(kSamples - 1);
        std::vector<int16_t> heights(size_t(kSamples) * kSamples);
        for (int x = 0; x < kSamples; ++x)
            for (int z = 0; z < kSamples; ++z)
                heights[size_t(x) * kSamples + size_t(z)] =
                    int16_t(std::lround(HeightAt(float(x) * cell, float(z) * cell) * 32766.0f));
        m_Data->GetHeightmap().SetHeights(kSamples, heights, Vector3f(cell, kTerrainHeight, cell));
        SplatDatabase& splats = m_Data->GetSplatDatabase();
        SplatPrototype layer;
        layer.texture = PPtr<Texture2D>(SolidTexture(80, 140, 60, 255));
        layer.tileSize = Vector2f(10.0f, 10.0f);
        splats.m_Splats = {layer};
        Texture2D* alpha = SolidTexture(255, 0, 0, 0);
        splats.m_AlphaTextures = {PPtr<Texture2D>(alpha)};
        splats.m_AlphamapResolution = 4;
        splats.m_BaseMapResolution = 64;

        // Grass over the terrain: one tuft in every other detail cell.
        DetailDatabase& details = m_Data->GetDetailDatabase();
        DetailPrototype grass;
        grass.prototypeTexture = PPtr<Texture2D>(SolidTexture(120, 200, 90, 255));
        grass.renderMode = DetailDatabase::kGrassMesh;
        details.m_DetailPrototypes = {grass};
        details.m_PatchCount = 64;
        details.m_PatchSamples = 8;
        DetailPatch patch;
        patch.layerIndices = {0};
        patch.numberOfObjects.assign(64, 0);
        for (size_t i = 0; i < patch.numberOfObjects.size(); i += 2)
            patch.numberOfObjects[i] = 1;
        details.m_Patches.assign(64 * 64, patch);
        details.SetDetailPrototypesDirty();

        // The tree: a trunk-and-crown box, its material of the tree shader.
        Mesh* mesh = MakeBenchmarkBox(Vector3f(1.5f, 5.0f, 1.5f));
        Vexel::Material* material = Vexel::Material::CreateMaterial(treeShader, 0);
        material->SetColor(Facetry::FastPropertyName("_Color"), ColorRGBAf(0.2f, 0.45f, 0.2f, 1.0f));
        // What the tree renderer gives each tree, for the plain renderers.
        material->SetColor(Facetry::FastPropertyName("_Scale"), ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f));
        material->SetFloat(Facetry::FastPropertyName("_SquashAmount"), 1.0f);
        Vexel::GameObject& prefab =
            Vexel::CreateGameObjectWithHideFlags("tree", false, 0, "Transform", "MeshFilter", "MeshRenderer", nullptr);
        prefab.QueryComponent<MeshFilter>()->SetSharedMesh(mesh);
        prefab.QueryComponent<MeshRenderer>()->SetMaterialCount(1);
        prefab.QueryComponent<MeshRenderer>()->SetMaterial(material, 0);
        TreeDatabase& trees = m_Data->GetTreeDatabase();
        TreePrototype prototype;
        prototype.prefab = &prefab;
        trees.m_TreePrototypes = {prototype};
        trees.RefreshPrototypes();
        uint32_t seed = 7u;
        auto next = [&seed]() {
            seed = seed * 1664525u + 1013904223u;
            return float(seed >> 8) / 16777216.0f;
        };
        for (int k = 0; k < kTrees; ++k)
        {
            TreeInstance tree;
            tree.position = Vector3f(next(), 0.0f, next());
            tree.position.y = HeightAt(tree.position.x * kSize, tree.position.z * kSize);
            tree.widthScale = tree.heightScale = 0.8f + 0.4f * next();
            tree.color.rgba = tree.lightmapColor.rgba = 0xFFFFFFFFu;
            tree.index = 0;
            if (plainTrees)
            {
                Vexel::GameObject& go =
                    Vexel::CreateGameObject("plain tree", "Transform", "MeshFilter", "MeshRenderer", nullptr);
                go.QueryComponent<MeshFilter>()->SetSharedMesh(mesh);
                go.QueryComponent<MeshRenderer>()->SetMaterialCount(1);
                go.QueryComponent<MeshRenderer>()->SetMaterial(material, 0);
                go.QueryComponent<Transform>()->SetPosition(Vector3f(
                    tree.position.x * kSize, tree.position.y * kTerrainHeight, tree.position.z * kSize));
            }
            else
                trees.m_TreeInstances.push_back(tree);
        }

        Vexel::GameObject& go = Vexel::CreateGameObject("terrain", "Transform", nullptr);
        m_Instance = std::make_unique<TerrainInstance>(&go);
        m_Instance->SetTerrainData(PPtr<TerrainData>(m_Data));
        m_Instance->editorRenderFlags = plainTrees ? 5 : 7;
        m_Instance->treeDistance = 2000.0f;
        m_Instance->OnEnable();
        GetITerrainManager()->AddTerrainAndSetActive(m_Instance.get());

        Vexel::GameObject& sun = Vexel::CreateGameObject("sun", "Transform", "Light", nullptr);
        sun.QueryComponent<Light>()->SetType(kLightDirectional);
        sun.QueryComponent<Transform>()->SetRotation(EulerToQuaternion(Vector3f(0.9f, -0.5f, 0.0f)));
        Vexel::GameObject& eye = Vexel::CreateGameObject("camera", "Transform", "Camera", nullptr);
        m_Camera = eye.QueryComponent<Camera>();
        m_Camera->SetClearFlags(kCameraClearSolidColor);
        m_Camera->SetFar(1500.0f);
        m_Camera->SetFov(60.0f);
        eye.QueryComponent<Transform>()->SetPosition(Vector3f(512.0f, kTerrainHeight + 15.0f, 60.0f));
        eye.QueryComponent<Transform>()->SetRotation(EulerToQuaternion(Vector3f(0.15f, 0.0f, 0.0f)));
        RenderManager::UpdateAllRenderers();
    }

    CameraSceneSetup m_Setup;
    std::string m_Error;
    TimeManager* m_Time = nullptr;
    TerrainData* m_Data = nullptr;
    std::unique_ptr<TerrainInstance> m_Instance;
    Camera* m_Camera = nullptr;
};

// One frame as the render manager draws a camera: culling (the terrains'
// patches, grass and trees included) and drawing, the driver waited for.
double Frame(TerrainBench& bench, size_t& visible)
{
    Camera& camera = bench.GetCamera();
    GetGfxDevice().BeginFrame();
    bench.Time().Update();
    camera.GetIntermediateRenderers().Clear();
    Vexel::GetScene().NotifyInvisible();
    RenderManager::UpdateAllRenderers();
    const auto start = std::chrono::steady_clock::now();
    GetRenderManager().SetCurrentCamera(&camera);
    CullResults results;
    camera.Cull(results);
    camera.Render(results, kRenderFlagSetTarget);
    gGL.glFinish();
    const double seconds = Seconds(start);
    visible = results.nodes.size();
    GetGfxDevice().EndFrame();
    return seconds;
}

void BM_TerrainFrame(benchmark::State& state)
{
    const bool plain = state.range(0) != 0;
    TerrainBench bench(plain);
    if (!bench.Error().empty())
    {
        state.SkipWithError(bench.Error().c_str());
        return;
    }
    // A first frame makes the renderer sets and the billboard texture.
    size_t visible = 0;
    Frame(bench, visible);
    Frame(bench, visible);
    if (plain)
    {
        if (visible < 100)
        {
            state.SkipWithError("the plain trees were not drawn");
            return;
        }
    }
    else
    {
        const std::vector<TerrainInstance::Renderer>& sets = bench.GetTerrain().GetRenderers();
        const TreeRenderer* trees = sets.size() == 1 ? sets[0].trees : nullptr;
        if (trees == nullptr || trees->GetMeshTreeIndices().empty() || trees->GetRenderedBatches().empty())
        {
            state.SkipWithError("the terrain drew no mesh trees or no far batches");
            return;
        }
        state.counters["mesh_trees"] = static_cast<double>(trees->GetMeshTreeIndices().size());
        state.counters["batches"] = static_cast<double>(trees->GetRenderedBatches().size());
    }
    for (auto _ : state)
        state.SetIterationTime(Frame(bench, visible));
    state.counters["visible"] = static_cast<double>(visible);
}
}  // namespace

BENCHMARK(BM_TerrainFrame)->Arg(0)->Arg(1)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);
int main(int argc, char** argv)
{
    return vexel::bench::RunBenchmarks(
        argc, argv,
        {{"Terrain frame with 5,000 trees, tree renderer / plain mesh renderers",
          {"BM_TerrainFrame/0/iterations:10/manual_time"},
          {"BM_TerrainFrame/1/iterations:10/manual_time"}}});
}
