// The game's animation clips (see GameClips.h).
//
// Sections: poses and the rigs' forward kinematics; sampling a pose
// function into keys; the horse's gaits (each hoof on its own phase of the
// stride, the body lifted so that the lowest hoof on the ground touches it);
// the horse's key poses and the clips made from them; the jockey, moved by
// the horse he sits on; the gate; engine clips and posed models.
//
// Angles are degrees about the bone's own axes in its parent's space:
// x pitch (positive turns a bone that points forward downwards and one
// that hangs down backwards), y yaw (positive to the model's right, +x),
// z roll (positive lifts the right side). The models face +z.
#include "Tools/DataBuilder/GameClips.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <utility>

#include "Runtime/Animation/AnimationClip.h"
#include "Tools/DataBuilder/GameModels.h"

namespace
{
constexpr float kPi = 3.14159265f;

float Rad(float degrees) { return degrees * kPi / 180.0f; }
float Frac(float x) { return x - std::floor(x); }
float Smooth(float u)
{
    u = std::clamp(u, 0.0f, 1.0f);
    return u * u * (3.0f - 2.0f * u);
}
// 0 at both ends of [0, 1], 1 in the middle.
float Hump(float u)
{
    const float s = std::sin(kPi * std::clamp(u, 0.0f, 1.0f));
    return s * s;
}
// k whole waves over [0, 1]: 0 at both ends.
float Wave(float u, float k) { return std::sin(2.0f * kPi * k * u); }

Quaternionf AxisAngle(const Vector3f& axis, float degrees)
{
    const float half = Rad(degrees) * 0.5f, s = std::sin(half);
    return Quaternionf(axis.x * s, axis.y * s, axis.z * s, std::cos(half));
}

Quaternionf FromAngles(const Vector3f& a)
{
    return AxisAngle(Vector3f(0, 1, 0), a.y) * AxisAngle(Vector3f(1, 0, 0), a.x) * AxisAngle(Vector3f(0, 0, 1), a.z);
}

// ---- Poses and rigs -------------------------------------------------------------------

struct Pose
{
    std::vector<Vector3f> angles;
    Vector3f offset{0, 0, 0};  // the root bone's move from its bind place

    explicit Pose(size_t bones = 0) : angles(bones, Vector3f(0, 0, 0)) {}
    Pose& operator+=(const Pose& other)
    {
        for (size_t b = 0; b < angles.size() && b < other.angles.size(); ++b)
            angles[b] += other.angles[b];
        offset += other.offset;
        return *this;
    }
};

Pose Mix(const Pose& a, const Pose& b, float t)
{
    Pose p(a.angles.size());
    for (size_t i = 0; i < p.angles.size(); ++i)
        p.angles[i] = a.angles[i] + (b.angles[i] - a.angles[i]) * t;
    p.offset = a.offset + (b.offset - a.offset) * t;
    return p;
}

using PoseFn = std::function<Pose(float t)>;

struct Rig
{
    std::vector<std::string> names, paths;
    std::vector<int> parents;
    std::vector<Vector3f> bind;  // model-space bone places

    explicit Rig(const Model& model)
    {
        for (const ModelBone& bone : model.bones)
        {
            names.push_back(bone.name);
            parents.push_back(bone.parent);
            bind.push_back(bone.position);
            paths.push_back(bone.parent < 0 ? bone.name : paths[size_t(bone.parent)] + "/" + bone.name);
        }
    }
    size_t Count() const { return names.size(); }
    int Bone(const std::string& name) const
    {
        for (size_t b = 0; b < names.size(); ++b)
            if (names[b] == name)
                return int(b);
        return -1;
    }
    Vector3f LocalBind(size_t b) const { return parents[b] < 0 ? bind[b] : bind[b] - bind[size_t(parents[b])]; }
    // A pose with the named bones turned.
    Pose Make(std::initializer_list<std::pair<const char*, Vector3f>> turns, const Vector3f& offset = {0, 0, 0}) const
    {
        Pose p(Count());
        for (const auto& [name, angles] : turns)
            p.angles[size_t(Bone(name))] += angles;
        p.offset = offset;
        return p;
    }
    Vector3f& At(Pose& p, const char* name) const { return p.angles[size_t(Bone(name))]; }
    const Vector3f& Of(const Pose& p, const char* name) const { return p.angles[size_t(Bone(name))]; }
};

const Rig& HorseRig()
{
    static const Rig rig(HorseModel());
    return rig;
}

const Rig& RiderRig()
{
    static const Rig rig(RiderModel());
    return rig;
}

// Bone places and turns in model space.
struct Frames
{
    std::vector<Vector3f> position;
    std::vector<Quaternionf> rotation;

