// Animation clips: the time range, events between two clip times, the
// stored layout through the engine's writer and reader (plain and
// compressed rotation curves, the muscle clip), damaged stored clips, the
// compressed rotation curve's precision, and what destroying a clip does
// to the states that play it.
#include <cmath>
#include <cstring>
#include <limits>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Filters/Mesh/CompressedMesh.h"
#include "Runtime/Serialize/TransferFunctions/TypeTree.h"
#include "Tests/Runtime/Animation/AnimationTestSupport.h"
#include "Tests/Runtime/Kinetra/ClipBuilder.h"
#include "Tests/Support/StoredObjectStreams.h"

// In a namespace of its own: a using-directive at file scope would reach
// the files compiled after this one in the same batch.
namespace file_Runtime_Animation_AnimationClipTests
{
using namespace AnimationTest;

namespace
{
// Serves two roles below: as a damaged key value or level that a read must refuse, and as a key
// slope, where it makes the segment a step instead of a Hermite curve.
constexpr float kInf = std::numeric_limits<float>::infinity();

// FullClip and ReadBack are the two halves of the round-trip tests: the first builds and awakens a
// clip, WriteStoredObject turns it into bytes, and ReadBack turns bytes, whole or damaged, into a
// second clip to compare with the first.
class AnimationClipTest : public AnimationFixture
{
protected:
    // A clip with one of every kind of content.
    AnimationClip& FullClip(bool compressed)
    {
        // The name's length is part of the tests. Its six characters take 4 + 6 + 2 = 12 stored
        // bytes, and the byte offsets 20, 24 and 28 used below rest on that, so a longer or
        // shorter name means working them out again. The damage messages are also matched against
        // this name.
        AnimationClip& clip = NewClip("Gallop", AnimationState::kWrapLoop);
        clip.SetCompressed(compressed);
        // The key values are unit rotations, for example 0.6 squared plus 0.8 squared is 1. The
        // compressed form needs that, because it stores three components and works out the fourth
        // from them. The ten characters of the path fix an offset too, in the test of damaged
        // compressed counts.
        QuaternionCurve rotation = RotationCurve("Body/LegFL", {{0.0f, Quaternionf(0, 0, 0, 1)},
                                                                {0.5f, Quaternionf(0.6f, 0, 0, 0.8f)},
                                                                {1.0f, Quaternionf(0, 0.28f, 0, 0.96f)}});
        // In and out slopes are kept equal, and the middle key is the one whose slopes are set
        // here. The post-infinity mode set below gives the round trips a wrap mode they can check
        // by name.
        rotation.curve.GetKeys()[1].inSlope = Quaternionf(0.5f, -0.25f, 0.125f, 0.0f);
        rotation.curve.GetKeys()[1].outSlope = Quaternionf(0.5f, -0.25f, 0.125f, 0.0f);
        rotation.curve.SetPostInfinity(kCurveRepeat);
        clip.GetRotationCurves().push_back(rotation);
        clip.GetPositionCurves().push_back(PositionCurve("Body", {{0.0f, Vector3f(0, 1, 0)}, {1.0f, Vector3f(0, 1.2f, 0.5f)}}));
        clip.GetScaleCurves().push_back(PositionCurve("", {{0.0f, Vector3f(1, 1, 1)}, {2.0f, Vector3f(2, 2, 2)}}));
        clip.GetFloatCurves().push_back(ValueCurve("Body", 114, "m_Stride", {{0.0f, 1.0f}, {1.0f, 3.0f}}));
        PPtrCurve objects;
        objects.path = "Body";
        objects.attribute = "m_Sprite";
        objects.classID = 212;
        // A null reference is enough, since the tests look at the curve's path, attribute and
        // class and never resolve the object.
        objects.curve.push_back({0.25f, PPtr<Object>()});
        clip.GetPPtrCurves().push_back(objects);
        // The first event sets each of its parameters to a value of its own, one of them negative,
        // so a swapped or dropped field shows after a read. The second event keeps what MakeEvent
        // gives it, and the two are added in time order.
        AnimationEvent first = MakeEvent(0.25f, "Step");
        first.stringParameter = "hoof";
        first.floatParameter = 1.5f;
        first.intParameter = -3;
        first.messageOptions = 1;
        clip.GetEvents().push_back(first);
        clip.GetEvents().push_back(MakeEvent(0.75f, "Hit"));
        clip.SetBounds(AABB(Vector3f(1, 2, 3), Vector3f(4, 5, 6)));
        clip.SetSampleRate(30.0f);
        // Awakening comes last because the clip's time range is cached at that point; curves or
        // events added afterwards would not count in it.
        Awake(clip);
        return clip;
    }

