// Instantiation: hierarchy and lone-object copies, reference remapping,
// names, placement, hide flags, the awake order of the copies, activation,
// and a class that refuses to produce its copy.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/GameCode/CloneObject.h"
#include "Runtime/UI/RectTransform.h"
#include "Tests/Runtime/BaseClasses/SceneTestSupport.h"
#include "Tests/Support/LogCapture.h"

namespace
{
// Every recording test class stores its tag, so copies record as their
// sources do.
template <class TransferFunction>
void TransferTag(std::string& tag, TransferFunction& transfer)
{
    transfer.Transfer(tag, "tag");
    // A string has a variable length, so the stream is aligned after it before the next field.
    // Reading and writing run this same code, which keeps the two in step.
    transfer.Align();
}

// A recording component with stored fields: its tag, a value and
// references, so copies carry what they were copied from.
// Called with every probe that wakes (a copy's too, which no test can
// reach before it wakes).
void (*gOnAnyProbeAwake)(RecordingComponent&) = nullptr;

// The fields cover what a copy has to handle: plain values, a single reference and a list of
// references. The class id must differ from those of the other registered classes, since a second
// registration of an id is ignored.
class CloneProbe : public RecordingComponent
{
    VX_DECLARE_OBJECT(CloneProbe, RecordingComponent, 229, false)
    VX_DECLARE_TRANSFER_REDIRECTS(CloneProbe)
public:
    void AwakeFromLoad(AwakeFromLoadMode mode) override
    {
        RecordingComponent::AwakeFromLoad(mode);
        // The base class has already handled the wake when the hook is called, so the hook sees a
        // component that has finished its own AwakeFromLoad. The pointer is null except while a
        // test installs a hook.
        if (gOnAnyProbeAwake)
            gOnAnyProbeAwake(*this);
    }

    CloneProbe(MemLabelId label, ObjectCreationMode mode) : RecordingComponent(label, mode) {}

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // The base fields go first and the order of the calls fixes the layout of the stored data.
        // A field that is not transferred here keeps its constructor value in the copy.
        Super::Transfer(transfer);
        TransferTag(tag, transfer);
        transfer.Transfer(value, "value");
        transfer.Transfer(target, "target");
        transfer.Transfer(targets, "targets");
    }

    int value = 0;
    PPtr<Object> target;
    std::vector<PPtr<Object> > targets;
};

// A behaviour joining the update lists, with its tag stored.
class CloneProbeBehaviour : public RecordingBehaviour
{
    VX_DECLARE_OBJECT(CloneProbeBehaviour, RecordingBehaviour, 234, false)
    VX_DECLARE_TRANSFER_REDIRECTS(CloneProbeBehaviour)
public:
    CloneProbeBehaviour(MemLabelId label, ObjectCreationMode mode) : RecordingBehaviour(label, mode) {}

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        Super::Transfer(transfer);
        // Because the tag is stored, a copy of "mover" also records as "mover", which lets a test
        // count the events of source and copy together.
        TransferTag(tag, transfer);
    }
};

// A script component stand-in with its tag stored.
class CloneProbeScript : public RecordingScript
{
    VX_DECLARE_OBJECT(CloneProbeScript, RecordingScript, 232, false)
    VX_DECLARE_TRANSFER_REDIRECTS(CloneProbeScript)
public:
    CloneProbeScript(MemLabelId label, ObjectCreationMode mode) : RecordingScript(label, mode) {}

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        Super::Transfer(transfer);
        TransferTag(tag, transfer);
    }
};

// An asset: a named object with one value.
class CloneTestAsset : public NamedObject
{
    VX_DECLARE_OBJECT(CloneTestAsset, NamedObject, 235, false)
    VX_DECLARE_TRANSFER_REDIRECTS(CloneTestAsset)
public:
    CloneTestAsset(MemLabelId label, ObjectCreationMode mode) : NamedObject(label, mode) {}

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        Super::Transfer(transfer);
        transfer.Transfer(value, "value");
    }

    float value = 0;
};

// The UI module's rect transform computes its rectangle when it is awoken;
// the dimension message it then sends records where it stood.
void RecordRectDimensions(void* receiver, int, MessageData&)
{
    // The receiver arrives as void*, so it is taken back to Object* first and only then down to
    // Transform*.
    const Transform& rect = *static_cast<Transform*>(static_cast<Object*>(receiver));
    // 42 is the x coordinate that RectangleTransformIsAwokenBeforeItIsPlaced passes to the
    // instantiation. A message sent after the placement would therefore read "dimensions placed"
    // and show up as a wrong order.
    RecordSceneEvent("rect", rect.GetLocalPosition().x == 42 ? "dimensions placed" : "dimensions");
}

