// A terrain's trees drawn by the camera's own culling: near trees as their
// prototype's mesh (red here), far ones as billboards cut from the billboard
// texture (the prototype's billboard material paints its picture blue),
// the switch at the mesh distance plus the cross-fade, nothing behind the
// camera, and nothing wrong from a prototype without a mesh.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "External/facetry/Library/Facetry.h"
#include "External/facetry/Library/PropertySheet.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Filters/Mesh/MeshIntermediateRenderer.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Interfaces/ITerrainManager.h"
#include "Runtime/Terrain/QuadTreeNodeRenderer.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Terrain/TerrainInstance.h"
#include "Runtime/Terrain/TreeRenderer.h"
#include "Tests/Runtime/Camera/RenderTestSupport.h"
#include "Tests/Support/LogCapture.h"

namespace
{
// The tree's own mesh shader: pure red, both faces; its billboard shader
// (what the billboard texture's pictures are drawn with) pure blue.
std::string TreeMeshShaderText()
{
    std::string programs;
    for (bool es3 : {true, false})
        programs += PositionSubProgram(es3, "", "", "", "OUT = vec4(1.0, 0.0, 0.0, 1.0);\n");
    return "Shader \"Test/TreeMesh\" { Properties { _Color (\"C\", Color) = (1, 1, 1, 1) "
           "_Cutoff (\"Cut\", Float) = 0.5 } SubShader { Pass { Cull Off\nProgram \"vp\" {\n" +
           programs + "} } } Dependency \"BillboardShader\" = \"Test/TreeMeshBillboard\" Fallback Off }";
}

std::string TreePictureShaderText()
{
    std::string programs;
    for (bool es3 : {true, false})
        programs += PositionSubProgram(es3, "", "", "", "OUT = vec4(0.0, 0.0, 1.0, 1.0);\n");
    return "Shader \"Test/TreeMeshBillboard\" { SubShader { Pass { Cull Off\nProgram \"vp\" {\n" + programs +
           "} } } Fallback Off }";
}

// The terrain's billboard shader: each quad stands at its tree, its middle
// at the picture's middle, opened along the billboard camera's right and
// up; the texture's clear background is cut away.
std::string BillboardTreeShaderText()
{
    std::string programs;
    for (bool es3 : {true, false})
    {
        const std::string in = es3 ? "in" : "attribute";
        const std::string out = es3 ? "out" : "varying";
        const std::string inFragment = es3 ? "in" : "varying";
        programs += std::string("SubProgram \"") + (es3 ? "gles3" : "gles") + " \" {\n\"" +
                    (es3 ? "!!GLES3\n#version 300 es\n" : "!!GLES\n") +
                    "uniform highp mat4 glstate_matrix_mvp;\nuniform highp vec4 _TreeBillboardCameraRight;\n"
                    "uniform highp vec4 _TreeBillboardCameraUp;\n#ifdef VERTEX\n" +
                    in + " highp vec4 _glesVertex;\n" + in + " highp vec4 _glesMultiTexCoord0;\n" + in +
                    " highp vec4 _glesMultiTexCoord1;\n" + out +
                    " highp vec2 xlv_uv;\nvoid main() {\n"
                    "    highp float spread = _glesMultiTexCoord0.y;\n"
                    "    highp vec3 middle = _glesVertex.xyz + vec3(0.0, _glesMultiTexCoord1.y - spread, 0.0);\n"
                    "    highp vec3 world = middle + _TreeBillboardCameraRight.xyz * _glesMultiTexCoord1.x + "
                    "_TreeBillboardCameraUp.xyz * spread;\n"
                    "    gl_Position = glstate_matrix_mvp * vec4(world, 1.0);\n"
                    "    xlv_uv = vec2(_glesMultiTexCoord0.x, spread > 0.0 ? 1.0 : 0.0);\n}\n#endif\n"
                    "#ifdef FRAGMENT\nuniform lowp sampler2D _MainTex;\n" +
                    inFragment + " highp vec2 xlv_uv;\n" + (es3 ? "out lowp vec4 xlv_color;\n" : "") +
                    "void main() {\n    lowp vec4 c = " + (es3 ? "texture" : "texture2D") +
                    "(_MainTex, xlv_uv);\n    if (c.a < 0.5)\n        discard;\n    " +
                    (es3 ? "xlv_color" : "gl_FragColor") + " = vec4(c.rgb, 1.0);\n}\n#endif\n\"\n}\n";
    }
    return "Shader \"Hidden/TerrainEngine/BillboardTree\" { Properties { _MainTex (\"Base\", 2D) = \"white\" {} } "
           "SubShader { Pass { Cull Off\nProgram \"vp\" {\n" +
           programs + "} } } Fallback Off }";
}

class TerrainTreeRenderingTest : public RenderSceneTest
{
protected:
    void SetUp() override
    {
        RenderSceneTest::SetUp();
        if (HasFatalFailure())
            return;
        QuadTreeNodeRenderer::StaticInitialize();
        MeshIntermediateRenderer::StaticInitialize();
        m_Time = m_Objects->Make<TimeManager>();
        SetManagerPtrInContext(ManagerContext::kTimeManager, m_Time);
        m_Manager = GetITerrainManager();
        // The fog mode is process-wide; a test before may have left it on.
        m_Settings->SetUseFog(false);
        m_Library->RegisterShader(TreePictureShaderText());
        m_Library->RegisterShader(BillboardTreeShaderText());
        m_TreeMaterial = MaterialFromText(TreeMeshShaderText(), ColorRGBAf(1, 1, 1, 1));
        // Looking level along +z from the terrain's middle, 4 metres up.
        m_Camera = &MakeCamera("tree camera", Vector3f(0.0f, 4.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f));
        m_Camera->SetFov(30.0f);
        m_Camera->SetFar(300.0f);
    }
    void TearDown() override
    {
        if (m_Instance != nullptr)
        {
            m_Manager->RemoveTerrain(m_Instance.get());
            m_Instance->OnDisable();
            m_Instance->Flush();
        }
        m_Instance.reset();
        if (m_Camera != nullptr)
            m_Camera->GetIntermediateRenderers().Clear();
        // The prototypes destroy their material copies before the object
        // model's final sweep would.
        if (m_Data != nullptr)
            DestroySingleObject(m_Data);
        SetManagerPtrInContext(ManagerContext::kTimeManager, nullptr);
        MeshIntermediateRenderer::StaticDestroy();
        QuadTreeNodeRenderer::StaticDestroy();
        RenderSceneTest::TearDown();
    }