    AnimationClip& ReadBack(const std::vector<uint8_t>& bytes)
    {
        // Reads into a new object, so nothing from the written clip can hide a field the read left
        // out. The clip is awoken after the read, not before, because its range is worked out from
        // the curves and events just read.
        AnimationClip& copy = *NewObject<AnimationClip>();
        ReadStoredObject(bytes, copy);
        Awake(copy);
        return copy;
    }
};

// Compares keys bit by bit, slopes included, so even 0.0 against -0.0 counts as a difference. That
// is right for the plain layout; compressed rotations lose precision and have to be compared with
// a tolerance instead.
template <class T>
void ExpectSameKeys(const AnimationCurveTpl<T>& a, const AnimationCurveTpl<T>& b)
{
    // Ends the helper on a mismatch, so the loop never asks b for a key it lacks. It leaves only
    // this helper: the calling test goes on.
    ASSERT_EQ(a.GetKeyCount(), b.GetKeyCount());
    for (int i = 0; i < a.GetKeyCount(); ++i)
        EXPECT_EQ(0, std::memcmp(&a.GetKey(i), &b.GetKey(i), sizeof(KeyframeTpl<T>))) << i;
    EXPECT_EQ(a.GetPreInfinity(), b.GetPreInfinity());
    EXPECT_EQ(a.GetPostInfinity(), b.GetPostInfinity());
}
}

TEST_F(AnimationClipTest, RangeFromCurvesObjectCurvesAndEvents)
{
    // A clip with no curves or events gets the range 0 to 1 once awoken. The clip at the end of
    // this test has not been awoken and still reports 0 to 0.
    AnimationClip& empty = NewClip("Empty");
    EXPECT_EQ(std::make_pair(0.0f, 1.0f), empty.GetRange());

    AnimationClip& objects = NewClip("Objects");
    PPtrCurve curve;
    curve.curve = {{0.0f, PPtr<Object>()}, {1.0f, PPtr<Object>()}};
    objects.GetPPtrCurves().push_back(curve);
    // An object curve lasts one sixtieth of a second past its last key, so keys at 0 and 1 end at
    // 1 + 1/60. The position curve further down adds nothing and ends exactly at its last key,
    // 3.0.
    Awake(objects);
    EXPECT_FLOAT_EQ(0.0f, objects.GetRange().first);
    EXPECT_FLOAT_EQ(1.0f + 1.0f / 60.0f, objects.GetRange().second);

    AnimationClip& events = NewClip("Events");
    // With events alone, the first and last event times are the range, so it may start later than
    // 0.
    events.GetEvents() = {MakeEvent(0.5f, "A"), MakeEvent(2.0f, "B")};
    Awake(events);
    EXPECT_EQ(std::make_pair(0.5f, 2.0f), events.GetRange());
    events.GetPositionCurves().push_back(PositionCurve("", {{1.0f, Vector3f(0, 0, 0)}, {3.0f, Vector3f(1, 1, 1)}}));
    // Cached until the clip is awoken again.
    EXPECT_EQ(std::make_pair(0.5f, 2.0f), events.GetRange());
    // A rotation curve without keys must leave the range alone. Of the rest, the event at 0.5
    // gives the start and the position key at 3.0 gives the end, so the range is the union of
    // curves and events.
    events.GetRotationCurves().push_back(QuaternionCurve());
    Awake(events);
    EXPECT_EQ(std::make_pair(0.5f, 3.0f), events.GetRange());

    AnimationClip& fresh = *NewObject<AnimationClip>();
    EXPECT_EQ(std::make_pair(0.0f, 0.0f), fresh.GetRange());
}

TEST_F(AnimationClipTest, EventsBetweenTwoClipTimes)
{
    AnimationClip& clip = NewClip("Trot");
    for (float t : {0.0f, 0.25f, 0.5f, 0.75f})
    {
        AnimationEvent event = MakeEvent(t, "Hit");
        // Carrying the event's own time as its parameter lets the expected strings tell which
        // events fired and in what order, as in Hit(0.25).
        event.floatParameter = t;
        clip.GetEvents().push_back(event);
    }
    Awake(clip);
    Vexel::GameObject& go = Vexel::CreateGameObject("Pony", "Transform", nullptr);
    AddScript(go, &EventReceiver::StaticScriptClass());
    struct Case
    {
        float from, to;
        const char* fired;
    };
    // Going forward, an event at the start time is left out and one at the end time fires: 0.25 to
    // 0.5 gives only 0.5. A start of 0 is the exception and fires the event at 0. Equal times fire
    // nothing. When the end lies before the start, the clip has wrapped: 0.6 to 0.25 fires 0.75,
    // then 0, and leaves out the event at the end time 0.25.
    const Case cases[] = {
        {0.0f, 0.5f, "Hit(0) Hit(0.25) Hit(0.5)"},
        {0.25f, 0.5f, "Hit(0.5)"},
        {0.5f, 0.5f, ""},
        {0.6f, 0.25f, "Hit(0.75) Hit(0)"},
    };
    for (const Case& c : cases)
    {
        // The trace is shared by all the cases, so what an earlier case fired has to go first.
        Trace().clear();
        clip.FireAnimationEvents(c.from, c.to, *go.QueryComponent<Transform>());
        EXPECT_EQ(c.fired, Trace()) << c.from << " to " << c.to;
    }
    // Both events sit exactly on the bounds of a wrapped step, from 0.7 round to 0.1. Neither
    // fires, since a wrapped step leaves out both its start and its end.
    AnimationClip& edges = NewClip("Edges");
    edges.GetEvents() = {MakeEvent(0.1f, "Step"), MakeEvent(0.7f, "Step")};
    Awake(edges);
    Trace().clear();
    edges.FireAnimationEvents(0.7f, 0.1f, *go.QueryComponent<Transform>());
    EXPECT_EQ("", Trace());
}

TEST_F(AnimationClipTest, LegacyClipRoundTripsThroughTheStoredLayout)
{
    AnimationClip& clip = FullClip(false);
    const std::vector<uint8_t> bytes = WriteStoredObject(clip);
    // Name "Gallop" (4 + 6 + 2), type, two flags and their padding, then
    // the first curve count: one rotation curve.
    int32_t rotations = 0;
    std::memcpy(&rotations, bytes.data() + 12 + 4 + 4, 4);
    EXPECT_EQ(1, rotations);

    AnimationClip& copy = ReadBack(bytes);
    // The sizes of the rotation, object curve and event lists are asserted before they are
    // indexed, so a read that lost one of these lists fails here instead of reaching past its end.
    ASSERT_EQ(1u, copy.GetRotationCurves().size());
    EXPECT_EQ("Body/LegFL", copy.GetRotationCurves()[0].path);
    ExpectSameKeys(clip.GetRotationCurves()[0].curve, copy.GetRotationCurves()[0].curve);
    ExpectSameKeys(clip.GetPositionCurves()[0].curve, copy.GetPositionCurves()[0].curve);
    ExpectSameKeys(clip.GetScaleCurves()[0].curve, copy.GetScaleCurves()[0].curve);
    ExpectSameKeys(clip.GetFloatCurves()[0].curve, copy.GetFloatCurves()[0].curve);
    EXPECT_EQ("m_Stride", copy.GetFloatCurves()[0].attribute);
    EXPECT_EQ(114, copy.GetFloatCurves()[0].classID);
    ASSERT_EQ(1u, copy.GetPPtrCurves().size());
    EXPECT_EQ(212, copy.GetPPtrCurves()[0].classID);
    EXPECT_EQ("m_Sprite", copy.GetPPtrCurves()[0].attribute);
    ASSERT_EQ(2u, copy.GetEvents().size());
    EXPECT_EQ("Step", copy.GetEvents()[0].functionName);
    EXPECT_EQ("hoof", copy.GetEvents()[0].stringParameter);
    EXPECT_EQ(1.5f, copy.GetEvents()[0].floatParameter);
    EXPECT_EQ(-3, copy.GetEvents()[0].intParameter);
    EXPECT_EQ(1, copy.GetEvents()[0].messageOptions);
    EXPECT_EQ("Hit", copy.GetEvents()[1].functionName);
    EXPECT_EQ(30.0f, copy.GetSampleRate());
    EXPECT_EQ(AnimationState::kWrapLoop, copy.GetWrapMode());
    ExpectNear(Vector3f(4, 5, 6), copy.GetBounds().m_Extent, 0);
    EXPECT_EQ(std::string("Gallop"), copy.GetName());
    // A legacy clip still has its (empty) muscle clip, and no usable one.
    ASSERT_NE(nullptr, copy.GetMuscleClip());
    // The stop time of 1.0 is not set anywhere in this test; it is the value a muscle clip starts
    // with. An existing but empty muscle clip therefore shows through a size of 0 and a null
    // runtime asset, not through a null GetMuscleClip.
    EXPECT_EQ(0u, copy.GetMuscleClipSize());
    EXPECT_EQ(nullptr, copy.GetRuntimeAsset());
    EXPECT_EQ(1.0f, copy.GetMuscleClip()->m_StopTime);
    // And it writes the same bytes again.
    EXPECT_EQ(bytes, WriteStoredObject(copy));
}

TEST_F(AnimationClipTest, CompressedClipStoresRotationsInTheSecondRow)
{
    AnimationClip& clip = FullClip(true);
    const std::vector<uint8_t> bytes = WriteStoredObject(clip);
    // Starting from -1 keeps an unread count from passing as the expected 0 or 1.
    int32_t plainRotations = -1;
    int32_t compressedRotations = -1;
    // The plain row's count is at 12 + 4 + 4 = 20, after the name, the type and the padded flags.
    // With no plain rotation curves that row is just its four-byte count, so the compressed row's
    // count follows at 24.
    std::memcpy(&plainRotations, bytes.data() + 20, 4);
    std::memcpy(&compressedRotations, bytes.data() + 24, 4);
    EXPECT_EQ(0, plainRotations);
    EXPECT_EQ(1, compressedRotations);
    // The clip's own curves are untouched by writing.
    EXPECT_EQ(0.5f, clip.GetRotationCurves()[0].curve.GetKey(1).time);

    AnimationClip& copy = ReadBack(bytes);
    // The read unpacks the compressed row into the ordinary rotation curve list, so users of the
    // clip find its rotations in the same place whether or not it was stored compressed.
    ASSERT_TRUE(copy.GetCompressed());
    ASSERT_EQ(1u, copy.GetRotationCurves().size());
    const AnimationCurveQuat& original = clip.GetRotationCurves()[0].curve;
    const AnimationCurveQuat& decoded = copy.GetRotationCurves()[0].curve;
    EXPECT_EQ("Body/LegFL", copy.GetRotationCurves()[0].path);
    EXPECT_EQ(kCurveRepeat, decoded.GetPostInfinity());
    ASSERT_EQ(3, decoded.GetKeyCount());
    // The times come back exactly because 0, 0.5 and 1.0 are whole hundredths of a second, the
    // unit in which times are packed. The values may be off by up to 2/511, one step of the
    // coarsest packed component, which has 9 bits for the range -1 to 1.
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(original.GetKey(i).time, decoded.GetKey(i).time);
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(original.GetKey(i).value[c], decoded.GetKey(i).value[c], 2.0f / 511.0f) << i << c;
    }
    // Other curves are never compressed.
    ExpectSameKeys(clip.GetPositionCurves()[0].curve, copy.GetPositionCurves()[0].curve);
    // Written again, the compressed form is stable.
    EXPECT_EQ(bytes, WriteStoredObject(copy));
}