// A component whose class factory can be told to refuse.
bool gRefuseUnreliableProduce = false;

// Stands for a component that exists as a source but cannot be copied. Tests make the source
// object while gRefuseUnreliableProduce is false and set the flag just before they instantiate.
class UnreliableComponent : public Vexel::Component
{
    VX_DECLARE_OBJECT(UnreliableComponent, Vexel::Component, 233, false)
public:
    UnreliableComponent(MemLabelId label, ObjectCreationMode mode) : Vexel::Component(label, mode) {}

    static Object* ProduceUnlessRefused(MemLabelId label, ObjectCreationMode mode)
    {
        // A null result is the refusal; otherwise this produces the object in the ordinary way.
        return gRefuseUnreliableProduce ? nullptr : PRODUCE(label, mode);
    }
    static void RegisterWithRefusingFactory()
    {
        // Registers the class directly so that its own factory can be passed in. Unlike
        // TagManager::RegisterClass, this call does not bring in the bases, so Component must
        // already be registered or the class would be left without a base.
        Object::RegisterClass(kClassID, Super::kClassID, GetClassStringStatic(), sizeof(UnreliableComponent),
                              &ProduceUnlessRefused, false);
    }
};

bool Near(float a, float b)
{
    // The tolerance is absolute, which suits the small coordinates used here; it would be too
    // strict for very large ones. A NaN compares false and so counts as not near.
    return std::fabs(a - b) < 1e-4f;
}

void ExpectNear(const Vector3f& actual, const Vector3f& expected)
{
    // One expectation covers all three axes, so a failure prints both whole vectors.
    EXPECT_TRUE(Near(actual.x, expected.x) && Near(actual.y, expected.y) && Near(actual.z, expected.z))
        << "(" << actual.x << ", " << actual.y << ", " << actual.z << ") vs (" << expected.x << ", " << expected.y
        << ", " << expected.z << ")";
}

// Same rotation: q and -q are equal.
void ExpectSameRotation(const Quaternionf& actual, const Quaternionf& expected)
{
    // For unit quaternions the dot product is 1 for equal and -1 for opposite signs, and both
    // describe the same rotation. With q = (0, 0, 0.7071, 0.7071), q against -q gives -0.5 - 0.5 =
    // -1, and the absolute value makes it 1. Inputs that are not normalized would fail even if
    // they matched.
    const float dot = actual.x * expected.x + actual.y * expected.y + actual.z * expected.z + actual.w * expected.w;
    EXPECT_NEAR(std::fabs(dot), 1.0f, 1e-4f);
}

Quaternionf Normalized(float x, float y, float z, float w)
{
    // At least one component must be non-zero, or the division below has a zero length.
    // Normalizing removes the rounding of the decimals that the tests write, such as 0.3826834 and
    // 0.9238795.
    const float length = std::sqrt(x * x + y * y + z * z + w * w);
    return Quaternionf(x / length, y / length, z / length, w / length);
}

int CountLiveObjects()
{
    std::vector<Object*> objects;
    // Object is the root class, so the search covers the derived classes as well. Tests compare
    // counts from before and after a call, because the fixture may have live objects of its own.
    return Object::FindObjectsOfType(Object::kClassID, &objects, false);
}

std::vector<std::string> EventsContaining(const std::string& text)
{
    std::vector<std::string> events;
    // This is a substring match. The colon in a text such as "mover:add" fixes where the tag ends
    // but not where it begins: "child:add" would also match an event of a tag "grandchild".
    for (const std::string& event : SceneEventLog())
        if (event.find(text) != std::string::npos)
            events.push_back(event);
    return events;
}
}

