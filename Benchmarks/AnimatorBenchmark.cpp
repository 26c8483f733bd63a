// One frame of 100 animated rigs: each Animator plays a two-layer
// controller (layer 0 a 1D blend tree over Walk and Run at their midpoint,
// layer 1 Nod over the head alone), against the legacy Animation of the
// same clips (Walk and Run at half weight each on layer 0, Nod on layer 1).
// Every clip moves bones by piecewise-linear position curves, which the
// animator samples from the clips' dense tables and the legacy side from
// their keys, so both write the same pose; that is checked before timing.
// Reported: the ratio of the medians, animator / legacy animation.
#include <benchmark/benchmark.h>

#include "Benchmarks/Support/MedianRatio.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "Runtime/Animation/Animation.h"
#include "Runtime/Animation/AnimationManager.h"
#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/AnimatorManager.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Containers/ConstantString.h"
#include "Runtime/Engine/EngineRegistration.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Kinetra/generic/crc32.h"
#include "Runtime/Misc/ComponentRequirement.h"
#include "Runtime/Misc/GameObjectUtility.h"

namespace
{
// Three one-second clips and one controller are built once and shared by two separate sets of 100
// rigs, one driven by Animators and one by legacy Animation components. AnimatorFrame and
// LegacyFrame advance the same clock and the same time manager, each updating its own set.
// SamePose steps the clock back between the two so that both sets are sampled at equal times, then
// compares bone positions. The blend parameter, layer weights and masks of the controller have to
// mirror the weights and layers given to the legacy states, or the poses part.
constexpr int kRigs = 100;
constexpr double kFrame = 1.0 / 60.0;
constexpr int kSamplesPerSecond = 10;
// Parents come before children, as MakeBones needs. The clips, the head mask and Pose also refer
// to bones through this table, so reordering it changes which bones they mean.
const char* const kBones[] = {"Body", "Body/Neck", "Body/Neck/Head", "Body/Tail"};

// One bone's position over the clip's second: a polyline through a value
// every tenth of a second.
struct BoneTrack
{
    const char* path;
    // The phase shifts x only. Samples 0 and 10 agree in x and y, while z climbs from 0 to 0.5 and
    // jumps back when the clip loops.
    float phase, amplitude;
    Vector3f At(int sample) const
    {
        const float t = sample / float(kSamplesPerSecond);
        return Vector3f(amplitude * std::sin(6.2831853f * t + phase), 1.0f + 0.1f * amplitude * std::cos(6.2831853f * t),
                        0.05f * sample);
    }
};

class Scene
{
public:
    Scene()
    {
        ConstantStringManager::StaticInitialize();
        EventManager::StaticInitialize();
        BaseObjectManager::StaticInitialize();
        RegisterAllClasses();
        // The controller classes are registered separately and, like the others, before
        // InitializeAllClasses and before MakeController produces one.
        RegisterAnimatorControllerClasses();
        Object::InitializeAllClasses();
        Vexel::GameObject::InitializeMessageIdentifiers();
        Object::CallInitializeClass();
        Vexel::GameObject::InitializeMessageHandlers();
        ComponentRequirements::StaticInitialize();
        InitComponentRequirements();
        time = static_cast<TimeManager*>(Object::Produce(TimeManager::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        SetManagerPtrInContext(ManagerContext::kTimeManager, time);
        time->SetTime(0.0);
        // Walk and Run move the same three bones and Nod moves only the head, so the two layers
        // never write the same bone. The clips must exist before MakeController lists them, and
        // the controller before the first animator rig takes it.
        walk = MakeClip("Walk", {{kBones[0], 0.0f, 0.3f}, {kBones[1], 0.5f, 0.2f}, {kBones[3], 1.0f, 0.4f}});
        run = MakeClip("Run", {{kBones[0], 2.0f, 0.6f}, {kBones[1], 2.5f, 0.3f}, {kBones[3], 3.0f, 0.8f}});
        nod = MakeClip("Nod", {{kBones[2], 0.0f, 0.5f}});
        controller = MakeController();
        for (int i = 0; i < kRigs; ++i)
        {
            animators.push_back(MakeAnimatorRig("Animator" + std::to_string(i)));
            legacy.push_back(MakeLegacyRig("Legacy" + std::to_string(i)));
        }
    }

    void AnimatorFrame()
    {
        now += kFrame;
        time->SetTime(now);
        // Both manager passes belong to one frame and run in this order; the pose is read only
        // after the second.
        AnimatorManager& manager = *GetAnimatorManager();
        manager.UpdateFKMove();
        manager.UpdateRetargetIKWrite();
    }

    void LegacyFrame()
    {
        now += kFrame;
        time->SetTime(now);
        GetAnimationManager().Update();
    }

    // The bones' positions of every rig of one side.
    static std::vector<float> Pose(const std::vector<Transform*>& roots)
    {
        // Each rig adds 4 bones * 3 = 12 floats, 1200 for a side. Value 17 belongs to rig 17 / 12
        // = 1, and the remaining 5 is the z of bone 1, "Body/Neck". Positions are enough because
        // the clips hold no other curves.
        std::vector<float> values;
        for (Transform* root : roots)
            for (const char* bone : kBones)
            {
                const Vector3f& p = FindRelativeTransformWithPath(*root, bone)->GetLocalPosition();
                values.insert(values.end(), {p.x, p.y, p.z});
            }
        return values;
    }

    double now = 0.0;
    std::vector<Transform*> animators;
    std::vector<Transform*> legacy;

private:
    static std::vector<KeyframeTpl<Vector3f>> Polyline(const BoneTrack& track)
    {
        std::vector<KeyframeTpl<Vector3f>> keys;
        // Eleven keys, not ten: both ends of the second are included, as in the dense table.
        for (int s = 0; s <= kSamplesPerSecond; ++s)
        {
            KeyframeTpl<Vector3f> key(s / float(kSamplesPerSecond), track.At(s));
            const float dt = 1.0f / kSamplesPerSecond;
            // The slope into a key equals the slope out of the one before it, and both are the
            // slope of the chord between them. A cubic Hermite segment with such tangents is a
            // straight line, which is what lets the legacy curve match linear interpolation of the
            // table. For z the slope is 0.05 / 0.1 = 0.5 on every segment. The outer sides of the
            // first and last keys have no neighbour and get zero.
            key.inSlope = s > 0 ? (track.At(s) - track.At(s - 1)) / dt : Vector3f(0, 0, 0);
            key.outSlope = s < kSamplesPerSecond ? (track.At(s + 1) - track.At(s)) / dt : Vector3f(0, 0, 0);
            keys.push_back(key);
        }
        return keys;
    }

    // The clip carries both forms of the same curves: keys for the legacy
    // side, a dense table with its bindings for the animator.
    AnimationClip* MakeClip(const char* name, const std::vector<BoneTrack>& tracks)
    {
        AnimationClip& clip = *static_cast<AnimationClip*>(
            Object::Produce(AnimationClip::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        clip.SetName(name);
        clip.SetWrapMode(2);
        Kinetra::memory::ChainedAllocator& alloc = clip.GetClipAllocator();
        Kinetra::animation::Clip* data = alloc.Construct<Kinetra::animation::Clip>();
        // A position takes three float curves, so Walk's three bones make 9 curves and, over 11
        // frames, 99 samples.
        const uint32_t curveCount = static_cast<uint32_t>(tracks.size() * 3);
        const uint32_t frames = kSamplesPerSecond + 1;
        float* samples = alloc.ConstructArray<float>(curveCount * frames, 4);
        for (size_t b = 0; b < tracks.size(); ++b)
        {
            Vector3Curve curve;
            curve.path = tracks[b].path;
            for (const KeyframeTpl<Vector3f>& key : Polyline(tracks[b]))
                curve.curve.GetKeys().push_back(key);
            // The keys were pushed straight into the key list, so the curve's cache is dropped
            // before the curve goes into the clip.
            curve.curve.InvalidateCache();
            clip.GetPositionCurves().push_back(curve);
            VexelEngine::Animation::GenericBinding binding;
            // The bone is named by the hash of its path. Bindings are added in track order because
            // binding b stands for table columns 3b to 3b + 2.
            binding.path = Kinetra::crc32(tracks[b].path);
            binding.attribute = VexelEngine::Animation::kBindTransformPosition;
            binding.classID = 4;
            clip.GetBindingConstant().genericBindings.push_back(binding);
            for (uint32_t f = 0; f < frames; ++f)
            {
                const Vector3f p = tracks[b].At(static_cast<int>(f));
                // All curves of one frame lie together. For Walk, frame 2, bone 1, z is at 2 * 9 +
                // 1 * 3 + 2 = 23.
                for (int k = 0; k < 3; ++k)
                    samples[f * curveCount + b * 3 + k] = (&p.x)[k];
            }
        }
        data->m_DenseClip.m_FrameCount = static_cast<int32_t>(frames);
        data->m_DenseClip.m_CurveCount = curveCount;
        data->m_DenseClip.m_SampleRate = float(kSamplesPerSecond);
        // The counts must agree with the array: 11 frames at 10 per second span exactly one
        // second, the length of the keyed curves.
        data->m_DenseClip.m_SampleArraySize = curveCount * frames;
        data->m_DenseClip.m_SampleArray = samples;
        Kinetra::animation::ClipMuscleConstant* muscle = alloc.Construct<Kinetra::animation::ClipMuscleConstant>(16);
        muscle->m_Clip = data;
        // The benchmark runs well past the clip's one second, so the animator's side has to loop.
        muscle->m_LoopTime = true;
        clip.SetMuscleClip(muscle);
        clip.SetMuscleClipSize(1);
        // Awakened last, when the keys, the bindings and the dense table are all in place.
        clip.AwakeFromLoad(kDefaultAwakeFromLoad);
        return &clip;
    }

    AnimatorController* MakeController()
    {
        using namespace Kinetra;
        AnimatorController& result = *static_cast<AnimatorController*>(
            Object::Produce(AnimatorController::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        // Every record below comes from the controller's own allocator, and the tree is put
        // together from the leaves up.
        memory::ChainedAllocator& alloc = result.GetAllocator();
        // The argument is the clip's position in the controller's clip list: 0 Walk, 1 Run, 2 Nod.
        // The duration repeats the clips' one second.
        auto leaf = [&](uint32_t clip) {
            animation::BlendTreeNodeConstant* node = alloc.Construct<animation::BlendTreeNodeConstant>(4);
            node->m_ClipID = clip;
            node->m_ClipIndex = clip;
            node->m_Duration = 1.0f;
            return node;
        };
        // Packs pointers into an array in argument order, so an argument's place becomes the index
        // that other records use. The arguments must share one pointer type, from which the
        // element type is deduced.
        auto slots = [&](auto... records) {
            using T = std::remove_pointer_t<std::common_type_t<decltype(records)...>>;
            OffsetPtr<T>* array = alloc.ConstructArray<OffsetPtr<T>>(sizeof...(records), 4);
            size_t i = 0;
            ((array[i++] = records), ...);
            return array;
        };
        // Builds a state with a single blend tree. The clip list must not be empty, since its
        // first entry becomes the index offset: {0, 1} gives count 2 and offset 0, {2} gives count
        // 1 and offset 2.
        auto state = [&](const char* name, animation::BlendTreeConstant* tree, std::vector<uint32_t> clips) {
            statemachine::StateConstant* s = alloc.Construct<statemachine::StateConstant>(4);
            s->m_NameID = crc32(name);
            s->m_PathID = crc32(name);
            s->m_Speed = 1.0f;
            s->m_BlendTreeConstantIndexCount = 1;
            s->m_BlendTreeConstantIndexArray = alloc.ConstructArray<int32_t>(1, 4);
            statemachine::LeafInfoConstant* leaves = alloc.ConstructArray<statemachine::LeafInfoConstant>(1, 4);
            leaves->m_Count = static_cast<uint32_t>(clips.size());
            leaves->m_IDArray = alloc.ConstructArray<uint32_t>(clips.size(), 4);
            for (size_t i = 0; i < clips.size(); ++i)
                leaves->m_IDArray.Get()[i] = clips[i];
            leaves->m_IndexOffset = clips[0];
            s->m_LeafInfoCount = 1;
            s->m_LeafInfoArray = leaves;
            s->m_BlendTreeCount = 1;
            s->m_BlendTreeConstantArray = slots(tree);
            return s;
        };
        // Layer 0: Walk and Run by Speed (thresholds 0 and 1).
        animation::BlendTreeNodeConstant* root = alloc.Construct<animation::BlendTreeNodeConstant>(4);
        root->m_BlendEventID = crc32("Speed");
        root->m_ChildCount = 2;
        root->m_ChildIndices = alloc.ConstructArray<uint32_t>(2, 4);
        // Child indices point into the tree's node array, where slots puts the root at 0, Walk at
        // 1 and Run at 2.
        root->m_ChildIndices.Get()[0] = 1;
        root->m_ChildIndices.Get()[1] = 2;
        animation::Blend1dDataConstant* blend = alloc.Construct<animation::Blend1dDataConstant>(4);
        blend->m_ChildCount = 2;
        blend->m_ChildThresholdArray = alloc.ConstructArray<float>(2, 4);
        // Only the second threshold is written; the first stays as constructed and has to be 0. A
        // Speed of 0.5 then lies halfway and weights Walk and Run by 0.5 each.
        blend->m_ChildThresholdArray.Get()[1] = 1.0f;
        root->m_Blend1dData = blend;
        animation::BlendTreeConstant* locomotion = alloc.Construct<animation::BlendTreeConstant>(4);
        locomotion->m_NodeCount = 3;
        locomotion->m_NodeArray = slots(root, leaf(0), leaf(1));
        animation::BlendTreeConstant* nodTree = alloc.Construct<animation::BlendTreeConstant>(4);
        nodTree->m_NodeCount = 1;
        nodTree->m_NodeArray = slots(leaf(2));

        statemachine::StateMachineConstant* base = alloc.Construct<statemachine::StateMachineConstant>(4);
        base->m_StateConstantCount = 1;
        base->m_StateConstantArray = slots(state("Locomotion", locomotion, {0, 1}));
        base->m_MotionSetCount = 1;
        statemachine::StateMachineConstant* upper = alloc.Construct<statemachine::StateMachineConstant>(4);
        upper->m_StateConstantCount = 1;
        upper->m_StateConstantArray = slots(state("Nod", nodTree, {2}));
        upper->m_MotionSetCount = 1;

        animation::LayerConstant* layer0 = alloc.Construct<animation::LayerConstant>(4);
        layer0->m_DefaultWeight = 1.0f;
        layer0->m_BodyMask = human::HumanPoseMask::Full();
        animation::LayerConstant* layer1 = alloc.Construct<animation::LayerConstant>(4);
        // Selects the second entry of the state machine array, the Nod machine; the order in
        // slots(base, upper) below has to match.
        layer1->m_StateMachineIndex = 1;
        layer1->m_DefaultWeight = 1.0f;
        skeleton::SkeletonMask* mask = alloc.Construct<skeleton::SkeletonMask>(4);
        mask->m_Count = 1;
        mask->m_Data = alloc.ConstructArray<skeleton::SkeletonMaskElement>(1, 4);
        // The mask finds its bone by hash, so this must be the same path that Nod's binding was
        // hashed from.
        mask->m_Data.Get()[0] = {crc32(kBones[2]), 1.0f};
        layer1->m_SkeletonMask = mask;

        animation::ControllerConstant* constant = alloc.Construct<animation::ControllerConstant>(4);
        constant->m_LayerCount = 2;
        constant->m_LayerArray = slots(layer0, layer1);
        constant->m_StateMachineCount = 2;
        constant->m_StateMachineArray = slots(base, upper);
        ValueArrayConstant* values = CreateValueArrayConstant(kFloatType, 1, alloc);
        // The parameter is tied to the blend tree by the same hash as m_BlendEventID.
        values->m_ValueArray.Get()[0] = {crc32("Speed"), 0, kFloatType, 0};
        constant->m_Values = values;
        ValueArray* defaults = CreateValueArray(values, alloc);
        // Nothing here sets Speed later, so this default keeps every animator at the midpoint,
        // matching the legacy weights of 0.5.
        defaults->m_FloatValues[0] = 0.5f;
        constant->m_DefaultValues = defaults;
        result.SetController(constant);
        result.SetControllerSize(1);
        // This order defines the clip indices used by the leaves and states above; changing it
        // would play the wrong clips.
        for (AnimationClip* clip : {walk, run, nod})
            result.GetClipList().push_back(PPtr<AnimationClip>(clip));
        result.AwakeFromLoad(kDefaultAwakeFromLoad);
        return &result;
    }

    Vexel::GameObject& MakeBones(const std::string& name, const char* component)
    {
        // The component list ends at the first null, so a null component leaves an object with
        // just a Transform.
        Vexel::GameObject& go = Vexel::CreateGameObject(name, "Transform", component, nullptr);
        Transform& root = *go.QueryComponent<Transform>();
        for (const char* bone : kBones)
        {
            const std::string path(bone);
            const size_t slash = path.rfind('/');
            Transform* parent =
                slash == std::string::npos ? &root : FindRelativeTransformWithPath(root, path.substr(0, slash).c_str());
            Vexel::GameObject& child =
                Vexel::CreateGameObject(path.substr(slash == std::string::npos ? 0 : slash + 1), "Transform", nullptr);
            child.QueryComponent<Transform>()->SetParent(parent, 0);
        }
        return go;
    }

    Transform* MakeAnimatorRig(const std::string& name)
    {
        Vexel::GameObject& go = MakeBones(name, nullptr);
        Animator& animator = *static_cast<Animator*>(
            Object::Produce(Animator::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        // The controller is assigned before the component is added and awakened, which is why the
        // Animator is produced by hand instead of through MakeBones.
        animator.SetRuntimeAnimatorController(controller);
        go.AddComponentInternal(&animator);
        animator.AwakeFromLoad(kDefaultAwakeFromLoad);
        return go.QueryComponent<Transform>();
    }

    Transform* MakeLegacyRig(const std::string& name)
    {
        Vexel::GameObject& go = MakeBones(name, "Animation");
        Animation& animation = *go.QueryComponent<Animation>();
        animation.SetPlayAutomatically(false);
        for (AnimationClip* clip : {walk, run, nod})
            animation.AddClip(clip);
        struct Play
        {
            AnimationClip* clip;
            int layer;
            float weight;
        };
        // The states are enabled directly so that layer and weight can be set exactly: Walk and
        // Run share layer 0 with weights that sum to 1, and Nod has layer 1 to itself. GetState
        // relies on the AddClip calls above.
        for (const Play& play : {Play{walk, 0, 0.5f}, Play{run, 0, 0.5f}, Play{nod, 1, 1.0f}})
        {
            AnimationState& state = *animation.GetState(play.clip);
            state.SetLayer(play.layer);
            state.SetWeight(play.weight);
            state.SetEnabled(true);
        }
        return go.QueryComponent<Transform>();
    }

    TimeManager* time = nullptr;
    AnimationClip* walk = nullptr;
    AnimationClip* run = nullptr;
    AnimationClip* nod = nullptr;
    AnimatorController* controller = nullptr;
};

Scene& GetScene()
{
    // Built on the first call, so the engine's startup runs inside main and not during static
    // initialisation.
    static Scene scene;
    return scene;
}

void BM_Animators(benchmark::State& state)
{
    Scene& scene = GetScene();
    for (auto _ : state)
    {
        // The clock is shared with the other benchmark, so the first frame after a switch sees
        // time jump by all that the other side ran.
        scene.AnimatorFrame();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kRigs);
}
BENCHMARK(BM_Animators);

void BM_LegacyAnimation(benchmark::State& state)
{
    Scene& scene = GetScene();
    for (auto _ : state)
    {
        scene.LegacyFrame();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kRigs);
}
BENCHMARK(BM_LegacyAnimation);

// Both sides stand in the same pose after the same frames, and it moves.
bool SamePose()
{
    Scene& scene = GetScene();
    std::vector<float> previous;
    for (int frame = 0; frame < 40; ++frame)
    {
        scene.AnimatorFrame();
        // LegacyFrame adds the step again, so both sides are sampled at the same time.
        scene.now -= kFrame;
        scene.LegacyFrame();
        const std::vector<float> animator = Scene::Pose(scene.animators);
        const std::vector<float> legacy = Scene::Pose(scene.legacy);
        // Written as a negated <= so that a NaN on either side counts as a difference; a plain >
        // would let it pass.
        for (size_t i = 0; i < animator.size(); ++i)
            if (!(std::fabs(animator[i] - legacy[i]) <= 1e-4f))
            {
                std::printf("frame %d: value %zu differs: animator %f, legacy %f\n", frame, i, animator[i], legacy[i]);
                return false;
            }
        // An exact comparison is enough: z alone moves by about 0.5 / 60 = 0.008 per frame, so
        // equal poses mean that nothing was sampled. Frame 0 has no predecessor.
        if (frame > 0 && animator == previous)
        {
            std::printf("frame %d: the pose did not move\n", frame);
            return false;
        }
        previous = animator;
    }
    return true;
}
}

int main(int argc, char** argv)
{
    // The first name is the numerator of the ratio, so a value above 1 means the animators are
    // slower. Both strings must match the functions registered with BENCHMARK.
    return vexel::bench::RunBenchmarks(
        argc, argv,
        {{"100 animators, two layers and a blend tree, animator / legacy animation", {"BM_Animators"},
          {"BM_LegacyAnimation"}}},
        SamePose);
}