TEST_F(AnimationClipTest, MuscleClipRoundTripsInTheClipsOwnAllocator)
{
    AnimationClip& clip = NewClip("Humanoid");
    clip.SetAnimationType(AnimationClip::kHumanoid);
    // Build a muscle clip the way a read does, then fill it.
    const std::vector<uint8_t> empty = WriteStoredObject(clip);
    // Reading the clip's own bytes back into it is what creates the muscle clip; it must happen
    // before GetMuscleClip is dereferenced on the next line.
    ReadStoredObject(empty, clip);
    Kinetra::animation::ClipMuscleConstant& muscle = *clip.GetMuscleClip();
    Kinetra::memory::ChainedAllocator& alloc = clip.GetClipAllocator();
    Kinetra::animation::Clip* curves = muscle.m_Clip.Get();
    ASSERT_NE(nullptr, curves);
    // The array comes from the same allocator as the muscle clip that will point to it, so both
    // belong to the clip and the test frees neither.
    float* constants = alloc.ConstructArray<float>(3, 4);
    constants[0] = 0.5f;
    constants[1] = -1.0f;
    constants[2] = 2.0f;
    curves->m_ConstantClip.curveCount = 3;
    curves->m_ConstantClip.data = constants;
    // Single entries deep inside the arrays are set, and a neighbour is checked after the read:
    // entry 42 must come back as 2 while entry 41 still holds its starting value of -1. A layout
    // shifted by one entry would fail.
    muscle.m_IndexArray[42] = 2;
    muscle.m_StopTime = 1.25f;
    muscle.m_LoopTime = true;
    muscle.m_DeltaPose.m_DoFArray[51] = 0.75f;
    muscle.m_DeltaPose.m_GoalArray[3].m_WeightR = 0.5f;
    // This size is chosen, not measured. It is stored with the clip, and the read reserves a block
    // of that many bytes before filling it, which the block checks below rely on. A size too small
    // for the content would need a second block.
    clip.SetMuscleClipSize(4096);
    const std::vector<uint8_t> bytes = WriteStoredObject(clip);

    AnimationClip& copy = ReadBack(bytes);
    ASSERT_NE(nullptr, copy.GetRuntimeAsset());
    const Kinetra::animation::ClipMuscleConstant& read = *copy.GetRuntimeAsset();
    EXPECT_EQ(1.25f, read.m_StopTime);
    EXPECT_TRUE(read.m_LoopTime);
    // Not set above, so this shows that a starting value of true also survives being written and
    // read.
    EXPECT_TRUE(read.m_KeepOriginalPositionY);
    EXPECT_EQ(2, read.m_IndexArray[42]);
    EXPECT_EQ(-1, read.m_IndexArray[41]);
    EXPECT_EQ(0.75f, read.m_DeltaPose.m_DoFArray[51]);
    EXPECT_EQ(0.5f, read.m_DeltaPose.m_GoalArray[3].m_WeightR);
    // The three constants are the clip's whole curve count, as there are no streamed or dense
    // curves here. The binding checked below exists but is empty.
    ASSERT_EQ(3u, Kinetra::animation::GetClipCurveCount(read));
    EXPECT_EQ(-1.0f, read.m_Clip->m_ConstantClip.data.Get()[1]);
    ASSERT_FALSE(read.m_Clip->m_Binding.IsNull());
    EXPECT_EQ(0u, read.m_Clip->m_Binding->m_Count);
    // The whole constant landed in the block reserved to its stored size.
    EXPECT_EQ(1, copy.GetClipAllocator().GetBlockCount());
    EXPECT_EQ(4096u, copy.GetClipAllocator().GetBlockCapacity(0));
    EXPECT_EQ(bytes, WriteStoredObject(copy));
    // An animation type outside 1 to 3 is repaired to legacy, dropping the
    // muscle clip.
    copy.SetAnimationType(4);
    // The reference named read must not be used from here on, because the repair drops the muscle
    // clip it refers to.
    copy.CheckConsistency();
    EXPECT_EQ(AnimationClip::kLegacy, copy.GetAnimationType());
    EXPECT_EQ(nullptr, copy.GetMuscleClip());
    EXPECT_FALSE(copy.IsAnimatorMotion());
}

// The curve and event lists allocate under the animation label and the
// binding arrays under the array label; a repair frees the arrays.
TEST_F(AnimationClipTest, CurvesEventsAndBindingsLiveUnderTheirLabels)
{
    // The allocators are set up before the clip exists and shut down after it is destroyed, since
    // the clip's lists live inside them. The checks in the block do not end the test on failure,
    // so the cleanup at the end is still reached.
    MemoryManager& memory = GetMemoryManager();
    memory.StaticInitialize();
    memory.ThreadInitialize();
    {
        // Each list gets one element, because an empty list may have no memory of its own and its
        // data pointer would then prove nothing.
        AnimationClip& clip = *NewObject<AnimationClip>();
        clip.GetRotationCurves().push_back(RotationCurve("Body", {{0.0f, Quaternionf(0, 0, 0, 1)}}));
        clip.GetPositionCurves().push_back(PositionCurve("Body", {{0.0f, Vector3f(0, 0, 0)}}));
        clip.GetScaleCurves().push_back(PositionCurve("Body", {{0.0f, Vector3f(1, 1, 1)}}));
        clip.GetFloatCurves().push_back(ValueCurve("Body", 23, "m_Enabled", {{0.0f, 1.0f}}));
        clip.GetPPtrCurves().push_back(PPtrCurve());
        clip.GetEvents().push_back(MakeEvent(0.5f, "Hit"));
        clip.GetBindingConstant().genericBindings.push_back(VexelEngine::Animation::GenericBinding());
        clip.GetBindingConstant().pptrCurveMapping.push_back(PPtr<Object>());
        BaseAllocator* animation = memory.GetAllocator(kMemAnimation);
        BaseAllocator* arrays = memory.GetAllocator(kMemDynamicArray);
        // If the animation label shared the general allocator, the checks on the lists below would
        // pass even for lists allocated without the label.
        EXPECT_NE(memory.GetAllocator(kMemNewDelete), animation);
        const void* lists[] = {clip.GetRotationCurves().data(), clip.GetPositionCurves().data(),
                               clip.GetScaleCurves().data(),    clip.GetFloatCurves().data(),
                               clip.GetPPtrCurves().data(),     clip.GetEvents().data()};
        for (const void* list : lists)
            EXPECT_EQ(animation, memory.GetAllocatorContainingPtr(list));
        EXPECT_EQ(arrays, memory.GetAllocatorContainingPtr(clip.GetBindingConstant().genericBindings.data()));
        EXPECT_EQ(arrays, memory.GetAllocatorContainingPtr(clip.GetBindingConstant().pptrCurveMapping.data()));
        // Type 0 is outside the valid 1 to 3, so the consistency check repairs the clip to legacy.
        // Capacity is checked instead of size because clearing an array can leave its memory
        // allocated.
        clip.SetAnimationType(0);
        clip.CheckConsistency();
        EXPECT_EQ(0u, clip.GetBindingConstant().genericBindings.capacity());
        EXPECT_EQ(0u, clip.GetBindingConstant().pptrCurveMapping.capacity());
        DestroySingleObject(&clip);
    }
    memory.ThreadCleanup();
    memory.StaticDestroy();
}

