// Test support for meshes: a fixture with the object model (the mesh class
// among the engine's), and builders of small meshes.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Filters/Mesh/Mesh.h"
#include "Tests/Support/FakeNeighbours/ObjectModelTest.h"

// A new mesh object with count vertices at (v, 2v, -v) and the channels of
// mask filled (the others at their defaults).
inline Mesh* MakeTestMesh(uint32_t count, uint32_t mask)
{
    Mesh* mesh = static_cast<Mesh*>(Object::Produce(Mesh::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    mesh->ResizeVertices(count, mask);
    mesh->InitChannelsToDefault(0, count, mask);
    StrideIterator<Vector3f> p = mesh->GetVertexData().MakeStrideIterator<Vector3f>(kShaderChannelVertex);
    for (uint32_t v = 0; v < count && p.GetPointer() != nullptr; ++v)
        p[static_cast<int>(v)] = Vector3f(float(v), 2.0f * v, -float(v));
    return mesh;
}

// A skinned quad named "quad" with every channel, four bind poses and
// influences of one to four bones, two triangles.
inline Mesh* MakeSkinnedTestQuad()
{
    Mesh* mesh = MakeTestMesh(4, kVertexChannelMaskAll);
    VertexData& data = mesh->GetVertexData();
    StrideIterator<Vector3f> n = data.MakeStrideIterator<Vector3f>(kShaderChannelNormal);
    StrideIterator<Vector4f> t = data.MakeStrideIterator<Vector4f>(kShaderChannelTangent);
    StrideIterator<Vector2f> uv0 = data.MakeStrideIterator<Vector2f>(kShaderChannelTexCoord0);
    StrideIterator<Vector2f> uv1 = data.MakeStrideIterator<Vector2f>(kShaderChannelTexCoord1);
    StrideIterator<ColorRGBA32> c = data.MakeStrideIterator<ColorRGBA32>(kShaderChannelColor);
    for (int v = 0; v < 4; ++v)
    {
        const float z = v % 2 ? 0.6f : -0.6f;
        n[v] = Vector3f(0.8f, 0.0f, z);
        t[v] = Vector4f(0.0f, 0.8f, -z, v < 2 ? 1.0f : -1.0f);
        uv0[v] = Vector2f(0.25f * v, 1.0f - 0.25f * v);
        uv1[v] = Vector2f(0.5f, 0.1f * v);
        c[v] = ColorRGBA32{static_cast<uint8_t>(10 * v), 20, 30, 255};
    }
    mesh->GetBindPose().assign(4, Matrix4x4f::identity);
    mesh->GetSkin() = {{{1, 0, 0, 0}, {0, 0, 0, 0}},
                       {{0.5f, 0.5f, 0, 0}, {1, 2, 0, 0}},
                       {{0.25f, 0.25f, 0.25f, 0.25f}, {0, 1, 2, 3}},
                       {{0, 0, 0, 0}, {3, 0, 0, 0}}};
    const uint16_t indices[6] = {0, 1, 2, 2, 1, 3};
    mesh->SetIndicesComplex(indices, 6, 0, kPrimitiveTriangles, kIndexFlagShortIndices);
    mesh->SetName("quad");
    return mesh;
}

class MeshTest : public ObjectModelTest
{
protected:
    Mesh* NewMesh() { return NewObject<Mesh>(); }

    Mesh* MakeMesh(uint32_t count, uint32_t mask) { return MakeTestMesh(count, mask); }

    static std::vector<uint16_t> Indices16(const Mesh& mesh)
    {
        std::vector<uint16_t> out(mesh.GetTotalndexCount());
        if (!out.empty())
            std::memcpy(out.data(), mesh.GetIndexBuffer().data(), out.size() * 2);
        return out;
    }
};
