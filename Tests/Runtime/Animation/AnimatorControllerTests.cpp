// Controller assets through their stored layout: a generated two-layer
// controller round-trips with its name table and clip list and links its
// clips when awoken; an empty one has the layout's byte count; every kind
// of damage loads an empty controller with a message naming it, and the
// controller read next is whole.
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/Animation/AnimatorController.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Serialize/TransferFunctions/TypeTree.h"
#include "Tests/Runtime/Animation/AnimationTestSupport.h"
#include "Tests/Runtime/Kinetra/ControllerBuilder.h"
#include "Tests/Support/StoredObjectStreams.h"

namespace file_Runtime_Animation_AnimatorControllerTests
{
using namespace AnimationTest;
using Kinetra::animation::ControllerConstant;

// Builds a generated controller over five shared clips, writes it to bytes, optionally damages it,
// reads it back into a new object and checks what arrives. Generated makes the source and ReadBack
// reads and awakes the copy, which links it to its clips. The override tests reuse both the
// controller and the clips, layering replacement entries over them and checking clip lists, links
// and bindings. The clip list starts empty in each test, so Generated has to run before a test
// indexes it.
class AnimatorControllerTest : public AnimationFixture
{
protected:
    void RegisterTestClasses() override
    {
        // The base adds the clock class; controllers and avatars come on top, since these tests
        // create them with NewObject.
        AnimationFixture::RegisterTestClasses();
        RegisterStateMachineClasses();
    }

    // The generated controller with five clips and three names.
    AnimatorController& Generated(const std::function<void(ControllerConstant&)>& damage = nullptr)
    {
        // Each call makes a new controller, so damage done to one never shows in the next. The
        // constant is built in the controller's own allocator.
        AnimatorController& controller = *NewObject<AnimatorController>();
        controller.SetName("Rider");
        ControllerConstant* constant = ControllerBuilder::Generate(controller.GetAllocator());
        // Damage is applied before the constant is attached and written, so the stored bytes carry
        // it. A null function skips this step.
        if (damage)
            damage(*constant);
        controller.SetController(constant);
        // A size hint that is stored with the controller; the round-trip test expects the copy's
        // memory block to have exactly this capacity.
        controller.SetControllerSize(8192);
        controller.GetTOS()[Kinetra::crc32("Speed")] = "Speed";
        controller.GetTOS()[Kinetra::crc32("Locomotion")] = "Locomotion";
        controller.GetTOS()[Kinetra::crc32("Jump")] = "Jump";
        // The clips are made on the first call only. Every controller generated later in the same
        // test lists the same five, so their IDs can be compared across controllers.
        if (clips.empty())
            for (int i = 0; i < 5; ++i)
                clips.push_back(&NewClip("Clip" + std::to_string(i)));
        for (AnimationClip* clip : clips)
            controller.GetClipList().push_back(PPtr<AnimationClip>(clip));
        return controller;
    }

    AnimatorController& ReadBack(const std::vector<uint8_t>& bytes)
    {
        // The copy lives beside its source in the same object model, so the clip IDs it reads lead
        // to the very clips the source lists.
        AnimatorController& copy = *NewObject<AnimatorController>();
        ReadStoredObject(bytes, copy);
        copy.AwakeFromLoad(kDefaultAwakeFromLoad);
        return copy;
    }

