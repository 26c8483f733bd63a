// State machines frame by frame against hand values: exit times with and
// without overshoot, conditions of every mode, interruptions by priority
// (and none for atomic transitions and jumps), self transitions, triggers
// consumed when their transition completes, jumps, speed and the clips a
// state lists.
#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <string>
#include <vector>

#include "Runtime/Kinetra/animation/animationset.h"
#include "Runtime/Kinetra/generic/crc32.h"
#include "Runtime/Kinetra/generic/memory.h"
#include "Runtime/Kinetra/statemachine/statemachine.h"

namespace file_Runtime_Kinetra_KinetraStateMachineTests
{
using namespace Kinetra;
using namespace Kinetra::statemachine;
using animation::BlendTreeConstant;
using animation::BlendTreeNodeConstant;

namespace
{
// One animator parameter of a test machine: the constructor hashes the name into an id, and the
// type decides which value array the parameter gets a slot in.
struct Parameter
{
    const char* name;
    uint32_t type;
};

// States of one single-clip blend tree each (clip id 100 + state, slot =
// state), transitions and conditions added by name, parameters by kind.
struct Machine
{
    // Declared first and so destroyed last: the destructor still hands it the memory, workspace
    // and output that Build created from it.
    memory::ChainedAllocator alloc;
    // The constants point at one another, so they live in deques: adding at the end of a deque
    // leaves the addresses of earlier elements valid, whereas a growing vector could move them.
    std::deque<BlendTreeNodeConstant> leaves;
    std::deque<OffsetPtr<BlendTreeNodeConstant>> nodePointers;
    std::deque<BlendTreeConstant> trees;
    std::deque<OffsetPtr<BlendTreeConstant>> treePointers;
    std::deque<int32_t> treeIndex;
    std::deque<uint32_t> leafIds;
    std::deque<LeafInfoConstant> leafInfo;
    std::deque<StateConstant> states;
    // A plain vector is enough here, because Build sizes it once before it takes data().
    std::vector<OffsetPtr<StateConstant>> statePointers;
    std::deque<ConditionConstant> conditions;
    // Each inner list gets its full size when it is created and never grows, so the data() stored
    // in its transition stays valid.
    std::deque<std::vector<OffsetPtr<ConditionConstant>>> conditionLists;
    std::deque<TransitionConstant> transitions;
    // One list per source state, in the order of the Transition calls. These lists still grow
    // while a test adds transitions, so their data() is taken only in Build. The position in a
    // list is the transition's index, and a lower index has priority.
    std::deque<std::vector<OffsetPtr<TransitionConstant>>> transitionLists;
    std::vector<OffsetPtr<TransitionConstant>> anyState;
    StateMachineConstant constant;

    std::vector<Parameter> parameters;
    ValueArrayConstant* valuesConstant = nullptr;
    ValueArray* values = nullptr;
    std::vector<animation::ClipMuscleConstant> clips;
    std::vector<animation::AnimationSetClipEntry> entries;
    animation::AnimationSet set;
    // These stay null until Build. The condition test never calls it and evaluates single
    // transitions directly.
    StateMachineMemory* memory = nullptr;
    StateMachineWorkspace* workspace = nullptr;
    StateMachineOutput* output = nullptr;
    // Indexed by bool slot, which triggers share. Build makes eight of them, so bools and triggers
    // together must not exceed eight.
    bool* resetFlags = nullptr;
    // Every Step passes this request, but a test must also set m_ActiveGotoState in the memory for
    // a jump to start.
    StateJumpRequest jump;

