// Renderers: material slots and sub-set indices, scene membership through
// the update pass, visibility messages and events, the drawing transform of
// statically batched renderers, split scale, sorting value and the local
// bounds of a game object; mesh filters handing meshes over, and the mesh
// renderer's bounds and scaled copies.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Camera/CullingOutput.h"
#include "Runtime/Shaders/MaterialPropertyBlock.h"
#include "Tests/Runtime/Filters/RendererTestSupport.h"

namespace
{
using Vexel::GameObject;

// Drives renderers and mesh filters through real game objects and the global scene that the
// fixture sets up. A new renderer only waits in the update list;
// Renderer::UpdateAllRenderersInternal then registers it and gives it a scene handle, which
// indexes the scene's nodes and can change when another renderer leaves. Bounds and transform info
// are computed on demand, so tests call GetWorldAABB before they look at GetTransformInfo. The
// static-batching tests rely on one rule: a renderer counts as batched once it stores subset
// indices. The two helpers copy those indices out for comparison and collect renderer events.
std::vector<uint32_t> Subsets(const Renderer& renderer)
{
    return std::vector<uint32_t>(renderer.GetSubsetIndices().begin(), renderer.GetSubsetIndices().end());
}

// The userData pointer is the test's own vector, so the vector has to outlive the registration
// made with AddEvent.
void RecordEvent(void* userData, Object*, int eventCode)
{
    static_cast<std::vector<int>*>(userData)->push_back(eventCode);
}

TEST_F(RendererTest, SubsetIndicesFillHealAndIgnoreOutOfRange)
{
    GameObject& go = MakeMeshObject("r");
    MeshRenderer& renderer = RendererOf(go);
    renderer.SetMaterialCount(3);
    // Without a stored list, a slot's subset index is the slot number itself.
    EXPECT_EQ(2, renderer.GetSubsetIndex(2));
    EXPECT_TRUE(Subsets(renderer).empty());

    // The first write creates the list, filling the other slots with their own numbers: three
    // slots become 0, 5, 2.
    renderer.SetSubsetIndex(1, 5);
    EXPECT_EQ((std::vector<uint32_t>{0, 5, 2}), Subsets(renderer));
    EXPECT_EQ(5, renderer.GetSubsetIndex(1));
    EXPECT_TRUE(renderer.IsPartOfStaticBatch());

    renderer.SetSubsetIndex(3, 9);  // past the end: ignored
    renderer.SetSubsetIndex(-1, 9);
    EXPECT_EQ((std::vector<uint32_t>{0, 5, 2}), Subsets(renderer));

    // New slots again get their own numbers, 3 and 4, while the 5 set by hand survives. Shrinking
    // cuts the list from the end.
    renderer.SetMaterialCount(5);
    EXPECT_EQ((std::vector<uint32_t>{0, 5, 2, 3, 4}), Subsets(renderer));
    renderer.SetMaterialCount(2);
    EXPECT_EQ((std::vector<uint32_t>{0, 5}), Subsets(renderer));

    // Once cleared, the list is not brought back by a change of the slot count, so the renderer
    // stays out of static batching.
    renderer.ClearSubsetIndices();
    renderer.SetMaterialCount(4);
    EXPECT_TRUE(Subsets(renderer).empty());
    EXPECT_FALSE(renderer.IsPartOfStaticBatch());
}

TEST_F(RendererTest, SmartResetLeavesOneMaterialSlot)
{
    GameObject& go = MakeMeshObject("r");
    MeshRenderer& renderer = RendererOf(go);
    renderer.SetMaterialCount(3);
    renderer.SmartReset();
    EXPECT_EQ(1, renderer.GetMaterialCount());
}

TEST_F(RendererTest, UpdatePassRegistersAndFollowsBounds)
{
    Mesh* mesh = MakeSubMeshMesh(3, {{0, 1, 2}});
    GameObject& go = MakeMeshObject("r", mesh);
    MeshRenderer& renderer = RendererOf(go);
    // Creating the object only queues its renderer; the scene does not know it until the pass
    // runs.
    EXPECT_FALSE(renderer.IsInScene());
    EXPECT_TRUE(renderer.IsInUpdateList());

    Renderer::UpdateAllRenderersInternal();
    ASSERT_TRUE(renderer.IsInScene());
    EXPECT_FALSE(renderer.IsInUpdateList());
    Vexel::Scene& scene = Vexel::GetScene();
    EXPECT_EQ(1, scene.GetRendererCount());
    // The handle is meaningful only after registration. The vertices are (0, 0, 0), (1, 2, -1) and
    // (2, 4, -2), which gives centre (1, 2, -1) and extent (1, 2, 1).
    const AABB& box = scene.GetRendererAABB(renderer.GetSceneHandle());
    ExpectNear(Vector3f(1, 2, -1), box.m_Center);
    ExpectNear(Vector3f(1, 2, 1), box.m_Extent);

    // Moving the object marks the bounds dirty; the next pass over the
    // renderer refreshes the scene's box.
    TransformOf(go).SetPosition(Vector3f(10, 0, 0));
    EXPECT_TRUE(renderer.IsTransformDirty());
    // The first pass took the renderer off the update list, so it is queued again here for the
    // second pass.
    renderer.UpdateManagerState(true);
    Renderer::UpdateAllRenderersInternal();
    // The move by 10 along x carries the centre from 1 to 11.
    ExpectNear(Vector3f(11, 2, -1), scene.GetRendererAABB(renderer.GetSceneHandle()).m_Center);
    EXPECT_FALSE(scene.GetRendererNode(renderer.GetSceneHandle()).boundsDirty);
}

TEST_F(RendererTest, LockedSceneDefersRegistrationToTheNextPass)
{
    GameObject& go = MakeMeshObject("r", MakeSubMeshMesh(3, {{0, 1, 2}}));
    MeshRenderer& renderer = RendererOf(go);
    // While the lock is on, the scene must not gain or lose nodes, so the pass has to leave this
    // renderer unregistered.
    Vexel::GetScene().SetPreventAddRemoveRenderer(true);
    Renderer::UpdateAllRenderersInternal();
    EXPECT_FALSE(renderer.IsInScene());
    Vexel::GetScene().SetPreventAddRemoveRenderer(false);
    // Queued again by hand, so that the second pass is sure to meet the renderer.
    renderer.UpdateManagerState(true);
    Renderer::UpdateAllRenderersInternal();
    EXPECT_TRUE(renderer.IsInScene());
}

TEST_F(RendererTest, DisablingAVisibleRendererLeavesSceneWithMessageAndEvent)
{
    GameObject& go = MakeMeshObject("r", MakeSubMeshMesh(3, {{0, 1, 2}}));
    // The recorder sits on the same game object and writes the messages it gets to the scene event
    // log.
    AddRecorder<RecordingComponent>(go, "rec");
    MeshRenderer& renderer = RendererOf(go);
    std::vector<int> events;
    renderer.AddEvent(&RecordEvent, &events);
    Renderer::UpdateAllRenderersInternal();
    ASSERT_TRUE(renderer.IsInScene());
    // Drops whatever was logged during set-up, so the comparison below sees only the visibility
    // messages.
    SceneEventLog().clear();

    renderer.RendererBecameVisible();
    EXPECT_TRUE(renderer.IsVisibleInScene());
    // Event code 0 reports becoming visible.
    EXPECT_EQ((std::vector<int>{0}), events);

    // Disabling takes effect at once: the renderer leaves the scene without waiting for an update
    // pass.
    renderer.SetEnabled(false);
    EXPECT_FALSE(renderer.IsInScene());
    EXPECT_FALSE(renderer.IsVisibleInScene());
    EXPECT_FALSE(renderer.IsInUpdateList());
    EXPECT_EQ(0, Vexel::GetScene().GetRendererCount());
    // Event 1 from becoming invisible, then again from leaving the scene.
    EXPECT_EQ((std::vector<int>{0, 1, 1}), events);
    // The components hear of the invisibility once, although the event callback got code 1 twice.
    const std::vector<std::string> expected{"rec:OnBecameVisible(0)", "rec:OnBecameInvisible(0)"};
    EXPECT_EQ(expected, SceneEventLog());

    // Enabling, in contrast, only queues the renderer, and it takes a pass to bring it back.
    renderer.SetEnabled(true);
    EXPECT_TRUE(renderer.IsInUpdateList());
    Renderer::UpdateAllRenderersInternal();
    EXPECT_TRUE(renderer.IsInScene());
    // The renderer outlives the local vector, so a callback left registered could later write to a
    // dead object. Removal names the same function and user data as AddEvent did.
    renderer.RemoveEvent(&RecordEvent, &events);
}

TEST_F(RendererTest, SwapRemovalTellsTheMovedRendererItsHandle)
{
    Mesh* mesh = MakeSubMeshMesh(3, {{0, 1, 2}});
    GameObject& a = MakeMeshObject("a", mesh);
    GameObject& b = MakeMeshObject("b", mesh);
    GameObject& c = MakeMeshObject("c", mesh);
    Renderer::UpdateAllRenderersInternal();
    ASSERT_EQ(3, Vexel::GetScene().GetRendererCount());
    // Removing the renderer at handle 0 moves the last node (handle 2)
    // into the gap.
    MeshRenderer* first = nullptr;
    MeshRenderer* last = nullptr;
    // The renderers are looked up by handle, so the test does not depend on the order in which the
    // pass registers them.
    for (GameObject* go : {&a, &b, &c})
    {
        if (RendererOf(*go).GetSceneHandle() == 0)
            first = &RendererOf(*go);
        if (RendererOf(*go).GetSceneHandle() == 2)
            last = &RendererOf(*go);
    }
    ASSERT_NE(nullptr, first);
    ASSERT_NE(nullptr, last);
    EXPECT_EQ(last, Vexel::GetScene().GetRendererNode(2).renderer);
    Vexel::DestroyObjectHighLevel(&first->GetGameObject());
    EXPECT_EQ(2, Vexel::GetScene().GetRendererCount());
    // The moved renderer's own handle goes from 2 to 0. If it kept 2, it would point past the two
    // remaining nodes.
    EXPECT_EQ(0, last->GetSceneHandle());
    EXPECT_EQ(last, Vexel::GetScene().GetRendererNode(0).renderer);
}

TEST_F(RendererTest, RenderersDestroyedWhileTheSceneIsLockedAreNeverCalledAgain)
{
    Mesh* mesh = MakeSubMeshMesh(3, {{0, 1, 2}});
    GameObject& a = MakeMeshObject("a", mesh);
    GameObject& b = MakeMeshObject("b", mesh);
    Renderer::UpdateAllRenderersInternal();
    Vexel::Scene& scene = Vexel::GetScene();
    ASSERT_EQ(2, scene.GetRendererCount());
    // Read before the object is destroyed, because b and its renderer cannot be used afterwards.
    const int handleOfB = RendererOf(b).GetSceneHandle();

    // As a culling callback would: b goes while cameras render. Its node
    // stays, marked, until the camera is done.
    scene.SetPreventAddRemoveRenderer(true);
    Vexel::DestroyObjectHighLevel(&b);
    EXPECT_EQ(2, scene.GetRendererCount());
    EXPECT_TRUE(scene.GetRendererNode(handleOfB).removalPending);
    // Marking the leftover node dirty and recalculating would normally ask its renderer for
    // bounds; a node pending removal has to be passed over.
    scene.SetDirtyAABB(handleOfB);
    scene.RecalculateDirtyBounds();

    // Culling found both visible: only a hears of it.
    int visible[2] = {0, 1};
    CullingOutput output;
    output.visible[kDynamicRenderers] = IndexList(visible, 2, 2);
    scene.NotifyVisible(output);
    EXPECT_TRUE(RendererOf(a).IsVisibleInScene());
    scene.NotifyInvisible();
    scene.SetPreventAddRemoveRenderer(false);
    // The lock is lifted first, then the end of the camera's rendering drops the marked node and
    // the count falls from 2 to 1.
    scene.EndCameraRender();
    ASSERT_EQ(1, scene.GetRendererCount());
    // Whichever handle a had before, as the only renderer left it must now be 0.
    EXPECT_EQ(0, RendererOf(a).GetSceneHandle());
    EXPECT_EQ(&RendererOf(a), scene.GetRendererNode(0).renderer);
}

TEST_F(RendererTest, DestroyingRenderersDuringTheUpdatePassIsSafe)
{
    // Objects destroyed while queued never reach the pass, and the pass
    // survives renderers leaving the list.
    Mesh* mesh = MakeSubMeshMesh(3, {{0, 1, 2}});
    std::vector<GameObject*> objects;
    for (int i = 0; i < 6; ++i)
        objects.push_back(&MakeMeshObject("r", mesh));
    Vexel::DestroyObjectHighLevel(objects[1]);
    Vexel::DestroyObjectHighLevel(objects[4]);
    // Six renderers were queued and two destroyed; each took its own entry out of the list,
    // leaving four for the pass.
    EXPECT_EQ(4u, Renderer::GetRendererUpdateListSize());
    Renderer::UpdateAllRenderersInternal();
    EXPECT_EQ(4, Vexel::GetScene().GetRendererCount());
    EXPECT_EQ(0u, Renderer::GetRendererUpdateListSize());
}

TEST_F(RendererTest, StaticBatchWithoutRootDrawsWithTheIdentityTransform)
{
    GameObject& go = MakeMeshObject("r", MakeSubMeshMesh(3, {{0, 1, 2}}));
    TransformOf(go).SetPosition(Vector3f(5, 6, 7));
    MeshRenderer& renderer = RendererOf(go);
    EXPECT_EQ(&TransformOf(go), &renderer.GetTransform());
    // The index written equals the slot number, yet storing it is enough to make the renderer part
    // of a static batch.
    renderer.SetSubsetIndex(0, 0);
    Transform& drawn = renderer.GetTransform();
    EXPECT_NE(&TransformOf(go), &drawn);
    ExpectNear(Vector3f::zero, drawn.GetPosition());
    // Brings the transform info up to date. The matrix then sits at the origin and not at (5, 6,
    // 7), because without a batch root the object's own position is left out.
    renderer.GetWorldAABB();
    ExpectNear(Vector3f::zero, renderer.GetTransformInfo().worldMatrix.GetPosition());

    GameObject& root = MakeNode("root");
    TransformOf(root).SetPosition(Vector3f(1, 0, 0));
    // A batch root takes the place of the identity transform, still not the object's own.
    renderer.SetStaticBatchRoot(&TransformOf(root));
    EXPECT_EQ(&TransformOf(root), &renderer.GetTransform());
}

TEST_F(RendererTest, NonUniformScaleSplitsBetweenMatrixAndLocalBounds)
{
    GameObject& go = MakeMeshObject("r", MakeSubMeshMesh(3, {{0, 1, 2}}));
    Transform& transform = TransformOf(go);
    transform.SetPosition(Vector3f(3, 0, 0));
    transform.SetLocalScale(Vector3f(2, 4, 2));
    MeshRenderer& renderer = RendererOf(go);
    const AABB world = renderer.GetWorldAABB();
    // Mesh box centre (1, 2, -1), extent (1, 2, 1), scaled then moved.
    ExpectNear(Vector3f(5, 8, -2), world.m_Center);
    // An extent is scaled but not moved: (1 * 2, 2 * 4, 1 * 2) gives (2, 8, 2).
    ExpectNear(Vector3f(2, 8, 2), world.m_Extent);

    // How the scale is shared between the matrix and the local box is left open here. What must
    // hold is that applying the matrix to the box gives the world bounds again.
    const TransformInfo& info = renderer.GetTransformInfo();
    EXPECT_NE(0, info.transformType & kNonUniformScaleTransform);
    AABB recombined;
    TransformAABB(info.localAABB, info.worldMatrix, recombined);
    ExpectNear(world.m_Center, recombined.m_Center);
    ExpectNear(world.m_Extent, recombined.m_Extent);
    EXPECT_GT(info.invScale, 0.0f);

    // A uniform scale stays in the matrix with its inverse at hand.
    transform.SetLocalScale(Vector3f(2, 2, 2));
    renderer.GetWorldAABB();
    // The mask keeps the two low bits of the type, so other flags do not disturb the comparison.
    EXPECT_EQ(kUniformScaleTransform, renderer.GetTransformInfo().transformType & 3);
    // The inverse of the uniform scale 2.
    EXPECT_FLOAT_EQ(0.5f, renderer.GetTransformInfo().invScale);
}

TEST_F(RendererTest, SortingValuePacksOrderAndLayer)
{
    GameObject& go = MakeMeshObject("r");
    MeshRenderer& renderer = RendererOf(go);
    renderer.SetSortingOrder(-1);
    // The test calls AwakeFromLoad after each change of the order and reads the packed value only
    // then.
    renderer.AwakeFromLoad(kDefaultAwakeFromLoad);
    // The order fills the high 16 bits as a signed number, so -1 becomes 0xFFFF there, and 3 below
    // becomes 0x0003. The low half stays 0 in both cases.
    EXPECT_EQ(0xFFFF0000u, renderer.GetLayeringData());
    renderer.SetSortingOrder(3);
    renderer.AwakeFromLoad(kDefaultAwakeFromLoad);
    EXPECT_EQ(0x00030000u, renderer.GetLayeringData());
    EXPECT_EQ(0, renderer.GetSortingLayerUserID());
}

TEST_F(RendererTest, LightProbePositionIsTheAnchorElseTheBoundsCentre)
{
    GameObject& go = MakeMeshObject("r");
    MeshRenderer& renderer = RendererOf(go);
    const AABB bounds(Vector3f(1, 2, 3), Vector3f(1, 1, 1));
    // With no anchor set, the centre of the bounds passed in is used; the renderer has no mesh of
    // its own here.
    ExpectNear(Vector3f(1, 2, 3), renderer.GetLightProbeInterpolationPosition(bounds));
    GameObject& anchor = MakeNode("anchor");
    TransformOf(anchor).SetPosition(Vector3f(-4, 0, 9));
    renderer.SetLightProbeAnchor(&TransformOf(anchor));
    ExpectNear(Vector3f(-4, 0, 9), renderer.GetLightProbeInterpolationPosition(bounds));
}

TEST_F(RendererTest, LightmapIndexOutsideTheByteIsRefused)
{
    GameObject& go = MakeMeshObject("r");
    MeshRenderer& renderer = RendererOf(go);
    renderer.SetLightmapIndexInt(3);
    EXPECT_EQ(3, renderer.GetLightmapIndexInt());
    renderer.SetLightmapIndexInt(-1);
    // The index is kept in one byte, where -1 reads back as 255.
    EXPECT_EQ(255, renderer.GetLightmapIndex());
    // Set to 3 again first, so that the 255 expected below can only come from the call with 300.
    // Plain truncation to a byte would have given 44.
    renderer.SetLightmapIndexInt(3);
    renderer.SetLightmapIndexInt(300);
    EXPECT_EQ(255, renderer.GetLightmapIndex());
}

TEST_F(RendererTest, PropertyBlockIsMadeOnceAndBecomesTheCustomProperties)
{
    GameObject& go = MakeMeshObject("r");
    MeshRenderer& renderer = RendererOf(go);
    EXPECT_EQ(nullptr, renderer.GetCustomProperties());
    // Asking for the custom properties creates nothing, as the null above shows; this call makes
    // the block. A second call must return the same one, or values already written would be lost.
    MaterialPropertyBlock& block = renderer.GetPropertyBlockRememberToUpdateHash();
    EXPECT_EQ(&block, renderer.GetCustomProperties());
    EXPECT_EQ(&block, &renderer.GetPropertyBlockRememberToUpdateHash());
}

TEST_F(RendererTest, LocalBoundsOfAGameObject)
{
    // Starts with values other than zero, so the check shows that a failed call still overwrites
    // the box.
    AABB out(Vector3f(9, 9, 9), Vector3f(9, 9, 9));
    GameObject& empty = MakeNode("empty");
    EXPECT_FALSE(CalculateLocalAABB(empty, out));
    ExpectNear(Vector3f::zero, out.m_Center);
    ExpectNear(Vector3f::zero, out.m_Extent);

    // A filter alone gives the mesh's box.
    Mesh* mesh = MakeSubMeshMesh(3, {{0, 1, 2}});
    // There is no renderer on this object, so the box can come only from the filter's mesh.
    GameObject& filterOnly = Vexel::CreateGameObject("f", "Transform", "MeshFilter", nullptr);
    filterOnly.QueryComponent<MeshFilter>()->SetSharedMesh(mesh);
    EXPECT_TRUE(CalculateLocalAABB(filterOnly, out));
    ExpectNear(Vector3f(1, 2, -1), out.m_Center);

    // An active renderer: its bounds seen from its own transform, whatever
    // the object's position and scale.
    GameObject& go = MakeMeshObject("r", mesh);
    TransformOf(go).SetPosition(Vector3f(4, 4, 4));
    TransformOf(go).SetLocalScale(Vector3f(1, 3, 1));
    // In world space the centre would be (5, 10, 3), from scaling (1, 2, -1) by (1, 3, 1) and
    // adding 4 to each axis. The local result has to undo both steps.
    EXPECT_TRUE(CalculateLocalAABB(go, out));
    ExpectNear(Vector3f(1, 2, -1), out.m_Center);
    ExpectNear(Vector3f(1, 2, 1), out.m_Extent);
}

// --- mesh filter and mesh renderer ---

TEST_F(RendererTest, FilterHandsItsMeshToARendererAddedLater)
{
    Mesh* mesh = MakeSubMeshMesh(3, {{0, 1, 2}});
    GameObject& go = Vexel::CreateGameObject("f", "Transform", "MeshFilter", nullptr);
    // The mesh is set while no renderer exists to receive it, so the renderer has to get it when
    // it is added.
    go.QueryComponent<MeshFilter>()->SetSharedMesh(mesh);
    std::string error;
    ASSERT_NE(nullptr, Vexel::AddComponent(go, "MeshRenderer", &error)) << error;
    MeshRenderer& renderer = RendererOf(go);
    EXPECT_EQ(mesh, renderer.GetCachedMesh());
    // The small ID is the mesh's runtime ID cut to 32 bits.
    EXPECT_EQ(static_cast<uint32_t>(mesh->GetRuntimeId()), renderer.GetMeshIDSmall());
}

TEST_F(RendererTest, SameMeshAgainKeepsSubsetsAndANewMeshEndsStaticBatching)
{
    Mesh* mesh = MakeSubMeshMesh(3, {{0, 1, 2}});
    GameObject& go = MakeMeshObject("r", mesh);
    MeshRenderer& renderer = RendererOf(go);
    renderer.SetSubsetIndex(0, 0);
    // The batch index of a batched renderer is the instance ID of its mesh; it falls back to 0
    // once batching ends.
    EXPECT_EQ(mesh->GetInstanceID(), renderer.GetStaticBatchIndex());
    // Computing the bounds clears their dirty flag, so the check below can tell whether setting
    // the same mesh raises it again.
    renderer.GetWorldAABB();
    renderer.SetSharedMesh(mesh);
    EXPECT_TRUE(renderer.IsPartOfStaticBatch());
    EXPECT_FALSE(renderer.IsBoundsDirty());

    // The content is identical, but it is another mesh object, and that is what ends the batching:
    // the stored subset indices belong to the old mesh.
    renderer.SetSharedMesh(MakeSubMeshMesh(3, {{0, 1, 2}}));
    EXPECT_FALSE(renderer.IsPartOfStaticBatch());
    EXPECT_EQ(0, renderer.GetStaticBatchIndex());
    EXPECT_TRUE(renderer.IsBoundsDirty());
}

TEST_F(RendererTest, StaticBatchBoundsAreTheUnionOfTheSlotsSubMeshes)
{
    // Sub-meshes 3 and 4 of a combined mesh, as two material slots.
    Mesh* mesh = MakeSubMeshMesh(10, {{0, 0, 0}, {1, 1, 1}, {2, 2, 2}, {3, 3, 3}, {7, 7, 7}});
    GameObject& go = MakeMeshObject("r", mesh);
    MeshRenderer& renderer = RendererOf(go);
    renderer.SetMaterialCount(2);
    // Each sub-mesh here names a single vertex three times, so its box is one point. Slot 0 draws
    // vertex 3 and slot 1 draws vertex 7.
    renderer.SetSubsetIndex(0, 3);
    renderer.SetSubsetIndex(1, 4);
    renderer.GetWorldAABB();
    // The union of the two points has centre ((3 + 7) / 2, (6 + 14) / 2, (-3 - 7) / 2) and half
    // their distance on each axis as extent.
    const AABB& local = renderer.GetTransformInfo().localAABB;
    // Vertices (3, 6, -3) and (7, 14, -7).
    ExpectNear(Vector3f(5, 10, -5), local.m_Center);
    ExpectNear(Vector3f(2, 4, 2), local.m_Extent);

    // One slot: that sub-mesh alone.
    renderer.SetMaterialCount(1);
    renderer.GetWorldAABB();
    ExpectNear(Vector3f(3, 6, -3), renderer.GetTransformInfo().localAABB.m_Center);
}

TEST_F(RendererTest, RendererWithoutAMeshHasAZeroBox)
{
    GameObject& go = MakeMeshObject("r");
    MeshRenderer& renderer = RendererOf(go);
    TransformOf(go).SetPosition(Vector3f(2, 0, 0));
    // The empty box still goes through the transform, so the world bounds are a point at the
    // object's position.
    const AABB world = renderer.GetWorldAABB();
    ExpectNear(Vector3f::zero, renderer.GetTransformInfo().localAABB.m_Extent);
    ExpectNear(Vector3f(2, 0, 0), world.m_Center);
    EXPECT_EQ(nullptr, renderer.GetMeshUsedForRendering());
}

TEST_F(RendererTest, ScaledCopyIsMadeReusedRefilledAndFreed)
{
    Mesh* mesh = MakeSubMeshMesh(3, {{0, 1, 2}});
    GameObject& go = MakeMeshObject("r", mesh);
    MeshRenderer& renderer = RendererOf(go);
    Transform& transform = TransformOf(go);

    // Only a non-uniform scale calls for a copy of the mesh with the scale worked into its
    // vertices.
    transform.SetLocalScale(Vector3f(1, 2, 1));
    Mesh* copy = renderer.GetMeshUsedForRendering();
    ASSERT_NE(nullptr, copy);
    ASSERT_NE(mesh, copy);
    EXPECT_EQ(13, copy->GetHideFlags());
    // The copy is freed further down and its pointer must not be followed then, so the ID is kept
    // to look it up.
    const int copyID = copy->GetInstanceID();

    // Within 1e-5 of the same scale: the same copy, not refilled.
    transform.SetLocalScale(Vector3f(1, 2.000001f, 1));
    EXPECT_EQ(copy, renderer.GetMeshUsedForRendering());

    // Another non-uniform scale refills the same copy.
    transform.SetLocalScale(Vector3f(1, 3, 1));
    EXPECT_EQ(copy, renderer.GetMeshUsedForRendering());

    // Uniform scale: the copy goes away and the shared mesh is drawn.
    transform.SetLocalScale(Vector3f(2, 2, 2));
    EXPECT_EQ(mesh, renderer.GetMeshUsedForRendering());
    EXPECT_EQ(nullptr, renderer.GetScaledMesh());
    EXPECT_EQ(nullptr, Object::IDToPointerNoThreadCheck(copyID));
}

TEST_F(RendererTest, ScaledCopyHoldsTheNonUniformPartOfTheScale)
{
    Mesh* mesh = MakeSubMeshMesh(3, {{0, 1, 2}});
    GameObject& go = MakeMeshObject("r", mesh);
    TransformOf(go).SetLocalScale(Vector3f(1, 2, 1));
    Mesh* copy = RendererOf(go).GetMeshUsedForRendering();
    ASSERT_NE(nullptr, copy);
    // The arrays below have room for three vertices, so the count is made certain before the
    // copy's vertices are extracted into them.
    ASSERT_EQ(3u, copy->GetVertexCount());
    std::vector<Vector3f> source(3), scaled(3);
    mesh->ExtractVertexArray(source.data());
    copy->ExtractVertexArray(scaled.data());
    // Applied to the copy, the world matrix's uniform part must give the
    // full scale (1, 2, 1).
    RendererOf(go).GetWorldAABB();
    // The matrix is read after GetWorldAABB, which brings it up to date. Vertex 1 at (1, 2, -1),
    // for example, must end at (1, 4, -1) once the copy and the matrix have both been applied.
    const Matrix4x4f& world = RendererOf(go).GetTransformInfo().worldMatrix;
    for (int v = 0; v < 3; ++v)
        ExpectNear(Vector3f(source[v].x, 2 * source[v].y, source[v].z), world.MultiplyPoint3(scaled[v]));
}

TEST_F(RendererTest, DeletingTheMeshLeavesTheRendererWithout)
{
    Mesh* mesh = MakeSubMeshMesh(3, {{0, 1, 2}});
    GameObject& go = MakeMeshObject("r", mesh);
    MeshRenderer& renderer = RendererOf(go);
    // The renderer holds a cached pointer to the mesh, which has to become null here and not be
    // left pointing at a deleted object.
    DestroySingleObject(mesh);
    EXPECT_EQ(nullptr, renderer.GetCachedMesh());
    EXPECT_EQ(nullptr, renderer.GetMeshUsedForRendering());
}

TEST_F(RendererTest, DeactivatingFreesTheScaledCopy)
{
    Mesh* mesh = MakeSubMeshMesh(3, {{0, 1, 2}});
    GameObject& go = MakeMeshObject("r", mesh);
    TransformOf(go).SetLocalScale(Vector3f(3, 1, 1));
    // Makes sure that a scaled copy exists before the object is deactivated; without one, the null
    // check below would show nothing.
    ASSERT_NE(mesh, RendererOf(go).GetMeshUsedForRendering());
    go.Deactivate(Vexel::kNormalDeactivate);
    EXPECT_EQ(nullptr, RendererOf(go).GetScaledMesh());
    EXPECT_FALSE(RendererOf(go).IsInScene());
}
} // namespace