// Stored clips come from outside: each damage loads an empty clip with a
// message naming the clip, and the clips read next are unaffected.
TEST_F(AnimationClipTest, DamagedClipsLoadEmptyWithAMessage)
{
    // Each case sets one of the two damage functions and leaves the other null. damageClip changes
    // the clip before it is written, for values the layout can hold; damageBytes changes the
    // stored bytes afterwards, for counts and lengths a written clip would not have. The message
    // is a part of the console line expected exactly once.
    struct Case
    {
        const char* name;
        std::function<void(AnimationClip&)> damageClip;
        std::function<void(std::vector<uint8_t>&)> damageBytes;
        const char* message;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        {"NaN time", [&](AnimationClip& c) { c.GetPositionCurves()[0].curve.GetKeys()[1].time = nan; }, nullptr,
         "not in time order"},
        {"NaN value", [&](AnimationClip& c) { c.GetFloatCurves()[0].curve.GetKeys()[0].value = nan; }, nullptr,
         "not numbers"},
        {"infinite rotation",
         [&](AnimationClip& c) { c.GetRotationCurves()[0].curve.GetKeys()[0].value.x = kInf; }, nullptr,
         "not numbers"},
        {"unsorted times",
         [&](AnimationClip& c) {
             // Swapping only the times gives 1.0, 0.5, 0.0 and leaves each value a good number, so
             // the order is the one thing wrong.
             auto& keys = c.GetRotationCurves()[0].curve.GetKeys();
             std::swap(keys[0].time, keys[2].time);
         },
         nullptr, "not in time order"},
        {"NaN event", [&](AnimationClip& c) { c.GetEvents()[1].time = nan; }, nullptr, "event"},
        // Finite, but the segment between them overflows the float range.
        {"huge values",
         [&](AnimationClip& c) {
             // Each value is below the largest float, about 3.4e38, but their difference of 6e38
             // is not. Checking keys one at a time would accept both.
             c.GetPositionCurves()[0].curve.GetKeys()[0].value.y = -3e38f;
             c.GetPositionCurves()[0].curve.GetKeys()[1].value.y = 3e38f;
         },
         nullptr, "too large to evaluate"},
        {"huge tangent", [&](AnimationClip& c) { c.GetFloatCurves()[0].curve.GetKeys()[0].outSlope = 3e38f; },
         nullptr, "too large to evaluate"},
        {"zero sample rate", [&](AnimationClip& c) { c.SetSampleRate(0.0f); }, nullptr, "sample rate"},
        {"NaN motion stop",
         [&](AnimationClip& c) {
             // FullClip makes a legacy clip, but its muscle clip is stored too, so damage there is
             // found whatever the animation type. The new muscle clip comes from the clip's own
             // allocator, which owns its memory, and is otherwise left at its starting values.
             Kinetra::animation::ClipMuscleConstant* muscle =
                 c.GetClipAllocator().Construct<Kinetra::animation::ClipMuscleConstant>(16);
             muscle->m_MotionStopX.t.x = nan;
             c.SetMuscleClip(muscle);
         },
         nullptr, "motion settings are not numbers"},
        {"infinite level",
         [&](AnimationClip& c) {
             Kinetra::animation::ClipMuscleConstant* muscle =
                 c.GetClipAllocator().Construct<Kinetra::animation::ClipMuscleConstant>(16);
             muscle->m_Level = kInf;
             c.SetMuscleClip(muscle);
         },
         nullptr, "motion settings are not numbers"},
        // A humanoid clip's start transform and loop pose enter every
        // frame's pose and root motion.
        {"NaN start transform",
         [&](AnimationClip& c) {
             Kinetra::animation::ClipMuscleConstant* muscle =
                 c.GetClipAllocator().Construct<Kinetra::animation::ClipMuscleConstant>(16);
             muscle->m_StartX.q.y = nan;
             c.SetMuscleClip(muscle);
         },
         nullptr, "a start or stop transform that is not a number"},
        {"NaN loop pose",
         [&](AnimationClip& c) {
             Kinetra::animation::ClipMuscleConstant* muscle =
                 c.GetClipAllocator().Construct<Kinetra::animation::ClipMuscleConstant>(16);
             muscle->m_DeltaPose.m_DoFArray[7] = nan;
             c.SetMuscleClip(muscle);
         },
         nullptr, "a loop delta pose that is not a number"},
        // The first rotation curve's key count (after the name, type,
        // flags and the row's own count) made huge.
        {"huge key count", nullptr,
         [](std::vector<uint8_t>& bytes) {
             // The count is positive, so looking for a negative number would not catch it. What
             // gives it away is that far fewer bytes remain than so many keys would need.
             const int32_t huge = 0x3FFFFFFF;
             std::memcpy(bytes.data() + 20 + 4, &huge, 4);
         },
         "counts beyond the stored bytes"},
        {"truncated", nullptr, [](std::vector<uint8_t>& bytes) { bytes.resize(bytes.size() / 2); },
         "counts beyond the stored bytes"},
    };
    for (const Case& c : cases)
    {
        // The messages are counted exactly, so the console starts empty for each case, and the
        // trace names the case when a check fails.
        SCOPED_TRACE(c.name);
        console.lines.clear();
        // The clip is built anew for each case, so one case's damage cannot carry over into the
        // next.
        AnimationClip& clip = FullClip(false);
        if (c.damageClip)
            c.damageClip(clip);
        std::vector<uint8_t> bytes = WriteStoredObject(clip);
        if (c.damageBytes)
            c.damageBytes(bytes);
        AnimationClip& copy = ReadBack(bytes);
        // Damage in one place empties the whole clip, not just the curve it was found in: a bad
        // event also costs the rotations. The result is like an awoken empty clip, with the range
        // 0 to 1 and a muscle clip still present.
        EXPECT_TRUE(copy.GetRotationCurves().empty());
        EXPECT_TRUE(copy.GetPositionCurves().empty());
        EXPECT_TRUE(copy.GetFloatCurves().empty());
        EXPECT_TRUE(copy.GetEvents().empty());
        EXPECT_NE(nullptr, copy.GetMuscleClip());
        EXPECT_EQ(std::make_pair(0.0f, 1.0f), copy.GetRange());
        EXPECT_EQ(1, console.Count("AnimationClip 'Gallop' is damaged")) << ::testing::PrintToString(console.Lines());
        EXPECT_EQ(1, console.Count(c.message)) << ::testing::PrintToString(console.Lines());
        // A clip read next is whole.
        AnimationClip& good = ReadBack(WriteStoredObject(FullClip(false)));
        EXPECT_EQ(1u, good.GetRotationCurves().size());
        EXPECT_EQ(2u, good.GetEvents().size());
    }
}

