// The detail layers: instance counts under density and the dither, the
// vertex budget, repeatable patch meshes, billboard grass on the ground and
// in its bounds, prototype geometry, the atlas, and the noise the tints
// come from.
#include <cmath>
#include <limits>
#include <set>

#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Terrain/PerlinNoise.h"
#include "Tests/Runtime/Terrain/TerrainTestSupport.h"

namespace
{
// These tests build detail meshes from a terrain with a single patch of 8 by 8 cells and check the
// resulting vertices, bounds and atlas. The fixture fills the database's fields directly, marks
// the prototypes dirty and refreshes them, which prepares the prototype geometry and atlas that
// BuildMesh draws on. Changing a prototype field later needs the same two calls before the next
// build. Meshes and additional terrains are remembered by the fixture, because teardown has to
// destroy them in a set order. The last test covers the noise function by itself.
constexpr int kSamples = 8;

class DetailDatabaseTest : public TerrainTest
{
protected:
    void SetUp() override
    {
        TerrainTest::SetUp();
        // Paired with CleanupClass in TearDown, which runs after the objects that use textures are
        // destroyed.
        Texture2D::InitializeClass();
        data = NewObject<TerrainData>();
        // A slope, so that ground points at different places differ.
        data->GetHeightmap().SetHeights(17, MakeHeights(17, [](int x, int y) { return 500 * x + 300 * y; }),
                                        Vector3f(2.0f, 100.0f, 2.0f));
        texture = NewObject<Texture2D>();
        texture->InitTexture(4, 4, kTexFormatARGB32);
    }

    DetailDatabase& Details() { return data->GetDetailDatabase(); }

    // One patch holding one layer of prototype 0 with the given count in
    // every cell, the prototype a texture quad of the render mode.
    void MakeUniformPatch(int count, int renderMode)
    {
        // The order matters: prototypes and patches are put in place first, and only then does the
        // refresh derive geometry and atlas from them. Plain field assignment does not mark
        // anything dirty, so that is done explicitly.
        DetailDatabase& details = Details();
        DetailPrototype prototype;
        prototype.prototypeTexture = texture;
        prototype.renderMode = renderMode;
        details.m_DetailPrototypes = {prototype};
        details.m_PatchCount = 1;
        details.m_PatchSamples = kSamples;
        DetailPatch patch;
        patch.layerIndices = {0};
        // One layer needs 8 * 8 = 64 counts, one for each cell. Counts are stored as bytes, so the
        // argument must lie between 0 and 255.
        patch.numberOfObjects.assign(kSamples * kSamples, static_cast<uint8_t>(count));
        details.m_Patches = {patch};
        details.SetDetailPrototypesDirty();
        details.UpdateDetailPrototypesIfDirty();
    }

    // A build may yield no mesh, so null is passed on to the test and only real meshes are
    // recorded for destruction.
    Mesh* Build(int renderMode, float density)
    {
        Mesh* mesh = Details().BuildMesh(0, 0, data->GetHeightmap().GetSize(), renderMode, density);
        if (mesh != nullptr)
            built.push_back(mesh);
        return mesh;
    }

    void TearDown() override
    {
        for (Mesh* mesh : built)
            DestroySingleObject(mesh);
        built.clear();
        // The terrain data destroys its atlas; the object model's final
        // sweep would reach the atlas a second time.
        for (TerrainData* terrain : terrains)
            DestroySingleObject(terrain);
        DestroySingleObject(data);
        Texture2D::CleanupClass();
        TerrainTest::TearDown();
    }

    // The output array is sized from the vertex count first, because the extraction writes through
    // a bare pointer.
    static std::vector<Vector3f> Positions(const Mesh& mesh)
    {
        std::vector<Vector3f> out(mesh.GetVertexCount());
        mesh.ExtractVertexArray(out.data());
        return out;
    }

    TerrainData* data = nullptr;
    Texture2D* texture = nullptr;
    std::vector<Mesh*> built;
    // Terrains that a test creates besides the main one must be added here, so that TearDown
    // destroys them before the final sweep.
    std::vector<TerrainData*> terrains;
};
}