    // Two crossed upright quads, 6 wide and 8 high, standing on y = 0: a
    // tree seen alike from every side.
    Mesh* MakeTreeMesh()
    {
        Mesh* mesh = m_Objects->Make<Mesh>();
        mesh->ResizeVertices(8, 1u << kShaderChannelVertex);
        StrideIterator<Vector3f> p = mesh->GetVertexData().MakeStrideIterator<Vector3f>(kShaderChannelVertex);
        const Vector3f corners[8] = {{-3, 0, 0}, {3, 0, 0}, {-3, 8, 0}, {3, 8, 0},
                                     {0, 0, -3}, {0, 0, 3}, {0, 8, -3}, {0, 8, 3}};
        for (int v = 0; v < 8; ++v)
            p[v] = corners[v];
        const uint16_t indices[12] = {0, 1, 2, 2, 1, 3, 4, 5, 6, 6, 5, 7};
        EXPECT_TRUE(mesh->SetIndicesComplex(indices, 12, 0, kPrimitiveTriangles, kIndexFlagShortIndices));
        mesh->RecalculateBounds();
        return mesh;
    }

    // A prefab of the mesh (none when null) drawn with the tree material.
    Vexel::GameObject* MakePrefab(const char* name, Mesh* mesh)
    {
        // Inactive: a prefab is not drawn itself.
        Vexel::GameObject& go =
            Vexel::CreateGameObjectWithHideFlags(name, false, 0, "Transform", "MeshFilter", "MeshRenderer", nullptr);
        go.QueryComponent<MeshFilter>()->SetSharedMesh(mesh);
        MeshRenderer& renderer = *go.QueryComponent<MeshRenderer>();
        renderer.SetMaterialCount(1);
        renderer.SetMaterial(m_TreeMaterial, 0);
        return &go;
    }