class CloneObjectTest : public SceneTest
{
protected:
    void SetUp() override
    {
        // Cleared before the base fixture starts, so nothing made during set-up can meet a
        // refusing factory. TearDown clears it again because the flag is global and outlives the
        // test that set it.
        gRefuseUnreliableProduce = false;
        SceneTest::SetUp();
    }
    void TearDown() override
    {
        SceneTest::TearDown();
        gRefuseUnreliableProduce = false;
    }
    void RegisterTestHandlers() override
    {
        SceneTest::RegisterTestHandlers();
        Vexel::GameObject::RegisterMessageHandler(UI::RectTransform::kClassID, kOnRectTransformDimensionsChange,
                                                  &RecordRectDimensions, 0);
    }
    void RegisterTestClasses() override
    {
        SceneTest::RegisterTestClasses();
        RegisterInitializeClassCallback(CloneProbe::kClassID, &CloneProbe::RegisterClass, nullptr, nullptr, nullptr);
        RegisterInitializeClassCallback(CloneProbeBehaviour::kClassID, &CloneProbeBehaviour::RegisterClass, nullptr,
                                        nullptr, nullptr);
        RegisterInitializeClassCallback(CloneProbeScript::kClassID, &CloneProbeScript::RegisterClass, nullptr,
                                        nullptr, nullptr);
        RegisterInitializeClassCallback(CloneTestAsset::kClassID, &CloneTestAsset::RegisterClass, nullptr, nullptr,
                                        nullptr);
        // Uses the class's own registering function; the generated RegisterClass would install the
        // ordinary factory, and the flag would have no effect.
        RegisterInitializeClassCallback(UnreliableComponent::kClassID,
                                        &UnreliableComponent::RegisterWithRefusingFactory, nullptr, nullptr, nullptr);
    }

    // Root (probe "root") > Child (probe "child", behaviour "mover") >
    // Grandchild (probe "grand"), each placed away from its parent.
    void BuildHierarchy(bool active = true)
    {
        root = &MakeNode("Root", nullptr, active);
        child = &MakeNode("Child", root, active);
        grandchild = &MakeNode("Grandchild", child, active);
        // The order of these calls is the order of the components on each game object, after the
        // transform: the child ends up with transform, probe, behaviour. The three probes get
        // different values so that a mixed-up copy is noticed.
        rootProbe = &AddRecorder<CloneProbe>(*root, "root");
        childProbe = &AddRecorder<CloneProbe>(*child, "child");
        mover = &AddRecorder<CloneProbeBehaviour>(*child, "mover");
        grandProbe = &AddRecorder<CloneProbe>(*grandchild, "grand");
        rootProbe->value = 1;
        childProbe->value = 2;
        grandProbe->value = 3;

        TransformOf(*root).SetPosition(Vector3f(100, 0, 0));
        TransformOf(*child).SetLocalPosition(Vector3f(1, 2, 3));
        // 0.3826834 and 0.9238795 are the sine and cosine of 22.5 degrees, so the child turns 45
        // degrees about y; the grandchild's 0.5 and 0.8660254 make 60 degrees about x. With the
        // scale of 2 as well, a copy that loses any part of the child's placement puts the
        // grandchild elsewhere.
        TransformOf(*child).SetLocalRotationSafe(Normalized(0, 0.3826834f, 0, 0.9238795f));
        TransformOf(*child).SetLocalScale(Vector3f(2, 2, 2));
        TransformOf(*grandchild).SetLocalPosition(Vector3f(0, 0, 5));
        TransformOf(*grandchild).SetLocalRotationSafe(Normalized(0.5f, 0, 0, 0.8660254f));
    }

    static Vexel::GameObject& ChildObject(Vexel::GameObject& parent, int index)
    {
        return TransformOf(parent).GetChild(index)->GetGameObject();
    }

    // Set by BuildHierarchy and null until then; tests that build their own source do not use
    // these pointers.
    Vexel::GameObject* root = nullptr;
    Vexel::GameObject* child = nullptr;
    Vexel::GameObject* grandchild = nullptr;
    CloneProbe* rootProbe = nullptr;
    CloneProbe* childProbe = nullptr;
    CloneProbeBehaviour* mover = nullptr;
    CloneProbe* grandProbe = nullptr;
};