TEST_F(DetailDatabaseTest, DensityScalesTheStoredCountsThroughTheDither)
{
    // One instance in each of the 64 cells, each a quad of 4 vertices and 6 indices, gives 256
    // vertices and 384 indices at full density. Zero density gives no mesh at all rather than an
    // empty one.
    MakeUniformPatch(1, DetailDatabase::kGrassMesh);
    EXPECT_EQ(Build(DetailDatabase::kGrassMesh, 0.0f), nullptr);

    Mesh* full = Build(DetailDatabase::kGrassMesh, 1.0f);
    ASSERT_NE(full, nullptr);
    EXPECT_EQ(full->GetVertexCount(), 64u * 4u);
    EXPECT_EQ(full->GetTotalndexCount(), 64u * 6u);

    // At half density a cell keeps its one instance where its dither entry
    // is 33 or more: the instance's terrain coordinate names its cell.
    Mesh* half = Build(DetailDatabase::kGrassMesh, 0.5f);
    ASSERT_NE(half, nullptr);
    ASSERT_EQ(half->GetVertexCount(), 32u * 4u);
    std::vector<Vector2f> cells(half->GetVertexCount());
    half->ExtractUvArray(1, cells.data());
    // Holds each value from 1 to 64 once, so exactly 32 entries are 33 or more and half density
    // keeps exactly half of the cells.
    static const int kDither[64] = {1,  49, 13, 61, 4,  52, 16, 64, 33, 17, 45, 29, 36, 20, 48, 32,
                                    9,  57, 5,  53, 12, 60, 8,  56, 41, 25, 37, 21, 44, 28, 40, 24,
                                    3,  51, 15, 63, 2,  50, 14, 62, 35, 19, 47, 31, 34, 18, 46, 30,
                                    11, 59, 7,  55, 10, 58, 6,  54, 43, 27, 39, 23, 42, 26, 38, 22};
    std::set<int> kept;
    for (const Vector2f& uv : cells)
    {
        // With a single patch the terrain coordinate spans the patch from 0 to 1, so 0.3 * 8 = 2.4
        // falls in column 2.
        const int col = static_cast<int>(uv.x * kSamples);
        const int row = static_cast<int>(uv.y * kSamples);
        // The column picks the group of eight and the row the entry within it: column 1, row 0
        // reads entry 8, which is 33 and kept, while column 0, row 0 reads 1 and is dropped.
        EXPECT_GE(kDither[(col % 8) * 8 + (row % 8)], 33) << col << "," << row;
        // The vertices of one quad name the same cell, so the set reduces 128 coordinates to 32
        // cells and would expose a cell that was built twice.
        kept.insert(row * kSamples + col);
    }
    EXPECT_EQ(kept.size(), 32u);
}

TEST_F(DetailDatabaseTest, DensityOutsideTheUnitRangeIsClamped)
{
    MakeUniformPatch(3, DetailDatabase::kGrassMesh);
    struct Case
    {
        float density;
        uint32_t instances;
    };
    // Three instances a cell make 192 at most. Densities above 1, infinity included, count as 1;
    // negative values and NaN count as 0. NaN needs its own case because every ordered comparison
    // with it is false, so an ordinary clamp can let it through.
    const Case cases[] = {{5.0f, 64u * 3u},
                          {std::numeric_limits<float>::infinity(), 64u * 3u},
                          {-2.0f, 0u},
                          {std::numeric_limits<float>::quiet_NaN(), 0u}};
    for (const Case& c : cases)
    {
        Mesh* mesh = Build(DetailDatabase::kGrassMesh, c.density);
        // A missing mesh counts as zero vertices, which lets the empty cases share the comparison.
        EXPECT_EQ(mesh != nullptr ? mesh->GetVertexCount() : 0u, c.instances * 4u) << c.density;
    }
}

TEST_F(DetailDatabaseTest, APatchMeshStaysWithinTheVertexBudget)
{
    // The largest storable count asks for 255 * 64 = 16320 quads, or 65280 vertices, so that the
    // budget and not the stored count decides the size.
    MakeUniformPatch(255, DetailDatabase::kGrassMesh);
    int vertices = 0;
    int indices = 0;
    Details().ComputeVertexAndTriangleCount(Details().m_Patches[0], DetailDatabase::kGrassMesh, 1.0f, vertices,
                                            indices);
    EXPECT_EQ(vertices, DetailDatabase::kMaxPatchVertices);
    // The last output counts indices, not triangles: six for each quad of four vertices.
    EXPECT_EQ(indices, DetailDatabase::kMaxPatchVertices / 4 * 6);
    Mesh* mesh = Build(DetailDatabase::kGrassMesh, 1.0f);
    ASSERT_NE(mesh, nullptr);
    // The built mesh must agree with the count computed beforehand, since both have to stop at the
    // same instance.
    EXPECT_EQ(mesh->GetVertexCount(), static_cast<uint32_t>(DetailDatabase::kMaxPatchVertices));
    std::vector<uint32_t> triangles;
    // Cutting a patch off at the budget must not leave an index that points past the last vertex.
    mesh->GetTriangles(triangles);
    for (uint32_t index : triangles)
        ASSERT_LT(index, mesh->GetVertexCount());
}

