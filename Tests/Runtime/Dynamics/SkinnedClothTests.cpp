// Skinned cloths: welded vertices read back alike, the first frame pinned
// to the skinned pose, the blend rising over 0.1 s, the root bone's drag,
// the renderer's link, and the cloth scenes.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "Platform/Host/DeviceInfo.h"
#include "Runtime/Dynamics/SkinnedCloth.h"
#include "Runtime/Filters/Deformation/SkinnedMeshRenderer.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Input/TimeSinceStartup.h"
#include "Runtime/Interfaces/IPhysics.h"
#include "Tests/Runtime/Dynamics/DynamicsComponentFixture.h"

namespace SkinnedClothTests
{
// Drives Vexel::SkinnedCloth with a hand-cranked clock and a tiny mesh, then checks the vertices,
// blend, drag and scene counts that come out. The fixture installs the clock and a TimeManager,
// and Frame advances both; the cloth itself moves on when a test calls LateUpdate (blend and
// external acceleration) or UpdateSkinnedClothes (simulation and write-back). Tests that read
// vertices hand in a CPU buffer, advance time, step the cloth scenes and read the same buffer
// again. Scenes and slots are reached through free functions, not through the fixture, so their
// counts depend on what a test has made and destroyed so far.
struct SkinnedClothClock
{
    // Static because the time hook takes a plain function without a context argument; SetUp puts
    // it back to 100 so that tests do not inherit each other's time.
    static inline double now = 0.0;
    static double Read() { return now; }
};

// A skinned vertex as the renderer's CPU buffer holds it: position, normal.
struct SkinnedVertex
{
    Vector3f position;
    Vector3f normal;
};

class SkinnedClothTest : public DynamicsComponentTest
{
protected:
    // The clock is hooked up before the TimeManager is reset, so the manager starts from 100 s and
    // not from real time. The two frames of zero length then run without moving the clock.
    void SetUp() override
    {
        DynamicsComponentTest::SetUp();
        SkinnedClothClock::now = 100.0;
        SetTimeSinceStartupFunction(&SkinnedClothClock::Read);
        time = NewObject<TimeManager>();
        SetManagerPtrInContext(ManagerContext::kTimeManager, time);
        time->ResetTime();
        Frame(0.0);
        Frame(0.0);
    }

    // Clears the manager pointer and the clock hook, which would otherwise outlast this test and
    // leave later ones on a clock that stands still.
    void TearDown() override
    {
        SetManagerPtrInContext(ManagerContext::kTimeManager, nullptr);
        SetTimeSinceStartupFunction(nullptr);
        DynamicsComponentTest::TearDown();
    }

    // Advances time alone: fixed steps are drained, but no cloth is touched. A test must still
    // call LateUpdate or UpdateSkinnedClothes itself, after this, so that they see the new frame's
    // delta.
    void Frame(double seconds)
    {
        SkinnedClothClock::now += seconds;
        time->Update();
        while (time->StepFixedTime())
        {
        }
    }

    // Six mesh vertices of which 0 and 5 share a place: two triangles.
    Mesh& MakeMesh()
    {
        Mesh& mesh = *NewObject<Mesh>();
        const Vector3f points[6] = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {1, 0, 1}, {2, 0, 1}, {0, 0, 0}};
        // Both channels have to exist before the strided iterators below are taken, since those
        // write straight into the vertex storage.
        mesh.ResizeVertices(6, (1u << kShaderChannelVertex) | (1u << kShaderChannelNormal));
        StrideIterator<Vector3f> p = mesh.GetVertexData().MakeStrideIterator<Vector3f>(kShaderChannelVertex);
        StrideIterator<Vector3f> n = mesh.GetVertexData().MakeStrideIterator<Vector3f>(kShaderChannelNormal);
        for (int i = 0; i < 6; ++i)
        {
            p[i] = points[i];
            n[i] = Vector3f(0, 1, 0);
        }
        // The second triangle uses vertex 5, not 0, so the two triangles are joined at the origin
        // only if the cloth welds by position. Both wind the same way: the edge cross products
        // point along +y, like the normals.
        const uint16_t indices[] = {0, 2, 1, 3, 4, 5};
        mesh.SetIndicesComplex(indices, 6, 0, kPrimitiveTriangles, kIndexFlagShortIndices);
        return mesh;
    }

    // Returns the cloth whether or not Create succeeded, which is why the tests assert on
    // GetKitCloth before going on. The renderer gets its mesh before the cloth is added and
    // created, as the cloth's particles come from that mesh.
    Vexel::SkinnedCloth& MakeSkinnedCloth(SkinnedMeshRenderer*& renderer)
    {
        Vexel::GameObject& go = MakeNode("Skinned", Vector3f::zero);
        renderer = &Add<SkinnedMeshRenderer>(go);
        renderer->SetMesh(PPtr<Mesh>(&MakeMesh()));
        Vexel::SkinnedCloth& cloth = Add<Vexel::SkinnedCloth>(go);
        cloth.Create();
        return cloth;
    }

