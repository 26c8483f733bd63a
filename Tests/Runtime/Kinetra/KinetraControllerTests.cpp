// The stored layout of controller constants: a generated two-layer
// controller written, read into a fresh allocator and written again gives
// the same bytes and evaluates as the original; the byte shapes the layout
// fixes; and the consistency check naming the one damaged record.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

#include "Runtime/Kinetra/animation/animationset.h"
#include "Tests/Runtime/Kinetra/ControllerBuilder.h"
#include "Tests/Runtime/Serialize/SerializedFileTestSupport.h"

namespace file_Runtime_Kinetra_KinetraControllerTests
{
using namespace Kinetra;
using namespace Kinetra::animation;

namespace
{
std::vector<uint8_t> Write(ControllerConstant& controller)
{
    return WriteStream([&](StreamedBinaryWrite<false>& transfer) { transfer.Transfer(controller, "m_Controller"); });
}

ControllerConstant* Read(const std::vector<uint8_t>& bytes, memory::ChainedAllocator& alloc, uint32_t* consumed = nullptr)
{
    ControllerConstant* controller = alloc.Construct<ControllerConstant>(4);
    const uint32_t end = ReadStream(bytes, [&](StreamedBinaryRead<false>& transfer) {
        transfer.SetUserData(&alloc);
        transfer.Transfer(*controller, "m_Controller");
    });
    if (consumed != nullptr)
        *consumed = end;
    return controller;
}

uint32_t Word(const std::vector<uint8_t>& bytes, size_t offset)
{
    uint32_t value = 0;
    memcpy(&value, bytes.data() + offset, 4);
    return value;
}

// Runs layer 0's machine for a few frames, pulling the trigger on frame 3,
// and records the state, blend factor and first clip weight per frame.
std::vector<float> Trace(const ControllerConstant& controller)
{
    memory::ChainedAllocator alloc;
    const statemachine::StateMachineConstant& machine = *GetStateMachineConstant(controller, 0);
    ValueArray* values = CreateValueArray(controller.m_Values.Get(), alloc);
    ValueArrayReverseCopy(controller.m_Values.Get(), controller.m_DefaultValues.Get(), controller.m_Values.Get(),
                          values, std::vector<int32_t>{0, 1, 2, 3}.data());
    std::vector<ClipMuscleConstant> clips(ControllerBuilder::kClipCount);
    std::vector<AnimationSetClipEntry> entries(clips.size());
    for (size_t i = 0; i < clips.size(); ++i)
    {
        clips[i].m_StopTime = 1.0f + float(i);
        entries[i].m_ClipConstant = &clips[i];
    }
    AnimationSet set;
    set.m_ClipCount = uint32_t(entries.size());
    set.m_ClipEntries = entries.data();
    statemachine::StateMachineMemory* memory = statemachine::CreateStateMachineMemory(machine, alloc);
    statemachine::StateMachineWorkspace* workspace = statemachine::CreateStateMachineWorkspace(machine, 4, alloc);
    statemachine::StateMachineOutput* output = statemachine::CreateStateMachineOutput(machine, 4, alloc);
    workspace->m_ValuesConstant = controller.m_Values.Get();
    statemachine::StateJumpRequest jump;
    std::vector<float> trace;
    for (int frame = 0; frame < 8; ++frame)
    {
        values->m_BoolValues[0] = frame == 3;
        statemachine::StateMachineInput input;
        input.m_DeltaTime = 0.25f;
        input.m_Values = values;
        input.m_StateJump = &jump;
        statemachine::EvaluateStateMachine(machine, input, *output, *memory, *workspace, &set);
        trace.push_back(float(memory->m_CurrentStateIndex));
        trace.push_back(output->m_BlendFactor);
        trace.push_back(output->m_CurrentState.m_NormalizedTime);
        const statemachine::MotionSetBlend& blend = output->m_CurrentState.m_MotionSetBlends[0];
        trace.push_back(blend.m_Count > 0 ? blend.m_Weight[0] + 10.0f * float(blend.m_ClipIndex[0]) : -1.0f);
    }
    return trace;
}
}

TEST(KinetraController, GeneratedControllerRoundTrips)
{
    memory::ChainedAllocator source;
    ControllerConstant* original = ControllerBuilder::Generate(source);
    ASSERT_EQ(FindControllerDamage(*original, ControllerBuilder::kClipCount), nullptr);
    const std::vector<uint8_t> bytes = Write(*original);

    memory::ChainedAllocator target;
    uint32_t consumed = 0;
    ControllerConstant* copy = Read(bytes, target, &consumed);
    EXPECT_EQ(consumed, bytes.size());
    EXPECT_EQ(Write(*copy), bytes);
    EXPECT_EQ(FindControllerDamage(*copy, ControllerBuilder::kClipCount), nullptr);

    ASSERT_EQ(copy->m_LayerCount, 2u);
    const LayerConstant& layer1 = *GetLayerConstant(*copy, 1);
    EXPECT_EQ(layer1.m_LayerBlendingMode, kLayerBlendingModeAdditive);
    EXPECT_EQ(layer1.m_DefaultWeight, 0.5f);
    ASSERT_EQ(layer1.m_SkeletonMask->m_Count, 2u);
    EXPECT_EQ(layer1.m_SkeletonMask->m_Data.Get()[1].m_Weight, 0.5f);
    EXPECT_EQ(GetLayerConstant(*copy, 0)->m_BodyMask.word1, human::HumanPoseMask::Full().word1);
    EXPECT_EQ(copy->m_DefaultValues->m_FloatValues[0], 0.5f);
    EXPECT_TRUE(copy->m_DefaultValues->m_BoolValues[1]);
    const statemachine::StateMachineConstant& machine = *GetStateMachineConstant(*copy, 0);
    EXPECT_EQ(statemachine::GetStateIndex(machine, crc32("Base.Jump")), 1);
    // Nothing of the copy points into the source's memory.
    EXPECT_NE(GetLayerConstant(*copy, 1), GetLayerConstant(*original, 1));

    // The copy plays as the original: Locomotion, the trigger, Jump.
    const std::vector<float> expected = Trace(*original);
    EXPECT_EQ(Trace(*copy), expected);
    EXPECT_EQ(expected[4 * 7], 1.0f);  // in Jump by the last frame
}

TEST(KinetraController, EmptyConstantAndRecordShapes)
{
    ControllerConstant empty;
    const std::vector<uint8_t> bytes = Write(empty);
    // Layer and machine counts, the parameter count, six default counts.
    ASSERT_EQ(bytes.size(), 36u);
    for (size_t i = 0; i < bytes.size(); i += 4)
        EXPECT_EQ(Word(bytes, i), 0u) << i;
    memory::ChainedAllocator alloc;
    ControllerConstant* read = Read(bytes, alloc);
    EXPECT_EQ(read->m_LayerCount, 0u);
    ASSERT_NE(read->m_Values.Get(), nullptr);
    EXPECT_EQ(read->m_Values->m_Count, 0u);
    ASSERT_NE(read->m_DefaultValues.Get(), nullptr);
    EXPECT_EQ(read->m_DefaultValues->m_ScaleValues.count, 0u);

    // A node without blend data still carries both records.
    BlendTreeNodeConstant node;
    EXPECT_EQ(WriteValue(node).size(), 3 * 4 + 4 + 4 + 5 * 4 + 4 * 4 + 4u);
    EXPECT_EQ(node.m_BlendEventID, 0xffffffffu);

    // The two per-motion-set lists each carry the count.
    memory::ChainedAllocator states;
    statemachine::StateConstant* state = ControllerBuilder::State(states, "S", nullptr, {7, 8}, 2);
    const std::vector<uint8_t> stateBytes = WriteValue(*state);
    EXPECT_EQ(Word(stateBytes, 0), 0u);   // transitions
    EXPECT_EQ(Word(stateBytes, 4), 1u);   // index count
    EXPECT_EQ(Word(stateBytes, 8), 0u);   // index 0
    EXPECT_EQ(Word(stateBytes, 12), 1u);  // leaf count
    EXPECT_EQ(Word(stateBytes, 16), 2u);  // ids of leaf info 0
    EXPECT_EQ(Word(stateBytes, 28), 2u);  // its index offset
}

TEST(KinetraController, BooleanDefaultsAlignTheFollowingField)
{
    for (uint32_t bools = 1; bools <= 5; ++bools)
    {
        memory::ChainedAllocator alloc;
        ValueArray values;
        values.m_BoolValues.count = bools;
        values.m_BoolValues.data = alloc.ConstructArray<bool>(bools, 1);
        values.m_BoolValues[bools - 1] = true;
        values.m_IntValues.count = 1;
        values.m_IntValues.data = alloc.ConstructArray<int32_t>(1, 4);
        values.m_IntValues[0] = 77;
        const std::vector<uint8_t> bytes = WriteValue(values);
        const size_t intCount = 4 + (bools + 3) / 4 * 4;
        EXPECT_EQ(Word(bytes, intCount), 1u) << bools;
        EXPECT_EQ(Word(bytes, intCount + 4), 77u) << bools;
        ValueArray read;
        ReadStream(bytes, [&](StreamedBinaryRead<false>& transfer) {
            transfer.SetUserData(&alloc);
            transfer.Transfer(read, "value");
        });
        ASSERT_EQ(read.m_BoolValues.count, bools);
        EXPECT_TRUE(read.m_BoolValues[bools - 1]);
        EXPECT_EQ(read.m_IntValues[0], 77);
    }
}

TEST(KinetraController, DamageNamesTheBadRecord)
{
    using Damage = std::function<void(ControllerConstant&)>;
    auto machine = [](ControllerConstant& c, uint32_t i) { return c.m_StateMachineArray.Get()[i].Get(); };
    auto state = [&](ControllerConstant& c, uint32_t m, uint32_t s) {
        return machine(c, m)->m_StateConstantArray.Get()[s].Get();
    };
    auto tree = [&](ControllerConstant& c) { return state(c, 0, 0)->m_BlendTreeConstantArray.Get()[0].Get(); };
    struct Case
    {
        const char* name;
        Damage damage;
        const char* found;
    };
    const Case cases[] = {
        {"layer machine", [&](ControllerConstant& c) { c.m_LayerArray.Get()[1]->m_StateMachineIndex = 2; },
         "state machine the controller does not have"},
        {"layer motion set", [&](ControllerConstant& c) { c.m_LayerArray.Get()[0]->m_StateMachineMotionSetIndex = 1; },
         "motion set"},
        {"layer weight", [&](ControllerConstant& c) { c.m_LayerArray.Get()[0]->m_DefaultWeight = NAN; },
         "weight is not a number"},
        {"default state", [&](ControllerConstant& c) { machine(c, 1)->m_DefaultState = 1; }, "default state"},
        {"destination", [&](ControllerConstant& c) {
             state(c, 0, 1)->m_TransitionConstantArray.Get()[0]->m_DestinationState = 5;
         }, "transition to a state"},
        {"duration", [&](ControllerConstant& c) {
             state(c, 0, 0)->m_TransitionConstantArray.Get()[0]->m_TransitionDuration = INFINITY;
         }, "duration or offset"},
        {"exit time", [&](ControllerConstant& c) {
             state(c, 0, 1)->m_TransitionConstantArray.Get()[0]->m_ConditionConstantArray.Get()[0]->m_ExitTime = NAN;
         }, "exit time"},
        {"speed", [&](ControllerConstant& c) { state(c, 1, 0)->m_Speed = NAN; }, "speed"},
        {"counts differ", [&](ControllerConstant& c) { state(c, 0, 0)->m_LeafInfoCount = 0; }, "differ in length"},
        {"tree index", [&](ControllerConstant& c) { state(c, 0, 1)->m_BlendTreeConstantIndexArray.Get()[0] = 3; },
         "blend tree it does not have"},
        {"clips past the list", [&](ControllerConstant& c) { state(c, 1, 0)->m_LeafInfoArray.Get()[0].m_IndexOffset = 5; },
         "past the controller's clip list"},
        {"child loops back", [&](ControllerConstant& c) { tree(c)->m_NodeArray.Get()[0]->m_ChildIndices.Get()[2] = 0; },
         "child is not a later node"},
        {"child past the tree", [&](ControllerConstant& c) { tree(c)->m_NodeArray.Get()[0]->m_ChildIndices.Get()[2] = 9; },
         "child is not a later node"},
        {"thresholds", [&](ControllerConstant& c) {
             tree(c)->m_NodeArray.Get()[0]->m_Blend1dData->m_ChildThresholdArray.Get()[1] = 5.0f;
         }, "ascending"},
        {"threshold count", [&](ControllerConstant& c) { tree(c)->m_NodeArray.Get()[0]->m_Blend1dData->m_ChildCount = 2; },
         "thresholds do not match"},
        {"parameter slot", [&](ControllerConstant& c) { c.m_Values->m_ValueArray.Get()[3].m_Index = 2; },
         "default value"},
        {"motion sets", [&](ControllerConstant& c) { machine(c, 0)->m_MotionSetCount = 0x40000000; },
         "more motion sets"},
        {"motion set lists", [&](ControllerConstant& c) { machine(c, 1)->m_MotionSetCount = 2; },
         "does not match its machine's motion sets"},
        {"parameter kind", [&](ControllerConstant& c) { c.m_Values->m_ValueArray.Get()[0].m_Type = 42; }, "unknown kind"},
    };
    for (const Case& c : cases)
    {
        memory::ChainedAllocator alloc;
        ControllerConstant* controller = ControllerBuilder::Generate(alloc);
        c.damage(*controller);
        const char* found = FindControllerDamage(*controller, ControllerBuilder::kClipCount);
        ASSERT_NE(found, nullptr) << c.name;
        EXPECT_NE(std::strstr(found, c.found), nullptr) << c.name << ": " << found;
    }
    // A stream cut short reads as a smaller constant, never a count without
    // its array.
    memory::ChainedAllocator source;
    std::vector<uint8_t> bytes = Write(*ControllerBuilder::Generate(source));
    for (size_t cut : {bytes.size() / 3, bytes.size() / 2, bytes.size() - 4})
    {
        std::vector<uint8_t> shorter(bytes.begin(), bytes.begin() + cut);
        memory::ChainedAllocator alloc;
        ControllerConstant* read = Read(shorter, alloc);
        for (uint32_t i = 0; i < read->m_StateMachineCount; ++i)
            EXPECT_NE(read->m_StateMachineArray.Get()[i].Get(), nullptr);
        (void)FindControllerDamage(*read, ControllerBuilder::kClipCount);
    }
}
}