// Placement looks random but has to depend only on the patch and its contents, so that a rebuilt
// patch does not shift its plants. Two instances in each of 64 cells give 128 to compare.
TEST_F(DetailDatabaseTest, BuildingAPatchTwiceGivesTheSameMesh)
{
    MakeUniformPatch(2, DetailDatabase::kVertexLit);
    Mesh* first = Build(DetailDatabase::kVertexLit, 1.0f);
    Mesh* second = Build(DetailDatabase::kVertexLit, 1.0f);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    const std::vector<Vector3f> a = Positions(*first);
    const std::vector<Vector3f> b = Positions(*second);
    ASSERT_EQ(a.size(), b.size());
    // Equal meshes alone would also result if all instances sat at one place, so the different x
    // values are counted as well.
    std::set<float> distinctX;
    for (size_t i = 0; i < a.size(); ++i)
    {
        EXPECT_EQ(a[i], b[i]) << i;
        distinctX.insert(a[i].x);
    }
    // The instances are scattered, not stacked on one point.
    EXPECT_GT(distinctX.size(), 64u);
}

TEST_F(DetailDatabaseTest, BillboardGrassStandsOnTheGroundInsideItsBounds)
{
    MakeUniformPatch(1, DetailDatabase::kBillboardGrass);
    Mesh* mesh = Build(DetailDatabase::kBillboardGrass, 1.0f);
    ASSERT_NE(mesh, nullptr);
    const std::vector<Vector3f> positions = Positions(*mesh);
    std::vector<Vector2f> terrainUV(positions.size());
    // The second UV set holds each vertex's place on the terrain, from which the test works out
    // the expected ground point independently.
    mesh->ExtractUvArray(1, terrainUV.data());
    const Heightmap& heightmap = data->GetHeightmap();
    const Vector3f size = heightmap.GetSize();
    const AABB bounds = mesh->GetLocalAABB();
    const DetailPrototype& prototype = Details().m_DetailPrototypes[0];
    float lowest = std::numeric_limits<float>::max();
    for (size_t i = 0; i < positions.size(); ++i)
    {
        const Vector2f& uv = terrainUV[i];
        // All vertices of a blade lie on its ground point; the blade's width and height are not in
        // the positions.
        EXPECT_NEAR(positions[i].x, size.x * uv.x, 1e-4f);
        EXPECT_NEAR(positions[i].z, size.z * uv.y, 1e-4f);
        EXPECT_NEAR(positions[i].y, heightmap.GetInterpolatedHeight(uv.x, uv.y), 1e-3f);
        lowest = std::min(lowest, positions[i].y);
    }
    // Every blade, however short, reaches above the highest ground point.
    EXPECT_LE(bounds.GetMin().y, lowest + 1e-4f);
    // The negated maximum is the lowest float; numeric_limits<float>::min() would be the smallest
    // positive value instead.
    float highest = -std::numeric_limits<float>::max();
    for (const Vector3f& p : positions)
        highest = std::max(highest, p.y);
    // Since the positions stop at the ground, bounds taken from them alone would be too low, and
    // grass could be culled while still in view. The box must therefore allow at least the
    // prototype's minimum height on top.
    EXPECT_GE(bounds.GetMax().y, highest + prototype.minHeight);
    EXPECT_TRUE(mesh->GetVertexData().HasChannel(kShaderChannelTangent));
}

TEST_F(DetailDatabaseTest, ATextureQuadWavesAtItsTopVerticesOnly)
{
    MakeUniformPatch(1, DetailDatabase::kGrassMesh);
    const DetailPrototype& prototype = Details().m_DetailPrototypes[0];
    // These are assertions rather than expectations because the loop below indexes both arrays up
    // to 3.
    ASSERT_EQ(prototype.vertices.size(), 4u);
    ASSERT_EQ(prototype.colors.size(), 4u);
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(prototype.colors[i].a, prototype.vertices[i].y > 0.5f ? 255 : 0) << i;
    // The only texture fills the atlas, so the quad's UVs keep their span.
    ASSERT_NE(Details().GetAtlasTexture(), nullptr);
    // Vertices 0 and 2 are opposite corners, so their difference gives the full width and height
    // of the quad's UV range.
    EXPECT_FLOAT_EQ(prototype.uvs[2].x - prototype.uvs[0].x, 1.0f);
    EXPECT_FLOAT_EQ(prototype.uvs[2].y - prototype.uvs[0].y, 1.0f);
}