    Vector3f Point(size_t bone, const Vector3f& local) const
    {
        return position[bone] + RotateVectorByQuat(rotation[bone], local);
    }
};

Frames Solve(const Rig& rig, const std::vector<Quaternionf>& local, const Vector3f& rootPosition)
{
    Frames f;
    f.position.resize(rig.Count());
    f.rotation.resize(rig.Count());
    for (size_t b = 0; b < rig.Count(); ++b)
    {
        const Vector3f place = b == 0 ? rootPosition : rig.LocalBind(b);
        if (rig.parents[b] < 0)
        {
            f.position[b] = place;
            f.rotation[b] = local[b];
        }
        else
        {
            const size_t p = size_t(rig.parents[b]);
            f.position[b] = f.position[p] + RotateVectorByQuat(f.rotation[p], place);
            f.rotation[b] = f.rotation[p] * local[b];
        }
    }
    return f;
}

Frames Solve(const Rig& rig, const Pose& pose)
{
    std::vector<Quaternionf> local(rig.Count());
    for (size_t b = 0; b < rig.Count(); ++b)
        local[b] = FromAngles(pose.angles[b]);
    return Solve(rig, local, rig.bind[0] + pose.offset);
}

// ---- Sampling ------------------------------------------------------------------------

GameClip Sample(const std::string& name, const std::vector<std::string>& paths, const Vector3f& rootBind, float length,
                int wrapMode, float rate, const PoseFn& pose)
{
    GameClip clip;
    clip.name = name;
    clip.length = length;
    clip.wrapMode = wrapMode;
    clip.paths = paths;
    const int keys = std::max(2, int(std::ceil(length * rate - 1e-3f)) + 1);
    clip.rotations.assign(paths.size(), {});
    for (int k = 0; k < keys; ++k)
    {
        const float t = length * float(k) / float(keys - 1);
        // A looping clip ends exactly where it starts.
        const Pose p = pose(wrapMode == kClipLoop && k == keys - 1 ? 0.0f : t);
        clip.times.push_back(t);
        clip.rootPositions.push_back(rootBind + p.offset);
        for (size_t b = 0; b < paths.size(); ++b)
        {
            Quaternionf q = FromAngles(p.angles[b]);
            // Neighbouring keys on the same side of the sphere, so that the
            // curve between them takes the short way.
            if (k > 0 && Dot(q, clip.rotations[b].back()) < 0.0f)
                q = q * -1.0f;
            clip.rotations[b].push_back(q);
        }
    }
    return clip;
}

GameClip Sample(const Rig& rig, const std::string& name, float length, int wrapMode, float rate, const PoseFn& pose)
{
    return Sample(name, rig.paths, rig.bind[0], length, wrapMode, rate, pose);
}

// A pose function that holds and eases between key poses, with an
// additive motion over it (given the time and the length).
PoseFn Keyed(std::vector<std::pair<float, Pose>> keys, std::function<Pose(float t)> extra = nullptr)
{
    return [keys = std::move(keys), extra = std::move(extra)](float t) {
        Pose p = keys.front().second;
        for (size_t i = 0; i + 1 < keys.size(); ++i)
            if (t >= keys[i].first && t <= keys[i + 1].first)
            {
                const float span = keys[i + 1].first - keys[i].first;
                p = Mix(keys[i].second, keys[i + 1].second, span > 0 ? Smooth((t - keys[i].first) / span) : 1.0f);
                break;
            }
        if (t > keys.back().first)
            p = keys.back().second;
        if (extra)
            p += extra(t);
        return p;
    };
}

// ---- Gaits ---------------------------------------------------------------------------

enum Leg
{
    kFL, kFR, kHL, kHR
};
const char* const kLegUpper[4] = {"FrontLeg_L", "FrontLeg_R", "HindLeg_L", "HindLeg_R"};
const char* const kLegShin[4] = {"FrontShin_L", "FrontShin_R", "HindShin_L", "HindShin_R"};
const char* const kLegHoof[4] = {"FrontHoof_L", "FrontHoof_R", "HindHoof_L", "HindHoof_R"};
// The sole lies this far below the hoof bone.
const Vector3f kSole(0, -0.10f, 0);

struct Gait
{
    float stride;       // seconds
    float duty;         // part of the stride a hoof is on the ground
    float footfall[4];  // phase at which each hoof lands (FL, FR, HL, HR)
    float reach[2];     // half the upper leg's swing, front and hind
    float fold[2];      // the shin's fold in mid-swing, front and hind
    float rock;         // body pitch: front up while the hind legs push
    float nod;          // neck nod
    float nodPhase;     // the stride phase of the lowest nod
    int nods;           // nods per stride
    float neck;         // neck carriage
    float tail;         // tail lift
};

// Walk: four beats, left hind, left fore, right hind, right fore.
const Gait kWalk = {1.2f, 0.62f, {0.25f, 0.75f, 0.0f, 0.5f}, {15, 13}, {45, 35}, 0.8f, 4, 0.45f, 2, 6, -4};
// Trot: two beats, the diagonal pairs together, a moment of suspension.
const Gait kTrot = {0.7f, 0.42f, {0.0f, 0.5f, 0.5f, 0.0f}, {20, 17}, {70, 50}, 1.0f, 2, 0.2f, 2, 2, 4};
// Canter on the right lead: three beats, left hind, then the right hind
// with the left fore, then the right fore, then suspension.
const Gait kCanter = {0.6f, 0.38f, {0.28f, 0.52f, 0.0f, 0.28f}, {26, 23}, {80, 55}, 4.0f, 6, 0.62f, 1, 6, 18};
// Gallop on the right lead: four beats, left hind, right hind, left fore,
// right fore, then a long suspension with the legs gathered.
const Gait kGallop = {0.5f, 0.3f, {0.40f, 0.50f, 0.0f, 0.10f}, {32, 30}, {95, 70}, 6.0f, 9, 0.65f, 1, 12, 30};

Gait Faster(Gait g, float stride, float reach, float neck)
{
    g.stride = stride;
    g.reach[0] += reach;
    g.reach[1] += reach;
    g.neck += neck;
    g.nod += reach * 0.3f;
    return g;
}

bool InStance(const Gait& g, int leg, float t) { return Frac(t / g.stride - g.footfall[leg]) < g.duty; }

// The nod of the neck at t, -1 (head up) to 1 (head down).
float NodAt(const Gait& g, float t)
{
    return std::sin(2.0f * kPi * (float(g.nods) * (t / g.stride) - g.nodPhase * float(g.nods)) + kPi * 0.5f);
}

// The legs, body rock, neck and tail of the gait, the body not yet lifted.
Pose GaitPose(const Rig& rig, const Gait& g, float t)
{
    Pose p(rig.Count());
    const float phase = Frac(t / g.stride);
    const float pitch = -g.rock * std::sin(2.0f * kPi * phase);
    rig.At(p, "Hips").x = pitch;
    for (int leg = 0; leg < 4; ++leg)
    {
        const int end = leg < 2 ? 0 : 1;
        const float reach = g.reach[end], fold = g.fold[end];
        const float local = Frac(phase - g.footfall[leg]);
        float upper, shin = 0, hoof;
        if (local < g.duty)
        {
            // On the ground: the leg sweeps back under the moving body and
            // the hoof stays flat.
            upper = -reach + 2.0f * reach * (local / g.duty);
            hoof = -(pitch + upper + shin);
        }
        else
        {
            // In the air: forward again, the lower leg folded on the way.
            const float s = (local - g.duty) / (1.0f - g.duty);
            upper = reach - 2.0f * reach * (0.5f - 0.5f * std::cos(kPi * s));
            const float bend = std::sin(kPi * s);
            // The knee folds the front cannon back; the hock brings the hind
            // cannon forward under the belly.
            shin = end == 0 ? fold * bend : -fold * 0.8f * bend;
            const float flat = -(pitch + upper + shin);
            hoof = flat + (fold * 0.9f - flat) * bend;
        }
        rig.At(p, kLegUpper[leg]).x = upper;
        rig.At(p, kLegShin[leg]).x = shin;
        rig.At(p, kLegHoof[leg]).x = hoof;
    }
    const float nod = NodAt(g, t);
    rig.At(p, "Neck").x = g.neck + g.nod * nod;
    rig.At(p, "Head").x = -0.5f * g.nod * nod;
    rig.At(p, "Tail").x = g.tail + 4.0f * std::sin(2.0f * kPi * phase);
    return p;
}

// Lifts the body so that the lowest hoof on the ground stands on it; in
// the suspension the body flies between its heights at take-off and
// landing. Computed over one stride and repeated.
PoseFn Grounded(const Rig& rig, const Gait& g, PoseFn pose)
{
    constexpr int kSteps = 120;
    std::vector<float> lift(kSteps);
    std::vector<bool> known(kSteps, false);
    for (int i = 0; i < kSteps; ++i)
    {
        const float t = g.stride * float(i) / float(kSteps);
        const Frames f = Solve(rig, pose(t));
        float lowest = 1e9f;
        for (int leg = 0; leg < 4; ++leg)
            if (InStance(g, leg, t))
                lowest = std::min(lowest, f.Point(size_t(rig.Bone(kLegHoof[leg])), kSole).y);
        if (lowest < 1e8f)
        {
            lift[size_t(i)] = -lowest;
            known[size_t(i)] = true;
        }
    }
    // Fill each flight: a straight line between its ends and the rise of a
    // thrown body over it.
    for (int i = 0; i < kSteps; ++i)
    {
        if (known[size_t(i)] || !known[size_t((i + kSteps - 1) % kSteps)])
            continue;
        int end = i;
        while (!known[size_t(end % kSteps)])
            ++end;
        const int start = i - 1, span = end - start;
        const float a = lift[size_t((start + kSteps) % kSteps)], b = lift[size_t(end % kSteps)];
        const float dt = g.stride / float(kSteps);
        for (int k = 1; k < span; ++k)
            lift[size_t((start + k) % kSteps)] =
                a + (b - a) * float(k) / float(span) + 0.5f * 9.81f * (float(k) * dt) * (float(span - k) * dt);
    }
    if (std::none_of(known.begin(), known.end(), [](bool k) { return k; }))
        std::fill(lift.begin(), lift.end(), 0.0f);
    // The body never drops faster than a landing leg gives under it, and
    // never so far that a hoof on the ground would sink: a hoof that lands
    // reaching out settles onto the ground over a few hundredths of a
    // second. Twice round, so that the stride's end leads into its start.
    std::vector<float> soft = lift;
    const float drop = 1.2f * g.stride / float(kSteps);
    for (int pass = 0; pass < 2; ++pass)
        for (int i = 0; i < kSteps; ++i)
            soft[size_t(i)] = std::max(lift[size_t(i)], soft[size_t((i + kSteps - 1) % kSteps)] - drop);
    return [&rig, g, pose = std::move(pose), soft](float t) {
        Pose p = pose(t);
        const float at = Frac(t / g.stride) * float(kSteps);
        const int i = int(at) % kSteps;
        const float w = at - std::floor(at);
        p.offset.y += soft[size_t(i)] * (1 - w) + soft[size_t((i + 1) % kSteps)] * w;
        // A hoof in the air clears the ground: its leg folds further while
        // the body is low.
        for (int leg = 0; leg < 4; ++leg)
        {
            if (InStance(g, leg, t))
                continue;
            const size_t hoof = size_t(rig.Bone(kLegHoof[leg]));
            const auto lowest = [&rig, hoof](const Pose& at) {
                const Frames f = Solve(rig, at);
                float y = f.Point(hoof, kSole).y;
                for (float z : {-0.065f, 0.065f})
                    y = std::min(y, f.Point(hoof, Vector3f(0, -0.074f, z)).y);
                return y;
            };
            // Eased in over the first part of the swing, so that the leg
            // does not snap up as it leaves the ground.
            const float swing = (Frac(t / g.stride - g.footfall[leg]) - g.duty) / (1.0f - g.duty);
            const float most = 60.0f * std::min(1.0f, swing / 0.15f);
            for (float fold = 0; fold + 3.0f <= most && lowest(p) < 0.03f; fold += 3.0f)
            {
                rig.At(p, kLegShin[leg]).x += leg < 2 ? 3.0f : -3.0f;
                rig.At(p, kLegHoof[leg]).x += 3.0f;
            }
        }
        return p;
    };
}

// A gait with a carriage of the head, body and tail laid over it.
PoseFn GaitFn(const Gait& g, const Pose& carriage)
{
    const Rig& rig = HorseRig();
    return Grounded(rig, g, [&rig, g, carriage](float t) {
        Pose p = GaitPose(rig, g, t);
        p += carriage;
        return p;
    });
}

// ---- The horse's key poses ------------------------------------------------------------

// How far down the neck must bend for the muzzle to reach a height, the
// head turned down by headPitch.
// The chest is lowered by chestPitch with the front legs kept upright.
Pose Reaching(float neckPitch, float headPitch, float chestPitch)
{
    return HorseRig().Make({{"Chest", {chestPitch, 0, 0}},
                            {"FrontLeg_L", {-chestPitch, 0, 0}},
                            {"FrontLeg_R", {-chestPitch, 0, 0}},
                            {"Neck", {neckPitch, 0, 0}},
                            {"Head", {headPitch, 0, 0}}});
}

// The neck and head pitches (head within its limits) that bring the
// muzzle nearest a height in front of the chest lowered by chestPitch.
std::pair<float, float> ReachFor(float muzzleHeight, float chestPitch)
{
    const Rig& rig = HorseRig();
    const size_t head = size_t(rig.Bone("Head"));
    const Vector3f muzzle = Vector3f(0, 1.40f, 1.30f) - rig.bind[head];
    std::pair<float, float> best{0, 0};
    float bestError = 1e9f;
    for (int neck = 0; neck <= 130; neck += 2)
        for (int tilt = -30; tilt <= 40; tilt += 2)
        {
            const Vector3f at = Solve(rig, Reaching(float(neck), float(tilt), chestPitch)).Point(head, muzzle);
            // Out in front of the forelegs, the nearer the height the better.
            const float error = std::fabs(at.y - muzzleHeight) + (at.z < 0.9f ? 1.0f : 0.0f) + 0.001f * std::fabs(float(tilt));
            if (error < bestError)
            {
                bestError = error;
                best = {float(neck), float(tilt)};
            }
        }
    return best;
}

struct HorsePoses
{
    Pose standA, standB, graze, manger, tired, lookLa, lookRa, lookLb, lookRb;
};

const HorsePoses& Poses()
{
    static const HorsePoses poses = [] {
        const Rig& r = HorseRig();
        HorsePoses p;
        p.standA = r.Make({{"Neck", {6, 0, 0}}, {"Head", {4, 0, 0}}, {"Tail", {-4, 0, 0}}});
        // Resting a hind leg: the right hind hoof tipped on its toe, that
        // hip dropped, the head lower.
        p.standB = r.Make({{"Neck", {20, 0, 0}}, {"Head", {10, 0, 0}}, {"Tail", {-6, 0, 0}}, {"Hips", {0, 0, -2.5f}},
                           {"HindLeg_R", {4, 0, 0}}, {"HindShin_R", {-16, 0, 0}}, {"HindHoof_R", {38, 0, 0}}},
                          {0, -0.01f, 0});
        // Grazing: the chest lowered, the neck down and the muzzle on the
        // grass, one fore a step ahead of the other.
        const auto grass = ReachFor(0.05f, 18);
        p.graze = Reaching(grass.first, grass.second, 18);
        p.graze += r.Make({{"Tail", {-4, 0, 0}}, {"FrontLeg_L", {-7, 0, 0}}, {"FrontHoof_L", {7, 0, 0}}, {"FrontLeg_R", {5, 0, 0}},
                           {"FrontHoof_R", {-5, 0, 0}}});
        const auto manger = ReachFor(0.95f, 0);
        p.manger = Reaching(manger.first, manger.second, 0);
        p.manger += r.Make({{"Tail", {-4, 0, 0}}});
        p.tired = r.Make({{"Neck", {42, 0, 0}}, {"Head", {22, 0, 0}}, {"Tail", {-10, 0, 0}}, {"Hips", {0, 0, -2.5f}},
                          {"HindLeg_R", {4, 0, 0}}, {"HindShin_R", {-16, 0, 0}}, {"HindHoof_R", {38, 0, 0}}},
                         {0, -0.025f, 0});
        const auto look = [&r](const Pose& from, float side) {
            Pose l = from;
            l += r.Make({{"Spine", {0, 4 * side, 0}}, {"Chest", {0, 6 * side, 0}}, {"Neck", {-10, 28 * side, 0}},
                         {"Head", {-4, 24 * side, -6 * side}}});
            return l;
        };
        p.lookLa = look(p.standA, -1);
        p.lookRa = look(p.standA, 1);
        p.lookLb = look(p.standB, -1);
        p.lookRb = look(p.standB, 1);
        return p;
    }();
    return poses;
}

// Small motions that start and end at rest over a clip of length L.
Pose Breathe(float t, float L, float amount = 1.0f)
{
    return HorseRig().Make({{"Chest", {0.8f * amount * Wave(t / L, 1), 0, 0}}, {"Neck", {1.5f * amount * Wave(t / L, 1), 0, 0}}});
}
Pose TailSwish(float t, float L, float swishes, float amount = 20)
{
    return HorseRig().Make({{"Tail", {4 * Hump(t / L), amount * Wave(t / L, swishes), 0}}});
}
Pose Chew(float t, float L, float bites)
{
    return HorseRig().Make({{"Head", {3.5f * Wave(t / L, bites), 0, 0}}, {"Neck", {1.5f * Wave(t / L, bites * 0.5f), 0, 0}}});
}
// The right fore lifted and scraped back, times over the clip.
Pose Paw(float t, float L, int times)
{
    const float s = Frac(t / L * float(times));
    const float lift = Hump(s);
    return HorseRig().Make({{"FrontLeg_R", {-22 * std::sin(2 * kPi * s), 0, 0}}, {"FrontShin_R", {75 * lift, 0, 0}},
                            {"FrontHoof_R", {35 * lift, 0, 0}}, {"Neck", {8 * Hump(t / L), 0, 0}}});
}
// The head thrown up, then shaken, over the clip.
Pose HeadToss(float t, float L)
{
    const float u = t / L;
    return HorseRig().Make({{"Neck", {-26 * Hump(std::min(1.0f, u * 1.6f)), 0, 8 * Wave(u, 3) * Hump(u)}},
                            {"Head", {-12 * Hump(std::min(1.0f, u * 1.6f)), 10 * Wave(u, 3) * Hump(u), 0}},
                            {"Chest", {0, 0, 2 * Wave(u, 3) * Hump(u)}}});
}

PoseFn Hold(const Pose& pose, std::function<Pose(float t)> extra) { return Keyed({{0.0f, pose}}, std::move(extra)); }
PoseFn Between(const Pose& from, const Pose& to, float length, std::function<Pose(float t)> extra = nullptr)
{
    return Keyed({{0.0f, from}, {length, to}}, std::move(extra));
}

constexpr float kRunRate = 60.0f, kStandRate = 15.0f;

// ---- The race horse -----------------------------------------------------------------------

struct HorseMotion
{
    std::string name;
    float length;
    PoseFn pose;
    const Gait* gait;  // null for the standing clips
    Gait ownGait;
    float lean;        // the turn's side and strength
};

Pose TurnCarriage(float side, float strength)
{
    return HorseRig().Make({{"Hips", {0, 0, -side * 5 * strength}},
                            {"Spine", {0, side * 3 * strength, 0}},
                            {"Chest", {0, side * 3 * strength, 0}},
                            {"Neck", {0, side * 10 * strength, 0}},
                            {"Head", {0, side * 8 * strength, 0}}});
}

std::vector<HorseMotion> RaceHorseMotions()
{
    const Gait run = kGallop;
    const Gait add = Faster(kGallop, 0.46f, 2, 3);
    const Gait big = Faster(kGallop, 0.42f, 4, 6);
    const HorsePoses& poses = Poses();
    const Pose none(HorseRig().Count());
    const float standLength = 2.4f;
    std::vector<HorseMotion> motions;
    const auto running = [&](const char* name, const Gait& g, const Pose& carriage, float lean) {
        HorseMotion m{name, 2 * g.stride, GaitFn(g, carriage), nullptr, g, lean};
        motions.push_back(m);
    };
    running("HRRunSp01", run, none, 0);
    running("HRAddSp02", add, none, 0);
    running("HRStopSp00", kCanter, none, 0);
    // Left is -x: a left turn yaws negative and lowers the left side.
    running("HRTurnLASp01", run, TurnCarriage(-1, 1), -1);
    running("HRTurnLBSp01", run, TurnCarriage(-1, 1.8f), -1.8f);
    running("HRTurnRASp01", run, TurnCarriage(1, 1), 1);
    running("HRTurnRBSp01", run, TurnCarriage(1, 1.8f), 1.8f);
    running("HRBigAddSp03", big, none, 0);
    const float L = standLength;
    motions.push_back({"HRStandA", L, Hold(poses.standA, [L](float t) {
                           Pose p = Breathe(t, L);
                           p += TailSwish(t, L, 1, 14);
                           p += HorseRig().Make({{"Hips", {0, 0, 1.5f * Wave(t / L, 1)}}});
                           return p;
                       }),
                       nullptr, {}, 0});
    motions.push_back({"HRStandB", L, Hold(poses.standA, [L](float t) {
                           Pose p = Paw(t, L, 2);
                           p += TailSwish(t, L, 2, 10);
                           return p;
                       }),
                       nullptr, {}, 0});
    motions.push_back({"HRStandE", L, Hold(poses.standA, [L](float t) {
                           Pose p = HeadToss(t, L);
                           p += TailSwish(t, L, 3, 22);
                           return p;
                       }),
                       nullptr, {}, 0});
    return motions;
}

const std::vector<HorseMotion>& RaceHorse()
{
    static const std::vector<HorseMotion> motions = [] {
        std::vector<HorseMotion> m = RaceHorseMotions();
        // The gait pointers point into the final vector.
        for (HorseMotion& each : m)
            each.gait = each.ownGait.stride > 0 ? &each.ownGait : nullptr;
        return m;
    }();
    return motions;
}

const HorseMotion& RaceHorseMotion(const std::string& name)
{
    for (const HorseMotion& m : RaceHorse())
        if (m.name == name)
            return m;
    return RaceHorse().front();
}

// ---- The jockey ---------------------------------------------------------------------------

// A point of the saddle, on the horse's spine under the jockey's seat.
const Vector3f kSaddle(0, 1.55f, 0.05f);

// The jockey carried by the horse: his seat follows the saddle (softened
// at the gallop, where he rides standing in the stirrups), he leans with
// the horse, pumps the reins with its nod and keeps his eyes up.
Pose Carried(const HorseMotion& horse, float t)
{
    const Rig& h = HorseRig();
    const Rig& r = RiderRig();
    const Pose hp = horse.pose(t);
    const Frames frames = Solve(h, hp);
    const size_t spine = size_t(h.Bone("Spine"));
    const Vector3f saddle = frames.Point(spine, kSaddle - h.bind[spine]);
    const Vector3f move = saddle - kSaddle;
    const float give = horse.gait != nullptr ? 0.55f : 1.0f;
    Pose p(r.Count());
    p.offset = Vector3f(move.x, move.y * give, move.z);
    const float hipsPitch = h.Of(hp, "Hips").x;
    const float roll = h.Of(hp, "Hips").z;
    r.At(p, "Rider_Hips") = Vector3f(hipsPitch * 0.5f, 0, roll);
    if (horse.gait != nullptr)
    {
        const float nod = NodAt(*horse.gait, t);
        const float reach = 9.0f + horse.gait->reach[0] * 0.25f;
        r.At(p, "Rider_Spine").x = 3.0f * nod;
        r.At(p, "Rider_UpperArm_L").x = -reach * nod;
        r.At(p, "Rider_UpperArm_R").x = -reach * nod;
        r.At(p, "Rider_Forearm_L").x = 0.6f * reach * nod;
        r.At(p, "Rider_Forearm_R").x = 0.6f * reach * nod;
        r.At(p, "Rider_Head").x = -(hipsPitch * 0.5f + 3.0f * nod);
        // Into the turn with the head.
        r.At(p, "Rider_Head").y = 12.0f * horse.lean;
        r.At(p, "Rider_Spine").y = 3.0f * horse.lean;
    }
    else
    {
        // Sitting up on a standing horse.
        r.At(p, "Rider_Spine").x = -12;
        r.At(p, "Rider_Head").x = 10;
        r.At(p, "Rider_UpperArm_L").x = 8;
        r.At(p, "Rider_UpperArm_R").x = 8;
    }
    return p;
}

PoseFn RiderOn(const HorseMotion& horse, std::function<Pose(float t)> extra = nullptr)
{
    return [&horse, extra = std::move(extra)](float t) {
        Pose p = Carried(horse, t);
        if (extra)
            p += extra(t);
        return p;
    };
}

struct ArmKey
{
    float u;       // part of the clip
    float raise;   // upper arm pitch: negative lifts it forward and up
    float out;     // upper arm roll away from the body
    float elbow;   // forearm pitch
    float twist;   // spine yaw towards the whip side
};

// The arm of a side through the keys, eased between them.
Pose Stroke(float t, float L, int side, const std::vector<ArmKey>& keys)
{
    const Rig& r = RiderRig();
    const float u = t / L;
    ArmKey at = keys.back();
    for (size_t i = 0; i + 1 < keys.size(); ++i)
        if (u >= keys[i].u && u <= keys[i + 1].u)
        {
            const float s = Smooth((u - keys[i].u) / (keys[i + 1].u - keys[i].u));
            const ArmKey& a = keys[i];
            const ArmKey& b = keys[i + 1];
            at = {u, a.raise + (b.raise - a.raise) * s, a.out + (b.out - a.out) * s, a.elbow + (b.elbow - a.elbow) * s,
                  a.twist + (b.twist - a.twist) * s};
            break;
        }
    const float sign = side > 0 ? 1.0f : -1.0f;
    Pose p(r.Count());
    r.At(p, side > 0 ? "Rider_UpperArm_R" : "Rider_UpperArm_L") = Vector3f(at.raise, 0, sign * at.out);
    r.At(p, side > 0 ? "Rider_Forearm_R" : "Rider_Forearm_L") = Vector3f(at.elbow, 0, 0);
    r.At(p, "Rider_Spine").y += sign * at.twist;
    r.At(p, "Rider_Head").y += sign * at.twist * 1.5f;
    return p;
}

// One full stroke: the arm lifted high, brought down behind the saddle,
// back to the reins.
const std::vector<ArmKey> kWhipA = {{0, 0, 0, 0, 0},         {0.38f, -45, 75, -65, 10}, {0.52f, 55, 40, 12, 16},
                                    {0.62f, 45, 30, 8, 12}, {1, 0, 0, 0, 0}};
// Two short strokes, one each stride.
const std::vector<ArmKey> kWhipB = {{0, 0, 0, 0, 0},         {0.2f, -30, 58, -50, 6},  {0.28f, 45, 34, 10, 10},
                                    {0.5f, 0, 0, 0, 0},      {0.7f, -30, 58, -50, 6}, {0.78f, 45, 34, 10, 10},
                                    {1, 0, 0, 0, 0}};

// ---- The gate -------------------------------------------------------------------------------

std::vector<std::string> GatePaths()
{
    std::vector<std::string> paths;
    for (int g = 1; g <= 8; ++g)
        for (int side = 0; side < 2; ++side)
            paths.push_back(GateLeafPath(g, side));
    return paths;
}

// The leaves spring open, outwards, past their stop and back.
float Opening(float t)
{
    const float u = std::clamp(t / 0.6f, 0.0f, 1.0f);
    const auto f = [](float x) { return 1.0f - std::exp(-6.0f * x) * std::cos(8.0f * x); };
    return f(u) / f(1.0f);
}

PoseFn GatePose(bool open)
{
    return [open](float t) {
        Pose p(16);
        const float angle = open ? 105.0f * Opening(t) : 0.0f;
        for (int g = 0; g < 8; ++g)
        {
            // The left leaf hangs at +z and reaches towards -z: it opens by
            // turning its free edge to +x, the front of the gate.
            p.angles[size_t(g * 2)].y = -angle;
            p.angles[size_t(g * 2 + 1)].y = angle;
        }
        return p;
    };
}

// ---- Engine curves ------------------------------------------------------------------------

template <class T>
std::vector<T> Slopes(const std::vector<T>& values, const std::vector<float>& times, bool loop, const T& zero)
{
    const size_t n = values.size();
    std::vector<T> slopes(n, zero);
    if (n < 2)
        return slopes;
    for (size_t i = 0; i < n; ++i)
    {
        if (i > 0 && i + 1 < n)
            slopes[i] = (values[i + 1] - values[i - 1]) / (times[i + 1] - times[i - 1]);
        else if (loop)
            // The ends meet: the slope across the seam.
            slopes[i] = (values[1] - values[n - 2]) / ((times[1] - times[0]) + (times[n - 1] - times[n - 2]));
    }
    return slopes;
}

struct ClipCurves
{
    std::vector<AnimationCurveQuat> rotations;
    AnimationCurveVec3 position;
};

ClipCurves BuildCurves(const GameClip& clip)
{
    const bool loop = clip.wrapMode == kClipLoop;
    ClipCurves curves;
    for (const std::vector<Quaternionf>& keys : clip.rotations)
    {
        const std::vector<Quaternionf> slopes = Slopes(keys, clip.times, loop, Quaternionf(0, 0, 0, 0));
        std::vector<AnimationCurveQuat::Keyframe> frames(keys.size());
        for (size_t k = 0; k < keys.size(); ++k)
        {
            frames[k].time = clip.times[k];
            frames[k].value = keys[k];
            frames[k].inSlope = slopes[k];
            frames[k].outSlope = slopes[k];
        }
        AnimationCurveQuat curve;
        curve.Assign(frames.data(), frames.data() + frames.size());
        curves.rotations.push_back(curve);
    }
    const std::vector<Vector3f> slopes = Slopes(clip.rootPositions, clip.times, loop, Vector3f(0, 0, 0));
    std::vector<AnimationCurveVec3::Keyframe> frames(clip.rootPositions.size());
    for (size_t k = 0; k < frames.size(); ++k)
    {
        frames[k].time = clip.times[k];
        frames[k].value = clip.rootPositions[k];
        frames[k].inSlope = slopes[k];
        frames[k].outSlope = slopes[k];
    }
    curves.position.Assign(frames.data(), frames.data() + frames.size());
    return curves;
}
}  // namespace

