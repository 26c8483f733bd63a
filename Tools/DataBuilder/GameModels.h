// The game's models, built in code: a low-poly horse and a jockey, each
// skinned to a small hierarchy of bones; the stable's horse; the starting
// gate; the shadow blob; and the simple shapes the scenery is made of. A
// model is plain data (bones, vertices, sub-meshes, the picture of each
// material slot) that the scenes turn into engine objects and the preview
// draws in software.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"

class Mesh;

struct ModelBone
{
    std::string name;
    int parent;         // index into the bones, -1 for a child of the model's root
    Vector3f position;  // in model space (bones are not turned in the bind pose)
};

struct ModelVertex
{
    Vector3f position, normal;
    Vector2f uv;
    int bones[2] = {0, 0};
    float weights[2] = {1.0f, 0.0f};
};

struct Model
{
    std::vector<ModelBone> bones;  // empty for a rigid model
    std::vector<ModelVertex> vertices;
    std::vector<std::vector<uint16_t>> subMeshes;
    // The picture each material slot shows, by resource name.
    std::vector<std::string> slotTextures;

    // Adds a vertex, returning its index.
    uint16_t Add(const ModelVertex& vertex);
    // A box with its own flat faces into a sub-mesh; uv covers each face.
    void Box(int subMesh, const Vector3f& centre, const Vector3f& size, int bone = 0, const Vector2f& uvMin = {0, 0},
             const Vector2f& uvMax = {1, 1});
    // A cylinder standing on its base centre, sides only unless capped.
    void Cylinder(int subMesh, const Vector3f& base, float radius, float height, int segments, int bone = 0,
                  bool capped = true);
    // A flat quad, both sides, corners in order. The picture runs from a
    // to b in u and from b to c in v: seen from the side the face shows
    // (the one cross(b - a, c - a) points to) it reads mirrored, which a
    // ground or a tiled surface does not mind.
    void Quad(int subMesh, const Vector3f& a, const Vector3f& b, const Vector3f& c, const Vector3f& d, bool twoSided,
              const Vector2f& uvMin = {0, 0}, const Vector2f& uvMax = {1, 1});
    // A picture that reads as painted (words, numbers): corners bottom
    // left, bottom right, top right, top left as a viewer in front sees
    // them. With bothSides it reads as painted from behind too.
    void Picture(int subMesh, const Vector3f& bottomLeft, const Vector3f& bottomRight, const Vector3f& topRight,
                 const Vector3f& topLeft, bool bothSides, const Vector2f& uvMin = {0, 0}, const Vector2f& uvMax = {1, 1});
    // Grows the sub-mesh list to hold index.
    std::vector<uint16_t>& Sub(int index);
};

// The race and training horse: bones under "Horse_Model", the skinned
// body "Horse" with two material slots (0 coat, 1 mane and tail). Faces +z,
// hooves on y = 0, about 2.4 long and 1.65 high at the withers.
Model HorseModel();
// The jockey crouched over the horse's withers, in the horse's space:
// skinned "Ridder_LowPoly" with one slot (the silks picture).
Model RiderModel();
// The stable horse "Horse02": the horse's shape with its stable coat and
// hair pictures.
Model StableHorseModel();
// The flat blob under a horse: sized so that the scale the race gives it
// (0.13, 1, 0.6) makes it a horse's footprint.
Model ShadowModel();
// The starting gate's frame: eight stalls side by side along +z, facing
// +x, with three slots (0 frame, 1 padding and doors, 2 the stall numbers
// and lamps, transparent); DoorModel is one leaf of a stall's front door,
// hinged at the origin: side 0 (the left, at +z) reaches towards -z, side
// 1 towards +z.
Model GateModel();
Model DoorModel(int side);
// The middle of stall s (1 to 8) across the gate, and the stalls' pitch:
// where the race stands the runner drawn to stall s. The race puts the
// gate's origin 7.52 m out from the inside rail and that runner's middle
// 2.41 + 0.96 (s - 1) m out (a runner is 0.82 m wide), 2.15 m behind the
// start line, which the doors' hinges stand on.
float GateStallZ(int stall);
constexpr float kGateStallPitch = 0.96f;
// How far the leaves' hinges stand from the middle of their stall.
constexpr float kGateLeafHinge = 0.4f;

// The model moved by distance along +z (its front), bones and vertices
// alike; the largest z of its vertices.
Model MovedForward(Model model, float distance);
float FrontOf(const Model& model);
// How far the race draws a runner behind its distance near the post
// (RunF.CalDispHor's 215 units, in metres): the length from the horse's
// nose back to its model's origin, so that the nose stands at the distance.
constexpr float kRaceNoseToOrigin = 2.15f;

// The model's vertices, normals, uvs, sub-meshes, bind poses and skin
// weights in the mesh; bounds computed.
void FillMesh(const Model& model, Mesh& mesh);