    TimeManager* time = nullptr;
};

TEST_F(SkinnedClothTest, TheFirstFramePinsTheClothToTheSkinAndWeldedVerticesReadBackAlike)
{
    SkinnedMeshRenderer* renderer = nullptr;
    Vexel::SkinnedCloth& cloth = MakeSkinnedCloth(renderer);
    ASSERT_NE(cloth.GetKitCloth(), nullptr);
    EXPECT_EQ(renderer->GetCloth(), &cloth);
    // Six mesh vertices less the one that repeats the origin.
    EXPECT_EQ(cloth.GetVertexCount(), 5u);
    ASSERT_EQ(cloth.m_Coefficients.size(), 5u);
    // This default is the distance the sagging tests below rely on as their lower limit.
    EXPECT_EQ(cloth.m_Coefficients[4].maxDistance, 0.05f);
    EXPECT_EQ(cloth.m_Coefficients[4].collisionSphereRadius, 0.5f);
    EXPECT_TRUE(cloth.GetKitCloth()->getFlags() & PhysicsKit::kClothDisableCollision);
    EXPECT_GE(Vexel::GetClothingSceneCount(), 1);

    // The skinned pose, lifted by 1 and pushed along x by a tenth of z.
    std::vector<SkinnedVertex> buffer(6);
    const Vector3f points[6] = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {1, 0, 1}, {2, 0, 1}, {0, 0, 0}};
    for (int i = 0; i < 6; ++i)
        buffer[static_cast<size_t>(i)] = {points[i] + Vector3f(0.1f * points[i].z, 1, 0), Vector3f(0, 1, 0)};
    // A copy is needed for comparison because the step overwrites the buffer in place.
    const std::vector<SkinnedVertex> skinned = buffer;
    // The cloth goes on using these pointers after the call, so the buffer must stay alive and
    // unmoved until UpdateSkinnedClothes has written back.
    cloth.SetUpSkinnedBuffers(&buffer[0].position, &buffer[0].normal, nullptr, sizeof(SkinnedVertex));
    EXPECT_FALSE(cloth.GetSetPositionsNext());
    // LateUpdate is left out on purpose here: it is what raises the blend, and with it the freedom
    // to fall.
    Frame(0.02);
    Vexel::UpdateSkinnedClothes();
    // The blend starts at 0: every maximum distance is 0, so the cloth is
    // where the skin is despite gravity.
    for (size_t k = 0; k < 6; ++k)
    {
        EXPECT_NEAR(buffer[k].position.x, skinned[k].position.x, 1e-5f) << k;
        EXPECT_NEAR(buffer[k].position.y, skinned[k].position.y, 1e-5f) << k;
        EXPECT_NEAR(buffer[k].position.z, skinned[k].position.z, 1e-5f) << k;
    }
    // Compared bit for bit, not within a tolerance: vertices 0 and 5 must both be read from the
    // one welded particle.
    EXPECT_EQ(std::memcmp(&buffer[0].position, &buffer[5].position, sizeof(Vector3f)), 0);
}

TEST_F(SkinnedClothTest, TheBlendRisesOverATenthOfASecondAndLetsTheClothMove)
{
    SkinnedMeshRenderer* renderer = nullptr;
    Vexel::SkinnedCloth& cloth = MakeSkinnedCloth(renderer);
    ASSERT_NE(cloth.GetKitCloth(), nullptr);
    cloth.SetEnabled(false);
    EXPECT_EQ(renderer->GetCloth(), nullptr) << "the renderer skins without cloth";
    cloth.SetEnabled(true);
    EXPECT_EQ(renderer->GetCloth(), &cloth);
    EXPECT_EQ(cloth.GetConstraintBlend(), 0.0f);
    Frame(0.05);
    cloth.LateUpdate();
    // 0.05 s of the 0.1 s rise gives 0.5; the next frame reaches 1, and the third would give 1.5
    // without the clamp.
    EXPECT_NEAR(cloth.GetConstraintBlend(), 0.5f, 1e-5f);
    Frame(0.05);
    cloth.LateUpdate();
    EXPECT_EQ(cloth.GetConstraintBlend(), 1.0f);
    Frame(0.05);
    cloth.LateUpdate();
    EXPECT_EQ(cloth.GetConstraintBlend(), 1.0f) << "never past the target";

    // Now free to move 0.05 from the skin: under gravity it hangs that far.
    std::vector<SkinnedVertex> buffer(6);
    const Vector3f points[6] = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {1, 0, 1}, {2, 0, 1}, {0, 0, 0}};
    // Ten frames make half a second, ample for the fall: at 9.81 m/s² a free drop of 0.05 takes
    // about 0.1 s.
    for (int frame = 0; frame < 10; ++frame)
    {
        // The skin pose is written afresh each frame because the last step left the cloth's result
        // here. Without this the sagged cloth would become the new skin and could sink by up to
        // 0.05 more per frame.
        for (int i = 0; i < 6; ++i)
            buffer[static_cast<size_t>(i)] = {points[i], Vector3f(0, 1, 0)};
        cloth.SetUpSkinnedBuffers(&buffer[0].position, &buffer[0].normal, nullptr, sizeof(SkinnedVertex));
        Frame(0.05);
        Vexel::UpdateSkinnedClothes();
    }
    for (size_t k = 0; k < 6; ++k)
    {
        EXPECT_LT(buffer[k].position.y, -0.03f) << k;
        EXPECT_GE(buffer[k].position.y, -0.05f - 1e-4f) << k;
    }
}