// ---- The clip tables ----------------------------------------------------------------------------

const std::vector<GameClip>& HorseClips()
{
    static const std::vector<GameClip> clips = [] {
        std::vector<GameClip> list;
        for (const HorseMotion& m : RaceHorse())
            list.push_back(Sample(HorseRig(), m.name, m.length, kClipLoop, m.gait != nullptr ? kRunRate : kStandRate, m.pose));
        return list;
    }();
    return clips;
}

const std::vector<GameClip>& RiderClips()
{
    static const std::vector<GameClip> clips = [] {
        const Rig& r = RiderRig();
        std::vector<GameClip> list;
        // The running clips ride the horse clip of the same place.
        const char* const running[8][2] = {{"RdRunSp01", "HRRunSp01"},       {"RdAddSp02", "HRAddSp02"},
                                           {"RdStopSp00", "HRStopSp00"},     {"RdTurnLASp01", "HRTurnLASp01"},
                                           {"RdTurnLBSp01", "HRTurnLBSp01"}, {"RdTurnRASp01", "HRTurnRASp01"},
                                           {"RdTurnRBSp01", "HRTurnRBSp01"}, {"RdBigAddSp03", "HRBigAddSp03"}};
        for (const auto& pair : running)
        {
            const HorseMotion& horse = RaceHorseMotion(pair[1]);
            list.push_back(Sample(r, pair[0], horse.length, kClipLoop, kRunRate, RiderOn(horse)));
        }
        // The whip strokes are played over the strong drive.
        const HorseMotion& drive = RaceHorseMotion("HRBigAddSp03");
        const float L = drive.length;
        const struct
        {
            const char* name;
            int side;
            const std::vector<ArmKey>* keys;
        } whips[] = {{"RdLFGASp03", -1, &kWhipA}, {"RdLFGBSp03", -1, &kWhipB}, {"RdRFGASp03", 1, &kWhipA}, {"RdRFGBSp03", 1, &kWhipB}};
        for (const auto& whip : whips)
            list.push_back(Sample(r, whip.name, L, kClipLoop, kRunRate, RiderOn(drive, [L, whip](float t) {
                                      return Stroke(t, L, whip.side, *whip.keys);
                                  })));
        // Standing: each on the horse clip the race pairs it with.
        const HorseMotion& standA = RaceHorseMotion("HRStandA");
        const HorseMotion& standB = RaceHorseMotion("HRStandB");
        const HorseMotion& standE = RaceHorseMotion("HRStandE");
        const float S = standA.length;
        // Looking about.
        list.push_back(Sample(r, "RdStandA", S, kClipLoop, kStandRate, RiderOn(standA, [S, &r](float t) {
                                  return r.Make({{"Rider_Head", {0, 35 * Wave(t / S, 1), 0}}, {"Rider_Spine", {0, 6 * Wave(t / S, 1), 0}}});
                              })));
        // Patting the horse's neck with the right hand.
        list.push_back(Sample(r, "RdStandB", S, kClipLoop, kStandRate, RiderOn(standB, [S, &r](float t) {
                                  const float reach = Hump(t / S);
                                  return r.Make({{"Rider_Spine", {14 * reach, 0, 0}},
                                                 {"Rider_UpperArm_R", {-25 * reach, 0, -6 * reach}},
                                                 {"Rider_Forearm_R", {(30 + 18 * Wave(t / S, 4)) * reach, 0, 0}},
                                                 {"Rider_Head", {10 * reach, 0, 0}}});
                              })));
        // Setting the cap right.
        list.push_back(Sample(r, "RdStandC", S, kClipLoop, kStandRate, RiderOn(standA, [S, &r](float t) {
                                  const float up = Hump(t / S);
                                  return r.Make({{"Rider_UpperArm_R", {-115 * up, 0, 12 * up}},
                                                 {"Rider_Forearm_R", {-50 * up, 0, 0}},
                                                 {"Rider_Head", {-6 * up, -8 * up, 0}}});
                              })));
        // Standing up in the stirrups and stretching the back.
        list.push_back(Sample(r, "RdStandD", S, kClipLoop, kStandRate, RiderOn(standA, [S, &r](float t) {
                                  const float up = Hump(t / S);
                                  return r.Make({{"Rider_Spine", {-14 * up, 0, 0}},
                                                 {"Rider_UpperArm_L", {-30 * up, 0, -20 * up}},
                                                 {"Rider_UpperArm_R", {-30 * up, 0, 20 * up}},
                                                 {"Rider_Thigh_L", {-12 * up, 0, 0}},
                                                 {"Rider_Thigh_R", {-12 * up, 0, 0}}},
                                                {0, 0.09f * up, 0});
                              })));
        // Sitting back and gathering the reins as the horse throws its head.
        list.push_back(Sample(r, "RdStandE", standE.length, kClipLoop, kStandRate, RiderOn(standE, [S, &r](float t) {
                                  const float back = Hump(std::min(1.0f, t / S * 1.6f));
                                  return r.Make({{"Rider_Spine", {-14 * back, 0, 0}},
                                                 {"Rider_UpperArm_L", {18 * back, 0, 0}},
                                                 {"Rider_UpperArm_R", {18 * back, 0, 0}},
                                                 {"Rider_Forearm_L", {-25 * back, 0, 0}},
                                                 {"Rider_Forearm_R", {-25 * back, 0, 0}}});
                              })));
        return list;
    }();
    return clips;
}