    // A flat 200 × 200 terrain centred under the camera, drawing trees only
    // (the height map's patches would cover the view's lower half).
    TerrainInstance& MakeTerrain(const std::vector<Vexel::GameObject*>& prefabs)
    {
        m_Data = m_Objects->Make<TerrainData>();
        m_Data->GetHeightmap().SetHeights(17, std::vector<int16_t>(17 * 17, 0), Vector3f(12.5f, 1.0f, 12.5f));
        TreeDatabase& trees = m_Data->GetTreeDatabase();
        for (Vexel::GameObject* prefab : prefabs)
        {
            TreePrototype prototype;
            prototype.prefab = prefab;
            trees.m_TreePrototypes.push_back(prototype);
        }
        trees.RefreshPrototypes();
        Vexel::GameObject& go = Vexel::CreateGameObject("terrain", "Transform", nullptr);
        go.QueryComponent<Transform>()->SetPosition(Vector3f(-100.0f, 0.0f, -100.0f));
        m_Instance = std::make_unique<TerrainInstance>(&go);
        m_Instance->SetTerrainData(PPtr<TerrainData>(m_Data));
        m_Instance->editorRenderFlags = 2;
        m_Instance->treeBillboardDistance = 50.0f;
        m_Instance->treeDistance = 100.0f;
        m_Instance->treeCrossFadeLength = 5.0f;
        m_Instance->OnEnable();
        m_Manager->AddTerrainAndSetActive(m_Instance.get());
        return *m_Instance;
    }

    // A tree standing at world (x, 0, z).
    static TreeInstance TreeAt(float x, float z, int prototype = 0)
    {
        TreeInstance tree;
        tree.position = Vector3f((x + 100.0f) / 200.0f, 0.0f, (z + 100.0f) / 200.0f);
        tree.widthScale = tree.heightScale = 1.0f;
        tree.color.rgba = tree.lightmapColor.rgba = 0xFFFFFFFFu;
        tree.index = prototype;
        return tree;
    }
    void Plant(const std::vector<TreeInstance>& trees)
    {
        m_Data->GetTreeDatabase().m_TreeInstances = trees;
        // The renderers rebuild their trees at the next culling.
        m_Instance->OnTerrainChanged(TerrainData::TreeInstances);
    }

    struct Counts
    {
        int red = 0, blue = 0, other = 0;
    };
    Counts Draw()
    {
        m_Camera->GetIntermediateRenderers().Clear();
        m_Time->Update();
        RenderFrame();
        Counts counts;
        for (const PixelRGBA& p : ReadBackBuffer(0, 0, kBackBufferSize, kBackBufferSize))
        {
            if (p.r > 200 && p.g < 40 && p.b < 40)
                ++counts.red;
            else if (p.b > 200 && p.r < 40 && p.g < 40)
                ++counts.blue;
            else if (p.r != 0 || p.g != 0 || p.b != 0)
                ++counts.other;
        }
        return counts;
    }
    TreeRenderer& Trees()
    {
        EXPECT_EQ(m_Instance->GetRenderers().size(), 1u);
        return *m_Instance->GetRenderers().at(0).trees;
    }