TEST_F(CloneObjectTest, HierarchyIsCopiedWithComponentsNamesAndLocalPlacement)
{
    BuildHierarchy();
    const Vector3f position(7, 8, 9);
    const Quaternionf rotation = Normalized(0, 0, 0.7071068f, 0.7071068f);

    Object* result = InstantiateObject(*root, position, rotation);

    ASSERT_NE(result, nullptr);
    ASSERT_TRUE(IsDerivedFromClass<Vexel::GameObject>(result));
    Vexel::GameObject& rootCopy = *static_cast<Vexel::GameObject*>(result);
    EXPECT_NE(&rootCopy, root);
    EXPECT_STREQ(rootCopy.GetName(), "Root(Clone)");
    EXPECT_STREQ(root->GetName(), "Root");
    EXPECT_EQ(TransformOf(rootCopy).GetParent(), nullptr);
    ExpectNear(TransformOf(rootCopy).GetPosition(), position);
    ExpectSameRotation(TransformOf(rootCopy).GetRotation(), rotation);
    ExpectNear(TransformOf(*root).GetPosition(), Vector3f(100, 0, 0));

    // Same shape, same component classes in the same order, fresh objects
    // linked to their own game object.
    const Vexel::GameObject* sources[] = {root, child, grandchild};
    // Only the object that was asked for gets the suffix; its descendants keep their names.
    const char* names[] = {"Root(Clone)", "Child", "Grandchild"};
    Vexel::GameObject* copy = &rootCopy;
    // Each node has at most one child, so following the first child visits the whole hierarchy.
    // The last level does not descend, which leaves copy at the grandchild for the checks after
    // the loop.
    for (int level = 0; level < 3; ++level)
    {
        SCOPED_TRACE(level);
        const Vexel::GameObject& source = *sources[level];
        EXPECT_STREQ(copy->GetName(), names[level]);
        ASSERT_EQ(copy->GetComponentCount(), source.GetComponentCount());
        for (int i = 0; i < source.GetComponentCount(); ++i)
        {
            // The class id is held twice, in the game object's component list and by the component
            // itself, and both must match the source.
            EXPECT_EQ(copy->GetComponentClassIDAtIndex(i), source.GetComponentClassIDAtIndex(i));
            EXPECT_EQ(copy->GetComponentAtIndex(i).GetClassID(), source.GetComponentAtIndex(i).GetClassID());
            EXPECT_NE(copy->GetComponentPtrAtIndex(i), source.GetComponentPtrAtIndex(i));
            EXPECT_EQ(copy->GetComponentAtIndex(i).GetGameObjectPtr(), copy);
        }
        // TransformOf takes a non-const reference; the source is only read here.
        Transform& sourceTransform = TransformOf(const_cast<Vexel::GameObject&>(source));
        Transform& copyTransform = TransformOf(*copy);
        ASSERT_EQ(copyTransform.GetChildrenCount(), sourceTransform.GetChildrenCount());
        // The top object is left out because its position and rotation come from the caller, not
        // from the source.
        if (level > 0)
        {
            ExpectNear(copyTransform.GetLocalPosition(), sourceTransform.GetLocalPosition());
            ExpectSameRotation(copyTransform.GetLocalRotation(), sourceTransform.GetLocalRotation());
            ExpectNear(copyTransform.GetLocalScale(), sourceTransform.GetLocalScale());
            // The link has to hold in both directions: the child knows its parent, and the parent
            // lists this very child.
            EXPECT_EQ(copyTransform.GetParent()->GetChild(0), &copyTransform);
        }
        if (level < 2)
            copy = &ChildObject(*copy, 0);
    }

    // Stored fields travel; the grandchild's world place follows the new root.
    CloneProbe* grandCopy = copy->QueryComponent<CloneProbe>();
    ASSERT_NE(grandCopy, nullptr);
    EXPECT_EQ(grandCopy->value, 3);
    EXPECT_EQ(grandCopy->tag, "grand");
    // The roots stand and turn differently, so world positions cannot be compared; each grandchild
    // is expressed in the space of its own root. In the source, (0, 0, 5) scaled by 2 and turned
    // 45 degrees about y is about (7.07, 0, 7.07), plus the child's (1, 2, 3) gives (8.07, 2,
    // 10.07).
    ExpectNear(TransformOf(rootCopy).InverseTransformPoint(TransformOf(*copy).GetPosition()),
               TransformOf(*root).InverseTransformPoint(TransformOf(*grandchild).GetPosition()));
}

