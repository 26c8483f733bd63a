// One frame of the race's legacy animation: 16 rigs (8 horses of 17
// transforms, 8 riders of 12) each playing a looping clip with a rotation
// curve on every bone and a position curve on the body, advanced and
// sampled by the animation manager, against a loop written here that
// samples the same curves at the same times into the same transforms and
// announces the change to the same transforms. Both sides are checked to
// write the same pose before timing. Reported: the ratio of the medians,
// engine / reference.
#include <benchmark/benchmark.h>

#include "Benchmarks/Support/MedianRatio.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "Runtime/Engine/EngineRegistration.h"
#include "Runtime/Animation/Animation.h"
#include "Runtime/Animation/AnimationManager.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Containers/ConstantString.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/ComponentRequirement.h"
#include "Runtime/Misc/GameObjectUtility.h"

namespace
{
// One Scene, built on first use, holds the rigs that both benchmarks drive, and both sides write
// into the same transforms. EngineFrame moves the shared clock and lets the animation manager
// sample; ReferenceFrame moves the same clock and samples each Track by hand. Because clock and
// transforms are shared, SamePose copies the engine's pose out and rewinds the clock before it
// runs the reference. main repeats that check over 50 frames and names the two benchmarks that
// form the ratio.
constexpr int kHorses = 8;
constexpr int kRiders = 8;
constexpr int kKeysPerSecond = 10;
constexpr double kFrame = 1.0 / 60.0;

// The reference's view of one bound curve.
struct Track
{
    Transform* target;
    // Exactly one of rotation and position is set, and ReferenceFrame tests position to choose.
    // Both point into the clip's own curve lists, so those must not grow once the tracks exist.
    const AnimationCurveQuat* rotation;
    const AnimationCurveVec3* position;
};

struct Rig
{
    Animation* animation;
    Transform* top;  // the topmost animated transform
    std::vector<Track> tracks;
    float length;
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
        Object::InitializeAllClasses();
        Vexel::GameObject::InitializeMessageIdentifiers();
        Object::CallInitializeClass();
        Vexel::GameObject::InitializeMessageHandlers();
        ComponentRequirements::StaticInitialize();
        InitComponentRequirements();
        // Produce asks for an object by class ID, so it comes after the registration above. The
        // clock is set to 0 before any rig plays, the value that now also starts from.
        time = static_cast<TimeManager*>(Object::Produce(TimeManager::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        SetManagerPtrInContext(ManagerContext::kTimeManager, time);
        time->SetTime(0.0);
        const char* horseBones[] = {"Body", "Body/Neck", "Body/Neck/Head", "Body/Tail"};
        const char* riderBones[] = {"Hips", "Hips/Spine", "Hips/Spine/Head"};
        for (int i = 0; i < kHorses; ++i)
        {
            // Parents must stand before their children, because MakeRig looks each parent up among
            // the bones already created. A horse gets 4 + 4 * 3 = 16 bones.
            std::vector<std::string> bones(std::begin(horseBones), std::end(horseBones));
            for (const char* leg : {"LegFL", "LegFR", "LegBL", "LegBR"})
            {
                const std::string upper = std::string("Body/") + leg;
                bones.push_back(upper);
                bones.push_back(upper + "/Lower");
                bones.push_back(upper + "/Lower/Hoof");
            }
            rigs.push_back(MakeRig("Horse" + std::to_string(i), bones, 0.8f + 0.05f * i, i));
        }
        for (int i = 0; i < kRiders; ++i)
        {
            std::vector<std::string> bones(std::begin(riderBones), std::end(riderBones));
            for (const char* limb : {"Hips/Spine/ArmL", "Hips/Spine/ArmR", "Hips/LegL", "Hips/LegR"})
            {
                bones.push_back(limb);
                bones.push_back(std::string(limb) + "/Lower");
            }
            rigs.push_back(MakeRig("Rider" + std::to_string(i), bones, 0.8f + 0.05f * i, 100 + i));
        }
    }

    // Engine: the manager's per-frame pass.
    void EngineFrame()
    {
        now += kFrame;
        time->SetTime(now);
        GetAnimationManager().Update();
    }

    // Reference: every track of every rig at the clip time, straight into
    // the transforms, then one change message per rig.
    void ReferenceFrame()
    {
        now += kFrame;
        for (Rig& rig : rigs)
        {
            // Play was called at time 0, so the clip time is the clock modulo the length: at 0.85
            // s a 0.8 s clip stands at 0.05 s. The remainder is taken in double to keep precision
            // as the clock grows.
            const float t = static_cast<float>(std::fmod(now, static_cast<double>(rig.length)));
            for (const Track& track : rig.tracks)
            {
                if (track.position != nullptr)
                    const_cast<Vector3f&>(track.target->GetLocalPosition()) = track.position->EvaluateClamp(t);
                else
                {
                    const Quaternionf q = track.rotation->EvaluateClamp(t);
                    // The keys are not of unit length, so the sample has to be normalised; one
                    // shorter than epsilon becomes the identity instead of being divided by almost
                    // zero.
                    const float length = Magnitude(q);
                    const_cast<Quaternionf&>(track.target->GetLocalRotation()) =
                        length >= Vector3f::epsilon ? q / length : Quaternionf(0, 0, 0, 1);
                }
            }
            rig.top->SendTransformChanged(Transform::kPositionChanged | Transform::kRotationChanged);
        }
    }

    // Every animated value of every rig.
    std::vector<float> Pose() const
    {
        // Each track adds seven floats, so the body, with a rotation and a position track, appears
        // twice. Value 122 lies in track 122 / 7 = 17 at offset 3: the w of Horse1's body, since
        // Horse0 fills tracks 0 to 16.
        std::vector<float> values;
        for (const Rig& rig : rigs)
            for (const Track& track : rig.tracks)
            {
                const Quaternionf& q = track.target->GetLocalRotation();
                const Vector3f& p = track.target->GetLocalPosition();
                values.insert(values.end(), {q.x, q.y, q.z, q.w, p.x, p.y, p.z});
            }
        return values;
    }

    double now = 0.0;

private:
    Rig MakeRig(const std::string& name, const std::vector<std::string>& bones, float length, int seed)
    {
        AnimationClip& clip = *static_cast<AnimationClip*>(
            Object::Produce(AnimationClip::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        clip.SetName((name + "Clip").c_str());
        clip.SetWrapMode(2);
        const int keyCount = static_cast<int>(length * kKeysPerSecond) + 1;
        for (size_t b = 0; b < bones.size(); ++b)
        {
            QuaternionCurve curve;
            curve.path = bones[b];
            for (int k = 0; k < keyCount; ++k)
            {
                // The last key is moved to the clip's exact end. A length of 0.85 gives 8 + 1 = 9
                // keys: eight from 0 to 0.7, and the ninth at 0.85 instead of 0.8.
                const float t = k == keyCount - 1 ? length : k / float(kKeysPerSecond);
                // One full sine per clip length makes the first and last keys agree, so the loop
                // closes without a jump. Bone and seed only shift the phase.
                const float angle = 0.6f * std::sin(6.2831853f * t / length + 0.3f * b + 0.1f * seed);
                KeyframeTpl<Quaternionf> key(t, Quaternionf(std::sin(angle / 2), 0.1f * std::sin(angle), 0,
                                                            std::cos(angle / 2)));
                // These slopes are not the derivative of the key values; they need not be, since
                // both sides evaluate the same curve.
                key.inSlope = key.outSlope = Quaternionf(0.3f * std::cos(angle), 0.05f, 0, -0.15f * std::sin(angle));
                curve.curve.GetKeys().push_back(key);
            }
            clip.GetRotationCurves().push_back(curve);
        }
        Vector3Curve body;
        body.path = bones[0];
        for (int k = 0; k < keyCount; ++k)
        {
            const float t = k == keyCount - 1 ? length : k / float(kKeysPerSecond);
            body.curve.GetKeys().push_back(KeyframeTpl<Vector3f>(t, Vector3f(0, 1 + 0.1f * std::sin(12.566f * t / length), 0)));
        }
        clip.GetPositionCurves().push_back(body);
        clip.AwakeFromLoad(kDefaultAwakeFromLoad);

        Vexel::GameObject& go = Vexel::CreateGameObject(name, "Transform", "Animation", nullptr);
        Transform& root = *go.QueryComponent<Transform>();
        for (const std::string& bone : bones)
        {
            const size_t slash = bone.rfind('/');
            // "Body/LegFL/Lower" is looked up as parent "Body/LegFL" and creates a child named
            // "Lower"; a path without a slash hangs directly under the root.
            Transform* parent = slash == std::string::npos ? &root : FindRelativeTransformWithPath(root, bone.substr(0, slash).c_str());
            Vexel::GameObject& child =
                Vexel::CreateGameObject(bone.substr(slash == std::string::npos ? 0 : slash + 1), "Transform", nullptr);
            child.QueryComponent<Transform>()->SetParent(parent, 0);
        }
        Animation& animation = *go.QueryComponent<Animation>();
        animation.SetPlayAutomatically(false);
        animation.AddClip(&clip);
        animation.Play(clip.GetName(), Animation::kStopSameLayer);

        Rig rig{&animation, FindRelativeTransformWithPath(root, bones[0].c_str()), {}, length};
        // The paths are resolved once here, after the hierarchy is complete, so that the
        // reference's timed loop does no lookups.
        for (const QuaternionCurve& curve : clip.GetRotationCurves())
            rig.tracks.push_back({FindRelativeTransformWithPath(root, curve.path.c_str()), &curve.curve, nullptr});
        rig.tracks.push_back({rig.top, nullptr, &clip.GetPositionCurves()[0].curve});
        return rig;
    }

    TimeManager* time = nullptr;
    std::vector<Rig> rigs;
};

Scene& GetScene()
{
    static Scene scene;
    return scene;
}

void BM_EngineLegacyAnimation(benchmark::State& state)
{
    Scene& scene = GetScene();
    for (auto _ : state)
    {
        scene.EngineFrame();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * (kHorses + kRiders));
}
BENCHMARK(BM_EngineLegacyAnimation);

void BM_ReferenceSampling(benchmark::State& state)
{
    Scene& scene = GetScene();
    for (auto _ : state)
    {
        scene.ReferenceFrame();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * (kHorses + kRiders));
}
BENCHMARK(BM_ReferenceSampling);

// Both sides write the same pose for the same time.
bool SamePose()
{
    Scene& scene = GetScene();
    const double start = scene.now;
    scene.EngineFrame();
    const std::vector<float> engine = scene.Pose();
    // Without the rewind the reference would sample one frame later than the engine did.
    scene.now = start;
    scene.ReferenceFrame();
    const std::vector<float> reference = scene.Pose();
    if (engine.size() != reference.size())
        return false;
    for (size_t i = 0; i < engine.size(); ++i)
        if (std::fabs(engine[i] - reference[i]) > 1e-5f)
        {
            std::printf("pose differs at value %zu: engine %f, reference %f\n", i, engine[i], reference[i]);
            return false;
        }
    return true;
}
}

int main(int argc, char** argv)
{
    return vexel::bench::RunBenchmarks(
        argc, argv,
        {{"Legacy animation, 16 rigs (8 horses, 8 riders), engine / reference", {"BM_EngineLegacyAnimation"},
          {"BM_ReferenceSampling"}}},
        [] {
            // 50 frames are 0.83 s, just past the shortest clip's 0.8 s, so the check also covers
            // a loop's wrap.
            for (int frame = 0; frame < 50; ++frame)
                if (!SamePose())
                    return false;
            return true;
        });
}