TEST_F(AnimationClipTest, DamagedCompressedCurveCountsLoadEmpty)
{
    AnimationClip& clip = FullClip(true);
    std::vector<uint8_t> bytes = WriteStoredObject(clip);
    // The compressed curve's path "Body/LegFL" (4 + 10 + 2) follows its
    // count; the time vector's item count comes next: one key more than
    // its values.
    const size_t timesCount = 28 + 16;
    uint32_t keys = 0;
    std::memcpy(&keys, bytes.data() + timesCount, 4);
    // Reading the expected 3 first proves that the offset lands on the time count. If the layout
    // moves, the test stops here and does not overwrite some other field.
    ASSERT_EQ(3u, keys);
    // Three times of 6 bits need 18 bits and four need 24, and both fit in three bytes. The
    // changed count therefore still agrees with its own data, and only comparing it with the
    // number of rotations shows the damage.
    keys = 4;
    std::memcpy(bytes.data() + timesCount, &keys, 4);
    AnimationClip& copy = ReadBack(bytes);
    EXPECT_TRUE(copy.GetRotationCurves().empty());
    EXPECT_EQ(1, console.Count("compressed rotation curve"));
}

TEST(CompressedRotationCurve, TimesValuesAndSlopesWithinTheirPrecision)
{
    struct Case
    {
        std::vector<float> times;
        std::vector<float> decoded;
        uint8_t bitSize;
    };
    // Times are cut down to hundredths of a second and stored as the steps between keys, with the
    // largest step setting the bit size. 0, 0.5, 1.0 gives 0, 50, 50, which needs 6 bits. 0.123
    // and 0.129 both become 0.12, so 12, 0 needs 4. A negative start is moved to 0 and the gap is
    // kept: -0.5, 0.5 gives 0, 100, which needs 7 bits and decodes as 0 and 1.
    const Case cases[] = {
        {{0.0f, 0.5f, 1.0f}, {0.0f, 0.5f, 1.0f}, 6},
        {{0.123f, 0.129f}, {0.12f, 0.12f}, 4},
        {{-0.5f, 0.5f}, {0.0f, 1.0f}, 7},
    };
    for (const Case& c : cases)
    {
        QuaternionCurve curve;
        for (float t : c.times)
            curve.curve.GetKeys().push_back(KeyframeTpl<Quaternionf>(t, Quaternionf(0, 0, 0, 1)));
        CompressedAnimationCurve compressed;
        compressed.CompressQuatCurve(curve);
        EXPECT_EQ(c.bitSize, compressed.GetTimes().GetBitSize());
        QuaternionCurve back;
        compressed.DecompressQuatCurve(back);
        ASSERT_EQ(int(c.decoded.size()), back.curve.GetKeyCount());
        for (size_t i = 0; i < c.decoded.size(); ++i)
            EXPECT_FLOAT_EQ(c.decoded[i], back.curve.GetKey(int(i)).time) << i;
    }
}

TEST(CompressedRotationCurve, IdentityAndNegativeRotations)
{
    QuaternionCurve curve;
    curve.curve.GetKeys() = {KeyframeTpl<Quaternionf>(0.0f, Quaternionf(0, 0, 0, 1)),
                             KeyframeTpl<Quaternionf>(1.0f, Quaternionf(0, 0, 0, -1))};
    CompressedAnimationCurve compressed;
    compressed.CompressQuatCurve(curve);
    const std::vector<uint8_t>& data = compressed.GetValues().GetData();
    // Each rotation is packed into one 32-bit word, 3 bits of header and 9 + 10 + 10 bits for
    // three components, so two keys take eight bytes.
    ASSERT_EQ(8u, data.size());
    uint32_t first = 0;
    std::memcpy(&first, data.data(), 4);
    // The low two bits name the component that is left out, here 3 for w, and the third bit holds
    // its sign. The identity therefore gives 3, and the same rotation with w = -1 gives 3 + 4 = 7
    // further down.
    EXPECT_EQ(3u, first & 7u);
    // Zero is the middle of the range -1 to 1, which in 9 bits is 255.5, cut down to 255. That is
    // why a zero component does not decode to exactly zero below.
    EXPECT_EQ(255u, (first >> 3) & 511u);
    uint32_t second = 0;
    std::memcpy(&second, data.data() + 4, 4);
    EXPECT_EQ(7u, second & 7u);
    QuaternionCurve back;
    compressed.DecompressQuatCurve(back);
    // The 9-bit x decodes to 255/255.5 - 1, about -0.00196, and the 10-bit y and z to about
    // -0.00098. w is rebuilt as the root of 1 minus their squares, about 0.999997. The second key
    // gets the same size with the sign from its header; both signs mean the same rotation, yet the
    // stored one is kept.
    const Quaternionf a = back.curve.GetKey(0).value;
    EXPECT_NEAR(255.0 / 255.5 - 1.0, a.x, 1e-6);
    EXPECT_NEAR(511.0 / 511.5 - 1.0, a.y, 1e-6);
    EXPECT_NEAR(511.0 / 511.5 - 1.0, a.z, 1e-6);
    EXPECT_NEAR(0.999997, a.w, 1e-6);
    EXPECT_NEAR(-0.999997, back.curve.GetKey(1).value.w, 1e-6);
}

TEST(CompressedRotationCurve, OutTangentsStoredOnlyWhenTheyDiffer)
{
    QuaternionCurve curve;
    for (int i = 0; i < 3; ++i)
    {
        KeyframeTpl<Quaternionf> key(float(i), Quaternionf(0, 0, 0, 1));
        key.inSlope = key.outSlope = Quaternionf(0.1f * i, -0.2f, 0.3f, 0.0f);
        curve.curve.GetKeys().push_back(key);
    }
    CompressedAnimationCurve same;
    same.CompressQuatCurve(curve);
    // Three keys of four components make 12 in-slopes. As long as each key's out slope equals its
    // in slope, no out slopes are stored and decoding can reuse the in slopes.
    EXPECT_EQ(12u, same.GetSlopes().Count());
    // One differing component in one key is enough to store the out slopes of all three keys,
    // which doubles the count to 24.
    curve.curve.GetKeys()[1].outSlope.y = 0.4f;
    CompressedAnimationCurve different;
    different.CompressQuatCurve(curve);
    EXPECT_EQ(24u, different.GetSlopes().Count());
    QuaternionCurve back;
    different.DecompressQuatCurve(back);
    // The slopes run from -0.2 to 0.4, a range of about 0.6, so one of the 63 steps is about
    // 0.0095. Packing rounds down, which is why the bounds below lean to the low side.
    const float range = different.GetSlopes().GetRange();
    for (int i = 0; i < 3; ++i)
        for (int c = 0; c < 4; ++c)
        {
            const float inTrue = curve.curve.GetKey(i).inSlope[c];
            const float outTrue = curve.curve.GetKey(i).outSlope[c];
            // Below the true value by less than one step of 6 bits.
            EXPECT_LE(back.curve.GetKey(i).inSlope[c], inTrue + 1e-6f);
            EXPECT_GT(back.curve.GetKey(i).inSlope[c], inTrue - range / 63.0f - 1e-6f);
            EXPECT_GT(back.curve.GetKey(i).outSlope[c], outTrue - range / 63.0f - 1e-6f);
        }
    // The in slope of this component is -0.2, so a value above 0.3 shows that the out slope was
    // really stored and not copied from the in slope.
    EXPECT_GT(back.curve.GetKey(1).outSlope.y, 0.3f);
    // A curve without keys keeps its wrap modes and path.
    QuaternionCurve none;
    none.path = "Tail";
    none.curve.SetPreInfinity(kCurvePingPong);
    CompressedAnimationCurve empty;
    empty.CompressQuatCurve(none);
    // With no keys there is nothing to find a range or bit size from, and decoding must then give
    // back a curve with no keys.
    EXPECT_EQ(0u, empty.GetTimes().Count());
    QuaternionCurve emptyBack;
    empty.DecompressQuatCurve(emptyBack);
    EXPECT_EQ(0, emptyBack.curve.GetKeyCount());
    EXPECT_EQ("Tail", emptyBack.path);
    EXPECT_EQ(kCurvePingPong, emptyBack.curve.GetPreInfinity());
}

