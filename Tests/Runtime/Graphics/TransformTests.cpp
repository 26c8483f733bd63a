// Transforms: world values from local ones, scale kinds, the change masks
// that parenting and setters announce, the world-matrix cache over long
// chains, load-time repair and path searches.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Serialize/AwakeFromLoadQueue.h"
#include "Runtime/Serialize/TransferFunctions/TypeTree.h"
#include "Tests/Runtime/BaseClasses/SceneTestSupport.h"
#include "Tests/Support/FakeNeighbours/MemoryTransferStreams.h"
#include "Tests/Support/LogCapture.h"

using Vexel::GameObject;
using Events = std::vector<std::string>;

namespace
{
// Default allowance for rounding. Tests that undo a parent's transform or multiply long chains
// pass a wider one.
constexpr float kTolerance = 1e-5f;

// Compares each component by absolute difference, so the tolerance does not grow with the size of
// the values.
void ExpectNear(const Vector3f& expected, const Vector3f& actual, float tolerance = kTolerance)
{
    EXPECT_NEAR(expected.x, actual.x, tolerance);
    EXPECT_NEAR(expected.y, actual.y, tolerance);
    EXPECT_NEAR(expected.z, actual.z, tolerance);
}

// A quaternion holds the half angle, hence the division by 360 instead of 180. For 90 degrees half
// is about 0.785, giving (0, 0, 0.707, 0.707).
Quaternionf RotationAboutZ(float degrees)
{
    const float half = degrees * 3.14159265f / 360.0f;
    return Quaternionf(0, 0, std::sin(half), std::cos(half));
}

// Fixture whose recorders write each transform message they receive to SceneEventLog as
// "tag:name(number)". Tests build a hierarchy with Node and Recorded, clear the log, make one
// change and compare the messages and world values.
class TransformTest : public SceneTest
{
protected:
    void RegisterTestHandlers() override
    {
        // The base handlers are registered as well, then the four transform messages are routed to
        // the same OnMessage. Only the change message is registered with an int parameter, which
        // carries the change mask; the others are logged with 0.
        SceneTest::RegisterTestHandlers();
        GameObject::RegisterMessageHandler(RecordingComponent::kClassID, kTransformChanged,
                                           &RecordingComponent::OnMessage, kMessageParamInt);
        GameObject::RegisterMessageHandler(RecordingComponent::kClassID, kTransformChildrenChanged,
                                           &RecordingComponent::OnMessage, 0);
        GameObject::RegisterMessageHandler(RecordingComponent::kClassID, kBeforeTransformParentChanged,
                                           &RecordingComponent::OnMessage, 0);
        GameObject::RegisterMessageHandler(RecordingComponent::kClassID, kTransformParentChanged,
                                           &RecordingComponent::OnMessage, 0);
    }
    Transform& Node(const char* name, Transform* parent = nullptr)
    {
        // A null parent makes a root node.
        return TransformOf(MakeNode(name, parent ? &parent->GetGameObject() : nullptr));
    }
    // A node whose game object records every transform message.
    Transform& Recorded(const char* name, Transform* parent = nullptr)
    {
        Transform& t = Node(name, parent);
        AddRecorder<RecordingComponent>(t.GetGameObject(), name);
        return t;
    }
};
}

TEST_F(TransformTest, ChildPositionUnderScaledRotatedMovedParent)
{
    // Traced for the child's point (1, 0, 0): the scale makes it (2, 0, 0), the rotation turns it
    // to (0, 2, 0) and the position moves it to (5, 2, 0). A direction skips scale and position,
    // so the same vector comes out as (0, 1, 0).
    Transform& parent = Node("P");
    parent.SetLocalScale(Vector3f(2, 2, 2));
    parent.SetLocalRotationSafe(RotationAboutZ(90));
    parent.SetLocalPosition(Vector3f(5, 0, 0));
    Transform& child = Node("C");
    child.SetLocalPosition(Vector3f(1, 0, 0));
    // Without options the local values are kept and the world position follows from the new
    // parent; the child moves from (1, 0, 0) to (5, 2, 0).
    ASSERT_TRUE(child.SetParent(&parent, Transform::kNoParentOptions));
    ExpectNear(Vector3f(5, 2, 0), child.GetPosition());
    ExpectNear(Vector3f(5, 2, 0), parent.TransformPoint(Vector3f(1, 0, 0)));
    ExpectNear(Vector3f(5, 2, 0), child.GetLocalToWorldMatrix().GetPosition());
    ExpectNear(Vector3f(1, 0, 0), parent.InverseTransformPoint(Vector3f(5, 2, 0)));
    ExpectNear(Vector3f(0, 1, 0), child.TransformDirection(Vector3f(1, 0, 0)));
}

TEST_F(TransformTest, LocalScaleChoosesTheTransformType)
{
    struct Case
    {
        Vector3f scale;
        int type;
    };
    // The types expected are 0 for a scale of about one, 1 for equal axes and 2 for unequal ones.
    // An odd number of negative axes gives 6, even when all are equal as in (-2, -2, -2); two
    // negatives cancel, so (-1, -1, 1) is 2. An error of 0.00005 still counts as one, 0.0002 does
    // not, and NaN ends up as unequal.
    const Case cases[] = {
        {Vector3f(1, 1, 1), 0},           {Vector3f(1.00005f, 1.00005f, 1.00005f), 0},
        {Vector3f(1.0002f, 1, 1), 2},     {Vector3f(2, 2, 2), 1},
        {Vector3f(-2, -2, -2), 6},        {Vector3f(-1, 1, 1), 6},
        {Vector3f(-1, -1, 1), 2},         {Vector3f(1, 2, -3), 6},
        {Vector3f(std::nanf(""), 1, 1), 2},
    };
    Transform& t = Node("T");
    for (const Case& c : cases)
    {
        t.SetLocalScale(c.scale);
        EXPECT_EQ(c.type, t.GetLocalTransformType()) << c.scale.x << " " << c.scale.y << " " << c.scale.z;
    }
    // Type 0 leaves the scale out of the matrix, so the entry is exactly 1.0f and not 1.00005f.
    // That is why the check needs no tolerance.
    t.SetLocalScale(Vector3f(1.00005f, 1.00005f, 1.00005f));
    Matrix4x4f local;
    t.CalculateLocalTransformMatrix(local);
    EXPECT_EQ(1.0f, local[0]);  // no scale at all in the matrix
}