TEST_F(DetailDatabaseTest, PatchesWithoutUsableLayersOfTheModeGiveNoMesh)
{
    // The only prototype is a grass mesh, so the patch has instances but none for the other two
    // modes.
    MakeUniformPatch(4, DetailDatabase::kGrassMesh);
    EXPECT_EQ(Build(DetailDatabase::kVertexLit, 1.0f), nullptr);
    EXPECT_EQ(Build(DetailDatabase::kBillboardGrass, 1.0f), nullptr);

    // A prototype with neither a texture nor a usable mesh has no geometry.
    DetailDatabase& details = Details();
    details.m_DetailPrototypes[0].prototypeTexture = PPtr<Texture2D>();
    details.SetDetailPrototypesDirty();
    details.UpdateDetailPrototypesIfDirty();
    // The refresh has to clear the quad left from the earlier setup; otherwise the next build
    // would still find four vertices.
    EXPECT_TRUE(details.m_DetailPrototypes[0].vertices.empty());
    EXPECT_EQ(Build(DetailDatabase::kGrassMesh, 1.0f), nullptr);

    details.m_DetailPrototypes[0].prototypeTexture = texture;
    // Once a prototype asks for a mesh, its texture no longer supplies a quad: the bare game
    // object has no mesh to offer, and the build gives nothing although a texture is set.
    details.m_DetailPrototypes[0].usePrototypeMesh = 1;
    details.m_DetailPrototypes[0].prototype = NewObject<Vexel::GameObject>();
    details.SetDetailPrototypesDirty();
    details.UpdateDetailPrototypesIfDirty();
    EXPECT_EQ(Build(DetailDatabase::kGrassMesh, 1.0f), nullptr);
}

TEST_F(DetailDatabaseTest, DamagedPatchesAndCoordinatesBuildNothing)
{
    MakeUniformPatch(1, DetailDatabase::kGrassMesh);
    DetailDatabase& details = Details();
    // The patch grid is 1 by 1, so both 1 and -1 lie just outside it. Such coordinates are
    // answered with null instead of reading beyond the patch array.
    EXPECT_EQ(details.BuildMesh(1, 0, Vector3f(32, 100, 32), DetailDatabase::kGrassMesh, 1.0f), nullptr);
    EXPECT_EQ(details.BuildMesh(-1, 0, Vector3f(32, 100, 32), DetailDatabase::kGrassMesh, 1.0f), nullptr);
    // Places outside the grid report as empty and not dirty, so a caller walking over them finds
    // nothing to build or refresh.
    EXPECT_TRUE(details.IsPatchEmpty(0, 5));
    EXPECT_FALSE(details.IsPatchDirty(7, 7));
    // Counts too short for the layers named: that layer is skipped.
    details.m_Patches[0].layerIndices = {0, 0};
    // Two layers would need 128 counts but only 64 are stored. The first layer is complete and
    // still gives its 64 quads.
    EXPECT_EQ(Build(DetailDatabase::kGrassMesh, 1.0f)->GetVertexCount(), 64u * 4u);
    // Only prototype 0 exists, so index 3 refers to nothing and the layer is passed over.
    details.m_Patches[0].layerIndices = {3};
    EXPECT_EQ(Build(DetailDatabase::kGrassMesh, 1.0f), nullptr);
}

TEST_F(DetailDatabaseTest, AMissingPreloadTextureLeavesTheAtlasToTheMainThread)
{
    MakeUniformPatch(1, DetailDatabase::kGrassMesh);
    DetailDatabase& details = Details();
    // The second id belongs to no object. One missing texture is enough to keep the threaded step
    // from leaving a pending atlas, even though the first one is found.
    details.m_PreloadTextureAtlasData = {PPtr<Texture2D>(texture), PPtr<Texture2D>(987654)};
    // Kept so that the end of the test can tell the new terrain's atlas from this one.
    const int atlasBefore = details.GetAtlasTexture()->GetInstanceID();
    details.GenerateTextureAtlasThreaded();
    EXPECT_FALSE(details.HasPendingAtlas());

    // With every texture found, the loading thread's atlas is entered by
    // the next refresh in place of a fresh one.
    TerrainData* loaded = NewObject<TerrainData>();
    terrains.push_back(loaded);
    DetailDatabase& fresh = loaded->GetDetailDatabase();
    fresh.m_DetailPrototypes = details.m_DetailPrototypes;
    fresh.m_PreloadTextureAtlasData = {PPtr<Texture2D>(texture)};
    fresh.GenerateTextureAtlasThreaded();
    ASSERT_TRUE(fresh.HasPendingAtlas());
    // The threaded step only prepares the atlas. It becomes visible when the refresh below takes
    // it over, so until then there is a pending atlas and no current one.
    EXPECT_EQ(fresh.GetAtlasTexture(), nullptr);
    fresh.UpdateDetailPrototypesIfDirty();
    EXPECT_FALSE(fresh.HasPendingAtlas());
    ASSERT_NE(fresh.GetAtlasTexture(), nullptr);
    EXPECT_NE(fresh.GetAtlasTexture()->GetInstanceID(), atlasBefore);
    EXPECT_FALSE(fresh.AreDetailPrototypesDirty());
}