    // Makes one state per clip length, so the number of lengths is the number of states. The
    // states exist as soon as this returns, and a test may change their speed or mirror flag
    // before Build.
    Machine(std::vector<float> clipLengths, std::vector<Parameter> params)
        : transitionLists(clipLengths.size()), parameters(std::move(params)), clips(clipLengths.size()),
          entries(clipLengths.size())
    {
        for (size_t s = 0; s < clipLengths.size(); ++s)
        {
            leaves.emplace_back();
            leaves.back().m_ClipID = uint32_t(100 + s);
            // The same for every leaf, so states differ in length only through the stop time of
            // their clip.
            leaves.back().m_Duration = 1.0f;
            nodePointers.emplace_back();
            nodePointers.back() = &leaves.back();
            trees.emplace_back();
            trees.back().m_NodeCount = 1;
            trees.back().m_NodeArray = &nodePointers.back();
            treePointers.emplace_back();
            treePointers.back() = &trees.back();
            treeIndex.push_back(0);
            leafIds.push_back(uint32_t(100 + s));
            leafInfo.emplace_back();
            leafInfo.back().m_Count = 1;
            leafInfo.back().m_IDArray = &leafIds.back();
            // Where this state's leaf begins in the clip slots of the animation set. With one leaf
            // per state it equals the state index, so state 1 reports clip index 1 and not clip id
            // 101.
            leafInfo.back().m_IndexOffset = uint32_t(s);
            states.emplace_back();
            StateConstant& state = states.back();
            // Names and paths get separate ranges, so a lookup by either id is unambiguous: 1001
            // and 2001 both mean state 1.
            state.m_NameID = uint32_t(1000 + s);
            state.m_PathID = uint32_t(2000 + s);
            state.m_BlendTreeConstantIndexCount = 1;
            state.m_BlendTreeConstantIndexArray = &treeIndex.back();
            state.m_LeafInfoCount = 1;
            state.m_LeafInfoArray = &leafInfo.back();
            state.m_BlendTreeCount = 1;
            state.m_BlendTreeConstantArray = &treePointers.back();
            clips[s].m_StartTime = 0.0f;
            clips[s].m_StopTime = clipLengths[s];
            entries[s].m_ClipConstant = &clips[s];
        }
        set.m_ClipCount = uint32_t(entries.size());
        set.m_ClipEntries = entries.data();
        // One constant of every kind: ids by name, slots per kind.
        valuesConstant = CreateValueArrayConstant(kFloatType, uint32_t(parameters.size()), alloc);
        // Next free slot for each type, indexed by the type's own value, which therefore has to
        // stay below 16.
        uint32_t slots[16] = {};
        for (size_t i = 0; i < parameters.size(); ++i)
        {
            ValueConstant& v = valuesConstant->m_ValueArray.Get()[i];
            v.m_ID = crc32(parameters[i].name);
            v.m_Type = parameters[i].type;
            const uint32_t kind = v.m_Type == kTriggerType ? kBoolType : v.m_Type;
            v.m_Index = slots[kind]++;
        }
        values = CreateValueArray(valuesConstant, alloc);
    }
    // The body runs before any member is destroyed, so the allocator and the constants are still
    // there for these calls.
    ~Machine()
    {
        DestroyStateMachineOutput(output, alloc);
        DestroyStateMachineWorkspace(workspace, alloc);
        DestroyStateMachineMemory(memory, alloc);
    }