    // Filled by the first Generated call, in the order of the controller's clip list.
    std::vector<AnimationClip*> clips;
};

TEST_F(AnimatorControllerTest, GeneratedControllerRoundTrips)
{
    AnimatorController& controller = Generated();
    const std::vector<uint8_t> bytes = WriteStoredObject(controller);
    AnimatorController& copy = ReadBack(bytes);
    // Writing the copy again covers every stored field at once, including those that the checks
    // below do not name.
    EXPECT_EQ(WriteStoredObject(copy), bytes);
    EXPECT_EQ(console.Count("is damaged"), 0) << ::testing::PrintToString(console.Lines());

    ControllerConstant* constant = copy.GetAsset();
    ASSERT_NE(constant, nullptr);
    // The copy must hold a constant of its own rather than share the source's memory.
    EXPECT_NE(constant, controller.GetAsset());
    EXPECT_EQ(constant->m_LayerCount, 2u);
    EXPECT_EQ(constant->m_StateMachineCount, 2u);
    EXPECT_EQ(Kinetra::animation::GetLayerConstant(*constant, 1)->m_DefaultWeight, 0.5f);
    // The constant sits in the block reserved to its stored size.
    EXPECT_EQ(copy.GetAllocator().GetBlockCount(), 1);
    EXPECT_EQ(copy.GetAllocator().GetBlockCapacity(0), 8192u);

    EXPECT_EQ(copy.StringFromID(Kinetra::crc32("Jump")), "Jump");
    // An ID that is not in the name table gives an empty string.
    EXPECT_EQ(copy.StringFromID(12345), "");
    const std::vector<PPtr<AnimationClip>> list = copy.GetAnimationClips();
    ASSERT_EQ(list.size(), 5u);
    for (size_t i = 0; i < list.size(); ++i)
        EXPECT_EQ(list[i].GetInstanceID(), clips[i]->GetInstanceID()) << i;
    // Awake linked the controller with each of its clips.
    EXPECT_EQ(copy.GetMotionLinks().GetSize(), 5u);
    // The link shows on the clip's side too. Only the copy was awoken, so at least one user is
    // expected.
    EXPECT_GE(clips[2]->GetUsers().GetSize(), 1u);
}

namespace
{
// Searches depth first, a node before its children, and returns the first match or null. The
// pointer leads into the given tree, so the tree has to outlive it.
const TypeTree* FindNodeOfType(const TypeTree& tree, const std::string& type)
{
    if (tree.m_Type == type)
        return &tree;
    for (const TypeTree& child : tree.m_Children)
        if (const TypeTree* found = FindNodeOfType(child, type))
            return found;
    return nullptr;
}
}

// The type tree names the controller and its records as the stored layout
// does, with the versions of the controller and of blend tree nodes.
TEST_F(AnimatorControllerTest, TheTypeTreeCarriesTheLayoutsVersionsAndNames)
{
    AnimatorController& controller = Generated();
    TypeTree tree;
    GenerateTypeTree(controller, &tree);
    EXPECT_EQ("Base", tree.m_Name);
    EXPECT_EQ("AnimatorController", tree.m_Type);
    EXPECT_EQ(2, tree.m_Version);
    const TypeTree* node = FindNodeOfType(tree, "BlendTreeNodeConstant");
    ASSERT_NE(nullptr, node);
    EXPECT_EQ(2, node->m_Version);
    const TypeTree* layer = FindNodeOfType(tree, "LayerConstant");
    ASSERT_NE(nullptr, layer);
    bool blendingMode = false;
    // The stored field name includes the cast in front of the member, so it is matched as that
    // whole text.
    for (const TypeTree& field : layer->m_Children)
        blendingMode = blendingMode || field.m_Name == "(int&)m_LayerBlendingMode";
    EXPECT_TRUE(blendingMode);
    const TypeTree* state = FindNodeOfType(tree, "StateConstant");
    ASSERT_NE(nullptr, state);
    EXPECT_EQ(1, state->m_Version);
}

TEST_F(AnimatorControllerTest, OlderFieldNamesAreAccepted)
{
    // The registry of old names is global. The test creates it only when there is none and removes
    // it at the end only in that case, so one that was already there stays.
    const bool ownsRegistry = GetAllowNameConversions() == nullptr;
    if (ownsRegistry)
        InitializeGlobalNameConversion();
    // This needs the registry to exist, as the lookups below find their old names in it.
    Kinetra::animation::ControllerConstant::InitializeClass();
    // A stored type, the field's present name and an older name it must still be read from, such
    // as m_ID for m_PathID.
    struct Case
    {
        const char* type;
        const char* name;
        const char* old;
    };
    const Case cases[] = {{"ControllerConstant", "m_LayerArray", "m_HumanLayerArray"},
                          {"ControllerConstant", "m_LayerCount", "m_HumanLayerCount"},
                          {"StateConstant", "m_PathID", "m_ID"}};
    for (const Case& c : cases)
    {
        const AllowNameConversions::OldNames* old = GetAllowNameConversions()->Find(c.type, c.name);
        // A missing entry gives null, so the pointer is tested before the set of old names is
        // searched.
        EXPECT_TRUE(old != nullptr && old->count(c.old) == 1) << c.name;
    }
    if (ownsRegistry)
        CleanupGlobalNameConversion();
}

// Registering again drops the old links on both sides first: nothing is
// linked twice, and a clip that left the list loses this user.
TEST_F(AnimatorControllerTest, RegisteringAgainReplacesTheClipLinks)
{
    AnimatorController& controller = Generated();
    // Generated does not awake the controller, so this count does not yet include it as a user.
    const size_t before = clips[1]->GetUsers().GetSize();
    // Awoken twice on purpose: if links piled up there would be ten, and each clip would have
    // gained two users instead of one.
    controller.AwakeFromLoad(kDefaultAwakeFromLoad);
    controller.AwakeFromLoad(kDefaultAwakeFromLoad);
    EXPECT_EQ(controller.GetMotionLinks().GetSize(), 5u);
    EXPECT_EQ(clips[1]->GetUsers().GetSize(), before + 1);
    // With clip 1 erased, four links remain. Clip 1 falls back to its earlier count, while clip 2
    // keeps its one added user.
    controller.GetClipList().erase(controller.GetClipList().begin() + 1);
    controller.RegisterAnimationClips();
    EXPECT_EQ(controller.GetMotionLinks().GetSize(), 4u);
    EXPECT_EQ(clips[1]->GetUsers().GetSize(), before);
    EXPECT_EQ(clips[2]->GetUsers().GetSize(), before + 1);
}

TEST_F(AnimatorControllerTest, EmptyControllerHasTheLayoutsByteCount)
{
    AnimatorController& controller = *NewObject<AnimatorController>();
    controller.SetName("ab");
    // Every count takes four bytes, so the sum is 8 + 4 + 2*4 + 4 + 6*4 + 2*4 = 56.
    const std::vector<uint8_t> bytes = WriteStoredObject(controller);
    // Name 8, size 4, two array counts, the parameter count, six default
    // counts, the name table and clip counts.
    EXPECT_EQ(bytes.size(), 56u);
    AnimatorController& copy = ReadBack(bytes);
    // An empty controller still has a constant, one with no layers, so code that reads it gets
    // zero counts rather than null.
    ASSERT_NE(copy.GetAsset(), nullptr);
    EXPECT_EQ(copy.GetAsset()->m_LayerCount, 0u);
    EXPECT_TRUE(copy.GetAnimationClips().empty());
    EXPECT_EQ(console.Count("is damaged"), 0);
}

TEST_F(AnimatorControllerTest, DamagedControllersLoadEmptyWithAMessage)
{
    // The arrays hold pointers to machines and states, hence the second Get after the index. The
    // caller gives valid indices, as nothing here checks them.
    auto machine = [](ControllerConstant& c, uint32_t i) { return c.m_StateMachineArray.Get()[i].Get(); };
    auto state = [&](ControllerConstant& c, uint32_t m, uint32_t s) {
        return machine(c, m)->m_StateConstantArray.Get()[s].Get();
    };
    // A case damages either the constant before it is written or the bytes afterwards and leaves
    // the other function null. The message is the part of the log line that names this kind of
    // damage.
    struct Case
    {
        const char* name;
        std::function<void(ControllerConstant&)> damageConstant;
        std::function<void(std::vector<uint8_t>&)> damageBytes;
        const char* message;
    };
    const Case cases[] = {
        {"destination", [&](ControllerConstant& c) {
             // The index cases all point past what the controller holds. A layer asks for machine
             // 4 where only 0 and 1 exist, and a leaf starts at clip slot 9 in a list of five.
             state(c, 0, 0)->m_TransitionConstantArray.Get()[0]->m_DestinationState = 7;
         }, nullptr, "transition to a state"},
        {"layer machine", [&](ControllerConstant& c) { c.m_LayerArray.Get()[0]->m_StateMachineIndex = 4; }, nullptr,
         "state machine the controller does not have"},
        {"speed", [&](ControllerConstant& c) { state(c, 0, 1)->m_Speed = NAN; }, nullptr, "speed"},
        {"clip slots", [&](ControllerConstant& c) { state(c, 1, 0)->m_LeafInfoArray.Get()[0].m_IndexOffset = 9; },
         nullptr, "past the controller's clip list"},
        {"truncated", nullptr, [](std::vector<uint8_t>& bytes) { bytes.resize(bytes.size() / 2); },
         "counts beyond the stored bytes"},
        // The layer count, after the name (count, five letters, three
        // alignment bytes) and the size hint.
        {"huge layer count", nullptr,
         [](std::vector<uint8_t>& bytes) {
             // The name takes 4 + 5 + 3 = 12 bytes and the size hint 4, which puts the layer count
             // at byte 16. The value is 1,073,741,823, far more layers than the stored bytes could
             // hold.
             const int32_t huge = 0x3FFFFFFF;
             std::memcpy(bytes.data() + 16, &huge, 4);
         },
         "counts beyond the stored bytes"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Cleared for each case, so that the counts of exactly one below cannot include an earlier
        // case's messages.
        console.lines.clear();
        std::vector<uint8_t> bytes = WriteStoredObject(Generated(c.damageConstant));
        if (c.damageBytes)
            c.damageBytes(bytes);
        AnimatorController& copy = ReadBack(bytes);
        // Damage does not leave the constant null: the whole controller becomes an empty one, with
        // no layers, machines, clips or names. Only its own name is kept, and the message quotes
        // it.
        ASSERT_NE(copy.GetAsset(), nullptr);
        EXPECT_EQ(copy.GetAsset()->m_LayerCount, 0u);
        EXPECT_EQ(copy.GetAsset()->m_StateMachineCount, 0u);
        EXPECT_TRUE(copy.GetAnimationClips().empty());
        EXPECT_EQ(copy.StringFromID(Kinetra::crc32("Jump")), "");
        EXPECT_EQ(1, console.Count("AnimatorController 'Rider' is damaged")) << ::testing::PrintToString(console.Lines());
        EXPECT_EQ(1, console.Count(c.message)) << ::testing::PrintToString(console.Lines());
        // The controller read next is whole.
        AnimatorController& good = ReadBack(WriteStoredObject(Generated()));
        // A failed read must leave nothing behind that spoils the one after it.
        EXPECT_EQ(good.GetAsset()->m_LayerCount, 2u);
    }
    // A size hint far beyond the stored bytes reserves nothing of its own.
    console.lines.clear();
    // The hint here is 2,147,483,647 bytes. The controller itself is sound, so it must load both
    // layers while its first block stays under 1,048,576 bytes.
    AnimatorController& huge = Generated();
    huge.SetControllerSize(0x7FFFFFFF);
    AnimatorController& copy = ReadBack(WriteStoredObject(huge));
    EXPECT_EQ(copy.GetAsset()->m_LayerCount, 2u);
    EXPECT_LT(copy.GetAllocator().GetBlockCapacity(0), 1u << 20);
}

// ----- override controllers -----

class AnimatorOverrideControllerTest : public AnimatorControllerTest
{
protected:
    // Makes an awoken override controller. Each entry pairs a clip of the referenced controller
    // with its replacement; both the replacement and the controller may be null.
    AnimatorOverrideController& Override(RuntimeAnimatorController* controller,
                                         const std::vector<std::pair<AnimationClip*, AnimationClip*>>& entries)
    {
        AnimatorOverrideController& made = *NewObject<AnimatorOverrideController>();
        // Four letters fill the name to a multiple of four, so it is stored without alignment
        // bytes. The layout test counts on this.
        made.SetName("Fast");
        made.SetControllerReference(controller);
        for (const auto& entry : entries)
            made.GetClips().push_back(
                AnimationClipOverride{PPtr<AnimationClip>(entry.first), PPtr<AnimationClip>(entry.second)});
        // Awoken last, with the reference and entries already in place.
        made.AwakeFromLoad(kDefaultAwakeFromLoad);
        return made;
    }
    // Lists are compared by instance ID, which a reference still has after its clip was destroyed.
    static std::vector<int> Ids(const std::vector<PPtr<AnimationClip>>& list)
    {
        std::vector<int> ids;
        for (const PPtr<AnimationClip>& clip : list)
            ids.push_back(clip.GetInstanceID());
        return ids;
    }
    std::vector<int> ClipIds(std::initializer_list<int> indices)
    {
        std::vector<int> ids;
        // A negative index stands for no clip and gives 0, the ID of a null reference.
        for (int index : indices)
            ids.push_back(index < 0 ? 0 : clips[index]->GetInstanceID());
        return ids;
    }
};

TEST_F(AnimatorOverrideControllerTest, TheStoredLayoutIsTheNameTheControllerAndTheEntries)
{
    AnimatorOverrideController& empty = *NewObject<AnimatorOverrideController>();
    empty.SetName("ab");
    // Name 8 (count, two letters, two alignment bytes), the reference's two
    // ids 8, the entry count 4; nothing aligns after.
    EXPECT_EQ(WriteStoredObject(empty).size(), 20u);

    AnimatorController& controller = Generated();
    AnimationClip& fast = NewClip("Fast");
    // The second entry has no replacement, to show that a null reference is stored and read back
    // like any other.
    AnimatorOverrideController& source = Override(&controller, {{clips[0], &fast}, {clips[3], nullptr}});
    const std::vector<uint8_t> bytes = WriteStoredObject(source);
    // Name 8 (count and four letters), reference 8, count 4, two entries.
    EXPECT_EQ(bytes.size(), 8u + 8u + 4u + 2u * 16u);
    AnimatorOverrideController& copy = *NewObject<AnimatorOverrideController>();
    // The copy starts with three entries, so reading has to replace them: adding to them would
    // give five, and overwriting in place could leave three.
    copy.GetClips().push_back(AnimationClipOverride{});
    copy.GetClips().push_back(AnimationClipOverride{});
    copy.GetClips().push_back(AnimationClipOverride{});
    ReadStoredObject(bytes, copy);
    EXPECT_STREQ(copy.GetName(), "Fast");
    EXPECT_EQ(copy.GetControllerReference().GetInstanceID(), controller.GetInstanceID());
    ASSERT_EQ(copy.GetClips().size(), 2u);
    EXPECT_EQ(copy.GetClips()[0].m_OriginalClip.GetInstanceID(), clips[0]->GetInstanceID());
    EXPECT_EQ(copy.GetClips()[0].m_OverrideClip.GetInstanceID(), fast.GetInstanceID());
    // The null replacement comes back as ID 0, not as the clip it was paired with.
    EXPECT_EQ(copy.GetClips()[1].m_OverrideClip.GetInstanceID(), 0);
    EXPECT_EQ(WriteStoredObject(copy), bytes);

    TypeTree tree;
    GenerateTypeTree(copy, &tree);
    EXPECT_EQ(tree.m_Name, "Base");
    EXPECT_EQ(tree.m_Type, "AnimatorOverrideController");
    // Lists a node's direct children as "name type" in stored order, so a field that moved fails
    // the comparison as surely as one that was renamed.
    auto fields = [](const TypeTree& node) {
        std::vector<std::string> names;
        for (const TypeTree& child : node.m_Children)
            names.push_back(child.m_Name + " " + child.m_Type);
        return names;
    };
    EXPECT_EQ(fields(tree), (std::vector<std::string>{"m_Name string", "m_Controller PPtr<RuntimeAnimatorController>",
                                                      "m_Clips vector"}));
    // Leads through the vector and its array to the type of a single entry.
    const TypeTree* entry = FindAttributeInTypeTreeNoArrays(tree, "m_Clips.Array.data");
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->m_Type, "AnimationClipOverride");
    EXPECT_EQ(fields(*entry), (std::vector<std::string>{"m_OriginalClip PPtr<AnimationClip>",
                                                        "m_OverrideClip PPtr<AnimationClip>"}));
}

TEST_F(AnimatorOverrideControllerTest, WithoutAControllerItHasNothingAndDropsItsEntries)
{
    // Called only to fill the clip list; the override below references no controller.
    Generated();
    AnimatorOverrideController& lone = Override(nullptr, {{clips[0], clips[1]}});
    EXPECT_TRUE(lone.GetAnimationClips().empty());
    EXPECT_TRUE(lone.GetOverrideClips().empty());
    EXPECT_EQ(lone.GetAsset(), nullptr);
    EXPECT_EQ(lone.StringFromID(Kinetra::crc32("Jump")), "");
    // The queries above leave the entry alone. Only the request for bindings on the next line
    // drops it, so this check has to come first.
    EXPECT_EQ(lone.GetClips().size(), 1u);
    EXPECT_EQ(lone.GetAnimationSetBindings(), nullptr);
    EXPECT_TRUE(lone.GetClips().empty());
}

TEST_F(AnimatorOverrideControllerTest, EntriesReplaceTheControllersClipsByPosition)
{
    AnimatorController& controller = Generated();
    // The controller's list plays clip 1 twice.
    controller.GetClipList()[4] = PPtr<AnimationClip>(clips[1]);
    // With the list now 0, 1, 2, 3, 1, an entry for clip 1 applies at positions 1 and 4.
    AnimationClip& fast = NewClip("Fast");
    AnimationClip& slow = NewClip("Slow");
    AnimationClip& gone = NewClip("Gone");
    AnimationClip& outside = NewClip("Outside");
    AnimatorOverrideController& over = Override(&controller, {
                                                                 {clips[1], &fast},    // both positions of clip 1
                                                                 {clips[1], &slow},    // the first entry decides
                                                                 {clips[2], nullptr},  // a null replacement
                                                                 {clips[3], &gone},    // a destroyed one
                                                                 {&outside, &slow},    // not in the list
                                                             });
    // Taken while the clip exists, since the C++ reference must not be used after the destruction
    // on the next line.
    const int goneID = gone.GetInstanceID();
    Vexel::DestroyObjectHighLevel(&gone, false);
    const int fastID = fast.GetInstanceID();
    EXPECT_EQ(Ids(over.GetOriginalClips()), ClipIds({0, 1, 2, 3, 1}));
    // What is played falls back to the listed clip wherever there is no live replacement: position
    // 0 has no entry, 2 a null one and 3 a destroyed one.
    const std::vector<int> played = {clips[0]->GetInstanceID(), fastID, clips[2]->GetInstanceID(),
                                     clips[3]->GetInstanceID(), fastID};
    EXPECT_EQ(Ids(over.GetAnimationClips()), played);
    // These lists do not fall back. Position 2 gives 0 and position 3 the destroyed clip's ID,
    // while position 0, which has no entry, still gives clip 0.
    const std::vector<int> overriding = {clips[0]->GetInstanceID(), fastID, 0, goneID, fastID};
    EXPECT_EQ(Ids(over.GetOverrideClips()), overriding);
    EXPECT_EQ(Ids(over.GetAnimationClipsToRegister()), overriding);
    // The links go to the clips it puts in that resolve: clip 0, and the
    // fast clip twice.
    const size_t fastUsers = fast.GetUsers().GetSize();
    over.RegisterAnimationClips();
    // Of the five positions, the null and the destroyed one make no link, which leaves 0, 1 and 4.
    EXPECT_EQ(over.GetMotionLinks().GetSize(), 3u);
    EXPECT_EQ(fast.GetUsers().GetSize(), fastUsers + 2);
    EXPECT_EQ(over.StringFromID(Kinetra::crc32("Jump")), "Jump");
    // The override hands out the controller's constant itself, not a copy.
    EXPECT_EQ(over.GetAsset(), controller.GetAsset());
}

TEST_F(AnimatorOverrideControllerTest, AnOverrideOfAnOverridePlaysTheInnermostConstant)
{
    AnimatorController& controller = Generated();
    AnimationClip& fast = NewClip("Fast");
    AnimationClip& faster = NewClip("Faster");
    // The inner override turns the list 0, 1, 2, 3, 4 into fast, 1, 2, 3, 4, and that list is what
    // the outer one takes as its originals.
    AnimatorOverrideController& inner = Override(&controller, {{clips[0], &fast}});
    AnimatorOverrideController& outer = Override(&inner, {{&fast, &faster}, {clips[1], &fast}});
    EXPECT_EQ(Ids(outer.GetOriginalClips()), Ids(inner.GetAnimationClips()));
    // Each level replaces a clip once. Position 0 goes from clip 0 to fast to faster, but the fast
    // clip that the outer override puts in at position 1 is not replaced again by its own first
    // entry.
    const std::vector<int> played = {faster.GetInstanceID(), fast.GetInstanceID(), clips[2]->GetInstanceID(),
                                     clips[3]->GetInstanceID(), clips[4]->GetInstanceID()};
    EXPECT_EQ(Ids(outer.GetAnimationClips()), played);
    EXPECT_EQ(outer.GetAsset(), controller.GetAsset());
    EXPECT_EQ(outer.StringFromID(Kinetra::crc32("Speed")), "Speed");
    // Each is a user of what it references.
    EXPECT_EQ(outer.GetControllerUserNode().GetList(), &inner.GetUsers());
    // The links go one level at a time: the outer override is a user of the inner one, and only
    // the inner one is a user of the controller.
    EXPECT_EQ(inner.GetControllerUserNode().GetList(), &controller.GetUsers());
}

TEST_F(AnimatorOverrideControllerTest, BindingsAreBuiltOnRequestAndDroppedOnAnyChange)
{
    AnimatorController& controller = Generated();
    AnimationClip& fast = NewClip("Fast");
    AnimatorOverrideController& over = Override(&controller, {{clips[0], &fast}});
    // HasAnimationSetBindings only asks, while GetAnimationSetBindings builds what is missing, so
    // the order of these two checks matters.
    EXPECT_FALSE(over.HasAnimationSetBindings()) << "awaking builds nothing";
    ASSERT_NE(over.GetAnimationSetBindings(), nullptr);
    // Building the bindings also linked the clips, one link for each of the five positions.
    EXPECT_EQ(over.GetMotionLinks().GetSize(), 5u);
    // A replacement clip's change drops them.
    fast.AwakeFromLoad(kDefaultAwakeFromLoad);
    // Awaking the clip again counts as a change to it, and the override hears of it as one of the
    // clip's users.
    EXPECT_FALSE(over.HasAnimationSetBindings());
    ASSERT_NE(over.GetAnimationSetBindings(), nullptr);
    // So does the referenced controller's.
    controller.AwakeFromLoad(kDefaultAwakeFromLoad);
    EXPECT_FALSE(over.HasAnimationSetBindings());
    // Built again from the entries as they are then.
    over.GetClips().clear();
    ASSERT_NE(over.GetAnimationSetBindings(), nullptr);
    // With no entries left, the override plays the controller's own five clips.
    EXPECT_EQ(Ids(over.GetAnimationClips()), ClipIds({0, 1, 2, 3, 4}));
    over.ClearAsset();
    EXPECT_FALSE(over.HasAnimationSetBindings());
    // A second clear, with nothing left to drop, must do no harm.
    over.ClearAsset();
    // Destroying the referenced controller leaves it with nothing to play.
    Vexel::DestroyObjectHighLevel(&controller, false);
    // The reference no longer resolves, so the result is the same as for an override that never
    // had a controller.
    EXPECT_EQ(over.GetAsset(), nullptr);
    EXPECT_EQ(over.GetAnimationSetBindings(), nullptr);
}

TEST_F(AnimatorOverrideControllerTest, ALoopOfOverridesPlaysNothingAndSaysSo)
{
    Generated();
    AnimatorOverrideController& a = *NewObject<AnimatorOverrideController>();
    a.SetName("A");
    AnimatorOverrideController& b = *NewObject<AnimatorOverrideController>();
    b.SetName("B");
    // Both references are set before either object is awoken, so the loop is already closed at the
    // first awake.
    a.SetControllerReference(&b);
    b.SetControllerReference(&a);
    // A has an entry, so an empty clip list below comes from the loop and not from a lack of
    // entries.
    a.GetClips().push_back(AnimationClipOverride{PPtr<AnimationClip>(clips[0]), PPtr<AnimationClip>(clips[1])});
    console.lines.clear();
    a.AwakeFromLoad(kDefaultAwakeFromLoad);
    b.AwakeFromLoad(kDefaultAwakeFromLoad);
    // Each override reports the loop once under its own name, although awaking either of them
    // leads through both.
    EXPECT_EQ(console.Count("The AnimatorOverrideController 'A' overrides a loop of override controllers"), 1)
        << ::testing::PrintToString(console.Lines());
    EXPECT_EQ(console.Count("The AnimatorOverrideController 'B' overrides a loop of override controllers"), 1);
    for (AnimatorOverrideController* over : {&a, &b})
    {
        // Each of these queries would follow the reference round and round; they must return empty
        // results instead.
        EXPECT_EQ(over->GetAsset(), nullptr);
        EXPECT_TRUE(over->GetAnimationClips().empty());
        EXPECT_EQ(over->StringFromID(1), "");
        EXPECT_EQ(over->GetAnimationSetBindings(), nullptr);
    }
    // Messages going round the loop end.
    a.NotifyObjectUsers(kDidModifyAnimatorController);
    // One that only references itself is a loop too.
    AnimatorOverrideController& self = *NewObject<AnimatorOverrideController>();
    // The shortest loop has one member, so the check has to count the starting object itself as
    // already visited.
    self.SetName("Self");
    self.SetControllerReference(&self);
    self.AwakeFromLoad(kDefaultAwakeFromLoad);
    EXPECT_EQ(self.GetAsset(), nullptr);
    EXPECT_EQ(console.Count("'Self' overrides a loop"), 1);
}
}
