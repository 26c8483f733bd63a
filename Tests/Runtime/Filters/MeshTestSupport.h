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