    TimeManager* m_Time = nullptr;
    ITerrainManager* m_Manager = nullptr;
    Vexel::Material* m_TreeMaterial = nullptr;
    TerrainData* m_Data = nullptr;
    Camera* m_Camera = nullptr;
    std::unique_ptr<TerrainInstance> m_Instance;
};

TEST_P(TerrainTreeRenderingTest, NearTreesAreMeshesFarOnesBillboardsSwitchingAtTheMeshDistance)
{
    MakeTerrain({MakePrefab("Oak", MakeTreeMesh())});
    struct Case
    {
        float z;
        bool mesh, billboard;
    };
    // Meshes up to 50 plus the 5 of the cross-fade, billboards up to 100.
    const Case cases[] = {{20.0f, true, false},  {49.0f, true, false},  {54.0f, true, false},
                          {56.0f, false, true},  {90.0f, false, true},  {110.0f, false, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.z);
        Plant({TreeAt(0.0f, c.z)});
        const Counts counts = Draw();
        EXPECT_EQ(counts.red > 0, c.mesh);
        EXPECT_EQ(counts.blue > 0, c.billboard);
        EXPECT_LT(counts.other, (counts.red + counts.blue) / 4 + 4);
        TreeRenderer& trees = Trees();
        EXPECT_FLOAT_EQ(trees.GetSqrMeshTreeDistance(), 3025.0f);
        EXPECT_FLOAT_EQ(trees.GetSqrBillboardTreeDistance(), 10000.0f);
        EXPECT_EQ(trees.GetMeshTreeIndices().size(), c.mesh ? 1u : 0u);
    }
    // A mesh tree is seen bigger than its billboard 7 metres farther, not
    // as a point: the picture covers the tree.
    Plant({TreeAt(0.0f, 54.0f)});
    const int meshPixels = Draw().red;
    Plant({TreeAt(0.0f, 56.0f)});
    const int billboardPixels = Draw().blue;
    EXPECT_GT(billboardPixels, meshPixels / 2);
    EXPECT_LT(billboardPixels, meshPixels * 2);
    EXPECT_TRUE(CheckNoGLErrors());
}

TEST_P(TerrainTreeRenderingTest, FarGroupsAreBatchedAndTheirMeshesGoWhenTheyLeave)
{
    TerrainInstance& terrain = MakeTerrain({MakePrefab("Oak", MakeTreeMesh())});
    // A row of far trees: one leaf beyond the mesh range, one batch.
    std::vector<TreeInstance> row;
    for (int k = 0; k < 5; ++k)
        row.push_back(TreeAt(-12.0f + 6.0f * static_cast<float>(k), 80.0f));
    Plant(row);
    EXPECT_GT(Draw().blue, 0);
    TreeRenderer& trees = Trees();
    ASSERT_EQ(trees.GetRenderedBatches().size(), 1u);
    const TreeBinaryTree* leaf = trees.GetRenderedBatches()[0];
    ASSERT_NE(leaf->batchMesh, nullptr);
    EXPECT_EQ(leaf->batchMesh->GetVertexCount(), 20u);
    EXPECT_EQ(leaf->batchState, 1);
    // Drawn again, the same batch mesh.
    Mesh* batch = leaf->batchMesh;
    Draw();
    ASSERT_EQ(Trees().GetRenderedBatches().size(), 1u);
    EXPECT_EQ(Trees().GetRenderedBatches()[0]->batchMesh, batch);
    // Out of view (the camera turned round) the group loses its mesh.
    CameraObjectModel::TransformOfCamera(*m_Camera).SetRotation(EulerToQuaternion(Vector3f(0.0f, 3.1415927f, 0.0f)));
    const Counts behind = Draw();
    EXPECT_EQ(behind.blue + behind.red, 0);
    EXPECT_TRUE(Trees().GetRenderedBatches().empty());
    EXPECT_EQ(leaf->batchMesh, nullptr);
    EXPECT_EQ(leaf->batchState, 0);
    // In a group that reaches into the mesh range a far tree is a single
    // billboard beside the mesh trees.
    CameraObjectModel::TransformOfCamera(*m_Camera).SetRotation(EulerToQuaternion(Vector3f(0.0f, 0.0f, 0.0f)));
    row.push_back(TreeAt(0.0f, 20.0f));
    Plant(row);
    const Counts mixed = Draw();
    EXPECT_GT(mixed.red, 0);
    EXPECT_GT(mixed.blue, 0);
    EXPECT_TRUE(Trees().GetRenderedBatches().empty());
    ASSERT_NE(Trees().GetBillboardMesh(), nullptr);
    EXPECT_EQ(Trees().GetBillboardMesh()->GetVertexCount(), 20u);
    Plant(std::vector<TreeInstance>(row.begin(), row.end() - 1));
    // Beyond the tree distance the same.
    CameraObjectModel::TransformOfCamera(*m_Camera).SetRotation(EulerToQuaternion(Vector3f(0.0f, 0.0f, 0.0f)));
    Draw();
    ASSERT_EQ(Trees().GetRenderedBatches().size(), 1u);
    terrain.treeDistance = 60.0f;
    EXPECT_EQ(Draw().blue, 0);
    EXPECT_TRUE(Trees().GetRenderedBatches().empty());
    // No tree distance at all: no trees drawn.
    terrain.treeDistance = 100.0f;
    terrain.drawTreesAndFoliage = false;
    EXPECT_EQ(Draw().blue, 0);
    EXPECT_TRUE(CheckNoGLErrors());
}

TEST_P(TerrainTreeRenderingTest, TreesBehindTheCameraDrawNothing)
{
    MakeTerrain({MakePrefab("Oak", MakeTreeMesh())});
    // One in the mesh range, one in the billboard range, both behind.
    Plant({TreeAt(0.0f, -20.0f), TreeAt(3.0f, -80.0f)});
    const Counts counts = Draw();
    EXPECT_EQ(counts.red, 0);
    EXPECT_EQ(counts.blue, 0);
    EXPECT_EQ(counts.other, 0);
    // The near one is still a mesh tree; the camera's culling keeps it out.
    EXPECT_EQ(Trees().GetMeshTreeIndices(), std::vector<int>{0});
    EXPECT_TRUE(CheckNoGLErrors());
}

TEST_P(TerrainTreeRenderingTest, APrototypeWithoutAMeshDrawsNothingWrong)
{
    ScopedLogCapture log;
    Mesh* mesh = MakeTreeMesh();
    MakeTerrain({MakePrefab("Oak", mesh), MakePrefab("Hollow", nullptr)});
    EXPECT_EQ(log.Count("The tree Hollow couldn't be instanced because the prefab contains no valid mesh renderer"), 1);
    // The meshless prototype's trees near and far: nothing at all.
    Plant({TreeAt(0.0f, 20.0f, 1), TreeAt(0.0f, 80.0f, 1)});
    Counts counts = Draw();
    EXPECT_EQ(counts.red + counts.blue + counts.other, 0);
    TreeRenderer& trees = Trees();
    EXPECT_EQ(trees.GetInstanceRenderers(0).first, -1);
    EXPECT_EQ(trees.GetInstanceRenderers(0).count, 0);
    EXPECT_TRUE(CheckNoGLErrors());

    // Beside a good tree, only the good tree shows.
    Plant({TreeAt(0.0f, 20.0f, 0), TreeAt(-8.0f, 20.0f, 1), TreeAt(8.0f, 80.0f, 1)});
    counts = Draw();
    const int alone = counts.red;
    EXPECT_GT(alone, 0);
    EXPECT_EQ(counts.blue, 0);
    // The good prototype's mesh destroyed while its renderers hold it: the
    // tree draws nothing, and the device reports no error.
    DestroySingleObject(mesh);
    counts = Draw();
    EXPECT_EQ(counts.red + counts.blue + counts.other, 0);
    EXPECT_TRUE(CheckNoGLErrors());
}

TEST_P(TerrainTreeRenderingTest, DistancesAndTheCrossFadeFollowTheSettings)
{
    MakeTerrain({MakePrefab("Oak", MakeTreeMesh())});
    Plant({TreeAt(0.0f, 52.5f), TreeAt(30.0f, 40.0f)});
    Draw();
    TreeRenderer& trees = Trees();
    struct Case
    {
        float mesh, tree, fade;
        float sqrMesh, sqrTree, fadeInForce;
    };
    const Case cases[] = {{50, 100, 5, 3025, 10000, 5},   {120, 100, 5, 10000, 10000, 0},
                          {50, 100, -3, 2500, 10000, 0},  {80, 100, 30, 10000, 10000, 20}};
    const std::vector<Light*> lights;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mesh);
        trees.Render(*m_Camera, lights, c.mesh, c.tree, c.fade, 0, 0);
        EXPECT_FLOAT_EQ(trees.GetSqrMeshTreeDistance(), c.sqrMesh);
        EXPECT_FLOAT_EQ(trees.GetSqrBillboardTreeDistance(), c.sqrTree);
        EXPECT_FLOAT_EQ(trees.GetCrossFadeLength(), c.fadeInForce);
    }
    // Halfway through the fade a tree squashes towards its billboard and
    // casts no shadow; at the mesh distance it is whole and casts one.
    trees.Render(*m_Camera, lights, 50.0f, 100.0f, 5.0f, 0, 3);
    const Facetry::FastPropertyName squash("_SquashAmount");
    const TreeMeshIntermediateRenderer* fading = trees.GetSceneRenderer(trees.GetInstanceRenderers(0).first);
    const TreeMeshIntermediateRenderer* whole = trees.GetSceneRenderer(trees.GetInstanceRenderers(1).first);
    ASSERT_NE(fading->GetCustomProperties(), nullptr);
    EXPECT_NEAR(*fading->GetCustomProperties()->FindFloat(squash), 0.52f, 1e-3f);
    EXPECT_FALSE(fading->GetCastShadows());
    EXPECT_FLOAT_EQ(*whole->GetCustomProperties()->FindFloat(squash), 1.0f);
    EXPECT_TRUE(whole->GetCastShadows());
    // The layer of the call reaches the renderers and their scene nodes.
    EXPECT_EQ(whole->GetLayer(), 3);
    EXPECT_EQ(trees.GetSceneNode(trees.GetInstanceRenderers(1).first).layer, 3u);
    // No wind zones: the bend is no bend.
    const float* bend = whole->GetCustomProperties()->Find(Facetry::FastPropertyName("_TerrainEngineBendTree"), 4, 4, 1);
    ASSERT_NE(bend, nullptr);
    for (int k = 0; k < 16; ++k)
        EXPECT_NEAR(bend[k], k % 5 == 0 ? 1.0f : 0.0f, 1e-6f) << k;
    // The maximum mesh-tree count is not applied.
    std::vector<SceneNode> nodes;
    std::vector<AABB> bounds;
    trees.CollectTreeRenderers(nodes, bounds);
    EXPECT_EQ(nodes.size(), 2u);
    EXPECT_EQ(bounds.size(), 2u);
}