TEST_F(AnimationClipTest, NegativeKeysInACompressedClipAreReportedOnce)
{
    AnimationClip& clip = NewClip("Early");
    clip.SetCompressed(true);
    // Both curves start before 0, yet the message is expected once for the clip and not once for
    // each curve. It matters to users because packing moves a negative first time to 0 and so
    // shifts the keys.
    clip.GetRotationCurves().push_back(RotationCurve("A", {{-0.5f, Quaternionf(0, 0, 0, 1)}, {0.5f, Quaternionf(0, 0, 0, 1)}}));
    clip.GetRotationCurves().push_back(RotationCurve("B", {{-1.0f, Quaternionf(0, 0, 0, 1)}, {0.5f, Quaternionf(0, 0, 0, 1)}}));
    WriteStoredObject(clip);
    EXPECT_EQ(1, console.Count("Animation Clip Early contains negative time keys"));
}

// A clip destroyed while states play it leaves them without a clip before
// its memory goes; the states keep playing their time and blend nothing.
TEST_F(AnimationClipTest, DestroyingAPlayingClipDetachesItsStates)
{
    AnimationClip& clip = NewClip("Walk", AnimationState::kWrapLoop);
    clip.GetPositionCurves().push_back(PositionCurve("", {{0.0f, Vector3f(0, 0, 0)}, {1.0f, Vector3f(1, 0, 0)}}));
    Awake(clip);
    Animation& animation = NewAnimated("Pony", {&clip});
    ASSERT_TRUE(animation.Play("Walk", Animation::kStopSameLayer));
    FrameAt(0.5);
    AnimationState* state = animation.GetState("Walk");
    ASSERT_NE(nullptr, state);
    // Confirms that the state really held the clip, since otherwise the null check after the
    // destruction would pass without proving anything.
    EXPECT_EQ(&clip, state->GetClip());
    DestroySingleObject(&clip);
    EXPECT_EQ(nullptr, state->GetClip());
    // Taken after the clip is destroyed and before the next frame. The clip moved x with time, so
    // a state that still sampled it would shift the position at 0.75 or 1.0, and the exact
    // comparison would fail.
    const Vector3f before = animation.GetGameObject().QueryComponent<Transform>()->GetLocalPosition();
    FrameAt(0.75);
    FrameAt(1.0);
    ExpectNear(before, animation.GetGameObject().QueryComponent<Transform>()->GetLocalPosition(), 0);
    EXPECT_TRUE(state->IsEnabled());
}

namespace
{
// Lives outside the test because the message sender below captures nothing and needs somewhere to
// record. It keeps its contents between uses, so it is cleared before each new expectation.
std::vector<int>& Heard()
{
    static std::vector<int> heard;
    return heard;
}
}

TEST_F(AnimationClipTest, MotionUsersHearOfChangesLastLinkedFirst)
{
    // The sender is a global setting. It recognises the message by the address of its identifier,
    // so another message passing through the user lists is ignored.
    SetUserListMessageSender([](Object& receiver, const MessageIdentifier& message) {
        if (&message == &kDidModifyMotion)
            Heard().push_back(receiver.GetInstanceID());
    });
    Heard().clear();
    AnimationClip& clip = NewClip("Walk");
    // With no users linked, notifying must do nothing and must not reach the sender with an empty
    // receiver.
    clip.NotifyObjectUsers(kDidModifyMotion);
    EXPECT_TRUE(Heard().empty());
    AnimationClip& first = NewClip("ControllerA");
    AnimationClip& second = NewClip("ControllerB");
    {
        // The lists are in an inner block so that they are gone before the sender is reset. Each
        // is made with the object that receives the message, so the ids heard are those of first
        // and second, not that of the clip.
        UserList firstUsers(&first, kMemDynamicArray);
        UserList secondUsers(&second, kMemDynamicArray);
        clip.AddUser(firstUsers);
        clip.AddUser(secondUsers);
        Awake(clip);
        // Awakening the clip counts as a change to its motion. The user linked last hears first,
        // so the order is the reverse of the AddUser calls.
        EXPECT_EQ((std::vector<int>{second.GetInstanceID(), first.GetInstanceID()}), Heard());
        Heard().clear();
        // Destroying the clip tells them too, and unlinks both sides.
        DestroySingleObject(&clip);
        EXPECT_EQ((std::vector<int>{second.GetInstanceID(), first.GetInstanceID()}), Heard());
        EXPECT_EQ(0u, firstUsers.GetSize());
    }
    // Takes the sender away again, so that later tests do not write to this test's record.
    SetUserListMessageSender(nullptr);
}

namespace
{
// One component of a vector curve as a curve of its own.
AnimationCurve ComponentCurve(const AnimationCurveVec3& curve, int component)
{
    // Copies the slopes along with the values, infinite ones included, so a step in one component
    // of the vector curve is still a step in the single curve.
    AnimationCurve single;
    for (const KeyframeTpl<Vector3f>& key : curve.GetKeys())
    {
        AnimationCurve::Keyframe k(key.time, key.value[component]);
        k.inSlope = key.inSlope[component];
        k.outSlope = key.outSlope[component];
        single.GetKeys().push_back(k);
    }
    // The keys were added directly to the key list, so whatever the curve has cached from before
    // no longer fits them.
    single.InvalidateCache();
    return single;
}

// A clip whose muscle clip holds the given curves, written and read back
// through the stored layout.
class StoredCurvesTest : public AnimationClipTest
{
protected:
    // Curves are numbered in the order streamed, dense, constant, and streamed is the number of
    // curves in the stream. The callers write the returned clip and read it back, so the checks
    // run on content that has passed through the read.
    AnimationClip& StoredClip(const char* name, const std::vector<uint32_t>& stream, uint32_t streamed,
                              const KinetraTest::DenseSource& dense, const std::vector<float>& constants)
    {
        AnimationClip& clip = NewClip(name);
        clip.SetAnimationType(AnimationClip::kGeneric);
        // A new clip has no muscle clip yet. Reading its own bytes creates one, together with the
        // inner clip that FillClip fills on the next line.
        ReadStoredObject(WriteStoredObject(clip), clip);
        KinetraTest::FillClip(*clip.GetMuscleClip()->m_Clip, clip.GetClipAllocator(), stream, streamed, dense,
                              constants);
        // A roomy size chosen by hand; the read reserves this much for the muscle clip and its
        // curve arrays.
        clip.SetMuscleClipSize(8192);
        return clip;
    }
};
}