TEST_F(DetailDatabaseTest, TheAtlasHoldsThePrototypeTexturesColours)
{
    Texture2D* painted = NewObject<Texture2D>();
    // Every pixel gets the same colour, so scaling and filtering cannot change the expected
    // result, and the three colour channels differ so that swapped channels would show.
    painted->InitTexture(4, 4, kTexFormatRGBA32, 0, 1);
    uint8_t* bytes = painted->GetRawImageData();
    for (int i = 0; i < 16; ++i)
        bytes[4 * i] = 200, bytes[4 * i + 1] = 100, bytes[4 * i + 2] = 50, bytes[4 * i + 3] = 255;
    painted->UpdateImageDataDontTouchMipmap();
    texture = painted;
    // Both routes to an atlas must give the same colours: the refresh making it alone, and the
    // refresh taking over one prepared by the threaded step.
    for (bool threaded : {false, true})
    {
        TerrainData* loaded = NewObject<TerrainData>();
        terrains.push_back(loaded);
        DetailDatabase& details = loaded->GetDetailDatabase();
        DetailPrototype prototype;
        prototype.prototypeTexture = painted;
        details.m_DetailPrototypes = {prototype};
        if (threaded)
        {
            details.m_PreloadTextureAtlasData = {PPtr<Texture2D>(painted)};
            details.GenerateTextureAtlasThreaded();
        }
        details.UpdateDetailPrototypesIfDirty();
        Texture2D* atlas = details.GetAtlasTexture();
        ASSERT_NE(atlas, nullptr);
        // Averaging corner coordinates puts the sample inside the prototype's area of the atlas,
        // away from its edges, where filtering could mix in other pixels.
        const Vector2f uv = details.m_DetailPrototypes[0].uvs[1];
        const ColorRGBAf c = atlas->GetPixelBilinear(0, (uv.x + details.m_DetailPrototypes[0].uvs[2].x) / 2.0f,
                                                     (details.m_DetailPrototypes[0].uvs[0].y + uv.y) / 2.0f);
        // 200 / 255 is about 0.784, and the tolerance of 0.02 allows roughly five steps of an
        // 8-bit channel for conversion and filtering.
        EXPECT_NEAR(c.r, 200.0f / 255.0f, 0.02f) << threaded;
        EXPECT_NEAR(c.g, 100.0f / 255.0f, 0.02f) << threaded;
        EXPECT_NEAR(c.b, 50.0f / 255.0f, 0.02f) << threaded;
        EXPECT_NEAR(c.a, 1.0f, 0.02f) << threaded;
    }
}

TEST(PerlinNoiseTest, ZeroOnTheLatticeMirroredAndBounded)
{
    for (int x = 0; x < 20; x += 3)
        for (int y = 0; y < 20; y += 7)
            EXPECT_FLOAT_EQ(PerlinNoise::Noise(static_cast<float>(x), static_cast<float>(y)), 0.0f);
    // A function that always returned zero would pass the symmetry and bound checks, so at least
    // one sample has to be clearly different from zero.
    bool varies = false;
    // The start and step keep x off whole numbers, where the noise is zero, and y = 2.3 is off the
    // lattice too.
    for (float x = 0.1f; x < 8.0f; x += 0.37f)
    {
        const float n = PerlinNoise::Noise(x, 2.3f);
        EXPECT_FLOAT_EQ(n, PerlinNoise::Noise(-x, 2.3f));
        EXPECT_FLOAT_EQ(n, PerlinNoise::Noise(x, -2.3f));
        EXPECT_LE(std::fabs(n), 1.5f);
        varies = varies || std::fabs(n) > 0.05f;
    }
    EXPECT_TRUE(varies);
    // NaN has no lattice cell, and converting it to an integer is undefined in C++, so the
    // expected answer is a plain 0.
    EXPECT_EQ(PerlinNoise::Noise(std::numeric_limits<float>::quiet_NaN(), 1.0f), 0.0f);
    // The noise repeats every 256 units: a huge coordinate (a multiple of
    // 256) reads as 0, without an integer overflow.
    EXPECT_EQ(PerlinNoise::Noise(1.0e30f, 0.5f), PerlinNoise::Noise(0.0f, 0.5f));
}