// The type of a chain combines those of its members. Parent and child each mirror one axis, and
// two mirrorings make no mirroring: the child reports 2 while the parent alone reports 6.
TEST_F(TransformTest, NegativeScalesCancelAlongTheChain)
{
    Transform& parent = Node("P");
    parent.SetLocalScale(Vector3f(-1, 1, 1));
    Transform& child = Node("C", &parent);
    child.SetLocalScale(Vector3f(1, -1, 1));
    Matrix4x4f m;
    EXPECT_EQ(2, child.CalculateTransformMatrix(m));
    EXPECT_EQ(6, parent.CalculateTransformMatrix(m));
    Vector3f position;
    Quaternionf rotation;
    EXPECT_EQ(2, child.GetPositionAndRotationWithTransformType(position, rotation));
}

TEST_F(TransformTest, SetParentWithoutKeepingThePoseAnnouncesFortyThreeDown)
{
    Transform& oldParent = Recorded("old");
    Transform& newParent = Recorded("new");
    Transform& moving = Recorded("m", &oldParent);
    Recorded("c", &moving);
    newParent.SetLocalPosition(Vector3f(0, 10, 0));
    moving.SetLocalPosition(Vector3f(1, 0, 0));
    // Building the hierarchy has sent messages too, so the log is emptied right before the step
    // under test.
    SceneEventLog().clear();
    ASSERT_TRUE(moving.SetParent(&newParent, Transform::kNoParentOptions));
    // The whole subtree is told before anything changes. Afterwards each node hears of its change
    // and its new parent before the walk goes on to its child, and the old and new parents come
    // last. 43 is 1 + 2 + 8 + 32, where 1, 2 and 8 are the position, rotation and scale bits; the
    // descendant gets 256 on top, which makes 299.
    EXPECT_EQ((Events{"m:OnBeforeTransformParentChanged(0)", "c:OnBeforeTransformParentChanged(0)",
                      "m:OnTransformChanged(43)", "m:OnTransformParentChanged(0)", "c:OnTransformChanged(299)",
                      "c:OnTransformParentChanged(0)", "old:OnTransformChildrenChanged(0)",
                      "new:OnTransformChildrenChanged(0)"}),
              SceneEventLog());
    ExpectNear(Vector3f(1, 10, 0), moving.GetPosition());
    EXPECT_EQ(0, oldParent.GetChildrenCount());
    EXPECT_EQ(&moving, newParent.GetChild(0));
}

TEST_F(TransformTest, PendingBitsOfADescendantDropTheAncestorBit)
{
    Transform& parent = Recorded("p");
    Transform& child = Recorded("c", &parent);
    // The quiet setter only notes the change as pending bit 8, to be sent with the next
    // announcement that reaches this transform.
    child.SetLocalScaleOnCompareWithoutNotification(Vector3f(2, 2, 2));
    EXPECT_EQ(8, child.GetPendingChangeMask());
    SceneEventLog().clear();
    parent.SetLocalPosition(Vector3f(1, 0, 0));
    // Without pending bits the child would get 1 + 256 = 257. Having a change of its own, it gets
    // the parent's 1 and its own 8 and no ancestor bit, so 9.
    EXPECT_EQ((Events{"p:OnTransformChanged(1)", "c:OnTransformChanged(9)"}), SceneEventLog());
    EXPECT_EQ(0, child.GetPendingChangeMask());
}

TEST_F(TransformTest, SetLocalScaleAnnouncesElevenAndSetAsFirstSiblingIsSilentWithoutReceivers)
{
    Transform& t = Recorded("t");
    SceneEventLog().clear();
    t.SetLocalScale(Vector3f(2, 2, 2));
    // A scale change announces 11, which is 8 for the scale together with 1 and 2, and not the
    // scale bit alone.
    EXPECT_EQ((Events{"t:OnTransformChanged(11)"}), SceneEventLog());

    Transform& parent = Node("p");
    Node("a", &parent);
    Transform& b = Node("b", &parent);
    Transform& grandchild = Node("g", &b);
    // Reading the matrix fills the cache; otherwise the last check would pass without the move
    // having dropped anything.
    grandchild.GetLocalToWorldMatrix();
    EXPECT_TRUE(grandchild.HasCachedWorldMatrix());
    SceneEventLog().clear();
    // Nobody records below this parent, so the log stays empty. The reordering must still clear
    // cached matrices down to the grandchild.
    b.SetAsFirstSibling();
    EXPECT_EQ(&b, parent.GetChild(0));
    EXPECT_TRUE(SceneEventLog().empty());
    EXPECT_FALSE(grandchild.HasCachedWorldMatrix());
}

// The scene reader lists a game object's components and links them to it
// without telling anyone; the game object's awake tells them the mask, so
// a loaded transform announces its changes. A second awake changes no mask
// and tells nobody again.
TEST_F(TransformTest, ALoadedTransformAnnouncesItsChangesOnceItsGameObjectAwakes)
{
    GameObject& go = *NewObject<GameObject>();
    go.SetName("loaded");
    Transform& t = *NewObject<Transform>();
    t.Reset();
    RecordingComponent& receiver = *NewObject<RecordingComponent>();
    receiver.tag = "r";
    // AddComponentInternal is used for both so that the list is complete before anyone wakes, as
    // it is after a load.
    GameObject::AddComponentInternal(go, t);
    GameObject::AddComponentInternal(go, receiver);
    // The game object wakes before its components. The receiver has its mask from that call, and
    // the supported messages are collected then too.
    go.AwakeFromLoad(kDidLoadFromDisk);
    EXPECT_EQ(Vexel::kTransformChangedMessage, go.GetSupportedMessages());
    EXPECT_EQ((Events{"r:mask8"}), SceneEventLog());
    t.AwakeFromLoad(kDidLoadFromDisk);
    receiver.AwakeFromLoad(kDidLoadFromDisk);
    go.Activate();
    SceneEventLog().clear();
    t.SetPosition(Vector3f(1, 2, 3));
    EXPECT_EQ((Events{"r:OnTransformChanged(1)"}), SceneEventLog());
    SceneEventLog().clear();
    // A repeated awake finds the same mask and logs nothing, yet the receiver must go on hearing
    // changes, as the scale set below shows with 11.
    go.AwakeFromLoad(kDidLoadFromDisk);
    EXPECT_TRUE(SceneEventLog().empty());
    t.SetLocalScale(Vector3f(2, 2, 2));
    EXPECT_EQ((Events{"r:OnTransformChanged(11)"}), SceneEventLog());
}