// The same motion kept as plain curves in a legacy clip, played on a rig,
// and as streamed and dense curves in a stored clip: at every clip time the
// rig reaches (starting, on keys, at the end, wrapping round the loop)
// the stored curves sample to the pose the plain ones put on the rig.
TEST_F(StoredCurvesTest, StreamedAndDenseCurvesSampleToThePoseOfTheirPlainTwin)
{
    AnimationClip& plain = NewClip("Canter", AnimationState::kWrapLoop);
    Vector3Curve body = PositionCurve("Body", {{0.0f, Vector3f(0, 1, 0)}, {0.5f, Vector3f(0.5f, 1.5f, 0.25f)},
                                               {1.0f, Vector3f(0, 2, 0.75f)}});
    // An infinite slope on either side of a segment makes it a step. y has one leaving key 0 and
    // one entering key 2, so it holds 1 until 0.5 and then 1.5 until the last key.
    auto& keys = body.curve.GetKeys();
    // x: a Hermite curve; y: steps; z: straight segments.
    keys[0].outSlope = Vector3f(3.0f, kInf, 0.5f);
    // The z slopes equal the slopes between the keys: 0.25 over 0.5 seconds is 0.5, and 0.5 over
    // 0.5 seconds is 1.0. That keeps z straight, so the dense curve, which interpolates linearly,
    // can match it.
    keys[1].inSlope = Vector3f(-1.0f, 0.0f, 0.5f);
    keys[1].outSlope = Vector3f(0.5f, 0.0f, 1.0f);
    keys[2].inSlope = Vector3f(2.0f, kInf, 1.0f);
    body.curve.InvalidateCache();
    plain.GetPositionCurves().push_back(body);
    Awake(plain);

    const AnimationCurve x = ComponentCurve(body.curve, 0);
    const AnimationCurve y = ComponentCurve(body.curve, 1);
    const AnimationCurve z = ComponentCurve(body.curve, 2);
    const std::vector<uint32_t> stream = KinetraTest::StreamWords(KinetraTest::StreamCurves({&x, &y}));
    // x and y are streamed and z is dense, so the outputs come as x, y, z. Three samples at 2 per
    // second fall at 0, 0.5 and 1.0, exactly on z's keys, where its two straight segments meet; a
    // rate that missed 0.5 would cut that corner.
    AnimationClip& stored = ReadBack(WriteStoredObject(
        StoredClip("CanterStored", stream, 2, KinetraTest::SampleCurves({&z}, 0.0f, 2.0f, 3), {})));
    ASSERT_NE(nullptr, stored.GetRuntimeAsset());
    const Kinetra::animation::Clip& curves = *stored.GetRuntimeAsset()->m_Clip;
    ASSERT_EQ(3u, Kinetra::animation::GetClipCurveCount(curves));
    Kinetra::memory::ChainedAllocator alloc;
    // The same memory is used for all the samples below. When the loop wraps, the clip time jumps
    // back, for example from 0.75 to 0.4 between the last frames, so sampling must also find its
    // place again when going backwards.
    Kinetra::animation::ClipMemory* memory = Kinetra::animation::CreateClipMemory(curves, 3, alloc);
    Kinetra::animation::ClipOutput* output = Kinetra::animation::CreateClipOutput(3, alloc);

    Animation& horse = NewAnimated("Horse", {&plain});
    // The child is named after the curve's path, so the plain clip moves it, and it is there
    // before Play is called.
    Transform& rig = AddChild(*horse.GetGameObject().QueryComponent<Transform>(), "Body");
    // The clock is put at 0 before playing, so the state's time and the frame times in the loop
    // start together.
    clock->time = 0.0;
    ASSERT_TRUE(horse.Play("Canter", Animation::kStopSameLayer));
    AnimationState& state = *horse.GetState("Canter");
    for (double t : {0.0, 0.125, 0.5, 0.7, 0.999, 1.0, 1.25, 1.5, 2.75, 3.0, 3.4})
    {
        FrameAt(t);
        Kinetra::animation::ClipInput input;
        // Both sides are compared at the time the state itself reached, not at one worked out
        // again here. At 2.75 the state is at 0.75 of the loop, and the stored curves are sampled
        // there.
        input.m_Time = state.GetWrappedTime();
        Kinetra::animation::EvaluateClip(curves, input, *memory, *output);
        const float* v = output->m_CurveValues;
        ExpectNear(rig.GetLocalPosition(), Vector3f(v[0], v[1], v[2]), 2e-5f);
    }
    // Time 3.4 is 0.4 into the fourth loop.
    EXPECT_NEAR(0.4f, state.GetWrappedTime(), 1e-5f);
    // Both were made from alloc and go back to it while it still exists.
    Kinetra::animation::DestroyClipOutput(output, alloc);
    Kinetra::animation::DestroyClipMemory(memory, alloc);
}

using KinetraTest::StreamFrames;

// A muscle clip whose curves would make sampling write or read outside
// them loads as an empty clip with a message; clips read before and after
// it are whole.
TEST_F(StoredCurvesTest, DamagedStreamedAndDenseCurvesLoadEmpty)
{
    StreamFrames frames;
    // In words, a frame is its time, its key count, and five words for each key: the curve number
    // and four coefficients, from the cubic down to the value. So word 1 is the first frame's key
    // count, 7 its second key's curve number, 11 that key's value and 12 the second frame's time.
    // Curve 0 rises by 1 per second from 0 and reaches the 1 held by the frame at 1.0.
    frames[0.0f] = {{0, {0.0f, 0.0f, 1.0f, 0.0f}}, {1, {0.0f, 0.0f, 0.0f, 2.0f}}};
    frames[1.0f] = {{0, {0.0f, 0.0f, 0.0f, 1.0f}}};
    const std::vector<uint32_t> good = KinetraTest::StreamWords(frames);
    KinetraTest::DenseSource dense;
    // Two frames of two curves need 2 x 2 = 4 samples, and the table has exactly four.
    dense.sampleRate = 30.0f;
    dense.frameCount = 2;
    dense.curveCount = 2;
    dense.samples = {0.0f, 1.0f, 2.0f, 3.0f};
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        const char* name;
        std::function<void(std::vector<uint32_t>&, KinetraTest::DenseSource&)> damage;
        const char* message;
    };
    // Each case breaks one rule. Curve number 2 is past the two streamed curves, 0 and 1. A time
    // of -0.5 comes after the first frame's 0. One dense frame would need 2 samples where the
    // table has 4.
    const Case cases[] = {
        {"key of a curve beyond the streamed ones", [](auto& s, auto&) { s[7] = 2; },
         "a streamed key for a curve the clip does not have"},
        {"huge key count", [](auto& s, auto&) { s[1] = 0x40000000u; }, "more keys than its words"},
        {"frame time not a number", [&](auto& s, auto&) { s[12] = KinetraTest::FloatWord(nan); },
         "runs backwards"},
        {"frame times running backwards", [](auto& s, auto&) { s[12] = KinetraTest::FloatWord(-0.5f); },
         "runs backwards"},
        {"key value not a number", [&](auto& s, auto&) { s[11] = KinetraTest::FloatWord(nan); },
         "coefficients are not numbers"},
        {"dense table larger than its frames", [](auto&, auto& d) { d.frameCount = 1; }, "frames times its curves"},
        {"dense curves without frames",
         [](auto&, auto& d) {
             // The samples are cleared as well, so 0 frames times 2 curves agrees with the empty
             // table and only the rule about curves without frames is broken.
             d.frameCount = 0;
             d.samples.clear();
         },
         "without frames"},
        {"dense rate not a number", [&](auto&, auto& d) { d.sampleRate = nan; }, "sample rate"},
        {"dense sample huge", [&](auto&, auto& d) { d.samples[2] = kInf; }, "dense sample"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        console.lines.clear();
        // The damage is done to copies, so good and dense stay whole for the clips around the
        // damaged one and for the next case.
        std::vector<uint32_t> stream = good;
        KinetraTest::DenseSource table = dense;
        c.damage(stream, table);
        const std::vector<uint8_t> before = WriteStoredObject(StoredClip("Before", good, 2, dense, {4.0f}));
        const std::vector<uint8_t> damaged = WriteStoredObject(StoredClip("Gallop", stream, 2, table, {4.0f}));
        const std::vector<uint8_t> after = WriteStoredObject(StoredClip("After", good, 2, dense, {4.0f}));
        // The damaged clip is read between two whole ones, so a failed read that left something
        // behind would show in the last clip.
        AnimationClip& first = ReadBack(before);
        AnimationClip& broken = ReadBack(damaged);
        AnimationClip& last = ReadBack(after);
        EXPECT_EQ(nullptr, broken.GetRuntimeAsset());
        ASSERT_NE(nullptr, broken.GetMuscleClip());
        // The muscle clip is replaced by an empty one, so sampling it by its curve count touches
        // nothing.
        EXPECT_EQ(0u, Kinetra::animation::GetClipCurveCount(*broken.GetMuscleClip()));
        EXPECT_EQ(1, console.Count("AnimationClip 'Gallop' is damaged (a muscle clip holding"))
            << ::testing::PrintToString(console.Lines());
        EXPECT_EQ(1, console.Count(c.message)) << ::testing::PrintToString(console.Lines());
        // Counts over all three reads, so neither of the whole clips may report damage.
        EXPECT_EQ(1, console.Count("damaged"));
        for (AnimationClip* whole : {&first, &last})
        {
            ASSERT_NE(nullptr, whole->GetRuntimeAsset());
            // Two streamed, two dense and one constant curve.
            EXPECT_EQ(5u, Kinetra::animation::GetClipCurveCount(*whole->GetRuntimeAsset()));
        }
    }
}

