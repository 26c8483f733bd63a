// Meshes through the data builder and back through the player's reader:
// the generated built-in shapes, and plain, skinned and compressed meshes
// round-tripping (byte-exact where the stored layout is fixed).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "Runtime/Filters/Mesh/Mesh.h"
#include "Tests/Runtime/Filters/MeshTestSupport.h"
#include "Tests/Tools/DataBuilder/DataBuilderTestSupport.h"
#include "Tools/DataBuilder/DataFileBuilder.h"
#include "Tools/DataBuilder/DataFolder.h"
#include "Tools/DataBuilder/MeshSources.h"

namespace
{
struct ShapeCase
{
    const char* name;
    Vector3f center;
    Vector3f extent;
};

const ShapeCase kShapes[] = {
    {"Cube.fbx", {0, 0, 0}, {0.5f, 0.5f, 0.5f}},
    {"Sphere.fbx", {0, 0, 0}, {0.5f, 0.5f, 0.5f}},
    {"New-Sphere.fbx", {0, 0, 0}, {0.5f, 0.5f, 0.5f}},
    {"Cylinder.fbx", {0, 0, 0}, {0.5f, 1.0f, 0.5f}},
    {"New-Cylinder.fbx", {0, 0, 0}, {0.5f, 1.0f, 0.5f}},
    {"Capsule.fbx", {0, 0, 0}, {0.5f, 1.0f, 0.5f}},
    {"New-Capsule.fbx", {0, 0, 0}, {0.5f, 1.0f, 0.5f}},
    {"Plane.fbx", {0, 0, 0}, {5.0f, 0.0f, 5.0f}},
    {"New-Plane.fbx", {0, 0, 0}, {5.0f, 0.0f, 5.0f}},
    {"Quad.fbx", {0, 0, 0}, {0.5f, 0.5f, 0.0f}},
    // The light volumes lie around the sphere of radius 1. The icosphere's
    // closest faces are 0.98225 of its corners' distance from the centre.
    {"icosphere.fbx", {0, 0, 0}, {1.01807f, 1.01807f, 1.01807f}},
    // Corners at (0, +-1, +-g) and its turns, g the golden ratio, on the
    // sphere of radius r = 1 / 0.79465 (the faces' distance for corners on
    // the unit sphere): r g / sqrt(1 + g^2) on every axis.
    {"icosahedron.fbx", {0, 0, 0}, {1.07047f, 1.07047f, 1.07047f}},
    {"pyramid.fbx", {0, 0, 0.5f}, {1.0f, 1.0f, 0.5f}},
};

class MeshWritingTest : public DataBuilderTest
{
protected:
    static void ExpectNear(const Vector3f& expected, const Vector3f& actual, float tolerance = 1e-3f)
    {
        EXPECT_NEAR(expected.x, actual.x, tolerance);
        EXPECT_NEAR(expected.y, actual.y, tolerance);
        EXPECT_NEAR(expected.z, actual.z, tolerance);
    }

    std::vector<uint8_t> BuildFile(Mesh& mesh)
    {
        DataFileBuilder builder;
        builder.AddObject(mesh, 1);
        std::vector<uint8_t> bytes;
        std::string error;
        EXPECT_TRUE(builder.Build(bytes, error)) << error;
        return bytes;
    }

    static std::vector<uint16_t> Indices(const Mesh& mesh)
    {
        const uint8_t* bytes = mesh.GetIndexBuffer().data();
        std::vector<uint16_t> out(mesh.GetTotalndexCount());
        if (!out.empty())
            std::memcpy(out.data(), bytes, out.size() * 2);
        return out;
    }