TEST_F(CloneObjectTest, ReferencesIntoTheHierarchyNameTheCopiesAndOthersStay)
{
    BuildHierarchy();
    Vexel::GameObject& elsewhere = MakeNode("Elsewhere");
    CloneTestAsset& asset = *NewObject<CloneTestAsset>();
    rootProbe->target = PPtr<Object>(grandchild);
    // One reference of each kind: a component inside the hierarchy, an asset and a game object
    // outside it, a transform inside it, and null. The first and fourth must change to the copies,
    // the others must stay as they are.
    rootProbe->targets = {PPtr<Object>(childProbe), PPtr<Object>(&asset), PPtr<Object>(&elsewhere),
                          PPtr<Object>(&TransformOf(*grandchild)), PPtr<Object>()};
    grandProbe->target = PPtr<Object>(&asset);
    // Points back up, while the root's list points down at this probe. With such a cycle no order
    // of copying has all targets ready in time, so references can only be mapped once the whole
    // set of copies is known.
    childProbe->target = PPtr<Object>(rootProbe);

    Vexel::GameObject& rootCopy =
        *static_cast<Vexel::GameObject*>(InstantiateObject(*root, Vector3f(0, 0, 0), Quaternionf(0, 0, 0, 1)));
    Vexel::GameObject& childCopy = ChildObject(rootCopy, 0);
    Vexel::GameObject& grandCopy = ChildObject(childCopy, 0);
    CloneProbe& rootProbeCopy = *rootCopy.QueryComponent<CloneProbe>();
    CloneProbe& childProbeCopy = *childCopy.QueryComponent<CloneProbe>();

    EXPECT_EQ(rootProbeCopy.target.GetInstanceID(), grandCopy.GetInstanceID());
    ASSERT_EQ(rootProbeCopy.targets.size(), 5u);
    EXPECT_EQ(rootProbeCopy.targets[0].GetInstanceID(), childProbeCopy.GetInstanceID());
    EXPECT_EQ(rootProbeCopy.targets[1].GetInstanceID(), asset.GetInstanceID());
    EXPECT_EQ(rootProbeCopy.targets[2].GetInstanceID(), elsewhere.GetInstanceID());
    EXPECT_EQ(rootProbeCopy.targets[3].GetInstanceID(), TransformOf(grandCopy).GetInstanceID());
    EXPECT_TRUE(rootProbeCopy.targets[4].IsNull());
    EXPECT_EQ(childProbeCopy.target.GetInstanceID(), rootProbeCopy.GetInstanceID());
    EXPECT_EQ(grandCopy.QueryComponent<CloneProbe>()->target.GetInstanceID(), asset.GetInstanceID());

    // The sources still refer to the sources.
    EXPECT_EQ(rootProbe->target.GetInstanceID(), grandchild->GetInstanceID());
    // Mapping must be applied to the copies alone; writing it into the source would make the
    // original point at the copy.
    EXPECT_EQ(childProbe->target.GetInstanceID(), rootProbe->GetInstanceID());
}

TEST_F(CloneObjectTest, TheTableMapsEverySourceOfTheHierarchyToItsCopy)
{
    BuildHierarchy();
    const int before = CountLiveObjects();
    TempRemapTable remap;

    // This overload fills a table owned by the caller, which shows the pairs of source and copy
    // ids that the instantiation used.
    Object* result = InstantiateObject(*root, Vector3f(0, 0, 0), Quaternionf(0, 0, 0, 1), remap);

    ASSERT_NE(result, nullptr);
    // Three game objects, three transforms, three probes and a behaviour.
    EXPECT_EQ(remap.size(), 10u);
    EXPECT_EQ(CountLiveObjects(), before + 10);
    EXPECT_EQ(remap.find(root->GetInstanceID()), result->GetInstanceID());
    EXPECT_EQ(remap.find(mover->GetInstanceID()),
              ChildObject(*static_cast<Vexel::GameObject*>(result), 0).QueryComponent<CloneProbeBehaviour>()->GetInstanceID());
    // An id that is not a source gives 0, the id of no object.
    EXPECT_EQ(remap.find(12345), 0);
    int previous = 0;
    // Sources made at run time have negative ids, so the first one is not greater than the initial
    // 0 and needs this exemption. After it, strictly ascending sources also mean that no source is
    // listed twice.
    bool first = true;
    for (const TempRemapTable::Pair& pair : remap)
    {
        EXPECT_TRUE(first || pair.source > previous);
        EXPECT_LT(pair.copy, 0);
        EXPECT_NE(Object::IDToPointerNoThreadCheck(pair.copy), nullptr);
        previous = pair.source;
        first = false;
    }
}