namespace
{
// The flags a node of the clip's type tree carries of its own: the two
// quality switches, the curve and event lists, a curve's keys and wrap
// modes, the halves of object references and the characters of strings
// (as in every engine type tree), and every vector or rotation node.
TransferMetaFlags OwnClipFlags(const TypeTree& node, int depth)
{
    // The two switches and the named lists count only directly below the root, at depth 1, while
    // the curve fields, reference and string members and vector types are matched at whatever
    // depth they occur. What a node inherits is added by the caller, not here.
    TransferMetaFlags flags = 0;
    const std::string& name = node.m_Name;
    if (depth == 1 && (name == "m_Compressed" || name == "m_UseHighQualityCurve"))
        flags |= 16;
    if (depth == 1 && (name == "m_RotationCurves" || name == "m_CompressedRotationCurves" ||
                       name == "m_PositionCurves" || name == "m_ScaleCurves" || name == "m_FloatCurves" ||
                       name == "m_PPtrCurves" || name == "m_Events" || name == "m_Name"))
        flags |= 1;
    if (name == "m_Curve" || name == "m_PreInfinity" || name == "m_PostInfinity")
        flags |= 1;
    // Searching backwards from position 0 can match only at the start, so this asks whether the
    // parent's type name begins with PPtr<.
    if (node.m_Father != nullptr && node.m_Father->m_Type.rfind("PPtr<", 0) == 0)
        flags |= 1;
    if (node.m_Father != nullptr && node.m_Father->m_Type == "string")
        flags |= 1;
    if (node.m_Type == "Vector3f" || node.m_Type == "Quaternionf")
        flags |= 0x200000;
    return flags;
}

// Checks every node below tree, whose flags pass down to its children;
// counts the vector and rotation nodes seen.
void ExpectClipFlags(const TypeTree& tree, int depth, TransferMetaFlags inherited, const std::string& path,
                     int& vectorNodes)
{
    // A child expects its parent's flags plus its own, so a mark on a list reaches down to the
    // members of its keys. The path is built up along the way to name the failing node.
    const TransferMetaFlags expected = inherited | OwnClipFlags(tree, depth);
    const TransferMetaFlags alignment = kAlignAfterField | kChildAligns;
    // The alignment flags follow from the layout of the fields and are not part of this
    // expectation, so they are masked out before comparing.
    EXPECT_EQ(expected, tree.m_MetaFlag & ~alignment) << path;
    if (tree.m_Type == "Vector3f" || tree.m_Type == "Quaternionf")
        ++vectorNodes;
    for (const TypeTree& child : tree.m_Children)
        ExpectClipFlags(child, depth + 1, expected, path + "." + child.m_Name, vectorNodes);
}
}

TEST_F(AnimationClipTest, TypeTreeMarksTheClipsFieldsWithTheirMetaFlags)
{
    AnimationClip& clip = FullClip(false);
    TypeTree tree;
    GenerateTypeTree(clip, &tree);
    EXPECT_EQ("Base", tree.m_Name);
    EXPECT_EQ("AnimationClip", tree.m_Type);
    EXPECT_EQ(4, tree.m_Version);
    int vectorNodes = 0;
    // The root is checked by name, type and version above. Its children start at depth 1 and
    // inherit nothing.
    for (const TypeTree& child : tree.m_Children)
        ExpectClipFlags(child, 1, 0, child.m_Name, vectorNodes);
    // Three members per rotation key and per key of the position and
    // scale lists, and the bounds' centre and extent.
    EXPECT_EQ(3 + 3 + 3 + 2, vectorNodes);
    const TypeTree* center = FindAttributeInTypeTreeNoArrays(tree, "m_Bounds.m_Center");
    ASSERT_NE(nullptr, center);
    EXPECT_EQ("Vector3f", center->m_Type);
    const TypeTree* muscle = FindAttributeInTypeTreeNoArrays(tree, "m_MuscleClip");
    ASSERT_NE(nullptr, muscle);
    EXPECT_EQ(2, muscle->m_Version);
    // Marking nodes changes no stored byte.
    AnimationClip& copy = ReadBack(WriteStoredObject(clip));
    EXPECT_EQ(clip.GetBounds().m_Center.y, copy.GetBounds().m_Center.y);
    // Covers the whole clip, where the line above looks at one bounds component by name.
    EXPECT_EQ(WriteStoredObject(clip), WriteStoredObject(copy));
}
// The passes that describe or remap a clip without a muscle clip reserve
// its stored size first, as a read does; the clip stays without one.
TEST_F(AnimationClipTest, DescribingAClipWithoutAMuscleClipReservesItsStoredSize)
{
    // Used straight after creation, without a read or a write, because either could give it a
    // muscle clip and the case would be lost.
    AnimationClip& described = *NewObject<AnimationClip>();
    described.SetMuscleClipSize(3000);
    TypeTree tree;
    GenerateTypeTree(described, &tree);
    EXPECT_EQ(nullptr, described.GetMuscleClip());
    // The block must exist before its capacity is asked for. The capacity is exactly the stored
    // size of 3000, with nothing added or rounded up.
    ASSERT_EQ(1, described.GetClipAllocator().GetBlockCount());
    EXPECT_EQ(3000u, described.GetClipAllocator().GetBlockCapacity(0));
    // The tree describes the layout, so the muscle clip's node is there even though this clip has
    // none.
    EXPECT_NE(nullptr, FindAttributeInTypeTreeNoArrays(tree, "m_MuscleClip"));
    // Described again, the clip keeps the one block.
    TypeTree again;
    GenerateTypeTree(described, &again);
    EXPECT_EQ(1, described.GetClipAllocator().GetBlockCount());
}
}  // namespace file_Runtime_Animation_AnimationClipTests