TEST_F(TransformTest, SetParentRefusals)
{
    Transform& root = Recorded("r");
    Transform& child = Recorded("c", &root);
    SceneEventLog().clear();
    // Hanging the root under its own child would close a loop, and so would making it its own
    // parent. Both calls return false before any message is sent or any link changes.
    EXPECT_FALSE(root.SetParent(&child, Transform::kNoParentOptions));
    EXPECT_FALSE(root.SetParent(&root, Transform::kNoParentOptions));
    EXPECT_EQ(nullptr, root.GetParent());
    EXPECT_EQ(1, root.GetChildrenCount());
    EXPECT_TRUE(SceneEventLog().empty());

    Transform& other = Node("o");
    // Once its game object is marked for destruction, a transform can no longer be moved, not even
    // to a valid parent.
    child.GetGameObject().WillDestroyGameObject();
    EXPECT_FALSE(child.SetParent(&other, Transform::kNoParentOptions));
    EXPECT_EQ(&root, child.GetParent());
}

TEST_F(TransformTest, ReparentingDuringActivationIsRefusedWithAnError)
{
    Transform& parent = Node("p");
    Transform& child = Node("c", &parent);
    RecordingComponent& c = AddRecorder<RecordingComponent>(child.GetGameObject(), "c");
    // Runs in the middle of the parent's deactivation, the moment at which the hierarchy must stay
    // fixed. The refused call reports one error and leaves the child where it was.
    c.onDeactivate = [](RecordingComponent& self) {
        Transform& t = *static_cast<Transform*>(self.GetGameObject().QueryComponentTransform());
        t.SetParent(nullptr, Transform::kNoParentOptions);
    };
    ScopedLogCapture log;
    parent.GetGameObject().Deactivate(Vexel::kNormalDeactivate);
    EXPECT_EQ(1, log.Count("Cannot change GameObject hierarchy while activating or deactivating the parent."));
    EXPECT_EQ(&parent, child.GetParent());
}

TEST_F(TransformTest, SetParentToTheSameParentMovesToTheEnd)
{
    Transform& parent = Recorded("p");
    Transform& a = Node("a", &parent);
    Node("b", &parent);
    SceneEventLog().clear();
    ASSERT_TRUE(a.SetParent(&parent, Transform::kNoParentOptions));
    EXPECT_EQ(&a, parent.GetChild(1));
    // The one parent is both the old and the new one, so it hears of the change to its children
    // twice. The order goes from a, b to b, a.
    EXPECT_EQ((Events{"p:OnTransformChildrenChanged(0)", "p:OnTransformChildrenChanged(0)"}), SceneEventLog());
}

TEST_F(TransformTest, KeepingTheWorldPoseAcrossReparenting)
{
    Transform& newParent = Node("n");
    // The parent is scaled equally on all axes. Rotation and scale can then be split exactly: the
    // world scale 4 under a parent of 2 becomes the local scale 2.
    newParent.SetLocalPosition(Vector3f(3, -2, 7));
    newParent.SetLocalRotationSafe(RotationAboutZ(30));
    newParent.SetLocalScale(Vector3f(2, 2, 2));
    Transform& t = Node("t");
    t.SetLocalPosition(Vector3f(1, 2, 3));
    t.SetLocalRotationSafe(RotationAboutZ(75));
    t.SetLocalScale(Vector3f(4, 4, 4));
    ASSERT_TRUE(t.SetParent(&newParent, Transform::kWorldPositionStays));
    ExpectNear(Vector3f(1, 2, 3), t.GetPosition(), 1e-4f);
    const Quaternionf rotation = t.GetRotation();
    // q and -q are the same rotation, so the size of the dot product is compared with 1 and its
    // sign is ignored.
    EXPECT_NEAR(1.0f, std::fabs(Dot(rotation, RotationAboutZ(75))), 1e-5f);
    ExpectNear(Vector3f(2, 2, 2), t.GetLocalScale(), 1e-4f);
    ExpectNear(Vector3f(4, 4, 4), t.GetWorldScaleLossy(), 1e-4f);
}

TEST_F(TransformTest, WorldSetterRoundTripsAndInverseScaleIsSafe)
{
    // Unequal scale together with a rotation, so setting a world position has to undo position,
    // rotation and scale in the right order to come back to (7, 8, 9).
    Transform& parent = Node("p");
    parent.SetLocalScale(Vector3f(0.5f, 3, 2));
    parent.SetLocalRotationSafe(RotationAboutZ(40));
    parent.SetLocalPosition(Vector3f(-1, 4, 2));
    Transform& child = Node("c", &parent);
    child.SetPosition(Vector3f(7, 8, 9));
    ExpectNear(Vector3f(7, 8, 9), child.GetPosition(), 1e-4f);

    Transform& flat = Node("f");
    // An axis scaled by zero or nearly zero cannot be inverted. It yields 0, where dividing 7 by
    // 0.000001 would give 7000000; the normal axis gives 6 / 2 = 3.
    flat.SetLocalScale(Vector3f(0, 2, 0.000001f));
    ExpectNear(Vector3f(0, 3, 0), flat.InverseTransformPoint(Vector3f(5, 6, 7)));
}

TEST_F(TransformTest, QuietSettersLeaveTheCacheUntilAnnounced)
{
    Transform& root = Node("r");
    Transform& t = Node("t", &root);
    // Fills the cache with the old matrix, so that the test can tell a cached answer from a fresh
    // one.
    const Matrix4x4f before = t.GetLocalToWorldMatrix();
    t.SetPositionWithoutNotification(Vector3f(4, 5, 6));
    ExpectNear(Vector3f(4, 5, 6), t.GetPosition());
    // GetPosition works from the local values and sees the change at once, while the matrix still
    // comes from the cache. Code that uses the quiet setters must announce the change before it
    // relies on the matrix.
    ExpectNear(before.GetPosition(), t.GetLocalToWorldMatrix().GetPosition());
    t.SetLocalPositionOnCompareWithoutNotification(Vector3f(4, 5, 7));
    // Called on the root, this reaches the changed descendant, announces its pending bits and lets
    // its matrix be computed anew.
    root.SendTransformChangedToModifiedTransforms();
    ExpectNear(Vector3f(4, 5, 7), t.GetLocalToWorldMatrix().GetPosition());
}

TEST_F(TransformTest, RotationCompareTreatsTheNegationAsEqual)
{
    Transform& t = Node("t");
    t.SetLocalRotationSafe(RotationAboutZ(20));
    const Quaternionf q = t.GetLocalRotation();
    // The negated quaternion turns nothing, so no bit is set and the stored value keeps its sign.
    t.SetLocalRotationOnCompareWithoutNotification(-q);
    EXPECT_EQ(0, t.GetPendingChangeMask());
    EXPECT_EQ(q, t.GetLocalRotation());
    const Quaternionf moved(q.x + 0.001f, q.y, q.z, q.w);
    t.SetLocalRotationOnCompareWithoutNotification(moved);
    EXPECT_EQ(2, t.GetPendingChangeMask());
    EXPECT_EQ(moved, t.GetLocalRotation());

    Transform& mirrored = Node("m");
    mirrored.SetLocalScale(Vector3f(-1, 1, 1));
    mirrored.GetLocalToWorldMatrix();
    mirrored.SetLocalRotationOnCompareWithoutNotification(q);
    // A rotation change sets 2. Under a mirroring scale the scale bit 8 is set along with it,
    // which gives 10.
    EXPECT_EQ(10, mirrored.GetPendingChangeMask());
}