TEST_P(TerrainTreeRenderingTest, TheFirstFourLightsReachTheTreesScaledByTheirIntensity)
{
    MakeTerrain({MakePrefab("Oak", MakeTreeMesh())});
    Plant({TreeAt(0.0f, 20.0f)});
    Draw();
    std::vector<Light*> lights;
    for (int k = 0; k < 6; ++k)
    {
        Light& light = MakeLight("sun", kLightDirectional, Vector3f(90.0f, 0.0f, 0.0f), Vector3f(0, 0, 0),
                                 ColorRGBAf(0.5f, 0.25f, 1.0f, 1.0f));
        light.SetIntensity(static_cast<float>(k + 1));
        lights.push_back(&light);
    }
    const Facetry::FastPropertyName color3("_TerrainTreeLightColors3"), direction0("_TerrainTreeLightDirections0");
    Trees().Render(*m_Camera, lights, 50.0f, 100.0f, 5.0f, 50, 0);
    const Vector4f fourth = Facetry::g_GlobalProperties->GetVector(color3);
    EXPECT_FLOAT_EQ(fourth.x, 0.5f * 4.0f);
    EXPECT_FLOAT_EQ(fourth.y, 0.25f * 4.0f);
    // Pointing straight down: towards the light is up.
    const Vector4f up = Facetry::g_GlobalProperties->GetVector(direction0);
    EXPECT_NEAR(up.y, 1.0f, 1e-5f);
    EXPECT_FLOAT_EQ(up.w, 0.0f);
    // Two lights: the slots past them are dark.
    lights.resize(2);
    Trees().Render(*m_Camera, lights, 50.0f, 100.0f, 5.0f, 50, 0);
    EXPECT_FLOAT_EQ(Facetry::g_GlobalProperties->GetVector(color3).x, 0.0f);
    EXPECT_FLOAT_EQ(Facetry::g_GlobalProperties->GetVector(Facetry::FastPropertyName("_TerrainTreeLightColors1")).x,
                    1.0f);
}

