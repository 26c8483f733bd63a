// Controller assets through their stored layout: a generated two-layer
// controller round-trips with its name table and clip list and links its
// clips when awoken; an empty one has the layout's byte count; every kind
// of damage loads an empty controller with a message naming it, and the
// controller read next is whole.
#include <cstring>
#include <functional>

#include "Runtime/Animation/AnimatorController.h"
#include "Runtime/Serialize/TransferFunctions/TypeTree.h"
#include "Tests/Runtime/Animation/AnimationTestSupport.h"
#include "Tests/Runtime/Kinetra/ControllerBuilder.h"
#include "Tests/Support/StoredObjectStreams.h"

namespace file_Runtime_Animation_AnimatorControllerTests
{
using namespace AnimationTest;
using Kinetra::animation::ControllerConstant;

class AnimatorControllerTest : public AnimationFixture
{
protected:
    void RegisterTestClasses() override
    {
        AnimationFixture::RegisterTestClasses();
        RegisterAnimatorControllerClasses();
    }

    // The generated controller with five clips and three names.
    AnimatorController& Generated(const std::function<void(ControllerConstant&)>& damage = nullptr)
    {
        AnimatorController& controller = *NewObject<AnimatorController>();
        controller.SetName("Rider");
        ControllerConstant* constant = ControllerBuilder::Generate(controller.GetAllocator());
        if (damage)
            damage(*constant);
        controller.SetController(constant);
        controller.SetControllerSize(8192);
        controller.GetTOS()[Kinetra::crc32("Speed")] = "Speed";
        controller.GetTOS()[Kinetra::crc32("Locomotion")] = "Locomotion";
        controller.GetTOS()[Kinetra::crc32("Jump")] = "Jump";
        if (clips.empty())
            for (int i = 0; i < 5; ++i)
                clips.push_back(&NewClip("Clip" + std::to_string(i)));
        for (AnimationClip* clip : clips)
            controller.GetClipList().push_back(PPtr<AnimationClip>(clip));
        return controller;
    }

    AnimatorController& ReadBack(const std::vector<uint8_t>& bytes)
    {
        AnimatorController& copy = *NewObject<AnimatorController>();
        ReadStoredObject(bytes, copy);
        copy.AwakeFromLoad(kDefaultAwakeFromLoad);
        return copy;
    }