TEST_F(TransformTest, ChainOfFortyAncestorsCachesTheNearestThirtyOneAndTheOneAbove)
{
    std::vector<Transform*> chain;
    Matrix4x4f expected;
    expected.SetIdentity();
    for (int i = 0; i < 41; ++i)
    {
        Transform& t = Node(("n" + std::to_string(i)).c_str(), i ? chain.back() : nullptr);
        t.SetLocalPosition(Vector3f(0.5f, 0.25f * (i % 3), 0));
        t.SetLocalRotationSafe(RotationAboutZ(static_cast<float>(i)));
        t.SetLocalScale(i % 5 == 0 ? Vector3f(1.01f, 1.01f, 1.01f) : Vector3f(1, 1, 1));
        Matrix4x4f local;
        t.CalculateLocalTransformMatrix(local);
        // Multiplied from the root down, each local matrix on the right, so expected ends as the
        // world matrix of the deepest node without using the cache.
        expected *= local;
        chain.push_back(&t);
    }
    // Start without cached matrices, so that the ones present afterwards all come from the single
    // read on the next line.
    chain.front()->SetCacheDirty();
    const Matrix4x4f world = chain.back()->GetLocalToWorldMatrix();
    // Rounding adds up over 41 matrices, hence the wide tolerance.
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(expected[i], world[i], 1e-3f) << i;
    // The deepest (40), its 30 nearest ancestors (10..39) and the 31st (9).
    for (int i = 0; i < 41; ++i)
        EXPECT_EQ(i >= 9, chain[i]->HasCachedWorldMatrix()) << i;
    Matrix4x4f iterative;
    // The iterative calculation must give the same product after the cache has been invalidated at
    // a node high up in the chain.
    chain[5]->SetCacheDirty();
    chain[40]->CalculateTransformMatrixIterative(iterative);
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(expected[i], iterative[i], 1e-3f) << i;
}

TEST_F(TransformTest, UniformChainKeepsItsMatrixAndScaleDelta)
{
    Transform& parent = Node("p");
    parent.SetLocalScale(Vector3f(2, 2, 2));
    Transform& child = Node("c", &parent);
    child.SetLocalScale(Vector3f(3, 3, 3));
    child.SetLocalPosition(Vector3f(1, 1, 0));
    Matrix4x4f out, scaleMatrix;
    float uniform = 0;
    EXPECT_EQ(1, child.CalculateTransformMatrixDisableNonUniformScale(out, scaleMatrix, uniform));
    // Equal scales multiply along the chain, 2 * 3 = 6, and are handed back as one number. The
    // scale matrix is then the identity and the output equals the ordinary world matrix.
    EXPECT_FLOAT_EQ(6.0f, uniform);
    EXPECT_TRUE(scaleMatrix.IsIdentity(1e-6f));
    EXPECT_TRUE(CompareApproximately(child.GetLocalToWorldMatrix(), out, 1e-5f));

    child.SetLocalScale(Vector3f(1, 3, 1));
    EXPECT_EQ(2, child.CalculateTransformMatrixDisableNonUniformScale(out, scaleMatrix, uniform));
    // With one unequal scale in the chain the single number falls back to 1 and the scale moves
    // into the matrix: y is 2 * 3 = 6 and x is 2 * 1 = 2.
    EXPECT_FLOAT_EQ(1.0f, uniform);
    EXPECT_NEAR(6.0f, scaleMatrix.Get(1, 1), 1e-5f);
    EXPECT_NEAR(2.0f, scaleMatrix.Get(0, 0), 1e-5f);
}

TEST_F(TransformTest, RemoveFromParentWithoutMessagesKeepsTheFatherLink)
{
    Transform& parent = Recorded("p");
    Transform& child = Recorded("c", &parent);
    SceneEventLog().clear();
    // With messages off only the parent's side of the link is undone. The child still names its
    // old parent, so a caller has to settle that link itself before the hierarchy agrees again.
    child.RemoveFromParent(false);
    EXPECT_EQ(0, parent.GetChildrenCount());
    EXPECT_EQ(&parent, child.GetParent());
    EXPECT_TRUE(SceneEventLog().empty());
}

TEST_F(TransformTest, ConsistencyRepairOfValuesAndLinks)
{
    Transform& parent = Node("p");
    Transform& child = Node("c", &parent);
    MemoryBinaryWrite writer;
    parent.Transfer(writer);
    // Break the stored values and list the child twice.
    std::vector<uint8_t> bytes = writer.buffer;
    const float zero = 0.0f, nan = std::numeric_limits<float>::quiet_NaN();
    for (int i = 0; i < 4; ++i)
        std::memcpy(&bytes[8 + 4 * i], &zero, 4);  // rotation (0, 0, 0, 0)
    // The stored form starts with 8 bytes of link, then 16 of rotation and 12 of position. The
    // scale thus begins at 36, which is 8 + 28, and the child count follows at 48.
    std::memcpy(&bytes[8 + 28], &nan, 4);          // scale.x
    const int32_t one = 2;
    std::memcpy(&bytes[48], &one, 4);               // child count 2
    std::vector<uint8_t> slot(bytes.begin() + 52, bytes.begin() + 60);
    // The copied slot goes behind the first one and before the father link, so the rest of the
    // data stays readable.
    bytes.insert(bytes.begin() + 60, slot.begin(), slot.end());
    Transform& copy = *NewObject<Transform>();
    MemoryBinaryRead reader(bytes);
    copy.Transfer(reader);
    ASSERT_EQ(2, copy.GetChildrenCount());
    // The child's father is the original parent, so the copy loses it.
    ScopedLogCapture log;
    copy.CheckConsistency();
    // A rotation of all zeros has no direction and becomes the identity; a NaN scale component
    // becomes 0.
    EXPECT_EQ(Quaternionf(0, 0, 0, 1), copy.GetLocalRotation());
    EXPECT_EQ(0.0f, copy.GetLocalScale().x);
    EXPECT_EQ(0, copy.GetChildrenCount());
    EXPECT_EQ(2, log.Count("CheckConsistency: Transform child has another parent"));  // one per slot

    // A child listed twice by its real parent stays once, with one error.
    MemoryBinaryRead again(bytes);
    parent.Transfer(again);
    ScopedLogCapture log2;
    parent.CheckConsistency();
    EXPECT_EQ(1, parent.GetChildrenCount());
    EXPECT_EQ(&child, parent.GetChild(0));
    EXPECT_EQ(1, log2.Count("CheckConsistency: Transform child is linked multiple times to parent; removed "
                            "extraneous links from parent"));
    // The data read again still holds the zero rotation and the NaN scale. One line in total shows
    // that values are repaired without a message and only links are reported.
    EXPECT_EQ(1u, log2.lines.size());
}

