// One camera's frame (culling and drawing) at 960x640 on a headless OpenGL
// ES 3 context over a 513 x 513 terrain of rolling hills with 5,000 trees
// and a field of grass: the terrain's own tree renderer (near trees as
// meshes, far ones as billboards from the billboard texture), against a
// hand-written tree pass over the same terrain and grass: the same tree
// mesh and shader as plain mesh renderers for the trees within the mesh
// distance, and for the others one billboard mesh filled by hand each
// frame (the trees culled against the frustum and sorted far to near in
// its time) drawn with the billboard shader and a billboard texture of the
// same tree. Neither side cross-fades, so that the pictures can be
// compared. Before timing, each side checks what it drew: the tree
// renderer has mesh trees and far batches, the plain side mesh trees and
// billboards, and the two pictures must agree. The program prints the
// ratio of the medians of the frames.
#include <benchmark/benchmark.h>

#include "Benchmarks/Support/CameraSceneSetup.h"
#include "Benchmarks/Support/MedianRatio.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "External/facetry/Library/Facetry.h"
#include "External/facetry/Library/PropertySheet.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Geometry/Intersection.h"
#include "Runtime/Camera/Culling/CullResults.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Camera/Scene.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Filters/Mesh/MeshIntermediateRenderer.h"
#include "Runtime/Filters/Mesh/MeshRenderer.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/opengles/GLESDispatch.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Interfaces/ITerrainManager.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Terrain/ImposterRenderTexture.h"
#include "Runtime/Terrain/QuadTreeNodeRenderer.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Terrain/TerrainInstance.h"
#include "Runtime/Terrain/TreeRenderer.h"
#include "Tools/DataBuilder/Shaders/DataFolderShaders.h"