// The renderer reaches its cloth through the physics interface only: the
// buffers handed there are the ones the cloth's step writes back into.
TEST_F(SkinnedClothTest, ThePhysicsInterfaceHandsTheRenderersBuffersToItsSkinnedCloth)
{
    SkinnedMeshRenderer* renderer = nullptr;
    Vexel::SkinnedCloth& cloth = MakeSkinnedCloth(renderer);
    ASSERT_NE(cloth.GetKitCloth(), nullptr);
    IPhysics* physics = GetIPhysics();
    ASSERT_NE(physics, nullptr);
    ASSERT_NE(renderer->GetCloth(), nullptr);
    // Three frames of 0.05 s exceed the 0.1 s rise, so the full maximum distance applies before
    // the first buffer is handed over.
    for (int frame = 0; frame < 3; ++frame)
    {
        Frame(0.05);
        cloth.LateUpdate();
    }
    ASSERT_EQ(cloth.GetConstraintBlend(), 1.0f);

    std::vector<SkinnedVertex> buffer(6);
    const Vector3f points[6] = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {1, 0, 1}, {2, 0, 1}, {0, 0, 0}};
    for (int frame = 0; frame < 10; ++frame)
    {
        for (int i = 0; i < 6; ++i)
            buffer[static_cast<size_t>(i)] = {points[i], Vector3f(0, 1, 0)};
        physics->SetUpSkinnedBuffersOnSkinnedCloth(*renderer->GetCloth(), &buffer[0].position, &buffer[0].normal,
                                                   nullptr, sizeof(SkinnedVertex));
        Frame(0.05);
        Vexel::UpdateSkinnedClothes();
    }
    // Gravity pulled every vertex down to its maximum distance below the skin.
    for (size_t k = 0; k < 6; ++k)
    {
        EXPECT_LT(buffer[k].position.y, -0.03f) << k;
        EXPECT_GE(buffer[k].position.y, -0.05f - 1e-4f) << k;
    }
}

TEST_F(SkinnedClothTest, ARootBoneAtConstantVelocityGivesDragAgainstItsMotion)
{
    SkinnedMeshRenderer* renderer = nullptr;
    Vexel::SkinnedCloth& cloth = MakeSkinnedCloth(renderer);
    ASSERT_NE(cloth.GetKitCloth(), nullptr);
    // No bone is assigned in this test; the cloth's own Transform is moved in its place.
    Transform& root = *cloth.GetGameObject().QueryComponent<Transform>();
    const Vector3f u(2, 0, 0);
    for (int frame = 0; frame < 3; ++frame)
    {
        Frame(0.05);
        // The move comes between Frame and LateUpdate, so LateUpdate sees 0.1 of travel in 0.05 s,
        // a speed of 2. The first frame also has the jump from rest; by the third the speed has
        // held and only drag remains.
        root.SetPosition(root.GetPosition() + u * 0.05f);
        cloth.LateUpdate();
    }
    // −0.5 · u · |u|, the inertia term 0 once the speed holds.
    const PhysicsKit::Vec3 a = cloth.GetKitCloth()->getExternalAcceleration();
    EXPECT_NEAR(a.x, -0.5f * 2.0f * 2.0f, 1e-2f);
    EXPECT_NEAR(a.y, 0.0f, 1e-4f);
    EXPECT_NEAR(a.z, 0.0f, 1e-4f);
}