namespace
{
// The stored form of parent with its child list replaced by the slots of
// the children named (by their index in parent's list as it is now).
std::vector<uint8_t> StoredWithChildSlots(Transform& parent, const std::vector<int>& slots)
{
    // Each slot must be an index below the present child count, since it is used as an offset into
    // the bytes without a check. Only the count and the slots are replaced; what comes before and
    // after is copied unchanged.
    MemoryBinaryWrite writer;
    parent.Transfer(writer);
    const std::vector<uint8_t>& bytes = writer.buffer;
    // The count follows the link, rotation, position and scale: 8 + 16 + 12 + 12 = 48.
    constexpr size_t kCountAt = 48, kSlotSize = 8;
    const size_t count = size_t(parent.GetChildrenCount());
    std::vector<uint8_t> out(bytes.begin(), bytes.begin() + kCountAt);
    const int32_t newCount = int32_t(slots.size());
    out.insert(out.end(), reinterpret_cast<const uint8_t*>(&newCount),
               reinterpret_cast<const uint8_t*>(&newCount) + 4);
    for (int slot : slots)
    {
        // Slot 3, for example, starts at 48 + 4 + 8 * 3 = 76.
        const auto from = bytes.begin() + long(kCountAt + 4 + kSlotSize * size_t(slot));
        out.insert(out.end(), from, from + long(kSlotSize));
    }
    // The tail holds the father link. It begins behind all the slots written, so the old count is
    // used here and not the new one.
    out.insert(out.end(), bytes.begin() + long(kCountAt + 4 + kSlotSize * count), bytes.end());
    return out;
}

std::vector<Transform*> ChildrenOf(const Transform& parent)
{
    std::vector<Transform*> children;
    for (int i = 0; i < parent.GetChildrenCount(); ++i)
        children.push_back(parent.GetChild(i));
    return children;
}
}  // namespace

TEST_F(TransformTest, RepairKeepsEachChildsFirstSlotInOrderAndNamesEachRepeatOnce)
{
    Transform& parent = Node("p");
    Transform& a = Node("a", &parent);
    Transform& b = Node("b", &parent);
    Transform& c = Node("c", &parent);
    Transform& stranger = Node("s");
    // A fourth slot whose child names another parent.
    ASSERT_TRUE(stranger.SetParent(&parent, Transform::kNoParentOptions));
    ASSERT_TRUE(stranger.SetParent(nullptr, Transform::kNoParentOptions));
    ASSERT_TRUE(stranger.SetParent(&parent, Transform::kNoParentOptions));
    // The slots stand for b, a, stranger, b, c, a, b. They must be taken while stranger is still a
    // child, as its slot can be copied only from the present list.
    const std::vector<uint8_t> bytes = StoredWithChildSlots(parent, {1, 0, 3, 1, 2, 0, 1});
    // From here on stranger names no parent while the stored list still names it, which is the
    // one-sided link to be repaired.
    ASSERT_TRUE(stranger.SetParent(nullptr, Transform::kNoParentOptions));
    MemoryBinaryRead reader(bytes);
    parent.Transfer(reader);
    ASSERT_EQ(7, parent.GetChildrenCount());
    ScopedLogCapture log;
    parent.CheckConsistency();
    EXPECT_EQ((std::vector<Transform*>{&b, &a, &c}), ChildrenOf(parent));
    EXPECT_EQ(1, log.Count("CheckConsistency: Transform child has another parent"));
    // b is repeated twice and a once, but each child is named once, so there are two errors. With
    // the one for stranger that makes three lines.
    EXPECT_EQ(2, log.Count("CheckConsistency: Transform child is linked multiple times to parent; removed "
                           "extraneous links from parent"));
    EXPECT_EQ(3u, log.lines.size());
}

TEST_F(TransformTest, LoadedChildrenMissingFromTheirParentsListAreAddedInTheOrderTheyWake)
{
    // Children waking in the parent's order, in the reverse order and in
    // no order: the ones listed stay where they are, the others follow.
    const std::vector<std::vector<int>> orders = {{0, 1, 2, 3, 4, 5}, {5, 4, 3, 2, 1, 0}, {3, 0, 5, 1, 4, 2}};
    for (const std::vector<int>& order : orders)
    {
        Transform& parent = Node("p");
        std::vector<Transform*> children;
        for (int i = 0; i < 6; ++i)
            children.push_back(&Node("c", &parent));
        // Children 1 and 4 are left out of the stored list.
        MemoryBinaryRead reader(StoredWithChildSlots(parent, {0, 2, 3, 5}));
        // Only the parent's list is replaced. All six children still name it as their father, and
        // that is how an awake can tell that a child is missing from the list.
        parent.Transfer(reader);
        ASSERT_EQ(4, parent.GetChildrenCount());
        std::vector<Transform*> expected = {children[0], children[2], children[3], children[5]};
        for (int i : order)
        {
            children[size_t(i)]->AwakeFromLoad(kDidLoadFromDisk);
            // Children 1 and 4 are appended as they wake. The order 3, 0, 5, 1, 4, 2 gives the
            // list 0, 2, 3, 5, 1, 4; the reverse order puts 4 before 1.
            if (i == 1 || i == 4)
                expected.push_back(children[size_t(i)]);
        }
        EXPECT_EQ(expected, ChildrenOf(parent));
    }
}

namespace
{
// A stored form of a parent that the awake of a component read before it
// reads into the parent again, and the parent.
std::vector<uint8_t> gRereadBytes;
// Not owned. It must be set, together with the bytes, before a component with ReadParentAgain as
// its awake hook is woken.
Transform* gRereadParent = nullptr;

void ReadParentAgain(RecordingComponent&)
{
    MemoryBinaryRead reader(gRereadBytes);
    gRereadParent->Transfer(reader);
}
}  // namespace