TEST_P(TerrainTreeRenderingTest, AddedTreesJoinTheRenderersAndRemovedOnesLeave)
{
    TerrainInstance& terrain = MakeTerrain({MakePrefab("Oak", MakeTreeMesh())});
    Draw();
    // The first tree of an empty list makes the renderer anew.
    ASSERT_TRUE(terrain.AddTreeInstance(TreeAt(0.0f, 20.0f)));
    EXPECT_GT(Draw().red, 0);
    EXPECT_EQ(Trees().GetInstanceRendererCount(), 1u);
    // A second is filed into the spatial tree.
    const TreeBinaryTree* root = Trees().GetTree();
    ASSERT_TRUE(terrain.AddTreeInstance(TreeAt(15.0f, 80.0f)));
    EXPECT_EQ(Trees().GetTree(), root);
    EXPECT_EQ(Trees().GetInstanceRendererCount(), 2u);
    const Counts both = Draw();
    EXPECT_EQ(Trees().GetMeshTreeIndices(), std::vector<int>{0});
    EXPECT_GT(both.red, 0);
    EXPECT_GT(both.blue, 0);
    // Removed (normalised position and radius), the near one goes.
    EXPECT_EQ(terrain.RemoveTrees(Vector2f(0.5f, 0.6f), 0.01f, -1), 1);
    const Counts left = Draw();
    EXPECT_EQ(left.red, 0);
    EXPECT_GT(left.blue, 0);
    EXPECT_EQ(Trees().GetInstanceRendererCount(), 1u);
    EXPECT_TRUE(CheckNoGLErrors());
}

INSTANTIATE_TEST_SUITE_P(Devices, TerrainTreeRenderingTest, ::testing::Values(2, 3), GLESVersionName);
}  // namespace