    std::vector<AnimationClip*> clips;
};

TEST_F(AnimatorControllerTest, GeneratedControllerRoundTrips)
{
    AnimatorController& controller = Generated();
    const std::vector<uint8_t> bytes = WriteStoredObject(controller);
    AnimatorController& copy = ReadBack(bytes);
    EXPECT_EQ(WriteStoredObject(copy), bytes);
    EXPECT_EQ(console.Count("is damaged"), 0) << ::testing::PrintToString(console.Lines());

    ControllerConstant* constant = copy.GetAsset();
    ASSERT_NE(constant, nullptr);
    EXPECT_NE(constant, controller.GetAsset());
    EXPECT_EQ(constant->m_LayerCount, 2u);
    EXPECT_EQ(constant->m_StateMachineCount, 2u);
    EXPECT_EQ(Kinetra::animation::GetLayerConstant(*constant, 1)->m_DefaultWeight, 0.5f);
    // The constant sits in the block reserved to its stored size.
    EXPECT_EQ(copy.GetAllocator().GetBlockCount(), 1);
    EXPECT_EQ(copy.GetAllocator().GetBlockCapacity(0), 8192u);

    EXPECT_EQ(copy.StringFromID(Kinetra::crc32("Jump")), "Jump");
    EXPECT_EQ(copy.StringFromID(12345), "");
    const std::vector<PPtr<AnimationClip>> list = copy.GetAnimationClips();
    ASSERT_EQ(list.size(), 5u);
    for (size_t i = 0; i < list.size(); ++i)
        EXPECT_EQ(list[i].GetInstanceID(), clips[i]->GetInstanceID()) << i;
    // Awake linked the controller with each of its clips.
    EXPECT_EQ(copy.GetMotionLinks().GetSize(), 5u);
    EXPECT_GE(clips[2]->GetUsers().GetSize(), 1u);
}

TEST_F(AnimatorControllerTest, OlderFieldNamesAreAccepted)
{
    const bool ownsRegistry = GetAllowNameConversions() == nullptr;
    if (ownsRegistry)
        InitializeGlobalNameConversion();
    Kinetra::animation::ControllerConstant::InitializeClass();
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
    const size_t before = clips[1]->GetUsers().GetSize();
    controller.AwakeFromLoad(kDefaultAwakeFromLoad);
    controller.AwakeFromLoad(kDefaultAwakeFromLoad);
    EXPECT_EQ(controller.GetMotionLinks().GetSize(), 5u);
    EXPECT_EQ(clips[1]->GetUsers().GetSize(), before + 1);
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
    const std::vector<uint8_t> bytes = WriteStoredObject(controller);
    // Name 8, size 4, two array counts, the parameter count, six default
    // counts, the name table and clip counts.
    EXPECT_EQ(bytes.size(), 56u);
    AnimatorController& copy = ReadBack(bytes);
    ASSERT_NE(copy.GetAsset(), nullptr);
    EXPECT_EQ(copy.GetAsset()->m_LayerCount, 0u);
    EXPECT_TRUE(copy.GetAnimationClips().empty());
    EXPECT_EQ(console.Count("is damaged"), 0);
}

TEST_F(AnimatorControllerTest, DamagedControllersLoadEmptyWithAMessage)
{
    auto machine = [](ControllerConstant& c, uint32_t i) { return c.m_StateMachineArray.Get()[i].Get(); };
    auto state = [&](ControllerConstant& c, uint32_t m, uint32_t s) {
        return machine(c, m)->m_StateConstantArray.Get()[s].Get();
    };
    struct Case
    {
        const char* name;
        std::function<void(ControllerConstant&)> damageConstant;
        std::function<void(std::vector<uint8_t>&)> damageBytes;
        const char* message;
    };
    const Case cases[] = {
        {"destination", [&](ControllerConstant& c) {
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
             const int32_t huge = 0x3FFFFFFF;
             std::memcpy(bytes.data() + 16, &huge, 4);
         },
         "counts beyond the stored bytes"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        console.lines.clear();
        std::vector<uint8_t> bytes = WriteStoredObject(Generated(c.damageConstant));
        if (c.damageBytes)
            c.damageBytes(bytes);
        AnimatorController& copy = ReadBack(bytes);
        ASSERT_NE(copy.GetAsset(), nullptr);
        EXPECT_EQ(copy.GetAsset()->m_LayerCount, 0u);
        EXPECT_EQ(copy.GetAsset()->m_StateMachineCount, 0u);
        EXPECT_TRUE(copy.GetAnimationClips().empty());
        EXPECT_EQ(copy.StringFromID(Kinetra::crc32("Jump")), "");
        EXPECT_EQ(1, console.Count("AnimatorController 'Rider' is damaged")) << ::testing::PrintToString(console.Lines());
        EXPECT_EQ(1, console.Count(c.message)) << ::testing::PrintToString(console.Lines());
        // The controller read next is whole.
        AnimatorController& good = ReadBack(WriteStoredObject(Generated()));
        EXPECT_EQ(good.GetAsset()->m_LayerCount, 2u);
    }
    // A size hint far beyond the stored bytes reserves nothing of its own.
    console.lines.clear();
    AnimatorController& huge = Generated();
    huge.SetControllerSize(0x7FFFFFFF);
    AnimatorController& copy = ReadBack(WriteStoredObject(huge));
    EXPECT_EQ(copy.GetAsset()->m_LayerCount, 2u);
    EXPECT_LT(copy.GetAllocator().GetBlockCapacity(0), 1u << 20);
}
}