TEST_F(CloneObjectTest, CloningAComponentCopiesItsGameObjectAndReturnsTheComponentCopy)
{
    BuildHierarchy();
    const Vector3f position(-3, 4, 0.5f);

    // The whole game object is copied, with its other components and its children, but the result
    // is the copy of the component that was passed in.
    Object* result = InstantiateObject(*childProbe, position, Quaternionf(0, 0, 0, 1));

    ASSERT_NE(result, nullptr);
    ASSERT_EQ(result->GetClassID(), CloneProbe::kClassID);
    EXPECT_NE(result, childProbe);
    CloneProbe& probeCopy = *static_cast<CloneProbe*>(result);
    EXPECT_EQ(probeCopy.value, 2);
    Vexel::GameObject& copy = probeCopy.GetGameObject();
    EXPECT_STREQ(copy.GetName(), "Child(Clone)");
    EXPECT_STREQ(probeCopy.GetName(), "Child(Clone)");
    EXPECT_STREQ(child->GetName(), "Child");
    EXPECT_EQ(copy.GetComponentCount(), child->GetComponentCount());
    // The child's own children come along, its parent does not.
    EXPECT_EQ(TransformOf(copy).GetParent(), nullptr);
    ASSERT_EQ(TransformOf(copy).GetChildrenCount(), 1);
    EXPECT_STREQ(ChildObject(copy, 0).GetName(), "Grandchild");
    ExpectNear(TransformOf(copy).GetPosition(), position);
    // The copy must not have been attached to the source's parent, which still has its one child.
    EXPECT_EQ(TransformOf(*root).GetChildrenCount(), 1);
}

TEST_F(CloneObjectTest, LoneObjectIsCopiedAloneAndEachCopyAddsTheSuffix)
{
    CloneTestAsset& asset = *NewObject<CloneTestAsset>();
    asset.SetName("Horse");
    asset.value = 2.5f;
    const int before = CountLiveObjects();

    // An asset has no transform, so the position and rotation have nothing to act on. Only one
    // object is added, as the next checks show.
    Object* first = InstantiateObject(asset, Vector3f(1, 1, 1), Quaternionf(0, 0, 0, 1));

    ASSERT_NE(first, nullptr);
    EXPECT_EQ(CountLiveObjects(), before + 1);
    ASSERT_EQ(first->GetClassID(), CloneTestAsset::kClassID);
    EXPECT_NE(first, &asset);
    EXPECT_STREQ(first->GetName(), "Horse(Clone)");
    EXPECT_FLOAT_EQ(static_cast<CloneTestAsset*>(first)->value, 2.5f);
    EXPECT_STREQ(asset.GetName(), "Horse");

    Object* second = InstantiateObject(*first, Vector3f(0, 0, 0), Quaternionf(0, 0, 0, 1));
    ASSERT_NE(second, nullptr);
    // The suffix is appended to whatever name the source has, even one that already ends in it.
    EXPECT_STREQ(second->GetName(), "Horse(Clone)(Clone)");
}

TEST_F(CloneObjectTest, CopiesOfAHiddenSourceAreNotHidden)
{
    BuildHierarchy();
    root->SetHideFlags(1);
    child->SetHideFlags(1);
    // Confirms that flags set on the game object reach its components. Without this, a zero on the
    // copied components would prove nothing.
    ASSERT_EQ(childProbe->GetHideFlags(), 1);

    Vexel::GameObject& rootCopy =
        *static_cast<Vexel::GameObject*>(InstantiateObject(*root, Vector3f(0, 0, 0), Quaternionf(0, 0, 0, 1)));

    EXPECT_EQ(rootCopy.GetHideFlags(), 0);
    Vexel::GameObject& childCopy = ChildObject(rootCopy, 0);
    EXPECT_EQ(childCopy.GetHideFlags(), 0);
    for (int i = 0; i < childCopy.GetComponentCount(); ++i)
        EXPECT_EQ(childCopy.GetComponentAtIndex(i).GetHideFlags(), 0);
}

// The copies wake through the load's awake queue, in ascending order of
// their sources' ids within a kind: the recording script is a component
// of its own class there (only the script component class itself, 114,
// wakes last).
TEST_F(CloneObjectTest, CopiesAwakeAsInstantiatedInTheQueuesOrder)
{
    Vexel::GameObject& source = MakeNode("Source");
    AddRecorder<CloneProbeScript>(source, "scriptA");
    AddRecorder<CloneProbe>(source, "older");
    AddRecorder<CloneProbeScript>(source, "scriptB");
    AddRecorder<CloneProbe>(source, "newer");
    // Drops the events of making the sources, which carry the same tags as those of the copies.
    SceneEventLog().clear();

    InstantiateObject(source, Vector3f(0, 0, 0), Quaternionf(0, 0, 0, 1));

    // Run-time ids count down: the component made last has the lowest id.
    std::vector<std::string> awakes;
    for (const std::string& event : SceneEventLog())
        if (event.find(":awake") != std::string::npos || event.find(":add") != std::string::npos)
            awakes.push_back(event);
    // If the components got the ids -10, -11, -12 and -13 in the order they were added, ascending
    // order starts at -13: "newer", "scriptB", "older", "scriptA". The scripts stand between the
    // probes, so they were not held back to the end.
    const std::vector<std::string> expected = {"newer:awake4", "scriptB:add", "older:awake4", "scriptA:add"};
    EXPECT_EQ(awakes, expected);
}