namespace
{
constexpr int kWidth = 960;
constexpr int kHeight = 640;
// One more sample than cells, so 513 samples span 512 cells and the 1024-unit side gets a cell of
// exactly 2 units.
constexpr int kSamples = 513;
constexpr float kSize = 1024.0f;
constexpr float kTerrainHeight = 60.0f;
constexpr int kTrees = 5000;
// Trees nearer than this (horizontally) are meshes, the others billboards.
constexpr float kMeshDistance = 50.0f;
// Longer than any camera-to-tree distance here: from the camera at (512, 60) the farthest terrain
// corner is about 1092 units away. The distance test therefore drops no tree in this scene, and
// the frustum decides.
constexpr float kTreeDistance = 2000.0f;
// The share of pixels the two sides' pictures may differ in.
constexpr double kMaxDifferingShare = 0.01;

double Seconds(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Gives a 4 x 4 RGBA32 texture of one colour. The loop writes 16 texels of 4 bytes, 64 bytes in
// all, so a change of size or format has to change the loop as well.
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
    // Builds the scene only if the setup succeeded. After a failure the camera and terrain
    // pointers can still be null, so a caller has to look at Error() before it uses GetCamera() or
    // GetTerrain().
    explicit TerrainBench(bool plainTrees) : m_Setup(3, kWidth, kHeight, false)
    {
        if (m_Setup.Error().empty())
            BuildScene(plainTrees);
    }
    ~TerrainBench()
    {
        // The billboard texture was built from the tree database inside m_Data, so it goes before
        // the data does.
        m_Imposter.reset();
        if (m_Instance != nullptr)
        {
            // The terrain leaves the manager first, then is disabled and flushed, and only then
            // freed. Its data is destroyed further down, once no instance refers to it.
            GetITerrainManager()->RemoveTerrain(m_Instance.get());
            m_Instance->OnDisable();
            m_Instance->Flush();
        }
        m_Instance.reset();
        // The last frame's intermediate renderers are still with the camera, because Frame()
        // clears them at the start of a frame and not at its end. They have to go before
        // MeshIntermediateRenderer::StaticDestroy().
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
    bool Plain() const { return m_Plain; }

    // The hand-written tree pass of the plain side, before the camera culls:
    // the near trees' renderers on, the far ones' off, and the far trees in
    // view as camera-facing billboards in one mesh drawn with the frame.
    void PlainTrees()
    {
        Camera& camera = *m_Camera;
        const Vector3f eye = camera.GetGameObject().QueryComponent<Transform>()->GetPosition();
        Plane planes[6];
        // The planes come from the camera's current matrix, so the camera must be in its place for
        // the frame before this pass runs.
        ExtractProjectionPlanes(camera.GetWorldToClipMatrix(), planes);
        m_Far.clear();
        m_MeshTrees = 0;
        for (size_t i = 0; i < m_PlainTrees.size(); ++i)
        {
            PlainTree& tree = m_PlainTrees[i];
            const float dx = tree.world.x - eye.x, dz = tree.world.z - eye.z;
            // Squared and horizontal only; height plays no part. With dx = 30 and dz = 40 this is
            // 2500, which is not below 50 * 50, so a tree at exactly the mesh distance becomes a
            // billboard.
            tree.distance = dx * dx + dz * dz;
            const bool near = tree.distance < kMeshDistance * kMeshDistance;
            // SetEnabled is called only when a tree crosses the mesh distance. With a still camera
            // that happens in the first frame alone, when the far trees' renderers, all created
            // enabled, are turned off.
            if (near != tree.meshShown)
            {
                tree.renderer->SetEnabled(near);
                tree.meshShown = near;
            }
            // Near trees are counted without a frustum test, so the count includes those behind
            // the camera; the camera's own culling drops them later. Far trees are culled here,
            // since they all end up in one mesh that the camera can only keep or drop whole.
            if (near)
                ++m_MeshTrees;
            else if (tree.distance < kTreeDistance * kTreeDistance && IntersectAABBFrustumFull(tree.bounds, planes))
                m_Far.push_back(i);
        }
        // Only the indices are sorted, so m_PlainTrees keeps its order. Squared distances sort
        // like the real ones, and the larger goes first so that nearer billboards are drawn over
        // farther ones.
        std::sort(m_Far.begin(), m_Far.end(),
                  [this](size_t a, size_t b) { return m_PlainTrees[a].distance > m_PlainTrees[b].distance; });
        // The lights are global shader properties, set before the billboard texture is updated so
        // that they are in place for that step as well as for the frame's drawing.
        SetTreeLights();
        // True when the texture was made anew.
        if (m_Imposter->UpdateImposters(camera))
            m_BillboardMaterial->SetTexture(Facetry::FastPropertyName("_MainTex"), m_Imposter->GetTexture());
        // Must follow both the sort, whose order becomes the drawing order, and UpdateImposters,
        // whose texture areas supply the coordinates. It also runs with no far trees, which
        // empties the mesh of the previous frame's billboards.
        FillBillboards();
        if (m_Far.empty())
            return;
        // The matrix is the identity because the vertices already hold world positions. The
        // renderer serves this frame only: Frame() clears the camera's intermediate renderers
        // before the next call adds a new one.
        MeshIntermediateRenderer* renderer = AddMeshIntermediateRenderer(
            Matrix4x4f::identity, m_Billboards, PPtr<Vexel::Material>(m_BillboardMaterial), 0, true, true, 0, &camera);
        if (renderer == nullptr)
            return;
        float a = 0.0f, b = 1.0f;
        m_Imposter->GetBillboardParams(a, b);
        const Vector3f right = m_Imposter->GetCameraAxis(0), up = m_Imposter->GetCameraAxis(1),
                       front = m_Imposter->GetCameraAxis(2);
        // The billboard shader's inputs for this camera. The two values from GetBillboardParams
        // travel in spare w components: b with the up axis, a with the camera position. The
        // distance is handed over squared, as in the test above, here 4,000,000.
        MaterialPropertyBlock& block = renderer->GetPropertyBlock();
        block.Clear();
        block.AddPropertyVector(Facetry::FastPropertyName("_TreeBillboardCameraRight"), Vector4f(right.x, right.y, right.z, 0.0f));
        block.AddPropertyVector(Facetry::FastPropertyName("_TreeBillboardCameraUp"), Vector4f(up.x, up.y, up.z, b));
        block.AddPropertyVector(Facetry::FastPropertyName("_TreeBillboardCameraFront"), Vector4f(front.x, front.y, front.z, 0.0f));
        block.AddPropertyVector(Facetry::FastPropertyName("_TreeBillboardCameraPos"), Vector4f(eye.x, eye.y, eye.z, a));
        block.AddPropertyVector(Facetry::FastPropertyName("_TreeBillboardDistances"),
                                Vector4f(kTreeDistance * kTreeDistance, 0.0f, 0.0f, 0.0f));
        renderer->UseOwnPropertyBlock();
    }
    int MeshTrees() const { return m_MeshTrees; }
    // The far trees that passed the frustum test in the last PlainTrees() call, not all trees
    // beyond the mesh distance.
    size_t Billboards() const { return m_Far.size(); }

private:
    // The height as a fraction of kTerrainHeight. The two waves add at most 0.45 to either side of
    // 0.5, so the result stays within 0.05 and 0.95, or 3 to 57 units. The heightmap and the
    // trees' feet both use it, which keeps the trees on the ground; changed amplitudes must stay
    // within 0 and 1.
    static float HeightAt(float x, float z)
    {
        return 0.5f + 0.25f * std::sin(x / 90.0f) * std::cos(z / 70.0f) + 0.2f * std::sin((x + z) / 150.0f);
    }

    // The tree shader's lights (the sun in the first slot, the rest dark)
    // and the ambient, as the tree pass of a terrain sets them.
    void SetTreeLights()
    {
        const Vector3f forward =
            RotateVectorByQuat(m_Sun->GetGameObject().QueryComponent<Transform>()->GetRotation(), Vector3f(0.0f, 0.0f, 1.0f));
        const ColorRGBAf& c = m_Sun->GetColor();
        const float k = m_Sun->GetIntensity();
        // The shader takes four lights. For the three unused slots only the colour is written, as
        // black, which leaves their direction without effect. The names are built from the index,
        // such as _TerrainTreeLightColors0.
        for (int i = 0; i < 4; ++i)
        {
            const std::string index = std::to_string(i);
            const Facetry::FastPropertyName direction(("_TerrainTreeLightDirections" + index).c_str());
            const Facetry::FastPropertyName color(("_TerrainTreeLightColors" + index).c_str());
            if (i == 0)
            {
                // The light shines along its forward axis and the shader is given the direction
                // towards the light, hence the minus signs.
                Facetry::g_GlobalProperties->SetVector(direction, -forward.x, -forward.y, -forward.z, 0.0f);
                Facetry::g_GlobalProperties->SetVector(color, c.r * k, c.g * k, c.b * k, c.a * k);
            }
            else
                Facetry::g_GlobalProperties->SetVector(color, 0.0f, 0.0f, 0.0f, 0.0f);
        }
        m_Setup.Settings().SetupAmbient();
    }

    // A plain side's tree: its renderer, world place and box, the extent
    // of its billboard.
    struct PlainTree
    {
        MeshRenderer* renderer = nullptr;
        Vector3f world;
        AABB bounds;
        // Measured from the tree's foot and already scaled by the instance: half is half the
        // billboard's width, bottom and top are the heights of its edges, and spread is half the
        // side of the tree's square, passed on in the texture coordinate.
        float half = 0, bottom = 0, top = 0, spread = 0;
        // Squared horizontal distance to the camera, renewed for each tree by PlainTrees() before
        // it is sorted by.
        float distance = 0;
        // Mirrors the renderer's enabled state and starts true because a new renderer is enabled.
        // Anything else that toggles the renderer would have to update this too.
        bool meshShown = true;
    };

    // Four corners per far tree at its foot, each with the billboard
    // texture's column of the tree and the corner's offset from the foot,
    // which the billboard shader turns to face the camera.
    void FillBillboards()
    {
        const uint32_t channels = (1u << kShaderChannelVertex) | (1u << kShaderChannelColor) |
                                  (1u << kShaderChannelTexCoord0) | (1u << kShaderChannelTexCoord1);
        const uint32_t n = static_cast<uint32_t>(m_Far.size());
        // Resizing can move the vertex storage, so the iterators below are taken only afterwards.
        m_Billboards->ResizeVertices(4 * n, channels, m_Billboards->GetStreamsLayout(), m_Billboards->GetChannelsLayout());
        VertexData& data = m_Billboards->GetVertexData();
        StrideIterator<Vector3f> position = data.MakeStrideIterator<Vector3f>(kShaderChannelVertex);
        StrideIterator<ColorRGBA32> color = data.MakeStrideIterator<ColorRGBA32>(kShaderChannelColor);
        StrideIterator<Vector2f> uv = data.MakeStrideIterator<Vector2f>(kShaderChannelTexCoord0);
        StrideIterator<Vector2f> offset = data.MakeStrideIterator<Vector2f>(kShaderChannelTexCoord1);
        // The scene has a single tree prototype, so the first area serves all trees. With more
        // prototypes each tree would need the area of its own.
        const Rectf area = m_Imposter->GetAreas().empty() ? Rectf() : m_Imposter->GetAreas()[0];
        MinMaxAABB bounds;
        m_Indices.clear();
        for (uint32_t k = 0; k < n; ++k)
        {
            const PlainTree& tree = m_PlainTrees[m_Far[k]];
            // The corners run bottom left, bottom right, top left, top right, and the offsets and
            // indices below rely on that order. Here x picks the edge of the texture's column,
            // while y carries minus or plus the spread instead of a finished coordinate.
            const Vector2f uvs[4] = {Vector2f(area.x, -tree.spread), Vector2f(area.x + area.width, -tree.spread),
                                     Vector2f(area.x, tree.spread), Vector2f(area.x + area.width, tree.spread)};
            const Vector2f offsets[4] = {Vector2f(-tree.half, tree.bottom), Vector2f(tree.half, tree.bottom),
                                         Vector2f(-tree.half, tree.top), Vector2f(tree.half, tree.top)};
            for (int corner = 0; corner < 4; ++corner, ++position, ++color, ++uv, ++offset)
            {
                *position = tree.world;
                *color = ColorRGBA32(0xFFFFFFFFu);
                *uv = uvs[corner];
                *offset = offsets[corner];
            }
            // The box is built from the trees' boxes, not from the vertices: all four corners of a
            // billboard sit at the foot until the shader moves them, so a box of the vertices
            // would miss the crowns and the mesh could be culled while trees are in view.
            bounds.Encapsulate(tree.bounds.m_Center - tree.bounds.m_Extent);
            bounds.Encapsulate(tree.bounds.m_Center + tree.bounds.m_Extent);
            // Indices are 16 bits wide, enough for 16,384 billboards. With 5,000 trees the highest
            // index is 4 * 4999 + 3 = 19,999; a much larger kTrees would make them wrap.
            const uint16_t q = static_cast<uint16_t>(4 * k);
            // Two triangles sharing the diagonal from bottom right to top left. The second tree, k
            // = 1, gives 4, 5, 6 and 6, 5, 7.
            const uint16_t quad[6] = {q, uint16_t(q + 1), uint16_t(q + 2), uint16_t(q + 2), uint16_t(q + 1), uint16_t(q + 3)};
            m_Indices.insert(m_Indices.end(), quad, quad + 6);
        }
        // With no trees nothing was added to the bounds, so a zero box is set in their place.
        m_Billboards->SetBounds(n > 0 ? AABB(bounds) : AABB(Vector3f::zero, Vector3f::zero));
        // The vertices were written straight into the mesh's storage, so the mesh has to be told
        // that its channels changed.
        m_Billboards->SetChannelsDirty(m_Billboards->GetAvailableChannels(), false);
        m_Billboards->SetIndicesComplex(m_Indices.data(), static_cast<uint32_t>(m_Indices.size()), 0, kPrimitiveTriangles,
                                        kIndexFlagShortIndices | kIndexFlagWholeVertexRange);
    }

    void BuildScene(bool plainTrees)
    {
        m_Plain = plainTrees;
        QuadTreeNodeRenderer::StaticInitialize();
        MeshIntermediateRenderer::StaticInitialize();
        m_Time = static_cast<TimeManager*>(Object::Produce(TimeManager::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        m_Time->Reset();
        SetManagerPtrInContext(ManagerContext::kTimeManager, m_Time);
        if (GetITerrainManager() == nullptr)
        {
            // Returning here leaves the data, terrain and camera null, which is why the destructor
            // tests each of them.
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
        // 1024 / 512 = 2 units between samples.
        const float cell = kSize / float(kSamples - 1);
        // The index is x * 513 + z, so z runs fastest. Heights of 0.05 to 0.95 become about 1638
        // to 31,128, which fits a signed 16-bit sample.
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
        // Full weight in the first channel and none in the others, so the single ground layer
        // covers the whole terrain. The texture's 4 x 4 texels match m_AlphamapResolution below.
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
        // 64 patches of 8 cells make 512 cells along a side, each 2 units wide. The 64 counts of a
        // patch below are its 8 x 8 cells, and m_Patches must hold 64 * 64 entries; all three
        // change together.
        details.m_PatchCount = 64;
        details.m_PatchSamples = 8;
        DetailPatch patch;
        patch.layerIndices = {0};
        patch.numberOfObjects.assign(64, 0);
        // Rows are 8 cells long, so every second index hits the same columns in each row and the
        // tufts stand in lines. That is 32 tufts a patch, 131,072 on the terrain.
        for (size_t i = 0; i < patch.numberOfObjects.size(); i += 2)
            patch.numberOfObjects[i] = 1;
        details.m_Patches.assign(64 * 64, patch);
        details.SetDetailPrototypesDirty();

        // The tree: a trunk-and-crown box, its material of the tree shader.
        Mesh* mesh = MakeBenchmarkBox(Vector3f(1.5f, 5.0f, 1.5f));
        // One material serves the prefab and all the plain trees, so both sides shade the tree
        // alike.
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
        // Derives the measured prototypes from the prefab just added, so it must run before
        // GetPrototypes() is read, and before the billboard texture is built from the database.
        trees.RefreshPrototypes();
        const TreeDatabase::Prototype& prepared = trees.GetPrototypes()[0];
        const float H = prepared.treeHeight, T = prepared.treeVisibleHeight, D = prepared.treeWidth;
        // The side of the square that holds the tree in the billboard texture: the larger of its
        // height and width.
        const float S = std::max(H, D);
        // A fixed seed, and the same sequence of draws whichever side is built, gives both sides
        // identical trees. A draw made on one side only would shift all later trees and make the
        // pictures differ.
        uint32_t seed = 7u;
        auto next = [&seed]() {
            // The unsigned arithmetic wraps modulo 2^32 by design. The shift keeps the upper 24
            // bits, which a float holds exactly, so the result is at least 0 and below 1. The
            // first draw turns seed 7 into 1025555898 and gives about 0.2388.
            seed = seed * 1664525u + 1013904223u;
            return float(seed >> 8) / 16777216.0f;
        };
        for (int k = 0; k < kTrees; ++k)
        {
            TreeInstance tree;
            // Instance positions are fractions of the terrain's size, in height too; the plain
            // side multiplies them out to world units below.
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
                PlainTree plain;
                plain.world = Vector3f(tree.position.x * kSize, tree.position.y * kTerrainHeight, tree.position.z * kSize);
                go.QueryComponent<Transform>()->SetPosition(plain.world);
                // The tree renderer scales each tree by its instance's
                // width and height.
                go.QueryComponent<Transform>()->SetLocalScale(Vector3f(tree.widthScale, tree.heightScale, tree.widthScale));
                const float ws = tree.widthScale, hs = tree.heightScale;
                plain.renderer = go.QueryComponent<MeshRenderer>();
                plain.half = 0.5f * D * ws;
                // Bottom and top enclose the scaled square, centred on the tree's middle. A tree
                // with H = 4, T = 4 and D = 6 has S = 6, so at scale 1 they are -1 and 5: six
                // units high around the middle at 2.
                plain.bottom = hs * (T - H - (S - H) / 2.0f);
                plain.top = hs * (T + (S - H) / 2.0f);
                plain.spread = 0.5f * ws * S;
                // The box fits the tree itself, from T - H to T above the foot, and not the larger
                // square of the billboard.
                plain.bounds = AABB(Vector3f(plain.world.x, plain.world.y + hs * (T - H / 2.0f), plain.world.z),
                                    Vector3f(plain.half, 0.5f * H * hs, plain.half));
                m_PlainTrees.push_back(plain);
            }
            else
                trees.m_TreeInstances.push_back(tree);
        }

        Vexel::GameObject& go = Vexel::CreateGameObject("terrain", "Transform", nullptr);
        m_Instance = std::make_unique<TerrainInstance>(&go);
        m_Instance->SetTerrainData(PPtr<TerrainData>(m_Data));
        // The two values differ only in the bit of value 2, the terrain's own tree layer, so the
        // ground and grass are drawn on both sides.
        m_Instance->editorRenderFlags = plainTrees ? 5 : 7;
        m_Instance->treeDistance = kTreeDistance;
        // The same constant as in PlainTrees(), so that both sides switch from mesh to billboard
        // at the same distance; otherwise the picture check would count the trees in between.
        m_Instance->treeBillboardDistance = kMeshDistance;
        m_Instance->treeCrossFadeLength = 0.0f;
        m_Instance->OnEnable();
        GetITerrainManager()->AddTerrainAndSetActive(m_Instance.get());

        Vexel::GameObject& sun = Vexel::CreateGameObject("sun", "Transform", "Light", nullptr);
        sun.QueryComponent<Light>()->SetType(kLightDirectional);
        m_Sun = sun.QueryComponent<Light>();
        sun.QueryComponent<Transform>()->SetRotation(EulerToQuaternion(Vector3f(0.9f, -0.5f, 0.0f)));
        Vexel::GameObject& eye = Vexel::CreateGameObject("camera", "Transform", "Camera", nullptr);
        m_Camera = eye.QueryComponent<Camera>();
        m_Camera->SetClearFlags(kCameraClearSolidColor);
        m_Camera->SetFar(1500.0f);
        m_Camera->SetFov(60.0f);
        // 75 units up, while the ground reaches at most 57, so the camera is above the hills
        // wherever it is moved. The far plane of 1500 takes in the whole terrain.
        eye.QueryComponent<Transform>()->SetPosition(Vector3f(512.0f, kTerrainHeight + 15.0f, 60.0f));
        eye.QueryComponent<Transform>()->SetRotation(EulerToQuaternion(Vector3f(0.15f, 0.0f, 0.0f)));
        if (plainTrees)
        {
            Shader* billboard = m_Setup.Library().RegisterShader(FindDataFolderShader("TerrainEngine-BillboardTree.shader")->text);
            m_BillboardMaterial = Vexel::Material::CreateMaterial(billboard, 13);
            m_Imposter = std::make_unique<ImposterRenderTexture>(trees);
            m_BillboardMaterial->SetTexture(Facetry::FastPropertyName("_MainTex"), m_Imposter->GetTexture());
            m_Billboards = CreateObjectFromCode<Mesh>(kInstantiateOrCreateFromCodeAwakeFromLoad, kMemBaseObject);
            // The mesh is refilled every frame.
            m_Billboards->MarkDynamic();
            if (!m_Imposter->IsSupported())
                m_Error = "no billboard texture on this device";
        }
        RenderManager::UpdateAllRenderers();
    }

    // Declared first, so it is built before the other members and destroyed after them and after
    // the destructor's body, which still needs what it set up.
    CameraSceneSetup m_Setup;
    std::string m_Error;
    TimeManager* m_Time = nullptr;
    TerrainData* m_Data = nullptr;
    std::unique_ptr<TerrainInstance> m_Instance;
    Camera* m_Camera = nullptr;
    bool m_Plain = false;
    Light* m_Sun = nullptr;
    std::vector<PlainTree> m_PlainTrees;
    // Indices into m_PlainTrees, far to near after PlainTrees(). They stay valid because that
    // vector no longer grows once the scene is built.
    std::vector<size_t> m_Far;
    std::vector<uint16_t> m_Indices;
    int m_MeshTrees = 0;
    std::unique_ptr<ImposterRenderTexture> m_Imposter;
    Vexel::Material* m_BillboardMaterial = nullptr;
    Mesh* m_Billboards = nullptr;
};

// The pictures of the two sides, read back after their checked frame.
std::vector<uint8_t> gTreeRendererPicture;

// Reads whatever target is bound, so it has to follow Frame() directly. The rows come bottom up,
// which does no harm as both pictures are read the same way.
std::vector<uint8_t> ReadPicture()
{
    std::vector<uint8_t> pixels(size_t(kWidth) * kHeight * 4);
    gGL.glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

// The share of pixels whose colours differ by more than a rounding step.
double DifferingShare(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b)
{
    // Both pictures must have the same size and not be empty; the caller compares the sizes. A
    // pixel counts when its red, green and blue differences add up to more than 24: 8 in each
    // channel still passes, 9, 8 and 8 does not. Alpha is ignored.
    size_t differing = 0;
    for (size_t i = 0; i < a.size(); i += 4)
        if (std::abs(int(a[i]) - int(b[i])) + std::abs(int(a[i + 1]) - int(b[i + 1])) +
                std::abs(int(a[i + 2]) - int(b[i + 2])) >
            24)
            ++differing;
    return double(differing) / double(a.size() / 4);
}

// One frame as the render manager draws a camera: culling (the terrains'
// patches, grass and trees included) and drawing, the driver waited for.
double Frame(TerrainBench& bench, size_t& visible)
{
    Camera& camera = bench.GetCamera();
    GetGfxDevice().BeginFrame();
    bench.Time().Update();
    // Without this the intermediate renderers of earlier frames would pile up and be drawn again,
    // a further billboard mesh each frame on the plain side.
    camera.GetIntermediateRenderers().Clear();
    Vexel::GetScene().NotifyInvisible();
    RenderManager::UpdateAllRenderers();
    // The clearing and the renderer update above stay outside the measured time. The plain side's
    // own tree work falls inside it, to match the tree culling that the terrain does within
    // Cull().
    const auto start = std::chrono::steady_clock::now();
    GetRenderManager().SetCurrentCamera(&camera);
    // Must come before Cull(), which has to see the renderers switched on or off and the new
    // billboard mesh.
    if (bench.Plain())
        bench.PlainTrees();
    CullResults results;
    camera.Cull(results);
    camera.Render(results, kRenderFlagSetTarget);
    // GL calls return before the drawing is done; without waiting, the time would cover little
    // more than issuing the commands.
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
    // The picture and the counts are taken from this second frame, when the one-time work is over.
    Frame(bench, visible);
    std::vector<uint8_t> picture = ReadPicture();
    if (plain)
    {
        // The least number of billboards guards against a comparison in which the far pass has
        // next to nothing to do.
        if (bench.MeshTrees() == 0 || bench.Billboards() < 100)
        {
            state.SkipWithError("the plain side drew no mesh trees or no billboards");
            return;
        }
        state.counters["mesh_trees"] = static_cast<double>(bench.MeshTrees());
        state.counters["billboards"] = static_cast<double>(bench.Billboards());
        // The picture is kept by the run with argument 0, which is registered first. It is still
        // empty when a filter selects the plain side alone or when the other side failed its
        // checks.
        if (gTreeRendererPicture.size() != picture.size())
        {
            state.SkipWithError("the tree renderer's picture was not taken (run both sides)");
            return;
        }
        const double differing = DifferingShare(gTreeRendererPicture, picture);
        state.counters["differing_pixels"] = differing;
        // One percent of the 614,400 pixels, so up to 6,144 may differ.
        if (differing > kMaxDifferingShare)
        {
            state.SkipWithError(("the two sides' pictures differ in " + std::to_string(differing * 100.0) +
                                 " % of the pixels").c_str());
            return;
        }
    }
    else
    {
        // Only one camera has drawn the terrain, so exactly one set of renderers is expected; any
        // other number is treated as a failure.
        const std::vector<TerrainInstance::Renderer>& sets = bench.GetTerrain().GetRenderers();
        const TreeRenderer* trees = sets.size() == 1 ? sets[0].trees : nullptr;
        if (trees == nullptr || trees->GetMeshTreeIndices().empty() || trees->GetRenderedBatches().empty())
        {
            state.SkipWithError("the terrain drew no mesh trees or no far batches");
            return;
        }
        state.counters["mesh_trees"] = static_cast<double>(trees->GetMeshTreeIndices().size());
        state.counters["batches"] = static_cast<double>(trees->GetRenderedBatches().size());
        gTreeRendererPicture = picture;
    }
    // Frame() returns its own measured seconds, so its untimed preparation stays out of the
    // result.
    for (auto _ : state)
        state.SetIterationTime(Frame(bench, visible));
    state.counters["visible"] = static_cast<double>(visible);
}
}  // namespace

// Argument 0 must run before 1, since the plain side compares itself with the picture that 0
// leaves. The iteration count and manual time become part of the benchmarks' names, so a change
// here has to be repeated in the names in main().
BENCHMARK(BM_TerrainFrame)->Arg(0)->Arg(1)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);
int main(int argc, char** argv)
{
    return vexel::bench::RunBenchmarks(
        argc, argv,
        {{"Terrain frame with 5,000 trees, tree renderer / hand-written mesh and billboard pass",
          {"BM_TerrainFrame/0/iterations:10/manual_time"},
          {"BM_TerrainFrame/1/iterations:10/manual_time"}}});
}