TEST_F(TransformTest, ALoadWakesRepairedLinksAndRepairsAgainWhatIsReadAfterTheRepair)
{
    Transform& parent = Node("p");
    Transform& a = Node("a", &parent);
    Transform& b = Node("b", &parent);
    Transform& c = Node("c", &parent);
    // Made last, the component has the lowest instance id of all, so it
    // wakes before the transforms (a queue wakes by instance id) but after
    // the links of the whole load were repaired.
    Transform& first = Node("first");
    RecordingComponent& early = AddRecorder<RecordingComponent>(first.GetGameObject(), "early");
    // The test rests on this order. If the component woke after the transforms, its read would
    // come too late to check the second repair.
    ASSERT_LT(early.GetInstanceID(), parent.GetInstanceID());
    // Stands for b, a, b, c, a, whose first occurrences are b, a, c. Both stored forms are made
    // while the list is still intact, because the slots refer to the present order.
    const std::vector<uint8_t> damaged = StoredWithChildSlots(parent, {1, 0, 1, 2, 0});
    const std::vector<uint8_t> leftOut = StoredWithChildSlots(parent, {2});

    for (bool readAgain : {false, true})
    {
        SCOPED_TRACE(readAgain ? "read again between the repair and the awake" : "read once");
        MemoryBinaryRead reader(damaged);
        parent.Transfer(reader);
        ASSERT_EQ(5, parent.GetChildrenCount());
        gRereadBytes = damaged;
        gRereadParent = &parent;
        // The second pass puts the damage back after the links were repaired, so the parent's own
        // awake has to repair them once more.
        early.onAwake = readAgain ? &ReadParentAgain : nullptr;
        ScopedLogCapture log;
        {
            AwakeFromLoadQueue queue(kMemTempAlloc);
            for (Object* object : std::vector<Object*>{&first, &early, &parent, &a, &b, &c})
                queue.Add(*object);
            queue.PersistentManagerAwakeFromLoad(kDidLoadFromDisk, nullptr);
        }
        // The hook is cleared so that a later awake does not read the stored bytes again.
        early.onAwake = nullptr;
        // Each damage is repaired once for each time it was read.
        EXPECT_EQ((std::vector<Transform*>{&b, &a, &c}), ChildrenOf(parent));
        // Two children are repeated: each is named once per repair.
        EXPECT_EQ(readAgain ? 4 : 2, log.Count("CheckConsistency: Transform child is linked multiple times to parent; "
                                               "removed extraneous links from parent"));
    }

    // Children left out of a list read after the repair are added back
    // when they wake.
    gRereadBytes = leftOut;
    early.onAwake = &ReadParentAgain;
    {
        AwakeFromLoadQueue queue(kMemTempAlloc);
        for (Object* object : std::vector<Object*>{&first, &early, &parent, &a, &b, &c})
            queue.Add(*object);
        queue.PersistentManagerAwakeFromLoad(kDidLoadFromDisk, nullptr);
    }
    early.onAwake = nullptr;
    const std::vector<Transform*> children = ChildrenOf(parent);
    ASSERT_EQ(3u, children.size());
    // The stored list named c alone, so it stays in front. The checks below only ask that a and b
    // each follow once and leave their order open.
    EXPECT_EQ(&c, children[0]);
    EXPECT_EQ(1, std::count(children.begin() + 1, children.end(), &a));
    EXPECT_EQ(1, std::count(children.begin() + 1, children.end(), &b));
}

namespace
{
// What a receiver of a parenting message does to the hierarchy meanwhile.
std::string gReactTo;
// Lets a reaction happen once per case. Detaching or moving sends parenting messages of its own,
// which would otherwise set off the reaction again from inside itself.
bool gActed = false;

// Acts on the first message named in gReactTo and takes the receiver out of the list that is being
// walked.
void DetachSelf(RecordingComponent& self, int messageID)
{
    if (gReactTo != GameObject::GetMessageHandler().MessageIDToName(messageID) || gActed)
        return;
    gActed = true;
    static_cast<Transform*>(self.GetGameObject().QueryComponentTransform())->SetParent(nullptr, 0);
}

void DestroyNextSibling(RecordingComponent& self, int messageID)
{
    if (gReactTo != GameObject::GetMessageHandler().MessageIDToName(messageID) || gActed)
        return;
    gActed = true;
    Transform& own = *static_cast<Transform*>(self.GetGameObject().QueryComponentTransform());
    // Needs a parent and a following sibling; the actors in the tests are chosen so that both
    // exist.
    Transform& father = *own.GetParent();
    Vexel::DestroyObjectHighLevel(&father.GetChild(father.Find(&own) + 1)->GetGameObject(), false);
}

// Changes the order of the list during the walk without removing anything from it.
void MoveSelfFirst(RecordingComponent& self, int messageID)
{
    if (gReactTo != GameObject::GetMessageHandler().MessageIDToName(messageID) || gActed)
        return;
    gActed = true;
    static_cast<Transform*>(self.GetGameObject().QueryComponentTransform())->SetAsFirstSibling();
}
}  // namespace

// A walk by plain index would fail here: when a leaves the list a, b, c during its turn, b slides
// to index 0 and the step to index 1 goes straight to c.
TEST_F(TransformTest, AReceiverChangingTheChildrenDoesNotMakeTheWalkSkipASibling)
{
    struct Case
    {
        const char* message;
        void (*action)(RecordingComponent&, int);
        const char* actor;
    };
    const Case cases[] = {
        {"OnTransformParentChanged", &DetachSelf, "a"},
        {"OnBeforeTransformParentChanged", &DetachSelf, "a"},
        {"OnTransformParentChanged", &MoveSelfFirst, "b"},
        {"OnBeforeTransformParentChanged", &MoveSelfFirst, "b"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.message) + " " + c.actor);
        gReactTo = c.message;
        gActed = false;
        Transform& newParent = Node("q");
        newParent.SetLocalPosition(Vector3f(10, 0, 0));
        Transform& parent = Node("p");
        Transform* children[] = {&Recorded("a", &parent), &Recorded("b", &parent), &Recorded("c", &parent)};
        for (Transform* child : children)
        {
            // With a full cache, a child the walk skipped would still show its old position (0, 0,
            // 0) where (10, 0, 0) is expected.
            child->GetLocalToWorldMatrix();  // fills the cache
            RecordingComponent& recorder =
                static_cast<RecordingComponent&>(child->GetGameObject().GetComponentAtIndex(1));
            if (recorder.tag == c.actor)
                recorder.onMessage = c.action;
        }
        SceneEventLog().clear();
        ASSERT_TRUE(parent.SetParent(&newParent, Transform::kNoParentOptions));
        // Guards against a case that proves nothing because its reaction did not run.
        EXPECT_TRUE(gActed);
        // Every child that stayed got the message (its own moves may send
        // it more) and sees its new world position.
        for (Transform* child : children)
        {
            const std::string tag = child->GetGameObject().GetName();
            const int received = static_cast<int>(
                std::count_if(SceneEventLog().begin(), SceneEventLog().end(), [&](const std::string& event) {
                    return event.rfind(tag + ":" + c.message + "(", 0) == 0;
                }));
            if (child->GetParent() != &parent)
                continue;
            EXPECT_LE(1, received) << tag;
            ExpectNear(Vector3f(10, 0, 0), child->GetLocalToWorldMatrix().GetPosition());
        }
    }
}

