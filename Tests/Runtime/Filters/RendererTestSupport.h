// Test support for renderers: the object model with message handlers (as
// engine start-up builds them), recorders of the visibility messages, and
// game objects holding a mesh filter and a mesh renderer.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Camera/Scene.h"
#include "Runtime/Filters/Mesh/MeshRenderer.h"
#include "Runtime/Misc/ComponentRequirement.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Tests/Runtime/BaseClasses/SceneTestSupport.h"
#include "Tests/Runtime/Filters/MeshTestSupport.h"

class RendererTest : public SceneTest
{
protected:
    void SetUp() override
    {
        SceneTest::SetUp();
        ComponentRequirements::StaticInitialize();
        InitComponentRequirements();
    }
    void TearDown() override
    {
        SceneTest::TearDown();
        ComponentRequirements::StaticDestroy();
    }
    void RegisterTestHandlers() override
    {
        SceneTest::RegisterTestHandlers();
        using Vexel::GameObject;
        GameObject::RegisterMessageHandler(RecordingComponent::kClassID, kBecameVisible,
                                           &RecordingComponent::OnMessage, 0);
        GameObject::RegisterMessageHandler(RecordingComponent::kClassID, kBecameInvisible,
                                           &RecordingComponent::OnMessage, 0);
    }

    // An active game object with a transform, a mesh filter and a mesh
    // renderer; the filter (and so the renderer) shows mesh when given.
    Vexel::GameObject& MakeMeshObject(const char* name, Mesh* mesh = nullptr)
    {
        Vexel::GameObject& go = Vexel::CreateGameObject(name, "Transform", "MeshFilter", "MeshRenderer", nullptr);
        if (mesh != nullptr)
            Filter(go).SetSharedMesh(mesh);
        return go;
    }
    static MeshFilter& Filter(Vexel::GameObject& go) { return *go.QueryComponent<MeshFilter>(); }
    static MeshRenderer& RendererOf(Vexel::GameObject& go) { return *go.QueryComponent<MeshRenderer>(); }

    // A mesh whose vertex v sits at (v, 2v, -v), with one triangle-list
    // sub-mesh per entry of subMeshVertices naming those vertices.
    Mesh* MakeSubMeshMesh(uint32_t vertexCount, const std::vector<std::vector<uint16_t>>& subMeshVertices)
    {
        Mesh* mesh = MakeTestMesh(vertexCount, 1u << kShaderChannelVertex);
        mesh->SetSubMeshCount(static_cast<uint32_t>(subMeshVertices.size()), false);
        for (size_t i = 0; i < subMeshVertices.size(); ++i)
            EXPECT_TRUE(mesh->SetIndicesComplex(subMeshVertices[i].data(),
                                                static_cast<uint32_t>(subMeshVertices[i].size()),
                                                static_cast<uint32_t>(i), kPrimitiveTriangles, kIndexFlagShortIndices));
        mesh->RecalculateBounds();
        return mesh;
    }

    static void ExpectNear(const Vector3f& expected, const Vector3f& actual, float tolerance = 1e-4f)
    {
        EXPECT_NEAR(expected.x, actual.x, tolerance);
        EXPECT_NEAR(expected.y, actual.y, tolerance);
        EXPECT_NEAR(expected.z, actual.z, tolerance);
    }
};
