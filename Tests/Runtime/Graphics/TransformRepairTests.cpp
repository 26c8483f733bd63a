// Repairs of a game object's component list: one transform, first in the
// list, merged from surplus ones; components that are missing, owned
// elsewhere or not pointing back.
#include <gtest/gtest.h>

#include "Runtime/UI/RectTransform.h"
#include "Tests/Runtime/BaseClasses/SceneTestSupport.h"
#include "Tests/Support/FakeNeighbours/MemoryTransferStreams.h"
#include "Tests/Support/LogCapture.h"

using Vexel::GameObject;

namespace
{
// The UI module's rect transform (class id 224), registered with the engine.
using TestRectTransform = UI::RectTransform;

// The message part of each captured console line.
std::vector<std::string> FirstLines(const ScopedLogCapture& log)
{
    // A text without a newline is kept whole: find then returns npos, and substr(0, npos) takes
    // everything.
    std::vector<std::string> lines;
    for (const std::string& text : log.Lines())
        lines.push_back(text.substr(0, text.find('\n')));
    return lines;
}

// Builds damaged game objects by hand. The tests add surplus transforms with AppendTransform, run
// CheckConsistency or EnsureUniqueTransform, then look at the list and the links that remain.
class TransformRepairTest : public SceneTest
{
protected:
    // Appends a transform of class T with the given local position to the
    // list only, as damaged data would.
    template <class T>
    T& AppendTransform(GameObject& go, float x)
    {
        // The list holds a plain pointer to an object made by NewObject, so the returned reference
        // dangles as soon as a repair destroys the surplus transform.
        T& t = *NewObject<T>();
        t.Reset();
        t.SetLocalPosition(Vector3f(x, 0, 0));
        GameObject::AddComponentInternal(go, t);
        return t;
    }
};
}

TEST_F(TransformRepairTest, SecondTransformHandsItsChildrenToTheFirstAndIsDestroyed)
{
    GameObject& go = MakeNode("G");
    Transform& first = TransformOf(go);
    first.SetLocalPosition(Vector3f(1, 0, 0));
    Transform& second = AppendTransform<Transform>(go, 9);
    GameObject& childObject = MakeNode("Y");
    Transform& child = TransformOf(childObject);
    // The child hangs under the surplus transform, so destroying that one without relinking would
    // leave the child with a dead parent.
    child.SetParent(&second, Transform::kNoParentOptions);
    // Read before the repair, because second is destroyed by it and only the id can still be
    // looked up afterwards.
    const int secondID = second.GetInstanceID();
    ScopedLogCapture log;
    go.CheckConsistency();
    EXPECT_EQ(0u, log.lines.size());
    EXPECT_EQ(1, go.GetComponentCount());
    EXPECT_EQ(&first, go.GetComponentPtrAtIndex(0));
    EXPECT_EQ(nullptr, Object::IDToPointerNoThreadCheck(secondID));
    EXPECT_EQ(&first, child.GetParent());
    EXPECT_EQ(&child, first.GetChild(0));
    EXPECT_EQ(Vector3f(1, 0, 0), first.GetLocalPosition());  // no values copied
}