TEST_F(TransformTest, AReceiverDestroyingASiblingEndsTheWalkSafely)
{
    for (const char* message : {"OnTransformParentChanged", "OnBeforeTransformParentChanged"})
    {
        SCOPED_TRACE(message);
        gReactTo = message;
        gActed = false;
        Transform& newParent = Node("q");
        Transform& parent = Node("p");
        Recorded("a", &parent);
        Transform& b = Recorded("b", &parent);
        Recorded("c", &parent);
        static_cast<RecordingComponent&>(parent.GetChild(0)->GetGameObject().GetComponentAtIndex(1)).onMessage =
            &DestroyNextSibling;
        // The id outlives the object; b itself must not be touched after the move.
        const int destroyedID = b.GetGameObject().GetInstanceID();
        SceneEventLog().clear();
        ASSERT_TRUE(parent.SetParent(&newParent, Transform::kNoParentOptions));
        EXPECT_EQ(nullptr, Object::IDToPointerNoThreadCheck(destroyedID));
        // c comes behind the destroyed sibling and must still hear the message exactly once.
        EXPECT_EQ(1, std::count_if(SceneEventLog().begin(), SceneEventLog().end(), [&](const std::string& event) {
                      return event.rfind(std::string("c:") + message + "(", 0) == 0;
                  }));
    }
}

// More children than the walk keeps on the stack: a move reaches each of
// them once, and the one a receiver destroyed before its turn is skipped.
TEST_F(TransformTest, AMoveOfAParentOfManyChildrenReachesEachOnceButTheDestroyed)
{
    gReactTo = "OnTransformChanged";
    gActed = false;
    Transform& parent = Node("p");
    std::vector<Transform*> children;
    for (int i = 0; i < 40; ++i)
        children.push_back(&Recorded(("c" + std::to_string(i)).c_str(), &parent));
    for (Transform* child : children)
        child->GetLocalToWorldMatrix();
    static_cast<RecordingComponent&>(children[20]->GetGameObject().GetComponentAtIndex(1)).onMessage =
        &DestroyNextSibling;
    // Child 20 destroys child 21, the next in line, so the walk meets an entry that was alive when
    // it began.
    const int destroyedID = children[21]->GetGameObject().GetInstanceID();
    SceneEventLog().clear();
    parent.SetLocalPosition(Vector3f(3, 0, 0));
    EXPECT_TRUE(gActed);
    EXPECT_EQ(nullptr, Object::IDToPointerNoThreadCheck(destroyedID));
    for (int i = 0; i < 40; ++i)
    {
        // This pointer dangles since the move and must not be followed.
        if (i == 21)
            continue;
        const std::string tag = "c" + std::to_string(i) + ":OnTransformChanged(";
        EXPECT_EQ(1, std::count_if(SceneEventLog().begin(), SceneEventLog().end(),
                                   [&](const std::string& event) { return event.rfind(tag, 0) == 0; }))
            << tag;
        ExpectNear(Vector3f(3, 0, 0), children[i]->GetLocalToWorldMatrix().GetPosition());
    }
}

