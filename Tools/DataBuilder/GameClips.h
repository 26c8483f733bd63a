// The game's animation clips, keyframed in code from the bone rigs of
// GameModels.h: the racehorse's gaits and standing idles, the jockey's
// riding, whip strokes and idles (each in step with the horse clip it is
// played with), the stable horse's idles, looks, eating, grazing and walks,
// and the starting gate's doors. A clip is plain data (a rotation curve
// for every bone, a position curve for the root bone) that the scenes turn
// into AnimationClip assets and the preview samples to draw poses.
#pragma once

#include <string>
#include <vector>

#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Tools/DataBuilder/GameModels.h"

class AnimationClip;

struct GameClip
{
    std::string name;
    float length = 0;
    // The wrap mode of the engine's animation states: 1 once, 2 loop.
    int wrapMode = 1;
    // Transform paths below the object that plays the clip, one per bone
    // of the rig, parents first; the first bone also moves.
    std::vector<std::string> paths;
    std::vector<float> times;
    // rotations[bone][key], local to the bone's parent.
    std::vector<std::vector<Quaternionf>> rotations;
    // The first bone's local position at every key.
    std::vector<Vector3f> rootPositions;
};

constexpr int kClipOnce = 1, kClipLoop = 2;

// The race and training horse's 11 clips, in the race's table order.
const std::vector<GameClip>& HorseClips();
// The jockey's 17 clips, in the race's table order.
const std::vector<GameClip>& RiderClips();
// The stable horse's 41 clips, indexed by clip number.
const std::vector<GameClip>& StableHorseClips();
// The starting gate's "idle" and "OpenGate", over the doors' leaves
// "GateDoor<g>/DoorLeft" and "GateDoor<g>/DoorRight" (g = 1 to 8).
const std::vector<GameClip>& GateClips();
// The gate leaves' hinge places in the door node, left then right, and
// their paths in the gate.
Vector3f GateLeafHinge(int side);
std::string GateLeafPath(int gate, int side);

// The clip of that name in the list, or null.
const GameClip* FindClip(const std::vector<GameClip>& clips, const std::string& name);

// Fills an engine clip with the clip's curves (not compressed, 60 samples
// a second, its wrap mode) and its name.
void FillAnimationClip(const GameClip& clip, AnimationClip& target);

// The model's vertices moved as the clip's curves (evaluated the way the
// engine evaluates them) pose its bones at time t; normals turned alike.
Model PosedModel(const Model& model, const GameClip& clip, float t);

// The clips with their root bone moved by distance along +z, for a model
// moved as far (MovedForward).
std::vector<GameClip> MovedForward(std::vector<GameClip> clips, float distance);

// A runner of the race: the horse, its rider and its shadow, and the
// clips of horse and rider, moved forward together so that the models'
// origin lies kRaceNoseToOrigin behind the horse's nose, where the race
// places it. The shadow's own axes are scaled by the race (0.6 along the
// horse), and its quad is moved in them. The stable's training runners
// keep the models as they are.
struct RaceRunnerModels
{
    Model horse, rider, shadow;
    std::vector<GameClip> horseClips, riderClips;
    // How far the models were moved forward.
    float forward = 0;
};
RaceRunnerModels RaceRunner();