// The two transforms always differ in class, so a class id is enough to say which one must win.
// The rect transform wins three of the four cases; the plain one wins only when it comes later and
// laterWins is set.
TEST_F(TransformRepairTest, MixedPairsChooseTheWinnerByClassAndLaterWins)
{
    struct Case
    {
        bool rectFirst;
        bool laterWins;
        int winnerClass;
    };
    const Case cases[] = {{false, false, 224}, {false, true, 224}, {true, false, 224}, {true, true, 4}};
    for (const Case& c : cases)
    {
        GameObject& go = *NewObject<GameObject>();
        Transform& a = c.rectFirst ? static_cast<Transform&>(AppendTransform<TestRectTransform>(go, 1))
                                   : AppendTransform<Transform>(go, 1);
        // The positions 1 and 2 differ so that the value found on the winner tells which transform
        // it came from.
        Transform& b = c.rectFirst ? AppendTransform<Transform>(go, 2)
                                   : static_cast<Transform&>(AppendTransform<TestRectTransform>(go, 2));
        GameObject& parentObject = MakeNode("P");
        Transform& parent = TransformOf(parentObject);
        // Only a gets a parent. When b wins it starts without one and must take a's place under
        // the parent; when a wins, in the third case, it keeps its own.
        a.SetParent(&parent, Transform::kNoParentOptions);
        Transform& loser = a.GetClassID() == c.winnerClass ? b : a;
        Transform& winner = a.GetClassID() == c.winnerClass ? a : b;
        // Taken before the repair, which destroys the loser. With {true, true, 4} the loser is the
        // rect transform a, so the plain winner b, placed at 2, must end at 1.
        const Vector3f loserPosition = loser.GetLocalPosition();
        const Transform* winnerParentBefore = winner.GetParent();
        go.EnsureUniqueTransform(c.laterWins, true);
        // An assertion, since the checks below read entry 0 and make sense only if one component
        // is left.
        ASSERT_EQ(1, go.GetComponentCount());
        EXPECT_EQ(&winner, go.GetComponentPtrAtIndex(0)) << c.rectFirst << c.laterWins;
        EXPECT_EQ(c.winnerClass, go.GetComponentPtrAtIndex(0)->GetClassID());
        EXPECT_EQ(loserPosition, winner.GetLocalPosition()) << c.rectFirst << c.laterWins;
        // A rect transform that wins takes the position as its anchored
        // position too.
        if (c.winnerClass == TestRectTransform::kClassID)
        {
            EXPECT_EQ(Vector2f(loserPosition.x, loserPosition.y),
                      static_cast<TestRectTransform&>(winner).GetAnchoredPosition())
                << c.rectFirst << c.laterWins;
        }
        if (winnerParentBefore == nullptr)
        {
            EXPECT_EQ(&parent, winner.GetParent());  // took over the loser's slot
        }
        EXPECT_EQ(&winner, parent.GetChild(0));
        DestroyAllObjects();
    }
}

// The second argument of EnsureUniqueTransform decides whether persistent objects are repaired:
// false leaves both transforms in the list, true merges them on the same object.
TEST_F(TransformRepairTest, PersistentGameObjectIsLeftAloneUnlessIncluded)
{
    GameObject& go = MakeNode("G");
    AppendTransform<Transform>(go, 2);
    go.SetIsPersistent(true);
    go.EnsureUniqueTransform(false, false);
    EXPECT_EQ(2, go.GetComponentCount());
    go.EnsureUniqueTransform(false, true);
    EXPECT_EQ(1, go.GetComponentCount());
}

TEST_F(TransformRepairTest, TransformFurtherDownSwapsWithTheFirstEntry)
{
    GameObject& go = *NewObject<GameObject>();
    RecordingComponent& first = *NewObject<RecordingComponent>();
    RecordingComponent& second = *NewObject<RecordingComponent>();
    GameObject::AddComponentInternal(go, first);
    GameObject::AddComponentInternal(go, second);
    Transform& t = AppendTransform<Transform>(go, 0);
    // The list goes from first, second, t to t, second, first. It is a swap and not a shift, so
    // the entry in between keeps its index while the old first entry moves to the transform's
    // place.
    go.EnsureUniqueTransform(false, false);
    EXPECT_EQ(&t, go.GetComponentPtrAtIndex(0));
    EXPECT_EQ(&second, go.GetComponentPtrAtIndex(1));
    EXPECT_EQ(&first, go.GetComponentPtrAtIndex(2));
}

TEST_F(TransformRepairTest, MissingTransformIsAddedFirstWithOneError)
{
    GameObject& go = *NewObject<GameObject>();
    RecordingComponent& c = AddRecorder<RecordingComponent>(go, "c");
    ScopedLogCapture log;
    go.CheckConsistency();
    EXPECT_EQ(1, log.Count("Transform component could not be found on game object. Adding one!"));
    EXPECT_EQ(1u, log.lines.size());
    // Two entries are needed before index 1 is read. The recorder that was alone at index 0 has
    // moved back by one to make room.
    ASSERT_EQ(2, go.GetComponentCount());
    EXPECT_EQ(Transform::kClassID, go.GetComponentClassIDAtIndex(0));
    EXPECT_EQ(&c, go.GetComponentPtrAtIndex(1));
    EXPECT_EQ(&go, go.GetComponentPtrAtIndex(0)->GetGameObjectPtr());
}