// A walk that reached a subtree without receivers skips it next time; each
// way a transform inside can come to need the walk again must still be
// reached by the next move of the root.
TEST_F(TransformTest, AMoveReachesWhatChangedInsideASubtreeTheLastMoveLeftQuiet)
{
    // One way of disturbing the deepest node, where the node must then stand once the root is
    // moved, and whether it must hear of that move itself.
    struct Case
    {
        const char* name;
        std::function<void(Transform& deep)> disturb;
        Vector3f deepWorldPosition;
        bool deepHears;
    };
    const Case cases[] = {
        {"cached matrix", [](Transform& deep) { deep.GetLocalToWorldMatrix(); }, Vector3f(5, 0, 0), false},
        {"matrix cached by the iterative walk",
         [](Transform& deep) {
             Matrix4x4f ignored;
             deep.CalculateTransformMatrixIterative(ignored);
         },
         Vector3f(5, 0, 0), false},
        {"pending change",
         [](Transform& deep) { deep.SetLocalPositionOnCompareWithoutNotification(Vector3f(0, 1, 0)); },
         Vector3f(5, 1, 0), false},
        {"new receiver",
         [this](Transform& deep) { AddRecorder<RecordingComponent>(deep.GetGameObject(), "d"); },
         Vector3f(5, 0, 0), true},
        {"joined child with a receiver",
         [this](Transform& deep) {
             // The joined child brings its own receiver and a cached matrix, and joins without
             // messages. Nothing but the next move of the root can tell it that its world position
             // has changed.
             Transform& joined = Recorded("j");
             joined.GetLocalToWorldMatrix();
             ASSERT_TRUE(joined.SetParent(&deep, Transform::kDisableTransformMessage));
         },
         Vector3f(5, 0, 0), false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Transform& root = Node("r");
        Transform& middle = Node("m", &root);
        Transform& deep = Node("d", &middle);
        // The first move finds no receivers below the root, which lets later moves pass the
        // subtree by. The disturbance comes after it and must make the walk go down again.
        root.SetLocalPosition(Vector3f(1, 0, 0));
        c.disturb(deep);
        SceneEventLog().clear();
        root.SetLocalPosition(Vector3f(5, 0, 0));
        EXPECT_EQ(0, deep.GetPendingChangeMask());
        ExpectNear(c.deepWorldPosition, deep.GetLocalToWorldMatrix().GetPosition());
        const auto heard = [&](const std::string& tag) {
            // 257 is the position bit 1 with 256 for a change that came from an ancestor.
            return std::count(SceneEventLog().begin(), SceneEventLog().end(), tag + ":OnTransformChanged(257)");
        };
        EXPECT_EQ(c.deepHears ? 1 : 0, heard("d"));
        // Only the case with the joined child leaves the deepest node with a child.
        if (deep.GetChildrenCount() == 1)
        {
            EXPECT_EQ(1, heard("j"));
            ExpectNear(Vector3f(5, 0, 0), deep.GetChild(0)->GetLocalToWorldMatrix().GetPosition());
        }
    }
}

TEST_F(TransformTest, TypeTreeNamesTheLocalValuesAndFindsThemByPath)
{
    Transform& t = Node("t");
    TypeTree tree;
    GenerateTypeTree(t, &tree);
    // A null address means that only the type is checked. The others must equal the address of the
    // live value, so the tree points into the transform itself and not at a copy.
    const struct
    {
        const char* path;
        const char* type;
        const void* address;
    } fields[] = {
        {"m_LocalRotation", "Quaternionf", &t.GetLocalRotation()},
        {"m_LocalRotation.w", "float", &t.GetLocalRotation().w},
        {"m_LocalPosition", "Vector3f", &t.GetLocalPosition()},
        {"m_LocalPosition.x", "float", &t.GetLocalPosition().x},
        {"m_LocalScale", "Vector3f", &t.GetLocalScale()},
        {"m_LocalScale.z", "float", &t.GetLocalScale().z},
        {"m_Father", "PPtr<Transform>", nullptr},
    };
    for (const auto& field : fields)
    {
        SCOPED_TRACE(field.path);
        const TypeTree* node = FindAttributeInTypeTreeNoArrays(tree, field.path);
        // Stops here on a missing node, because the following lines read from it.
        ASSERT_NE(nullptr, node);
        EXPECT_EQ(field.type, node->m_Type);
        if (field.address != nullptr)
        {
            EXPECT_EQ(field.address, node->m_DirectPtr);
        }
    }
    EXPECT_EQ(0x800u, FindAttributeInTypeTreeNoArrays(tree, "m_LocalScale")->m_MetaFlag & 0x800u);
    // Four floats of 4 bytes each.
    EXPECT_EQ(16, FindAttributeInTypeTreeNoArrays(tree, "m_LocalRotation")->m_ByteSize);
    // A component is found only through its full path, such as m_LocalPosition.x, and not by its
    // bare name.
    EXPECT_EQ(nullptr, FindAttributeInTypeTreeNoArrays(tree, "x"));
}

TEST_F(TransformTest, StoredFormRoundTrips)
{
    Transform& parent = Node("p");
    Transform& t = Node("t", &parent);
    t.SetLocalPosition(Vector3f(1, 2, 3));
    t.SetLocalScale(Vector3f(2, 3, 4));
    MemoryBinaryWrite writer;
    t.Transfer(writer);
    // link, rotation, position, scale, empty children, father
    EXPECT_EQ(8u + 16u + 12u + 12u + 4u + 8u, writer.buffer.size());
    Transform& copy = *NewObject<Transform>();
    MemoryBinaryRead reader(writer.buffer);
    copy.Transfer(reader);
    EXPECT_EQ(Vector3f(1, 2, 3), copy.GetLocalPosition());
    // The type is not among the stored values; after reading it must fit the scale (2, 3, 4),
    // whose unequal axes give 2.
    EXPECT_EQ(2, copy.GetLocalTransformType());
    EXPECT_EQ(&parent, copy.GetParent());
    MemoryBinaryWrite cloning(Vexel::Component::kCloningTransferFlag);
    t.Transfer(cloning);
    // Cloning leaves out the three links, namely 8 bytes of game object, 4 of empty child list and
    // 8 of father. Of the 60 bytes, rotation, position and scale remain: 16 + 12 + 12 = 40.
    EXPECT_EQ(40u, cloning.buffer.size());
}

TEST_F(TransformTest, PathSearches)
{
    Transform& a = Node("A");
    // This first B has no child C. The search for A/B/C must therefore go on to the second B and
    // not give up at the first match.
    Node("B", &a);
    Transform& secondB = Node("B", &a);
    Transform& c = Node("C", &secondB);
    // Its name starts like that of A, so a comparison by prefix could take one for the other. Cube
    // plays the same part for the path Cubes.
    Node("AB");
    Transform& nestedB = Node("X");
    Node("B", &nestedB);
    Node("Cube");
    struct Case
    {
        const char* path;
        Transform* expected;
    };
    // A leading slash asks for a root, so /B finds nothing although several nodes are called B.
    // One trailing slash is ignored, and an empty path or a lone slash finds nothing.
    const Case cases[] = {
        {"A/B/C", &c}, {"/A/B/C", &c}, {"A", &a}, {"A/", &a}, {"/B", nullptr}, {"Cubes", nullptr}, {"", nullptr},
        {"/", nullptr}, {"A/D", nullptr},
    };
    for (const Case& k : cases)
        EXPECT_EQ(k.expected, FindActiveTransformWithPath(k.path)) << k.path;

    EXPECT_EQ(nullptr, FindRelativeTransformWithPath(a, ".."));
    EXPECT_EQ(&a, FindRelativeTransformWithPath(secondB, ".."));
    // Goes up from C to the second B and to A, down again through B to C, and with the last step
    // up to the second B.
    EXPECT_EQ(&secondB, FindRelativeTransformWithPath(c, "../../B/C/.."));
    // An empty relative path means the starting transform itself, unlike the search from the
    // roots, which finds nothing.
    EXPECT_EQ(&c, FindRelativeTransformWithPath(c, ""));
    EXPECT_EQ(&c, FindRelativeTransformWithPath(a, "B/C"));
    // Only the exact name ".." leads upwards; "..x" is looked up as an ordinary child name.
    EXPECT_EQ(nullptr, FindRelativeTransformWithPath(a, "..x"));
    EXPECT_EQ(2, GetTransformDepth(c));
    EXPECT_TRUE(IsChildOrSameTransform(c, a));
    EXPECT_FALSE(IsChildOrSameTransform(a, c));

    // The search from the roots sees active objects only, so the path that worked above finds
    // nothing now.
    c.GetGameObject().Deactivate(Vexel::kNormalDeactivate);
    EXPECT_EQ(nullptr, FindActiveTransformWithPath("A/B/C"));
}

TEST_F(TransformTest, BroadcastReachesTheWholeSubtreeWithOneRecord)
{
    Transform& root = Recorded("r");
    Transform& a = Recorded("a", &root);
    Recorded("a1", &a);
    Recorded("b", &root);
    SceneEventLog().clear();
    MessageData data;
    data.SetInt(0);
    root.BroadcastMessageAny(kTransformChanged, data);
    // Parents come before their children, and a subtree is finished before the next sibling
    // starts. The numbers rise from 0 to 3 because all receivers get the same record, so each sees
    // what the ones before it left there.
    EXPECT_EQ((Events{"r:OnTransformChanged(0)", "a:OnTransformChanged(1)", "a1:OnTransformChanged(2)",
                      "b:OnTransformChanged(3)"}),
              SceneEventLog());
}