// The hook is a plain function pointer, so its lambda cannot capture anything and hands its
// findings back through these two globals.
bool gCopiedScriptAwokeBeforeProbe = false;
MonoBehaviour* gCopiedScript = nullptr;

// A script component's copy wakes after the other copies, whatever its
// place on the game object: the copy listed before the probe is not awake
// yet when the probe's copy wakes, and is once the instantiation is over.
TEST_F(CloneObjectTest, ScriptComponentCopiesWakeAfterTheOtherCopies)
{
    Vexel::GameObject& source = MakeNode("Source");
    // A real MonoBehaviour is needed: the late wake applies to class 114 itself, and
    // CloneProbeScript has its own class id.
    source.AddComponentInternal(NewObject<MonoBehaviour>());
    AddRecorder<CloneProbe>(source, "probe");
    gCopiedScript = nullptr;
    // Starts as true, the failing value, so the test cannot pass if the hook never runs.
    gCopiedScriptAwokeBeforeProbe = true;
    gOnAnyProbeAwake = [](RecordingComponent& self) {
        // Transform, script, probe: the script is listed second.
        gCopiedScript = static_cast<MonoBehaviour*>(self.GetGameObject().GetComponentPtrAtIndex(1));
        gCopiedScriptAwokeBeforeProbe = gCopiedScript->IsAddedToManager();
    };
    InstantiateObject(source, Vector3f(0, 0, 0), Quaternionf(0, 0, 0, 1));
    // The hook is global and would otherwise run for the probes of later tests.
    gOnAnyProbeAwake = nullptr;
    ASSERT_NE(nullptr, gCopiedScript);
    // Makes sure the hook looked at the copy's script and not at the source's.
    EXPECT_NE(source.GetComponentPtrAtIndex(1), gCopiedScript);
    EXPECT_FALSE(gCopiedScriptAwokeBeforeProbe);
    EXPECT_TRUE(gCopiedScript->IsAddedToManager());
}

TEST_F(CloneObjectTest, ActiveSourceGivesActiveCopyWithItsBehavioursAdded)
{
    BuildHierarchy(true);

    Vexel::GameObject& rootCopy =
        *static_cast<Vexel::GameObject*>(InstantiateObject(*root, Vector3f(0, 0, 0), Quaternionf(0, 0, 0, 1)));

    Vexel::GameObject& childCopy = ChildObject(rootCopy, 0);
    EXPECT_TRUE(childCopy.IsActive());
    CloneProbeBehaviour& moverCopy = *childCopy.QueryComponent<CloneProbeBehaviour>();
    EXPECT_TRUE(moverCopy.IsAddedToManager());
    // The log is not cleared after the source is built, so it holds two entries: one for the
    // source's behaviour and one for the copy's.
    EXPECT_EQ(EventsContaining("mover:add").size(), 2u);
}

TEST_F(CloneObjectTest, InactiveSourceGivesInactiveCopyWhoseBehavioursStayOut)
{
    BuildHierarchy(false);
    SceneEventLog().clear();

    Vexel::GameObject& rootCopy =
        *static_cast<Vexel::GameObject*>(InstantiateObject(*root, Vector3f(0, 0, 0), Quaternionf(0, 0, 0, 1)));

    EXPECT_FALSE(rootCopy.IsSelfActive());
    Vexel::GameObject& childCopy = ChildObject(rootCopy, 0);
    EXPECT_FALSE(childCopy.IsActive());
    EXPECT_FALSE(childCopy.QueryComponent<CloneProbeBehaviour>()->IsAddedToManager());
    EXPECT_TRUE(EventsContaining("mover:add").empty());
    // An inactive copy still gets its load awake; what it misses is being added to the update
    // lists. The log was cleared after building, so this single entry is the copy's.
    EXPECT_EQ(EventsContaining("child:awake4").size(), 1u);
}