const std::vector<GameClip>& StableHorseClips()
{
    static const std::vector<GameClip> clips = [] {
        const Rig& r = HorseRig();
        const HorsePoses& P = Poses();
        std::vector<GameClip> list;
        const auto add = [&](const char* name, float length, const PoseFn& pose, int wrap = kClipOnce) {
            list.push_back(Sample(r, name, length, wrap, kStandRate, pose));
        };
        // 0 to 5: idle A and its variations.
        add("idleA01", 2.0f, Hold(P.standA, [](float t) { return Breathe(t, 2.0f); }), kClipLoop);
        add("idleA02", 2.5f, Hold(P.standA, [&r](float t) {
                Pose p = TailSwish(t, 2.5f, 2, 24);
                p += r.Make({{"Hips", {0, 0, 2.5f * Wave(t / 2.5f, 1)}}, {"Chest", {0, 0, -1.5f * Wave(t / 2.5f, 1)}}});
                return p;
            }));
        add("idleA03", 2.0f, Hold(P.standA, [&r](float t) {
                const float u = t / 2.0f;
                return r.Make({{"Neck", {4 * Hump(u), 8 * Wave(u, 3) * Hump(u), 12 * Wave(u, 3) * Hump(u)}},
                               {"Head", {0, 10 * Wave(u, 3) * Hump(u), 10 * Wave(u, 3) * Hump(u)}}});
            }));
        add("idleA04", 2.0f, Hold(P.standA, [](float t) { return HeadToss(t, 2.0f); }));
        add("idleA05", 2.5f, Hold(P.standA, [](float t) { return Paw(t, 2.5f, 2); }));
        add("idleA06", 3.0f, Hold(P.standA, [&r](float t) {
                const float turn = Hump(t / 3.0f);
                return r.Make({{"Spine", {0, -7 * turn, 0}}, {"Chest", {0, -10 * turn, 0}},
                               {"Neck", {12 * turn, -50 * turn, 0}}, {"Head", {6 * turn, -35 * turn, -10 * turn}}});
            }));
        // 6, 7: tired, then shaking it off into idle B.
        add("tire_idle", 2.5f, Hold(P.tired, [](float t) { return Breathe(t, 2.5f, 2.0f); }), kClipLoop);
        add("tire_clubup", 2.5f, Keyed({{0.0f, P.tired}, {0.9f, P.standA}, {1.9f, P.standA}, {2.5f, P.standB}}, [&r](float t) {
                const float shake = Hump((t - 0.8f) / 1.1f) * (t > 0.8f && t < 1.9f ? 1.0f : 0.0f);
                return r.Make({{"Chest", {0, 0, 7 * std::sin(2 * kPi * 5 * t) * shake}},
                               {"Neck", {0, 0, 12 * std::sin(2 * kPi * 5 * t + 0.6f) * shake}},
                               {"Hips", {0, 0, 4 * std::sin(2 * kPi * 5 * t - 0.6f) * shake}}});
            }));
        // 8 to 13: idle B, grazing.
        add("idleA_to_B", 1.2f, Between(P.standA, P.standB, 1.2f));
        add("idleB_to_eat_ground", 1.5f, Between(P.standB, P.graze, 1.5f));
        add("idle_eatting_ground", 2.5f, Hold(P.graze, [&r](float t) {
                Pose p = Chew(t, 2.5f, 6);
                p += TailSwish(t, 2.5f, 1, 12);
                p += r.Make({{"Neck", {0, 6 * Wave(t / 2.5f, 1), 0}}});
                return p;
            }), kClipLoop);
        {
            // Grazing on the move: a slow walk with the head kept down.
            Gait browse = kWalk;
            browse.stride = 1.5f;
            browse.reach[0] = 10;
            browse.reach[1] = 9;
            browse.neck = 0;
            browse.nod = 2;
            Pose carriage = P.graze;
            for (const char* leg : {"FrontLeg_L", "FrontLeg_R", "FrontHoof_L", "FrontHoof_R"})
                r.At(carriage, leg) = Vector3f(0, 0, 0);
            const PoseFn walk = GaitFn(browse, carriage);
            const Pose still = P.graze;
            add("eatting_round_walk", 3.0f, [walk, still, &r](float t) {
                // Steps taken out of the grazing stance and back into it.
                Pose p = Mix(still, walk(t), Smooth(t / 0.4f) * Smooth((3.0f - t) / 0.4f));
                p += r.Make({{"Neck", {0, 8 * Wave(t / 3.0f, 1), 0}}, {"Head", {3 * Wave(t / 3.0f, 4), 0, 0}}});
                return p;
            }, kClipLoop);
        }
        add("eatting_ground_to_idleB", 1.5f, Between(P.graze, P.standB, 1.5f));
        add("idleB_to_A", 1.2f, Between(P.standB, P.standA, 1.2f));
        // 14 to 19: looking left and right from idle A.
        const auto looking = [&r](float t) {
            return r.Make({{"Neck", {0, 4 * Wave(t / 2.0f, 1), 0}}, {"Head", {-3 * Hump(t / 2.0f), 0, 0}}});
        };
        // A look: turning to it, holding it, turning back.
        const auto addLook = [&](const char* to, const char* hold, const char* back, const Pose& from, const Pose& look) {
            add(to, 1.0f, Between(from, look, 1.0f));
            add(hold, 2.0f, Hold(look, looking), kClipLoop);
            add(back, 1.0f, Between(look, from, 1.0f));
        };
        addLook("idleA_to_LookLa", "looking_La_idle", "lookLa_to_idleA", P.standA, P.lookLa);
        addLook("idleA_to_lookRa", "looking_Ra_idle", "lookRa_to_idleA", P.standA, P.lookRa);
        // 20 to 24: to the manger, eating, back.
        add("goto_eat_food", 1.5f, Between(P.standA, P.manger, 1.5f));
        add("eatting_food01", 2.0f, Hold(P.manger, [](float t) { return Chew(t, 2.0f, 5); }), kClipLoop);
        add("eatting_food02", 2.5f, Hold(P.manger, [&r](float t) {
                Pose p = Chew(t, 2.5f, 6);
                p += r.Make({{"Neck", {-14 * Hump(t / 2.5f), 0, 0}}, {"Head", {-6 * Hump(t / 2.5f), 0, 0}}});
                return p;
            }), kClipLoop);
        add("eatting_food03", 2.0f, Hold(P.manger, [&r](float t) {
                return r.Make({{"Neck", {8 * Wave(t / 2.0f, 2), 6 * Wave(t / 2.0f, 1), 0}}, {"Head", {5 * Wave(t / 2.0f, 4), 0, 0}}});
            }), kClipLoop);
        add("goto_idleA", 1.5f, Between(P.manger, P.standA, 1.5f));
        // 25 to 31: idle B and its looks.
        add("idleB", 2.5f, Hold(P.standB, [](float t) {
                Pose p = Breathe(t, 2.5f);
                p += TailSwish(t, 2.5f, 1, 16);
                return p;
            }), kClipLoop);
        addLook("idleB_to_look_Lb", "looking_Lb_idle", "look_Lb_to_idleB", P.standB, P.lookLb);
        addLook("idleB_go_look_Rb", "looking_Rb_idle", "look_Rb_to_idleB", P.standB, P.lookRb);
        // 32 to 40: a walk, a brisk walk and a trot; straight, bending left
        // and bending right.
        Gait brisk = kWalk;
        brisk.stride = 1.0f;
        brisk.reach[0] += 3;
        brisk.reach[1] += 3;
        brisk.nod = 6;
        const struct
        {
            const char* stem;
            const Gait* gait;
            int strides;
        } walks[] = {{"walkA", &kWalk, 1}, {"walkB", &brisk, 1}, {"walkC", &kTrot, 2}};
        for (const auto& walk : walks)
            for (int side = 0; side < 3; ++side)
            {
                const float lean = side == 0 ? 0.0f : side == 1 ? -1.0f : 1.0f;
                Pose carriage(r.Count());
                if (side != 0)
                    carriage = r.Make({{"Spine", {0, 5 * lean, 0}}, {"Chest", {0, 5 * lean, 0}}, {"Neck", {0, 14 * lean, 0}},
                                       {"Head", {0, 8 * lean, 0}}, {"Hips", {0, 0, -2 * lean}}});
                const std::string name = std::string(walk.stem) + (side == 0 ? "" : side == 1 ? "_L" : "_R");
                list.push_back(Sample(r, name, walk.gait->stride * float(walk.strides), kClipLoop, kRunRate,
                                      GaitFn(*walk.gait, carriage)));
            }
        return list;
    }();
    return clips;
}

