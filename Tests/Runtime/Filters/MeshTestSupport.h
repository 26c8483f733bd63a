// Test support for meshes: a fixture with the object model and the mesh
// class, and builders of small meshes.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Filters/Mesh/Mesh.h"
#include "Tests/Support/FakeNeighbours/ObjectModelTest.h"

class MeshTest : public ObjectModelTest
{
protected:
    void RegisterTestClasses() override { RegisterClass_Mesh(); }

    Mesh* NewMesh() { return NewObject<Mesh>(); }

    // count vertices at (v, 2v, -v) with the channels of mask filled.
    Mesh* MakeMesh(uint32_t count, uint32_t mask)
    {
        Mesh* mesh = NewMesh();
        mesh->ResizeVertices(count, mask);
        mesh->InitChannelsToDefault(0, count, mask);
        StrideIterator<Vector3f> p = mesh->GetVertexData().MakeStrideIterator<Vector3f>(kShaderChannelVertex);
        for (uint32_t v = 0; v < count && p.GetPointer() != nullptr; ++v)
            p[static_cast<int>(v)] = Vector3f(float(v), 2.0f * v, -float(v));
        return mesh;
    }

    static std::vector<uint16_t> Indices16(const Mesh& mesh)
    {
        std::vector<uint16_t> out(mesh.GetTotalndexCount());
        if (!out.empty())
            std::memcpy(out.data(), mesh.GetIndexBuffer().data(), out.size() * 2);
        return out;
    }
};