// The missing transform is added as code adds any component: made under
// kMemBaseObject whatever the game object's own label, and first in the
// list however many components come before it.
TEST_F(TransformRepairTest, MissingTransformIsAddedAsCodeAddsAComponent)
{
    // The game object gets a label other than kMemBaseObject on purpose: a transform that took
    // over its owner's label would fail the check below.
    GameObject& go =
        *static_cast<GameObject*>(Object::Produce(GameObject::kClassID, 0, kMemTexture, kCreateObjectDefault));
    AddRecorder<RecordingComponent>(go, "c");
    AddRecorder<RecordingComponent>(go, "d");
    ScopedLogCapture log;
    go.CheckConsistency();
    ASSERT_EQ(3, go.GetComponentCount());
    EXPECT_EQ(Transform::kClassID, go.GetComponentClassIDAtIndex(0));
    EXPECT_EQ(kMemBaseObject, go.GetComponentPtrAtIndex(0)->GetMemoryLabel());
    EXPECT_EQ(1, log.Count("Transform component could not be found on game object. Adding one!"));
}

TEST_F(TransformRepairTest, ComponentListRepairs)
{
    GameObject& go = MakeNode("G");
    RecordingComponent& orphan = *NewObject<RecordingComponent>();  // points nowhere
    GameObject::AddComponentInternal(go, orphan);
    // Cleared after the add, so that the entry is in the list while the component's own back link
    // is missing.
    orphan.SetGameObjectInternal(nullptr);
    GameObject& other = MakeNode("O");
    RecordingComponent& foreign = AddRecorder<RecordingComponent>(other, "f");
    GameObject::AddComponentInternal(go, foreign);
    // Pointing it back at its real owner leaves the same component listed by two game objects,
    // with only other named as the owner.
    foreign.SetGameObjectInternal(&other);

    // Round trip through the stored form with one more pair that names an
    // object nobody can load.
    MemoryBinaryWrite writer;
    go.Transfer(writer);
    std::vector<uint8_t> bytes = writer.buffer;
    int32_t count = 4;
    // The stored list starts with its count, followed by 12 bytes for each pair. The extra pair
    // therefore goes in at 4 + 3 * 12 = 40, right behind the three real ones, and the count must
    // be raised to 4 to have it read.
    std::memcpy(&bytes[0], &count, 4);
    const int32_t missing[3] = {226, 9998, 0};
    bytes.insert(bytes.begin() + 4 + 3 * 12, reinterpret_cast<const uint8_t*>(missing),
                 reinterpret_cast<const uint8_t*>(missing) + 12);
    MemoryBinaryRead reader(bytes);
    go.Transfer(reader);
    ASSERT_EQ(4, go.GetComponentCount());

    ScopedLogCapture log;
    go.CheckConsistency();
    // The pair that cannot be loaded is last in the list but reported first, ahead of the orphan
    // and the foreign component. The comparison fixes this order as well as the texts.
    EXPECT_EQ((std::vector<std::string>{
                  "Component RecordingComponent could not be loaded when loading game object. Cleaning up!",
                  "Component (RecordingComponent) has a broken GameObject reference. Fixing!",
                  "Failed to load component (RecordingComponent)! Removing it!"}),
              FirstLines(log));
    // The transform and the orphan stay: an entry without an owner is adopted, while one that
    // names another owner is dropped from this list.
    ASSERT_EQ(2, go.GetComponentCount());
    EXPECT_EQ(&orphan, go.GetComponentPtrAtIndex(1));
    EXPECT_EQ(&go, orphan.GetGameObjectPtr());
    EXPECT_EQ(13, foreign.GetHideFlags());
    // Dropping the foreign entry must leave its link to the real owner alone.
    EXPECT_EQ(&other, foreign.GetGameObjectPtr());
}