const std::vector<GameClip>& GateClips()
{
    static const std::vector<GameClip> clips = {
        Sample("idle", GatePaths(), GateLeafHinge(0), 1.0f, kClipLoop, 2.0f, GatePose(false)),
        Sample("OpenGate", GatePaths(), GateLeafHinge(0), 0.9f, kClipOnce, 30.0f, GatePose(true)),
    };
    return clips;
}

Vector3f GateLeafHinge(int side) { return Vector3f(0, 0, side == 0 ? kGateLeafHinge : -kGateLeafHinge); }

std::string GateLeafPath(int gate, int side)
{
    return "GateDoor" + std::to_string(gate) + (side == 0 ? "/DoorLeft" : "/DoorRight");
}

const GameClip* FindClip(const std::vector<GameClip>& clips, const std::string& name)
{
    for (const GameClip& clip : clips)
        if (clip.name == name)
            return &clip;
    return nullptr;
}

void FillAnimationClip(const GameClip& clip, AnimationClip& target)
{
    target.SetName(clip.name.c_str());
    target.SetCompressed(false);
    target.SetSampleRate(60.0f);
    target.SetWrapMode(clip.wrapMode);
    ClipCurves curves = BuildCurves(clip);
    for (size_t b = 0; b < clip.paths.size(); ++b)
    {
        QuaternionCurve rotation;
        rotation.path = clip.paths[b];
        rotation.curve = curves.rotations[b];
        target.GetRotationCurves().push_back(rotation);
    }
    Vector3Curve position;
    position.path = clip.paths.front();
    position.curve = curves.position;
    target.GetPositionCurves().push_back(position);
}