    static std::vector<Vector3f> Positions(const Mesh& mesh)
    {
        std::vector<Vector3f> out(mesh.GetVertexCount());
        if (!out.empty())
            mesh.ExtractVertexArray(out.data());
        return out;
    }
};

TEST_F(MeshWritingTest, BuiltinShapesAreClosedAroundTheirBoundsAndFaceOutwards)
{
    for (const ShapeCase& shape : kShapes)
    {
        SCOPED_TRACE(shape.name);
        Mesh* mesh = MakeTestMesh(0, 0);
        ASSERT_TRUE(MakeBuiltinResourceMesh(shape.name, *mesh));
        ASSERT_GT(mesh->GetVertexCount(), 0u);
        ExpectNear(shape.center, mesh->GetLocalAABB().m_Center);
        ExpectNear(shape.extent, mesh->GetLocalAABB().m_Extent);

        // Every triangle winds so that its face normal agrees with its
        // vertices' normals.
        std::vector<uint32_t> triangles;
        mesh->GetTriangles(triangles);
        ASSERT_EQ(0u, triangles.size() % 3);
        ASSERT_FALSE(triangles.empty());
        const std::vector<Vector3f> positions = Positions(*mesh);
        StrideIterator<Vector3f> normals = mesh->GetVertexData().MakeStrideIterator<Vector3f>(kShaderChannelNormal);
        int wrong = 0;
        for (size_t t = 0; t < triangles.size(); t += 3)
        {
            const uint32_t a = triangles[t], b = triangles[t + 1], c = triangles[t + 2];
            ASSERT_LT(std::max(a, std::max(b, c)), mesh->GetVertexCount());
            const Vector3f face = Cross(positions[b] - positions[a], positions[c] - positions[a]);
            if (SqrMagnitude(face) < 1e-12f)
                continue;  // the poles of a revolved shape
            const Vector3f n = normals[int(a)] + normals[int(b)] + normals[int(c)];
            if (Dot(face, n) <= 0.0f)
                ++wrong;
        }
        EXPECT_EQ(0, wrong);
        for (uint32_t v = 0; v < mesh->GetVertexCount(); ++v)
            EXPECT_NEAR(1.0f, Magnitude(normals[int(v)]), 1e-4f);
    }
}

// The light volumes are drawn scaled by the light's range: every point
// within the range (in the spot light's cone for the pyramid) must lie
// inside, so every face looks away from the volume's inside and none
// passes closer to the light than the range.
TEST_F(MeshWritingTest, LightVolumesHoldEveryPointWithinTheLightsRange)
{
    struct VolumeCase
    {
        const char* name;
        // A point inside the volume and the least distance of a face
        // plane from the light at the origin (0: the faces meet there).
        Vector3f inside;
        float closestFace;
    };
    const VolumeCase volumes[] = {
        {"icosphere.fbx", {0, 0, 0}, 1.0f},
        {"icosahedron.fbx", {0, 0, 0}, 1.0f},
        {"pyramid.fbx", {0, 0, 0.5f}, 0.0f},
    };
    for (const VolumeCase& volume : volumes)
    {
        SCOPED_TRACE(volume.name);
        Mesh* mesh = MakeTestMesh(0, 0);
        ASSERT_TRUE(MakeBuiltinResourceMesh(volume.name, *mesh));
        std::vector<uint32_t> triangles;
        mesh->GetTriangles(triangles);
        const std::vector<Vector3f> positions = Positions(*mesh);
        ASSERT_FALSE(triangles.empty());
        float closest = 1e9f;
        for (size_t t = 0; t < triangles.size(); t += 3)
        {
            const Vector3f& a = positions[triangles[t]];
            const Vector3f normal =
                Normalize(Cross(positions[triangles[t + 1]] - a, positions[triangles[t + 2]] - a));
            // The inside point is behind every face.
            EXPECT_LT(Dot(normal, volume.inside - a), 0.0f) << "triangle " << t / 3;
            closest = std::min(closest, std::fabs(Dot(normal, a)));
        }
        EXPECT_NEAR(volume.closestFace, closest, 1e-4f);
    }
    // The spot light's cone: the four side faces pass through the corners
    // (+-1, +-1, 1), so the cone of half angle a scaled by range / cot(a)
    // sideways and by the range forwards just fits.
    Mesh* pyramid = MakeTestMesh(0, 0);
    ASSERT_TRUE(MakeBuiltinResourceMesh("pyramid.fbx", *pyramid));
    int baseCorners = 0;
    for (const Vector3f& p : Positions(*pyramid))
        baseCorners += std::fabs(p.z - 1.0f) < 1e-6f && std::fabs(std::fabs(p.x) - 1.0f) < 1e-6f &&
                               std::fabs(std::fabs(p.y) - 1.0f) < 1e-6f
                           ? 1
                           : 0;
    EXPECT_GE(baseCorners, 4);
}

TEST_F(MeshWritingTest, UnknownShapeLeavesTheMeshAlone)
{
    Mesh* mesh = MakeTestMesh(3, 1u << kShaderChannelVertex);
    EXPECT_FALSE(MakeBuiltinResourceMesh("Torus.fbx", *mesh));
    EXPECT_EQ(3u, mesh->GetVertexCount());
}

TEST_F(MeshWritingTest, BuiltinResourcesFileMeshesReadBackWithTheirGeometry)
{
    const std::string path = "vexel default resources";
    ASSERT_EQ("", WriteBuiltinResourcesFile(folder / path));
    Mesh* cube = MakeTestMesh(0, 0);
    ASSERT_TRUE(MakeBuiltinResourceMesh("Cube.fbx", *cube));
    const std::vector<Vector3f> expected = Positions(*cube);

    StartReading();
    Mesh* loaded = Load<Mesh>(path, 10202);
    ASSERT_NE(nullptr, loaded);
    EXPECT_STREQ("Cube.fbx", loaded->GetName());
    EXPECT_EQ(24u, loaded->GetVertexCount());
    EXPECT_EQ(36u, loaded->GetTotalndexCount());
    EXPECT_EQ(expected, Positions(*loaded));
    ExpectNear(Vector3f(0.5f, 0.5f, 0.5f), loaded->GetLocalAABB().m_Extent);
    Mesh* plane = Load<Mesh>(path, 10204);
    ASSERT_NE(nullptr, plane);
    EXPECT_EQ(121u, plane->GetVertexCount());
}

TEST_F(MeshWritingTest, MeshesRoundTripThroughBuilderAndPlayer)
{
    struct Case
    {
        const char* name;
        bool skinned;
        uint8_t compression;
        float tolerance;  // of positions after reading
    };
    const Case cases[] = {
        {"plain", false, 0, 0.0f},          {"skinned", true, 0, 0.0f},
        {"plain, low", false, 1, 0.01f},    {"skinned, low", true, 1, 0.01f},
        {"skinned, medium", true, 2, 0.01f}, {"skinned, high", true, 3, 0.01f},
    };
    const size_t count = sizeof(cases) / sizeof(cases[0]);
    std::vector<Mesh*> meshes;
    std::vector<std::vector<uint8_t>> written;
    for (const Case& c : cases)
    {
        Mesh* mesh = MakeSkinnedTestQuad();
        if (!c.skinned)
        {
            mesh->GetSkin().clear();
            mesh->GetBindPose().clear();
        }
        else
        {
            mesh->GetBindPose()[2].m_Data[13] = -1.5f;
            mesh->GetBoneNameHashes() = {11, 22, 33, 44};
        }
        mesh->SetMeshCompression(c.compression);
        mesh->RecalculateBounds();
        // Awoken as made from code, a skinned mesh takes the stream layout
        // the player gives it when it loads one.
        mesh->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
        meshes.push_back(mesh);
        written.push_back(BuildFile(*mesh));
        DataFileBuilder builder;
        builder.AddObject(*mesh, 1);
        ASSERT_EQ("", builder.WriteFile(folder / ("mesh-" + std::to_string(meshes.size()))));
    }

    StartReading();
    for (size_t i = 0; i < count; ++i)
    {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        const Mesh& mesh = *meshes[i];
        Mesh* loaded = Load<Mesh>("mesh-" + std::to_string(i + 1), 1);
        ASSERT_NE(nullptr, loaded);
        ASSERT_NE(&mesh, loaded);
        EXPECT_STREQ("quad", loaded->GetName());
        ASSERT_EQ(4u, loaded->GetVertexCount());
        EXPECT_EQ(Indices(mesh), Indices(*loaded));
        const std::vector<Vector3f> positions = Positions(mesh);
        const std::vector<Vector3f> back = Positions(*loaded);
        for (size_t v = 0; v < back.size(); ++v)
            ExpectNear(positions[v], back[v], c.tolerance + 1e-6f);
        if (c.skinned)
        {
            ASSERT_EQ(4u, loaded->GetSkin().size());
            ASSERT_EQ(4u, loaded->GetBindPose().size());
            EXPECT_EQ(-1.5f, loaded->GetBindPose()[2].m_Data[13]);
            EXPECT_EQ(3, loaded->GetSkin()[2].boneIndex[3]);
            EXPECT_EQ(3, loaded->GetMaxBoneIndex());
            EXPECT_EQ((std::vector<uint32_t>{11, 22, 33, 44}), loaded->GetBoneNameHashes());
        }
        else
            EXPECT_TRUE(loaded->GetSkin().empty());

        // The loaded mesh written again gives the same file: what the
        // player reads is what the builder wrote. Compressed data are
        // quantised again over the restored ranges: the same layout and
        // bit widths, values within the quantisation step.
        const std::vector<uint8_t> again = BuildFile(*loaded);
        if (c.compression == 0)
            EXPECT_EQ(written[i], again);
        else
            EXPECT_EQ(written[i].size(), again.size());
    }
}
} // namespace