TEST_F(CloneObjectTest, ComponentWhoseCopyCannotBeProducedIsLeftOutWithAnError)
{
    BuildHierarchy();
    // A probe goes on either side of the component that will fail. The source then holds
    // transform, "grand", "grandSecond", the unreliable one and "grandLast", so the copy must
    // close the gap and still keep what comes after it.
    AddRecorder<CloneProbe>(*grandchild, "grandSecond");
    grandchild->AddComponentInternal(NewObject<UnreliableComponent>());
    AddRecorder<CloneProbe>(*grandchild, "grandLast");
    const int sourceCount = grandchild->GetComponentCount();
    gRefuseUnreliableProduce = true;

    Object* result = nullptr;
    {
        ScopedLogCapture log;
        result = InstantiateObject(*root, Vector3f(0, 0, 0), Quaternionf(0, 0, 0, 1));
        // One error is expected, and it has to name both the class that failed and the game object
        // it belongs to.
        ASSERT_EQ(log.lines.size(), 1u);
        EXPECT_EQ(log.lines[0].type, LogType_Error);
        EXPECT_EQ(log.Count("UnreliableComponent"), 1);
        EXPECT_EQ(log.Count("Grandchild"), 1);
    }

    ASSERT_NE(result, nullptr);
    Vexel::GameObject& grandCopy = ChildObject(ChildObject(*static_cast<Vexel::GameObject*>(result), 0), 0);
    ASSERT_EQ(grandCopy.GetComponentCount(), sourceCount - 1);
    for (int i = 0; i < grandCopy.GetComponentCount(); ++i)
        EXPECT_NE(grandCopy.GetComponentAtIndex(i).GetClassID(), UnreliableComponent::kClassID);
    // Five source components leave four copies, so the last one is at index 3. The loop above has
    // shown that no unreliable component remains.
    EXPECT_EQ(static_cast<CloneProbe&>(grandCopy.GetComponentAtIndex(grandCopy.GetComponentCount() - 1)).tag,
              "grandLast");
}

// When the copy of the component asked for cannot be made, nothing is
// returned, but the copies that were made still wake.
TEST_F(CloneObjectTest, CopiesMadeBesideAMissingRootCopyStillWake)
{
    Vexel::GameObject& source = MakeNode("Source");
    UnreliableComponent& unreliable = *NewObject<UnreliableComponent>();
    source.AddComponentInternal(&unreliable);
    AddRecorder<CloneProbe>(source, "beside");
    gRefuseUnreliableProduce = true;
    SceneEventLog().clear();

    ScopedLogCapture log;
    // The other copies are made and stay alive although the caller gets no pointer to them.
    EXPECT_EQ(nullptr, InstantiateObject(unreliable, Vector3f(0, 0, 0), Quaternionf(0, 0, 0, 1)));
    EXPECT_EQ(1, log.Count("UnreliableComponent"));
    EXPECT_EQ(1u, EventsContaining("beside:awake4").size());
}

TEST_F(CloneObjectTest, LoneObjectWhoseCopyCannotBeProducedGivesNull)
{
    // A component without a game object, so it is copied as a lone object rather than through a
    // hierarchy.
    Object& loose = *NewObject<UnreliableComponent>();
    const int before = CountLiveObjects();
    gRefuseUnreliableProduce = true;

    ScopedLogCapture log;
    EXPECT_EQ(InstantiateObject(loose, Vector3f(0, 0, 0), Quaternionf(0, 0, 0, 1)), nullptr);
    EXPECT_EQ(log.Count("UnreliableComponent"), 1);
    // A refused copy must leave no object behind; the count was taken after the source was made.
    EXPECT_EQ(CountLiveObjects(), before);
}

TEST_F(CloneObjectTest, RectangleTransformIsAwokenBeforeItIsPlaced)
{
    // Put together by hand because the game object needs a RectTransform as its transform.
    Vexel::GameObject& source = *NewObject<Vexel::GameObject>();
    source.SetName("Panel");
    UI::RectTransform& rect = *NewObject<UI::RectTransform>();
    rect.Reset();
    source.AddComponentInternal(&rect);
    SceneEventLog().clear();

    Object* result = InstantiateObject(source, Vector3f(42, 0, 0), Quaternionf(0, 0, 0, 1));

    ASSERT_NE(result, nullptr);
    // The clone's rectangle is computed once, before the clone is placed,
    // and the placement survives the clone's later awake.
    const std::vector<std::string> expected = {"rect:dimensions"};
    // The comparison takes in the whole list, so a second computation after the placement would
    // fail it as well as one in the wrong order.
    EXPECT_EQ(EventsContaining("rect:"), expected);
    const Transform& placed = *static_cast<Transform*>(
        static_cast<Vexel::GameObject*>(result)->QueryComponentTransform());
    EXPECT_EQ(42, placed.GetLocalPosition().x);
}