std::vector<GameClip> MovedForward(std::vector<GameClip> clips, float distance)
{
    for (GameClip& clip : clips)
        for (Vector3f& root : clip.rootPositions)
            root.z += distance;
    return clips;
}

RaceRunnerModels RaceRunner()
{
    RaceRunnerModels runner;
    const Model horse = HorseModel();
    runner.forward = kRaceNoseToOrigin - FrontOf(horse);
    runner.horse = MovedForward(horse, runner.forward);
    runner.rider = MovedForward(RiderModel(), runner.forward);
    // The race scales the shadow by 0.6 along the horse.
    runner.shadow = MovedForward(ShadowModel(), runner.forward / 0.6f);
    runner.horseClips = MovedForward(HorseClips(), runner.forward);
    runner.riderClips = MovedForward(RiderClips(), runner.forward);
    return runner;
}

Model PosedModel(const Model& model, const GameClip& clip, float t)
{
    const Rig rig(model);
    const ClipCurves curves = BuildCurves(clip);
    std::vector<Quaternionf> local(rig.Count(), Quaternionf(0, 0, 0, 1));
    for (size_t b = 0; b < rig.Count(); ++b)
        for (size_t c = 0; c < clip.paths.size(); ++c)
            if (clip.paths[c] == rig.paths[b])
            {
                const Quaternionf q = curves.rotations[c].EvaluateClamp(t);
                const float length = Magnitude(q);
                local[b] = length > 1e-6f ? q / length : Quaternionf(0, 0, 0, 1);
            }
    Vector3f root = rig.Count() > 0 ? rig.bind[0] : Vector3f(0, 0, 0);
    if (!clip.paths.empty() && rig.Count() > 0 && clip.paths.front() == rig.paths[0])
        root = curves.position.EvaluateClamp(t);
    const Frames frames = Solve(rig, local, root);
    Model posed = model;
    for (ModelVertex& v : posed.vertices)
    {
        Vector3f position(0, 0, 0), normal(0, 0, 0);
        for (int i = 0; i < 2; ++i)
        {
            const size_t b = size_t(v.bones[i]);
            if (v.weights[i] <= 0 || b >= rig.Count())
                continue;
            position += (frames.position[b] + RotateVectorByQuat(frames.rotation[b], v.position - rig.bind[b])) * v.weights[i];
            normal += RotateVectorByQuat(frames.rotation[b], v.normal) * v.weights[i];
        }
        v.position = position;
        v.normal = normal;
    }
    return posed;
}