    // Adds a condition and returns a reference that stays valid while more are added. A null
    // parameter gives event id 0, as used for the exit time conditions (mode 5), which read no
    // parameter.
    ConditionConstant& Condition(uint32_t mode, const char* parameter, float threshold = 0.0f, float exitTime = 0.0f)
    {
        conditions.emplace_back();
        ConditionConstant& c = conditions.back();
        c.m_ConditionMode = mode;
        c.m_EventID = parameter != nullptr ? crc32(parameter) : 0;
        c.m_EventThreshold = threshold;
        c.m_ExitTime = exitTime;
        return c;
    }
    // Adds a transition; a negative source puts it among the any-state transitions. The order of
    // calls sets the priority within a list. The returned reference lets a test set flags such as
    // m_Atomic or m_CanTransitionToSelf afterwards. Call it before Build, which copies the list
    // sizes.
    TransitionConstant& Transition(int from, uint32_t to, float duration, std::vector<ConditionConstant*> list,
                                   float offset = 0.0f)
    {
        transitions.emplace_back();
        TransitionConstant& t = transitions.back();
        t.m_DestinationState = to;
        t.m_TransitionDuration = duration;
        t.m_TransitionOffset = offset;
        // Set explicitly, so a transition can be interrupted unless a test makes it atomic.
        t.m_Atomic = false;
        conditionLists.emplace_back(list.size());
        for (size_t i = 0; i < list.size(); ++i)
            conditionLists.back()[i] = list[i];
        t.m_ConditionConstantCount = uint32_t(list.size());
        t.m_ConditionConstantArray = conditionLists.back().data();
        // The comma joins the append and the assignment into one statement, so both belong to the
        // unbraced branch.
        if (from < 0)
            anyState.emplace_back(), anyState.back() = &t;
        else
            transitionLists[from].emplace_back(), transitionLists[from].back() = &t;
        return t;
    }
    // Links the collected parts into the constant and creates the runtime objects from it. Call it
    // once, after the last Transition and before the first Step: it stores the data() and size of
    // lists that a later addition could move or outgrow.
    void Build()
    {
        statePointers.resize(states.size());
        for (size_t s = 0; s < states.size(); ++s)
        {
            statePointers[s] = &states[s];
            states[s].m_TransitionConstantCount = uint32_t(transitionLists[s].size());
            states[s].m_TransitionConstantArray = transitionLists[s].data();
        }
        constant.m_StateConstantCount = uint32_t(states.size());
        constant.m_StateConstantArray = statePointers.data();
        constant.m_AnyStateTransitionConstantCount = uint32_t(anyState.size());
        constant.m_AnyStateTransitionConstantArray = anyState.data();
        constant.m_MotionSetCount = 1;
        memory = CreateStateMachineMemory(constant, alloc);
        workspace = CreateStateMachineWorkspace(constant, 4, alloc);
        output = CreateStateMachineOutput(constant, 4, alloc);
        workspace->m_ValuesConstant = valuesConstant;
        resetFlags = alloc.ConstructArray<bool>(8, 1);
        // The workspace receives the address of the member pointer, not of the array, so this
        // Machine must stay in place while it is in use.
        workspace->m_TriggerResetFlagsRef = &resetFlags;
    }
    // Runs one frame of dt seconds. Parameter values carry over from frame to frame, and nothing
    // here applies the reset flags, so a trigger set by a test stays set.
    void Step(float dt)
    {
        StateMachineInput input;
        input.m_DeltaTime = dt;
        input.m_Values = values;
        input.m_StateJump = &jump;
        EvaluateStateMachine(constant, input, *output, *memory, *workspace, &set);
    }
    void SetFloat(const char* name, float value) { values->m_FloatValues[Slot(name)] = value; }
    void SetBool(const char* name, bool value) { values->m_BoolValues[Slot(name)] = value; }
    void SetInt(const char* name, int32_t value) { values->m_IntValues[Slot(name)] = value; }
    // The name must be one of those given to the constructor, as the index found is used directly.
    // The slot counts within its own kind, so each setter has to match the parameter's type.
    uint32_t Slot(const char* name)
    {
        return valuesConstant->m_ValueArray.Get()[FindValueIndex(valuesConstant, crc32(name))].m_Index;
    }
};
}

TEST(KinetraStateMachine, ExitTimesAndConditions)
{
    Machine m({1.0f}, {{"F", kFloatType}, {"I", kInt32Type}, {"B", kBoolType}, {"T", kTriggerType}});
    m.SetFloat("F", 0.5f);
    m.SetInt("I", 3);
    m.SetBool("B", true);
    TransitionMemory memory;
    memory.m_ValuesConstant = m.valuesConstant;
    struct Case
    {
        uint32_t mode;
        const char* parameter;
        float threshold;
        float exitTime;
        float previous, current;
        bool passes;
        float overshoot;
    };
    // An exit time of 0.9 comes round in every loop: going from 1.85 to 2.05 passes 1.9 and
    // overshoots by 0.15. The start of the interval is excluded, so 0.9 to 0.95 does not pass. An
    // exit time of 1.5 counts once, at 1.5 and not again at 2.5. Modes 3 and 4 compare strictly,
    // so 0.5 is not greater than 0.5. Modes 6 and 7 are tried on the int 3, and equality fails on
    // a float even when the values match. T was never set and reads as false. Modes 0 and 8 never
    // pass.
    const Case cases[] = {
        {5, nullptr, 0, 0.9f, 0.85f, 0.95f, true, 0.05f}, {5, nullptr, 0, 0.9f, 1.85f, 2.05f, true, 0.15f},
        {5, nullptr, 0, 0.9f, 0.5f, 0.6f, false, 0},      {5, nullptr, 0, 0.9f, 0.9f, 0.95f, false, 0},
        {5, nullptr, 0, 1.5f, 1.4f, 1.6f, true, 0.1f},     {5, nullptr, 0, 1.5f, 2.4f, 2.6f, false, 0},
        {1, "B", 0, 0, 0, 0, true, 0},    {2, "B", 0, 0, 0, 0, false, 0},  {1, "T", 0, 0, 0, 0, false, 0},
        {2, "T", 0, 0, 0, 0, true, 0},    {3, "F", 0.4f, 0, 0, 0, true, 0}, {3, "F", 0.5f, 0, 0, 0, false, 0},
        {4, "F", 0.6f, 0, 0, 0, true, 0}, {3, "I", 2.5f, 0, 0, 0, true, 0}, {4, "I", 2.5f, 0, 0, 0, false, 0},
        {6, "I", 3.0f, 0, 0, 0, true, 0}, {7, "I", 3.0f, 0, 0, 0, false, 0}, {6, "F", 0.5f, 0, 0, 0, false, 0},
        {3, "B", 0.0f, 0, 0, 0, false, 0}, {1, "F", 0, 0, 0, 0, false, 0}, {1, "Missing", 0, 0, 0, 0, false, 0},
        {0, "B", 0, 0, 0, 0, false, 0},   {8, "B", 0, 0, 0, 0, false, 0},
    };
    for (const Case& c : cases)
    {
        ConditionConstant& condition = m.Condition(c.mode, c.parameter, c.threshold, c.exitTime);
        TransitionConstant& transition = m.Transition(0, 0, 0.0f, {&condition});
        TransitionInput input;
        input.m_Values = m.values;
        input.m_CurrentTime = c.current;
        input.m_PreviousTime = c.previous;
        // Fresh for each case, so no overshoot from an earlier one can satisfy the check below.
        TransitionOutput output;
        EvaluateTransition(transition, input, output, memory);
        EXPECT_EQ(output.m_Passed, c.passes) << "mode " << c.mode << " " << (c.parameter ? c.parameter : "");
        if (c.passes)
        {
            EXPECT_NEAR(output.m_ExitTimeOvershoot, c.overshoot, 1e-5f) << "mode " << c.mode;
        }
    }
    // No conditions: never; a failing condition after an exit time stops it.
    TransitionConstant& none = m.Transition(0, 0, 0.0f, {});
    TransitionInput input;
    input.m_Values = m.values;
    TransitionOutput output;
    EvaluateTransition(none, input, output, memory);
    EXPECT_FALSE(output.m_Passed);
    // The times set below pass 0.9 just as in the first table row, so only the second condition
    // can fail: mode 2 wants B false, and B is true.
    TransitionConstant& both = m.Transition(0, 0, 0.0f, {&m.Condition(5, nullptr, 0, 0.9f), &m.Condition(2, "B")});
    input.m_PreviousTime = 0.85f;
    input.m_CurrentTime = 0.95f;
    EvaluateTransition(both, input, output, memory);
    EXPECT_FALSE(output.m_Passed);
}

TEST(KinetraStateMachine, ExitTimeTransitionFrameByFrame)
{
    // A (2 s) to B (1 s) at 0.75 of A, over half of A, entering B at 0.25.
    Machine m({2.0f, 1.0f}, {});
    m.Transition(0, 1, 0.5f, {&m.Condition(5, nullptr, 0, 0.75f)}, 0.25f);
    m.Build();
    struct Frame
    {
        uint32_t current;
        bool inTransition;
        float blend;
        float currentTime;
        float nextTime;
    };
    // A step of 0.5 s is 0.25 of A and 0.5 of B. In the third frame A lands exactly on 0.75, which
    // counts as reached with no overshoot, so the blend is 0 and B stands at its offset. Next, A
    // is at 1.0 and the blend is (1.0 - 0.75) / 0.5 = 0.5. In the fifth frame the blend reaches 1
    // and B becomes current; both states are then at 1.25. Times are not wrapped at 1, so B goes
    // on to 1.75.
    const Frame frames[] = {
        {0, false, 0.0f, 0.25f, 0.0f}, {0, false, 0.0f, 0.5f, 0.0f}, {0, true, 0.0f, 0.75f, 0.25f},
        {0, true, 0.5f, 1.0f, 0.75f},  {1, false, 1.0f, 1.25f, 1.25f}, {1, false, 0.0f, 1.75f, 0.0f},
    };
    int index = 0;
    for (const Frame& f : frames)
    {
        m.Step(0.5f);
        EXPECT_EQ(m.memory->m_CurrentStateIndex, f.current) << "frame " << index;
        EXPECT_EQ(m.memory->m_InTransition, f.inTransition) << "frame " << index;
        EXPECT_FLOAT_EQ(m.output->m_BlendFactor, f.blend) << "frame " << index;
        EXPECT_FLOAT_EQ(m.output->m_CurrentState.m_NormalizedTime, f.currentTime) << "frame " << index;
        // Zero marks a frame in which the next state's time is not checked.
        if (f.nextTime != 0.0f)
        {
            EXPECT_FLOAT_EQ(m.output->m_NextState.m_NormalizedTime, f.nextTime) << "frame " << index;
        }
        ++index;
    }
    // The state lists its clip: slot of the leaf, full weight.
    const MotionSetBlend& blend = m.output->m_CurrentState.m_MotionSetBlends[0];
    ASSERT_EQ(blend.m_Count, 1u);
    // B's slot in the animation set, which is its leaf offset.
    EXPECT_EQ(blend.m_ClipIndex[0], 1u);
    EXPECT_EQ(blend.m_Weight[0], 1.0f);
    EXPECT_EQ(m.memory->m_MotionSetAutoWeightArray.Get()[0], 1.0f);
}

TEST(KinetraStateMachine, ExitTimeOvershootCarriesIntoTheTransition)
{
    Machine m({2.0f, 1.0f}, {});
    m.Transition(0, 1, 0.5f, {&m.Condition(5, nullptr, 0, 0.75f)}, 0.25f);
    m.Build();
    for (int i = 0; i < 3; ++i)
        m.Step(0.6f);  // 0.3, 0.6, 0.9 of A
    ASSERT_TRUE(m.memory->m_InTransition);
    // A ends at 0.9, which is 0.15 past the exit time, and the transition lasts 0.5 of A, so the
    // blend is already 0.3 in its first frame.
    EXPECT_NEAR(m.output->m_BlendFactor, 0.15f / 0.5f, 1e-5f);
    // 0.15 of A is 0.3 s, a further 0.3 of B.
    EXPECT_NEAR(m.output->m_NextState.m_NormalizedTime, 0.25f + 0.3f, 1e-5f);
    EXPECT_FALSE(m.memory->m_ActiveGotoState);
}

TEST(KinetraStateMachine, InterruptionsFollowPriority)
{
    struct Case
    {
        const char* name;
        bool atomic;
        bool firstSpeed;  // the lower-priority transition fires first
        const char* then;  // parameter set on the next frame
        uint32_t expectedNext;
        bool interrupted;
    };
    // Transitions of A: 0 to C on "Jump", 1 to B on Speed > 0.5;
    // any-state 0 to D on trigger "Hit".
    const Case cases[] = {
        {"lower index interrupts", false, true, "Jump", 2, true},
        {"atomic holds", true, true, "Jump", 1, false},
        {"same or later index cannot", false, false, "Speed", 2, false},
        {"any-state interrupts a state transition", false, true, "Hit", 3, true},
    };
    for (const Case& c : cases)
    {
        Machine m({1.0f, 1.0f, 1.0f, 1.0f}, {{"Jump", kBoolType}, {"Speed", kFloatType}, {"Hit", kTriggerType}});
        // The order of these calls gives the indices that the cases rely on: Jump is 0 and Speed
        // is 1 in A's list, while Hit is 0 in the any-state list.
        m.Transition(0, 2, 0.5f, {&m.Condition(1, "Jump")});
        m.Transition(0, 1, 0.5f, {&m.Condition(3, "Speed", 0.5f)}).m_Atomic = c.atomic;
        m.Transition(-1, 3, 0.5f, {&m.Condition(1, "Hit")});
        m.Build();
        if (c.firstSpeed)
            m.SetFloat("Speed", 1.0f);
        else
            m.SetBool("Jump", true);
        m.Step(0.1f);
        ASSERT_TRUE(m.memory->m_InTransition) << c.name;
        EXPECT_FALSE(m.memory->m_InInterruptedTransition) << c.name;
        // Compared as std::string, since == on two char pointers would compare addresses. The
        // other branch also serves the trigger Hit, which lives in a bool slot.
        if (std::string(c.then) == "Speed")
            m.SetFloat("Speed", 1.0f);
        else
            m.SetBool(c.then, true);
        m.Step(0.1f);
        EXPECT_EQ(m.memory->m_NextStateIndex, c.expectedNext) << c.name;
        EXPECT_EQ(m.memory->m_InInterruptedTransition, c.interrupted) << c.name;
        // An interruption replaces only the destination; A remains the current state.
        EXPECT_EQ(m.memory->m_CurrentStateIndex, 0u) << c.name;
    }
}

TEST(KinetraStateMachine, AnyStateTransitionsYieldOnlyToEarlierOnes)
{
    Machine m({1.0f, 1.0f, 1.0f}, {{"A", kBoolType}, {"B", kBoolType}, {"S", kBoolType}});
    m.Transition(-1, 1, 0.5f, {&m.Condition(1, "A")});
    m.Transition(-1, 2, 0.5f, {&m.Condition(1, "B")});
    // Allowed to go to itself, so that when it fails to start below, the missing flag cannot be
    // the reason.
    m.Transition(0, 0, 0.5f, {&m.Condition(1, "S")}).m_CanTransitionToSelf = true;
    m.Build();
    m.SetBool("B", true);
    m.Step(0.1f);
    // The id of an any-state transition is the base plus its index, and B's was added second.
    EXPECT_EQ(m.memory->m_TransitionId, kAnyStateTransitionBase + 1);
    m.SetBool("S", true);  // a state transition cannot break into it
    m.Step(0.1f);
    EXPECT_EQ(m.memory->m_NextStateIndex, 2u);
    // A's transition has index 0, ahead of the running index 1, so it may take over.
    m.SetBool("A", true);
    m.Step(0.1f);
    EXPECT_EQ(m.memory->m_NextStateIndex, 1u);
    EXPECT_EQ(m.memory->m_TransitionId, kAnyStateTransitionBase);
}

TEST(KinetraStateMachine, SelfTransitionsNeedTheirFlag)
{
    for (bool allowed : {false, true})
    {
        Machine m({1.0f}, {{"Go", kBoolType}});
        // State 0 is both the current state and the destination, so the flag alone decides whether
        // the transition starts.
        m.Transition(-1, 0, 0.5f, {&m.Condition(1, "Go")}).m_CanTransitionToSelf = allowed;
        m.Build();
        m.SetBool("Go", true);
        m.Step(0.1f);
        EXPECT_EQ(m.memory->m_InTransition, allowed);
    }
}

TEST(KinetraStateMachine, ZeroDurationCompletesAtOnceAndConsumesItsTrigger)
{
    Machine m({1.0f, 1.0f}, {{"Flag", kBoolType}, {"Fire", kTriggerType}});
    m.Transition(0, 1, 0.0f, {&m.Condition(1, "Fire")});
    m.Build();
    m.SetBool("Fire", true);
    m.Step(0.1f);
    EXPECT_FALSE(m.memory->m_InTransition);
    EXPECT_EQ(m.memory->m_CurrentStateIndex, 1u);
    // The frame that completes a transition still reports a full blend, although the destination
    // is already the current state.
    EXPECT_EQ(m.output->m_BlendFactor, 1.0f);
    // The evaluation marks the trigger in the flags at its bool slot. Flag took slot 0 and Fire
    // slot 1, so checking both shows that only the trigger used by the transition is marked.
    EXPECT_TRUE(m.resetFlags[m.Slot("Fire")]);
    EXPECT_FALSE(m.resetFlags[m.Slot("Flag")]);
}

TEST(KinetraStateMachine, JumpsCannotBeInterrupted)
{
    Machine m({1.0f, 1.0f, 1.0f}, {{"Go", kBoolType}});
    m.Transition(0, 2, 0.5f, {&m.Condition(1, "Go")});
    m.Build();
    m.jump.m_StateID = 2001;  // B's path id
    m.jump.m_NormalizedTime = 0.5f;
    m.jump.m_TransitionDuration = 0.4f;
    // The request goes into the memory, so it can be made only after Build has created it.
    m.memory->m_ActiveGotoState = true;
    m.Step(0.1f);
    EXPECT_EQ(m.memory->m_TransitionId, kJumpTransitionId);
    EXPECT_EQ(m.memory->m_NextStateIndex, 1u);
    // B moves on in the same frame as the jump: 0.5 plus 0.1 s of a 1 s clip is 0.6.
    EXPECT_NEAR(m.output->m_NextState.m_NormalizedTime, 0.6f, 1e-5f);
    // Go now satisfies A's own transition to C. The jump lasts 0.4 and only two steps of 0.1 have
    // run, so it is still under way when this is tried.
    m.SetBool("Go", true);
    m.Step(0.1f);
    EXPECT_EQ(m.memory->m_NextStateIndex, 1u);
    // A jump of duration 0 lands at once; a request for an unknown state
    // changes nothing.
    Machine n({1.0f, 1.0f}, {});
    n.Build();
    // The name id of state 1; the jump above used a path id, so both forms are covered.
    n.jump.m_StateID = 1001;
    n.jump.m_NormalizedTime = 0.3f;
    n.memory->m_ActiveGotoState = true;
    n.Step(0.1f);
    EXPECT_EQ(n.memory->m_CurrentStateIndex, 1u);
    EXPECT_FALSE(n.memory->m_InTransition);
    n.jump.m_StateID = 77;
    n.memory->m_ActiveGotoState = true;
    n.Step(0.1f);
    EXPECT_EQ(n.memory->m_CurrentStateIndex, 1u);
    EXPECT_FALSE(n.memory->m_InTransition);
}

TEST(KinetraStateMachine, SpeedScalesTimeAndReverses)
{
    struct Case
    {
        float speed;
        float time;
        bool reverse;
    };
    // Half a second of a 2 s clip is 0.25, doubled to 0.5 at speed 2. At speed -1 the time still
    // advances to 0.25, and the direction is reported in the clip's reverse flag instead. Speed 0
    // gives time 0 and is not reversed.
    const Case cases[] = {{1.0f, 0.25f, false}, {2.0f, 0.5f, false}, {-1.0f, 0.25f, true}, {0.0f, 0.0f, false}};
    for (const Case& c : cases)
    {
        Machine m({2.0f}, {});
        m.states[0].m_Speed = c.speed;
        m.states[0].m_Mirror = true;
        m.Build();
        m.Step(0.5f);
        EXPECT_FLOAT_EQ(m.output->m_CurrentState.m_NormalizedTime, c.time) << c.speed;
        const MotionSetBlend& blend = m.output->m_CurrentState.m_MotionSetBlends[0];
        ASSERT_EQ(blend.m_Count, 1u);
        EXPECT_EQ(blend.m_Reverse[0], c.reverse) << c.speed;
        EXPECT_TRUE(blend.m_Mirror[0]);
        EXPECT_FALSE(std::isnan(m.output->m_CurrentState.m_NormalizedTime));
    }
}

// A state at speed 0 holds its time, whether its clip has a length or is a
// single pose of none: a transition out of it sees the same numbers for
// both, never a time or blend that is not a number.
TEST(KinetraStateMachine, AStateAtSpeedZeroHoldsItsTimeWhateverItsLength)
{
    for (float length : {0.0f, 2.0f})
    {
        SCOPED_TRACE(length);
        // A length of 0 makes the clip's start and stop times equal.
        Machine m({length, 1.0f}, {{"Go", kBoolType}});
        m.states[0].m_Speed = 0.0f;
        m.Transition(0, 1, 0.5f, {&m.Condition(kConditionModeIf, "Go")});
        m.Build();
        m.Step(0.1f);
        EXPECT_EQ(m.output->m_CurrentState.m_NormalizedTime, 0.0f);
        m.SetBool("Go", true);
        for (int frame = 0; frame < 3; ++frame)
        {
            m.Step(0.1f);
            EXPECT_EQ(m.output->m_CurrentState.m_NormalizedTime, 0.0f);
            EXPECT_TRUE(m.memory->m_InTransition);
            // The transition's duration of 0.5 is measured in A's normalized time, which stands
            // still. The transition therefore starts but makes no progress, and its time and blend
            // are 0 in all three frames.
            EXPECT_EQ(m.memory->m_TransitionTime, 0.0f);
            EXPECT_EQ(m.output->m_BlendFactor, 0.0f);
            EXPECT_TRUE(std::isfinite(m.output->m_NextState.m_NormalizedTime));
        }
    }
}

TEST(KinetraStateMachine, MachinesWithoutStatesAndDamagedIndices)
{
    Machine empty({}, {});
    empty.Build();
    empty.constant.m_MotionSetCount = 1;
    // The old memory is released before the pointer is replaced, and the destructor later releases
    // the new one.
    DestroyStateMachineMemory(empty.memory, empty.alloc);
    empty.memory = CreateStateMachineMemory(empty.constant, empty.alloc);
    // A value the evaluation would not produce, so the 0 expected below proves that the step wrote
    // the weight even without states.
    empty.memory->m_MotionSetAutoWeightArray.Get()[0] = 5.0f;
    empty.Step(0.1f);
    EXPECT_EQ(empty.memory->m_MotionSetAutoWeightArray.Get()[0], 0.0f);

    // A destination past the states is passed over; so is a current index.
    Machine m({1.0f}, {{"Go", kBoolType}});
    // The machine has only state 0, so destination 9 is out of range although the condition
    // passes.
    m.Transition(0, 9, 0.5f, {&m.Condition(1, "Go")});
    m.Build();
    m.SetBool("Go", true);
    m.Step(0.1f);
    EXPECT_FALSE(m.memory->m_InTransition);
    m.memory->m_CurrentStateIndex = 40;
    m.Step(0.1f);
    // With no valid current state the step still runs, and the output lists no clip.
    EXPECT_EQ(m.output->m_CurrentState.m_MotionSetBlends[0].m_Count, 0u);
    // Found by name id; 5 is neither a name nor a path id, and the lookup answers -1.
    EXPECT_EQ(GetStateIndex(m.constant, 1000), 0);
    EXPECT_EQ(GetStateIndex(m.constant, 5), -1);
    // A jump has no constant behind its id, and index 3 is past the state's single transition, so
    // both lookups give null.
    EXPECT_EQ(GetTransitionConstant(m.constant, &m.states[0], kJumpTransitionId), nullptr);
    EXPECT_EQ(GetTransitionConstant(m.constant, &m.states[0], 3), nullptr);
}
}