TEST_F(SkinnedClothTest, DestroyedClothsLeaveTheirSceneAndTheRenderer)
{
    SkinnedMeshRenderer* renderer = nullptr;
    Vexel::SkinnedCloth& cloth = MakeSkinnedCloth(renderer);
    ASSERT_NE(cloth.GetKitCloth(), nullptr);
    Vexel::DestroyObjectHighLevel(&cloth);
    EXPECT_EQ(renderer->GetCloth(), nullptr);
    // Destroying the cloth unlinks the renderer at once, but its emptied scene stays until the
    // next UpdateSkinnedClothes.
    EXPECT_EQ(Vexel::GetClothingSceneCount(), 1);
    // Stepping the scenes touches no destroyed cloth, and the scene left
    // without cloths goes.
    Frame(0.02);
    Vexel::UpdateSkinnedClothes();
    EXPECT_EQ(Vexel::GetClothingSceneCount(), 0);
}

TEST_F(SkinnedClothTest, ANewClothGoesToAnEmptySceneFirst)
{
    SkinnedMeshRenderer* first = nullptr;
    SkinnedMeshRenderer* second = nullptr;
    Vexel::SkinnedCloth& a = MakeSkinnedCloth(first);
    Vexel::SkinnedCloth& b = MakeSkinnedCloth(second);
    ASSERT_NE(a.GetKitCloth(), nullptr);
    ASSERT_NE(b.GetKitCloth(), nullptr);
    EXPECT_EQ(Vexel::GetClothingSceneCount(), 2) << "the first scene held particles";
    EXPECT_EQ(first->GetCloth(), &a);
    EXPECT_EQ(second->GetCloth(), &b);
}
TEST_F(SkinnedClothTest, TheSceneSlotsFollowTheProcessorCount)
{
    // Four slots per processor, at most 32, and a single slot below two processors: 6 processors
    // give 24, 16 give 32 instead of 64.
    const int expected = systeminfo::GetProcessorCount() < 2 ? 1 : std::min(4 * systeminfo::GetProcessorCount(), 32);
    EXPECT_EQ(Vexel::GetClothingSceneSlotCount(), expected) << "made with the main scene";
    // Pairs of processor count and expected slots; 0 is treated like 1, and 8 is the first count
    // listed that reaches the limit.
    const int cases[][2] = {{0, 1}, {1, 1}, {2, 8}, {3, 12}, {8, 32}, {64, 32}};
    for (const auto& c : cases)
    {
        Vexel::ResetClothingSceneSlots(c[0]);
        EXPECT_EQ(Vexel::GetClothingSceneSlotCount(), c[1]) << c[0];
        // Slots are only room for scenes: none is made until a cloth needs it.
        EXPECT_EQ(Vexel::GetClothingSceneCount(), 0) << c[0];
    }
    // One slot: a second cloth shares the first one's scene.
    Vexel::ResetClothingSceneSlots(1);
    SkinnedMeshRenderer* first = nullptr;
    SkinnedMeshRenderer* second = nullptr;
    Vexel::SkinnedCloth& a = MakeSkinnedCloth(first);
    Vexel::SkinnedCloth& b = MakeSkinnedCloth(second);
    ASSERT_NE(a.GetKitCloth(), nullptr);
    ASSERT_NE(b.GetKitCloth(), nullptr);
    // With a second slot free this would be 2, as in the test above.
    EXPECT_EQ(Vexel::GetClothingSceneCount(), 1);
}

TEST_F(SkinnedClothTest, RemakingTheMainSceneReleasesTheClothScenes)
{
    SkinnedMeshRenderer* renderer = nullptr;
    Vexel::SkinnedCloth& cloth = MakeSkinnedCloth(renderer);
    ASSERT_NE(cloth.GetKitCloth(), nullptr);
    ASSERT_EQ(Vexel::GetClothingSceneCount(), 1);
    // A mark the set-up of a new scene does not make.
    GetDynamicsScene()->setActorGroupPairFlags(5, 5, 6);
    RecreateDynamicsScene();
    // Were the old scene still in place, the checks below would say nothing about remaking, so the
    // mark has to be gone first.
    ASSERT_EQ(GetDynamicsScene()->getActorGroupPairFlags(5, 5), 0u) << "the empty main scene was remade";
    EXPECT_EQ(Vexel::GetClothingSceneCount(), 0);
    // The component outlives its kit cloth, so code holding a SkinnedCloth must expect a null kit
    // cloth after the main scene is remade.
    EXPECT_EQ(cloth.GetKitCloth(), nullptr);
    // The next frame touches no released scene.
    Frame(0.02);
    Vexel::UpdateSkinnedClothes();
    EXPECT_EQ(Vexel::GetClothingSceneCount(), 0);
}
}  // namespace SkinnedClothTests
