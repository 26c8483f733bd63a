// The game's models (see GameModels.h). Bodies are tubes lofted through
// rings: each ring has a centre, two axes and two radii, and is bound to
// one bone or shared between a bone and its parent where the tube bends.
#include "Tools/DataBuilder/GameModels.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/GfxDevice/GPUSkinningInfo.h"
#include "Runtime/Math/Matrix4x4.h"

namespace
{
constexpr float kPi = 3.14159265f;

// A zero-length vector comes back as (0, 1, 0) rather than as a division by zero, so degenerate
// faces and axes still yield a unit vector.
Vector3f Normalized(const Vector3f& v)
{
    const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    return length > 0 ? Vector3f(v.x / length, v.y / length, v.z / length) : Vector3f(0, 1, 0);
}
Vector3f CrossOf(const Vector3f& a, const Vector3f& b)
{
    return Vector3f(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}
float DotOf(const Vector3f& a, const Vector3f& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// Adds a triangle wound so that its face normal points the way its
// vertices' normals do.
void Triangle(Model& m, int sub, uint16_t a, uint16_t b, uint16_t c)
{
    // The three vertices must already be in the model, with their normals set, because the winding
    // is worked out from them. Callers can therefore pass corners in either order; Quad relies on
    // this for its reversed second side.
    const Vector3f& pa = m.vertices[a].position;
    const Vector3f face = CrossOf(m.vertices[b].position - pa, m.vertices[c].position - pa);
    const Vector3f normal = m.vertices[a].normal + m.vertices[b].normal + m.vertices[c].normal;
    std::vector<uint16_t>& indices = m.Sub(sub);
    // A face with no area gives a dot product of 0 and keeps the order it was given.
    if (DotOf(face, normal) >= 0)
        indices.insert(indices.end(), {a, b, c});
    else
        indices.insert(indices.end(), {a, c, b});
}

// One cross-section of a tube. Tube copies the bone pair into every vertex of the ring, with
// weight 1 - parentWeight on bone and parentWeight on parentBone. A ring that should stay rigid
// names the same bone twice or uses a parentWeight of 0.
struct Ring
{
    Vector3f centre;
    Vector3f side, up;  // unit axes of the cross-section
    // rx is the radius along side and ry the radius along up.
    float rx, ry;
    int bone, parentBone;
    float parentWeight;  // how much of the parent bone the ring follows
};

// A tube through the rings over the angles [a0, a1] (0 = the ring's up
// axis, growing towards its side axis); uv(t, a) gives the texture
// coordinates with t along (0 first ring, 1 last) and a around (0 to 1
// over the range). Caps close the ends when asked.
void Tube(Model& m, int sub, const std::vector<Ring>& rings, int segments, float a0, float a1,
          const std::function<Vector2f(float, float)>& uv, bool capStart = false, bool capEnd = false)
{
    // Remembered before anything is added: all indices below count from here, so the same model
    // can take many tubes one after another.
    const uint16_t first = static_cast<uint16_t>(m.vertices.size());
    // One column more than there are segments: the first and last columns of a full circle share a
    // position but need different texture coordinates, 0 and 1, at the seam.
    const int columns = segments + 1;
    for (size_t r = 0; r < rings.size(); ++r)
    {
        const Ring& ring = rings[r];
        // t counts rings, not distance: with 7 rings each step is 1/6, however far apart their
        // centres lie. A single ring gets 0, which avoids dividing by zero.
        const float t = rings.size() > 1 ? float(r) / float(rings.size() - 1) : 0.0f;
        for (int s = 0; s <= segments; ++s)
        {
            const float a = float(s) / float(segments);
            const float angle = a0 + (a1 - a0) * a;
            const float c = std::cos(angle), sn = std::sin(angle);
            ModelVertex v;
            v.position = ring.centre + ring.up * (c * ring.ry) + ring.side * (sn * ring.rx);
            // The normal of an ellipse is not the direction from its centre: each component is
            // divided by its radius, so a flattened tube is lit correctly on its broad sides. The
            // floor of 1e-4 keeps a ring of radius 0 from dividing by zero.
            v.normal = Normalized(ring.up * (c / std::max(ring.ry, 1e-4f)) + ring.side * (sn / std::max(ring.rx, 1e-4f)));
            v.uv = uv(t, a);
            v.bones[0] = ring.bone;
            v.bones[1] = ring.parentBone;
            v.weights[0] = 1.0f - ring.parentWeight;
            v.weights[1] = ring.parentWeight;
            m.Add(v);
        }
    }
    // Each cell between two neighbouring rings becomes two triangles. With 8 segments there are 9
    // columns, so the vertex at first + 2 has its counterpart on the next ring at first + 11.
    for (size_t r = 0; r + 1 < rings.size(); ++r)
        for (int s = 0; s < segments; ++s)
        {
            const uint16_t i00 = uint16_t(first + r * columns + s), i01 = uint16_t(i00 + 1);
            const uint16_t i10 = uint16_t(i00 + columns), i11 = uint16_t(i10 + 1);
            Triangle(m, sub, i00, i10, i11);
            Triangle(m, sub, i00, i11, i01);
        }
    // Closes ring r with a fan around one new vertex. The rim reuses the tube's own vertices, so
    // the shading runs smoothly from the side into the cap.
    const auto cap = [&](size_t r, float sign) {
        const Ring& ring = rings[r];
        // For rings made by Segment, side cross up gives back the axis from the first ring to the
        // last, so the sign -1 points out of the start and +1 out of the end. Rings written by
        // hand have to order their axes with this in mind.
        const Vector3f along = Normalized(CrossOf(ring.side, ring.up)) * sign;
        ModelVertex centre;
        // The centre is pushed out by 0.4 of the smaller radius, so a capped end reaches beyond
        // its last ring. Anything that must end at an exact height has to allow for it.
        centre.position = ring.centre + along * (std::min(ring.rx, ring.ry) * 0.4f);
        centre.normal = along;
        centre.uv = uv(r == 0 ? 0.0f : 1.0f, 0.5f);
        centre.bones[0] = ring.bone;
        centre.bones[1] = ring.parentBone;
        centre.weights[0] = 1.0f - ring.parentWeight;
        centre.weights[1] = ring.parentWeight;
        // Adding may reallocate the vertex array, so the fan below works with indices and with its
        // local copy of the centre.
        const uint16_t middle = m.Add(centre);
        for (int s = 0; s < segments; ++s)
        {
            const uint16_t a = uint16_t(first + r * columns + s), b = uint16_t(a + 1);
            // The rim's normals point sideways: wind by the cap's normal.
            const Vector3f face = CrossOf(m.vertices[a].position - centre.position, m.vertices[b].position - centre.position);
            std::vector<uint16_t>& indices = m.Sub(sub);
            if (DotOf(face, along) >= 0)
                indices.insert(indices.end(), {middle, a, b});
            else
                indices.insert(indices.end(), {middle, b, a});
        }
    };
    if (capStart)
        cap(0, -1.0f);
    if (capEnd)
        cap(rings.size() - 1, 1.0f);
}

// Rings along a straight segment from a to b, radii eased between.
std::vector<Ring> Segment(const Vector3f& a, const Vector3f& b, float r0, float r1, int count, int bone, int parent,
                          float startWeight, const Vector3f& upHint = Vector3f(0, 0, 1), float flatten = 1.0f)
{
    // The ring frame is built from the axis: side is perpendicular to both hint and axis, and up
    // is the part of the hint that is perpendicular to the axis. The hint thus decides where angle
    // 0, and with it the texture's first column, lies around the tube.
    const Vector3f axis = Normalized(b - a);
    Vector3f side = Normalized(CrossOf(upHint, axis));
    // A hint nearly parallel to the axis gives a cross product close to zero and no usable
    // direction, so the x axis takes its place.
    if (std::fabs(DotOf(upHint, axis)) > 0.99f)
        side = Normalized(CrossOf(Vector3f(1, 0, 0), axis));
    const Vector3f up = Normalized(CrossOf(axis, side));
    std::vector<Ring> rings;
    for (int i = 0; i < count; ++i)
    {
        const float t = count > 1 ? float(i) / float(count - 1) : 0.0f;
        // The radius changes linearly: 0.17 to 0.10 over 4 rings gives 0.17, 0.147, 0.123 and
        // 0.10. flatten scales only the radius along up, so 1.5 makes a tube deeper than wide and
        // 0.7 a flat one.
        const float r = r0 + (r1 - r0) * t;
        // Only the first ring shares its weight with the parent. That is the joint end, where the
        // tube must stretch between two bones; the remaining rings follow their own bone rigidly.
        rings.push_back({a + (b - a) * t, side, up, r, r * flatten, bone, parent, i == 0 ? startWeight : 0.0f});
    }
    return rings;
}

// Turns a place on a 128 by 128 picture, with y counted down from the top, into texture
// coordinates, with v counted up from the bottom. Canvas (64, 32) becomes (0.5, 0.75). Callers add
// half a pixel to stay on pixel centres.
Vector2f CoatUV(float canvasX, float canvasY) { return Vector2f(canvasX / 128.0f, 1.0f - canvasY / 128.0f); }

// These values index the list built by HorseBones and are stored in the vertices, so both must
// keep the same order. HorseBody also relies on each leg's shin and hoof following its upper bone
// directly, as upper + 1 and upper + 2.
enum HorseBone
{
    kHips, kSpine, kChest, kNeck, kHead, kTail,
    kFrontLegL, kFrontShinL, kFrontHoofL, kFrontLegR, kFrontShinR, kFrontHoofR,
    kHindLegL, kHindShinL, kHindHoofL, kHindLegR, kHindShinR, kHindHoofR,
};

// Positions are in model space, not relative to the parent; FillMesh takes its bind poses straight
// from them. Each parent stands before its children in the list.
std::vector<ModelBone> HorseBones()
{
    std::vector<ModelBone> bones = {
        {"Hips", -1, Vector3f(0, 1.25f, -0.35f)},
        {"Spine", kHips, Vector3f(0, 1.22f, 0.0f)},
        {"Chest", kSpine, Vector3f(0, 1.25f, 0.40f)},
        {"Neck", kChest, Vector3f(0, 1.45f, 0.65f)},
        {"Head", kNeck, Vector3f(0, 1.86f, 0.98f)},
        {"Tail", kHips, Vector3f(0, 1.38f, -0.82f)},
    };
    const struct
    {
        const char* stem;
        float z;
        int parent;
    } legs[] = {{"Front", 0.52f, kChest}, {"Hind", -0.58f, kHips}};
    // Runs front left, front right, hind left, hind right, to match the enum. The first pass finds
    // 6 bones in the list, so upper is 6, which is kFrontLegL; the shin then becomes 7 with parent
    // 6, and the hoof 8 with parent 7.
    for (const auto& leg : legs)
        for (int side = 0; side < 2; ++side)
        {
            const float x = side == 0 ? -0.17f : 0.17f;
            const std::string suffix = side == 0 ? "_L" : "_R";
            const int upper = int(bones.size());
            bones.push_back({std::string(leg.stem) + "Leg" + suffix, leg.parent, Vector3f(x, 1.05f, leg.z)});
            bones.push_back({std::string(leg.stem) + "Shin" + suffix, upper, Vector3f(x, 0.55f, leg.z)});
            bones.push_back({std::string(leg.stem) + "Hoof" + suffix, upper + 1, Vector3f(x, 0.10f, leg.z)});
        }
    return bones;
}

// Adds the whole horse, with the coat parts in submesh 0 and the mane and tail in submesh 1. The
// parts are separate tubes that overlap at the joints instead of sharing vertices, so their ends
// start inside the neighbouring part. HorseModel must set the bones to match the indices used
// here.
void HorseBody(Model& m)
{
    // Torso: a barrel from the chest (+z) to the rump, one half-tube per
    // side so that each side reads the coat from the chest to the rump as
    // seen from that side.
    const struct
    {
        float z, y, rx, ry;
    } profile[] = {{0.80f, 1.22f, 0.14f, 0.20f}, {0.66f, 1.22f, 0.25f, 0.32f}, {0.36f, 1.20f, 0.30f, 0.36f},
                   {0.00f, 1.18f, 0.31f, 0.36f},  {-0.32f, 1.22f, 0.30f, 0.35f}, {-0.62f, 1.28f, 0.27f, 0.31f},
                   {-0.82f, 1.28f, 0.15f, 0.20f}};
    for (int side = 0; side < 2; ++side)
    {
        std::vector<Ring> rings;
        for (const auto& p : profile)
        {
            // The ring's place along the body picks its bone: z = 0.36 goes to the chest, 0.00 to
            // the spine and -0.32 to the hips. Chest and spine rings give 0.3 to their parent so
            // that the barrel bends softly; hip rings name the hips twice, as the root has no
            // parent.
            const int bone = p.z > 0.2f ? kChest : p.z < -0.2f ? kHips : kSpine;
            const int parent = bone == kChest ? kSpine : bone == kSpine ? kHips : kHips;
            const float blend = bone == kHips ? 0.0f : 0.3f;
            rings.push_back({Vector3f(0, p.y, p.z), Vector3f(side == 0 ? -1.0f : 1.0f, 0, 0), Vector3f(0, 1, 0), p.rx, p.ry,
                             bone, parent, blend});
        }
        const float front = profile[0].z, back = profile[6].z;
        Tube(m, 0, rings, 8, 0.0f, kPi, [&, side](float t, float a) {
            // z is interpolated from t, so along equals t and the coat advances by the same amount
            // per ring, whatever the rings' spacing.
            const float z = front + (back - front) * t;
            const float along = (front - z) / (front - back);  // 0 chest, 1 rump
            // The second side runs the columns backwards, so each flank reads the same picture
            // with the chest at its own end. Row 63.5 lies along the back, where a is 0, and row 0
            // along the belly.
            const float x = side == 0 ? along * 127.0f : (1.0f - along) * 127.0f;
            return CoatUV(x + 0.5f, 63.5f * (1.0f - a));
        }, true, true);
    }
    // Neck and head.
    Tube(m, 0, Segment(Vector3f(0, 1.38f, 0.60f), Vector3f(0, 1.82f, 0.96f), 0.17f, 0.10f, 4, kNeck, kChest, 0.5f,
                       Vector3f(0, 0, 1), 1.5f),
         8, 0.0f, 2 * kPi, [](float t, float a) { return CoatUV(64.5f + a * 31.0f, 64.5f + t * 62.0f); });
    Tube(m, 0, Segment(Vector3f(0, 1.90f, 0.95f), Vector3f(0, 1.40f, 1.30f), 0.10f, 0.075f, 4, kHead, kNeck, 0.0f,
                       Vector3f(0, 1, 0), 1.3f),
         8, 0.0f, 2 * kPi, [](float t, float a) { return CoatUV(96.5f + a * 31.0f, 64.5f + t * 62.0f); }, true, true);
    // Ears.
    for (int side = -1; side <= 1; side += 2)
        Tube(m, 0, Segment(Vector3f(0.05f * float(side), 1.93f, 0.93f), Vector3f(0.07f * float(side), 2.07f, 0.90f), 0.03f,
                           0.004f, 2, kHead, kHead, 0.0f),
             4, 0.0f, 2 * kPi, [](float, float a) { return CoatUV(100.0f + a * 8, 66.0f); });
    // Legs: upper, shin and hoof, the coat's leg strip around each.
    const int legBones[4] = {kFrontLegL, kFrontLegR, kHindLegL, kHindLegR};
    const int legParents[4] = {kChest, kChest, kHips, kHips};
    for (int leg = 0; leg < 4; ++leg)
    {
        const int upper = legBones[leg];
        const float x = leg % 2 == 0 ? -0.17f : 0.17f, z = leg < 2 ? 0.52f : -0.58f;
        // The hind legs' middle joint is set 0.06 back. Upper leg and shin both use the offset, so
        // they meet there, while the hoof returns to the leg's own z.
        const float hindBend = leg < 2 ? 0.0f : -0.06f;
        // Starts at y = 1.12, inside the barrel, with half its weight on the chest or hips, which
        // hides the joint when the leg swings. Its texture ends at row 86.5, where the shin's
        // begins.
        Tube(m, 0, Segment(Vector3f(x, 1.12f, z), Vector3f(x, 0.55f, z + hindBend), 0.11f, 0.06f, 3, upper, legParents[leg], 0.5f),
             6, 0.0f, 2 * kPi, [](float t, float a) { return CoatUV(0.5f + a * 63.0f, 64.5f + t * 22.0f); });
        Tube(m, 0, Segment(Vector3f(x, 0.55f, z + hindBend), Vector3f(x, 0.10f, z), 0.055f, 0.045f, 3, upper + 1, upper, 0.5f),
             6, 0.0f, 2 * kPi, [](float t, float a) { return CoatUV(0.5f + a * 63.0f, 86.5f + t * 31.0f); });
        // The hoof's cap bulges below its last ring: the ring sits just
        // above the ground so that the sole touches it.
        Tube(m, 0, Segment(Vector3f(x, 0.10f, z), Vector3f(x, 0.026f, z), 0.055f, 0.065f, 2, upper + 2, upper + 1, 0.3f),
             6, 0.0f, 2 * kPi, [](float, float a) { return CoatUV(0.5f + a * 63.0f, 122.0f); }, false, true);
    }
    // Mane: a fringe of hair along the top of the neck, falling to the
    // right; tail: a tapering sheaf.
    const Vector3f withers(0, 1.68f, 0.50f), poll(0, 2.01f, 0.93f);
    // Four quads share the line from withers to poll, each taking a quarter of the texture's
    // width, so the hair picture runs once along the neck. v is 1 at the roots and 0 at the tips.
    for (int k = 0; k < 4; ++k)
    {
        const float t0 = float(k) / 4.0f, t1 = float(k + 1) / 4.0f;
        const Vector3f a = withers + (poll - withers) * t0, b = withers + (poll - withers) * t1;
        const Vector3f drop(0.10f, -0.20f, 0.0f);
        const uint16_t first = uint16_t(m.vertices.size());
        const Vector3f corners[4] = {a, b, b + drop, a + drop};
        const Vector2f uvs[4] = {{t0, 1}, {t1, 1}, {t1, 0}, {t0, 0}};
        // Each quad is laid twice, with opposite normals and 0.005 off the middle to either side,
        // so that the hair shows from both sides without the two faces lying in the same plane.
        for (int side = 0; side < 2; ++side)
            for (int i = 0; i < 4; ++i)
            {
                ModelVertex v;
                v.position = corners[i] + Vector3f(side == 0 ? 0.005f : -0.005f, 0, 0);
                // Not of unit length: Triangle needs only the direction, and FillMesh normalizes
                // it for the mesh.
                v.normal = Vector3f(side == 0 ? 1.0f : -1.0f, 0.3f, 0);
                v.uv = uvs[i];
                v.bones[0] = kNeck;
                m.Add(v);
            }
        for (int side = 0; side < 2; ++side)
        {
            const uint16_t base = uint16_t(first + side * 4);
            Triangle(m, 1, base, uint16_t(base + 1), uint16_t(base + 2));
            Triangle(m, 1, base, uint16_t(base + 2), uint16_t(base + 3));
        }
    }
    Tube(m, 1, Segment(Vector3f(0, 1.40f, -0.80f), Vector3f(0, 0.70f, -1.02f), 0.05f, 0.11f, 4, kTail, kHips, 0.3f,
                       Vector3f(0, 0, 1), 0.6f),
         6, 0.0f, 2 * kPi, [](float t, float a) { return Vector2f(a, 1.0f - t); }, true, true);
}

// Must match the order of the bone list in RiderModel. The forearm follows its upper arm and the
// shin its thigh, which is why the code there can write upper + 1 and thigh + 1.
enum RiderBone
{
    kRiderHips, kRiderSpine, kRiderHead, kUpperArmL, kForearmL, kUpperArmR, kForearmR, kThighL, kShinL, kThighR, kShinR
};

// Silks layout (see the silks pictures): body in the upper half, cap in
// the lower-left 36 columns, sleeves from column 36 to 99, the face,
// breeches and boots in the last 28 columns.
Vector2f SilkUV(float x, float y) { return CoatUV(x, y); }
}  // namespace

// Returns the new vertex's index for use in triangles. Indices have 16 bits, so a model may hold
// at most 65,536 vertices; one more and the index would wrap round to 0.
uint16_t Model::Add(const ModelVertex& vertex)
{
    vertices.push_back(vertex);
    return static_cast<uint16_t>(vertices.size() - 1);
}

// Creates the submesh on first use, along with empty ones before it: GateModel draws into submesh
// 1 first, which also makes an empty submesh 0 that is filled later. The reference holds only
// until another call enlarges the list, so fetch it again rather than keep it.
std::vector<uint16_t>& Model::Sub(int index)
{
    if (subMeshes.size() <= size_t(index))
        subMeshes.resize(size_t(index) + 1);
    return subMeshes[size_t(index)];
}

// c is the box's centre and s its full size. Each face gets four vertices of its own, 24 in all,
// because the corners need a different normal on each face; every face shows the whole uv
// rectangle.
void Model::Box(int subMesh, const Vector3f& c, const Vector3f& s, int bone, const Vector2f& uvMin, const Vector2f& uvMax)
{
    const Vector3f h = s * 0.5f;
    const Vector3f normals[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (const Vector3f& n : normals)
    {
        // Two axes across the face.
        const Vector3f u = std::fabs(n.y) > 0.5f ? Vector3f(1, 0, 0) : Vector3f(0, 1, 0);
        const Vector3f v = CrossOf(n, u);
        // The absolute values pick the half size along each face axis. For the size (2.4, 1.3,
        // 0.14) and the +x face, hn is 1.2, eu is 0.65 along y and ev is 0.07 along z.
        const float hn = std::fabs(n.x) * h.x + std::fabs(n.y) * h.y + std::fabs(n.z) * h.z;
        const float eu = std::fabs(u.x) * h.x + std::fabs(u.y) * h.y + std::fabs(u.z) * h.z;
        const float ev = std::fabs(v.x) * h.x + std::fabs(v.y) * h.y + std::fabs(v.z) * h.z;
        const Vector3f centre = c + n * hn;
        const float su[4] = {-1, 1, 1, -1}, sv[4] = {-1, -1, 1, 1};
        uint16_t idx[4];
        for (int i = 0; i < 4; ++i)
        {
            ModelVertex vertex;
            vertex.position = centre + u * (su[i] * eu) + v * (sv[i] * ev);
            vertex.normal = n;
            vertex.uv = Vector2f(su[i] < 0 ? uvMin.x : uvMax.x, sv[i] < 0 ? uvMin.y : uvMax.y);
            vertex.bones[0] = bone;
            idx[i] = Add(vertex);
        }
        Triangle(*this, subMesh, idx[0], idx[1], idx[2]);
        Triangle(*this, subMesh, idx[0], idx[2], idx[3]);
    }
}

// base is the centre of the bottom and the axis runs along +y. Both bones are the same, so the
// cylinder moves rigidly. Caps bulge past the given height: a radius of 0.06 adds 0.024 at each
// end.
void Model::Cylinder(int subMesh, const Vector3f& base, float radius, float height, int segments, int bone, bool capped)
{
    Tube(*this, subMesh, Segment(base, base + Vector3f(0, height, 0), radius, radius, 2, bone, bone, 0.0f), segments, 0.0f,
         2 * kPi, [](float t, float a) { return Vector2f(a, t); }, capped, capped);
}

void Model::Quad(int subMesh, const Vector3f& a, const Vector3f& b, const Vector3f& c, const Vector3f& d, bool twoSided,
                 const Vector2f& uvMin, const Vector2f& uvMax)
{
    // The corners go around the quad in order and should lie in one plane, since a single normal
    // from the first three serves them all. That order also decides which way a one-sided quad
    // faces.
    const Vector3f n = Normalized(CrossOf(b - a, c - a));
    const Vector3f corners[4] = {a, b, c, d};
    const Vector2f uvs[4] = {{uvMin.x, uvMin.y}, {uvMax.x, uvMin.y}, {uvMax.x, uvMax.y}, {uvMin.x, uvMax.y}};
    // The second side needs vertices of its own for the reversed normal; Triangle then flips the
    // winding to match.
    for (int side = 0; side < (twoSided ? 2 : 1); ++side)
    {
        uint16_t idx[4];
        for (int i = 0; i < 4; ++i)
        {
            ModelVertex v;
            v.position = corners[i];
            v.normal = side == 0 ? n : n * -1.0f;
            v.uv = uvs[i];
            idx[i] = Add(v);
        }
        Triangle(*this, subMesh, idx[0], idx[1], idx[2]);
        Triangle(*this, subMesh, idx[0], idx[2], idx[3]);
    }
}

void Model::Picture(int subMesh, const Vector3f& bottomLeft, const Vector3f& bottomRight, const Vector3f& topRight,
                    const Vector3f& topLeft, bool bothSides, const Vector2f& uvMin, const Vector2f& uvMax)
{
    // A quad's face shows the picture mirrored: each face is laid from the
    // corners its viewer sees on the right, with u running leftwards.
    const Vector2f rightFoot(uvMax.x, uvMin.y), leftHead(uvMin.x, uvMax.y);
    Quad(subMesh, bottomRight, bottomLeft, topLeft, topRight, false, rightFoot, leftHead);
    if (bothSides)
        Quad(subMesh, bottomLeft, bottomRight, topRight, topLeft, false, rightFoot, leftHead);
}

Model HorseModel()
{
    Model m;
    m.bones = HorseBones();
    m.slotTextures = {"Horse001", "HorseHair1"};
    HorseBody(m);
    return m;
}

// Shares its mesh and bones with the racehorse and differs only in its textures, so a change to
// HorseBody or HorseBones reaches both horses.
Model StableHorseModel()
{
    Model m = HorseModel();
    m.slotTextures = {"IR_HPHorseBody1", "IR_HorseHair1"};
    return m;
}

// Builds the rider in the horse's model space, already seated, with the hips at y = 1.78; nothing
// here shifts it onto the horse. If the horse is moved, the rider has to be moved by the same
// distance.
Model RiderModel()
{
    Model m;
    m.bones = {
        {"Rider_Hips", -1, Vector3f(0, 1.78f, 0.02f)},
        {"Rider_Spine", kRiderHips, Vector3f(0, 1.86f, 0.22f)},
        {"Rider_Head", kRiderSpine, Vector3f(0, 2.08f, 0.58f)},
        {"Rider_UpperArm_L", kRiderSpine, Vector3f(-0.17f, 2.00f, 0.44f)},
        {"Rider_Forearm_L", kUpperArmL, Vector3f(-0.17f, 1.78f, 0.58f)},
        {"Rider_UpperArm_R", kRiderSpine, Vector3f(0.17f, 2.00f, 0.44f)},
        {"Rider_Forearm_R", kUpperArmR, Vector3f(0.17f, 1.78f, 0.58f)},
        {"Rider_Thigh_L", kRiderHips, Vector3f(-0.12f, 1.76f, 0.02f)},
        {"Rider_Shin_L", kThighL, Vector3f(-0.26f, 1.62f, 0.40f)},
        {"Rider_Thigh_R", kRiderHips, Vector3f(0.12f, 1.76f, 0.02f)},
        {"Rider_Shin_R", kThighR, Vector3f(0.26f, 1.62f, 0.40f)},
    };
    m.slotTextures = {"Rd_Layer0"};
    // Torso, leaning well forward over the withers: the body picture
    // around it, the collar at its top row.
    Tube(m, 0, Segment(Vector3f(0, 1.76f, 0.0f), Vector3f(0, 2.02f, 0.48f), 0.16f, 0.18f, 4, kRiderSpine, kRiderHips, 0.5f,
                       Vector3f(0, 1, 0), 0.7f),
         10, 0.0f, 2 * kPi, [](float t, float a) { return SilkUV(0.5f + a * 127.0f, 63.0f - t * 62.0f); }, true, true);
    // Head: helmet (the cap picture) over the face.
    const Vector3f head(0, 2.12f, 0.58f);
    std::vector<Ring> rings;
    const int latitudes = 6;
    for (int i = 0; i <= latitudes; ++i)
    {
        const float phi = kPi * float(i) / float(latitudes);  // 0 top, pi chin
        // The sphere's poles would have radius 0; the floor of 0.01 keeps the rings there open, so
        // their vertices stay apart and their triangles keep an area.
        const float r = std::max(0.01f, std::sin(phi) * 0.11f);
        rings.push_back({head + Vector3f(0, std::cos(phi) * 0.12f, 0), Vector3f(1, 0, 0), Vector3f(0, 0, 1), r, r, kRiderHead,
                         kRiderHead, 0.0f});
    }
    for (int band = 0; band < 2; ++band)
    {
        // Rings 0 to 3 form the helmet and rings 3 to 6 the face. Ring 3, the widest, belongs to
        // both: the parts meet without a gap, yet each has its own vertices there and so can read
        // a different region of the silks.
        const std::vector<Ring> part(rings.begin() + (band == 0 ? 0 : 3), rings.begin() + (band == 0 ? 4 : latitudes + 1));
        Tube(m, 0, part, 10, 0.0f, 2 * kPi, [band](float t, float a) {
            return band == 0 ? SilkUV(0.5f + a * 35.0f, 64.5f + t * 62.0f) : SilkUV(100.5f + a * 27.0f, 64.5f + t * 16.0f);
        });
    }
    // Cap peak.
    m.Quad(0, head + Vector3f(-0.09f, 0.02f, 0.08f), head + Vector3f(0.09f, 0.02f, 0.08f), head + Vector3f(0.07f, 0.0f, 0.17f),
           head + Vector3f(-0.07f, 0.0f, 0.17f), true, CoatUV(2, 70), CoatUV(30, 74));
    // Arms to the reins: sleeves, then the hands in the face colour.
    for (int side = 0; side < 2; ++side)
    {
        const float x = side == 0 ? -0.17f : 0.17f;
        const int upper = side == 0 ? kUpperArmL : kUpperArmR;
        // The wrists are drawn inwards to 0.6 of the shoulder's distance, 0.102 from the middle,
        // where the hands meet the reins. The elbow and shoulder lie at or close to the forearm
        // and upper arm bones, so the sleeves bend at the joints.
        const Vector3f shoulder(x, 2.00f, 0.44f), elbow(x * 1.05f, 1.78f, 0.58f), wrist(x * 0.6f, 1.62f, 0.78f);
        Tube(m, 0, Segment(shoulder, elbow, 0.065f, 0.055f, 3, upper, kRiderSpine, 0.4f), 6, 0.0f, 2 * kPi,
             [](float t, float a) { return SilkUV(36.5f + a * 62.0f, 64.5f + t * 30.0f); });
        Tube(m, 0, Segment(elbow, wrist, 0.055f, 0.045f, 3, upper + 1, upper, 0.4f), 6, 0.0f, 2 * kPi,
             [](float t, float a) { return SilkUV(36.5f + a * 62.0f, 95.0f + t * 30.0f); });
        Tube(m, 0, Segment(wrist, wrist + Vector3f(0, -0.02f, 0.08f), 0.045f, 0.035f, 2, upper + 1, upper + 1, 0.0f), 5, 0.0f,
             2 * kPi, [](float, float a) { return SilkUV(100.5f + a * 27.0f, 72.0f); }, false, true);
    }
    // The whip in the right hand, its end over the shoulder.
    {
        // Starts near the right hand and names the right forearm as both bones, so the whip swings
        // rigidly with that forearm and needs no bone of its own.
        const Vector3f hand(0.17f * 0.6f, 1.62f, 0.80f);
        Tube(m, 0, Segment(hand + Vector3f(0, 0.03f, -0.06f), Vector3f(0.2f, 2.02f, 0.22f), 0.012f, 0.007f, 2, kForearmR, kForearmR,
                           0.0f),
             4, 0.0f, 2 * kPi, [](float, float a) { return SilkUV(100.5f + a * 27.0f, 125.0f); }, false, true);
    }
    // Legs folded short in the stirrups: breeches, then boots.
    for (int side = 0; side < 2; ++side)
    {
        const float x = side == 0 ? -0.12f : 0.12f;
        const int thigh = side == 0 ? kThighL : kThighR;
        // The knees spread to 2.1 times the hips' distance, 0.252, to go around the horse's
        // barrel. They lie close to the shin bones at 0.26; move the two together, or the boots
        // will turn about a point away from the knee.
        const Vector3f hip(x, 1.76f, 0.02f), knee(x * 2.1f, 1.62f, 0.40f), ankle(x * 2.2f, 1.30f, 0.30f);
        Tube(m, 0, Segment(hip, knee, 0.085f, 0.065f, 3, thigh, kRiderHips, 0.4f), 6, 0.0f, 2 * kPi,
             [](float t, float a) { return SilkUV(100.5f + a * 27.0f, 84.0f + t * 22.0f); });
        Tube(m, 0, Segment(knee, ankle, 0.06f, 0.05f, 3, thigh + 1, thigh, 0.4f), 6, 0.0f, 2 * kPi,
             [](float t, float a) { return SilkUV(100.5f + a * 27.0f, 110.0f + t * 16.0f); });
        Tube(m, 0, Segment(ankle, ankle + Vector3f(0, -0.04f, 0.14f), 0.05f, 0.04f, 2, thigh + 1, thigh + 1, 0.0f), 5, 0.0f,
             2 * kPi, [](float, float a) { return SilkUV(100.5f + a * 27.0f, 124.0f); }, false, true);
    }
    return m;
}

// Moves every bone as well as every vertex, since all are stored in model space; moving the
// vertices alone would change their offsets from the bones. Clips played on the result need their
// root position moved by the same distance. The model is taken by value, so the caller's own stays
// unchanged.
Model MovedForward(Model model, float distance)
{
    for (ModelBone& bone : model.bones)
        bone.position.z += distance;
    for (ModelVertex& vertex : model.vertices)
        vertex.position.z += distance;
    return model;
}

// The largest z of any vertex in the bind pose. A model without vertices gives -1e30.
float FrontOf(const Model& model)
{
    float front = -1e30f;
    for (const ModelVertex& vertex : model.vertices)
        front = std::max(front, vertex.position.z);
    return front;
}

// A single flat quad at y = 0, 7 by 4.4 before scaling: 7 * 0.13 = 0.91 and 4.4 * 0.6 = 2.64. The
// corners are ordered so that its one side faces up. It has no bones, so FillMesh gives it no
// skin.
Model ShadowModel()
{
    Model m;
    m.slotTextures = {"Horse_Shadow1"};
    // Scaled by (0.13, 1, 0.6) in the race: 0.9 wide, 2.6 long.
    m.Quad(0, Vector3f(-3.5f, 0, -2.2f), Vector3f(-3.5f, 0, 2.2f), Vector3f(3.5f, 0, 2.2f), Vector3f(3.5f, 0, -2.2f), false);
    return m;
}

// Stalls count from 1: stall 1 is centred at z = -5.11 and each further one lies a pitch towards
// +z.
float GateStallZ(int stall) { return -5.11f + kGateStallPitch * float(stall - 1); }

// Submesh 0 holds the frame, 1 the padding and 2 the numbers. The doors are not part of it;
// DoorModel makes them separately so that they can turn.
Model GateModel()
{
    Model m;
    m.slotTextures = {"", "", ""};
    const int stalls = 8;
    // The first partition stands half a pitch before stall 1, so stall g lies midway between
    // partitions g - 1 and g. Hence the loop runs to k <= stalls: 8 stalls need 9 partitions.
    const float pitch = kGateStallPitch, firstWall = GateStallZ(1) - pitch * 0.5f;
    for (int k = 0; k <= stalls; ++k)
    {
        const float z = firstWall + pitch * float(k);
        // A padded partition between stalls, and the posts at its ends.
        m.Box(1, Vector3f(0, 1.05f, z), Vector3f(2.4f, 1.3f, 0.14f));
        for (float x : {-1.3f, 1.3f})
            m.Cylinder(0, Vector3f(x, 0, z), 0.06f, 2.7f, 6);
        m.Box(0, Vector3f(0, 2.62f, z), Vector3f(2.8f, 0.14f, 0.14f));
    }
    // The beams reach 0.15 beyond the centres of the outermost partitions at either end.
    const float length = pitch * float(stalls) + 0.3f, middle = firstWall + pitch * float(stalls) * 0.5f;
    for (float x : {-1.3f, 1.3f})
    {
        m.Box(0, Vector3f(x, 2.62f, middle), Vector3f(0.16f, 0.26f, length));
        m.Box(0, Vector3f(x, 0.18f, middle), Vector3f(0.12f, 0.12f, length));
    }
    // Stall numbers over the doors, read from the front (+x, where the
    // runners leave and the cameras stand; looking along -x, +z is to the
    // right, so they read 1 to 8 from the inside rail out). Nobody reads
    // them from inside the stalls.
    for (int g = 1; g <= stalls; ++g)
    {
        const float z = GateStallZ(g);
        // The beam's front face is at 1.3 + 0.08 = 1.38, so the number at x = 1.39 stands just in
        // front of it and is not hidden or flickering. Each stall takes an eighth of the picture:
        // stall 3 reads u from 0.25 to 0.375.
        m.Picture(2, Vector3f(1.39f, 2.35f, z - 0.3f), Vector3f(1.39f, 2.35f, z + 0.3f), Vector3f(1.39f, 2.85f, z + 0.3f),
                  Vector3f(1.39f, 2.85f, z - 0.3f), false, Vector2f(float(g - 1) / 8.0f, 0), Vector2f(float(g) / 8.0f, 1));
    }
    return m;
}

Model DoorModel(int side)
{
    Model m;
    m.slotTextures = {""};
    // One leaf from its hinge (the origin) to the middle of the stall.
    const float towards = side == 0 ? -1.0f : 1.0f, width = kGateLeafHinge - 0.01f;
    m.Box(0, Vector3f(0, 1.1f, width * 0.5f * towards), Vector3f(0.06f, 1.5f, width));
    return m;
}

// Copies a finished model into an engine mesh: vertices first, then the index lists, then the skin
// if there are bones, and the bounds last.
void FillMesh(const Model& model, Mesh& mesh)
{
    const uint32_t count = static_cast<uint32_t>(model.vertices.size());
    const uint32_t channels =
        (1u << kShaderChannelVertex) | (1u << kShaderChannelNormal) | (1u << kShaderChannelTexCoord0);
    // Must come before the iterators are made, as they point into the storage laid out here.
    mesh.ResizeVertices(count, channels);
    VertexData& data = mesh.GetVertexData();
    StrideIterator<Vector3f> p = data.MakeStrideIterator<Vector3f>(kShaderChannelVertex);
    StrideIterator<Vector3f> n = data.MakeStrideIterator<Vector3f>(kShaderChannelNormal);
    StrideIterator<Vector2f> uv = data.MakeStrideIterator<Vector2f>(kShaderChannelTexCoord0);
    for (uint32_t v = 0; v < count; ++v)
    {
        p[static_cast<int>(v)] = model.vertices[v].position;
        n[static_cast<int>(v)] = Normalized(model.vertices[v].normal);
        uv[static_cast<int>(v)] = model.vertices[v].uv;
    }
    // The submeshes have to exist before their index lists are set. Their order is that of the
    // model's submeshes, and the indices go over as 16-bit values, the size Model::Add returns.
    mesh.SetSubMeshCount(static_cast<uint32_t>(model.subMeshes.size()), false);
    for (size_t s = 0; s < model.subMeshes.size(); ++s)
        mesh.SetIndicesComplex(model.subMeshes[s].data(), static_cast<uint32_t>(model.subMeshes[s].size()),
                               static_cast<uint32_t>(s), kPrimitiveTriangles, kIndexFlagShortIndices);
    if (!model.bones.empty())
    {
        std::vector<BoneInfluence>& skin = mesh.GetSkin();
        skin.resize(count);
        for (uint32_t v = 0; v < count; ++v)
        {
            BoneInfluence& influence = skin[v];
            const ModelVertex& vertex = model.vertices[v];
            // When both entries name the same bone, the whole weight goes to the first, so the
            // stored weights do not matter. Otherwise a ring with parentWeight 0.3 gives 0.7 to
            // its bone and 0.3 to the parent.
            const bool same = vertex.bones[0] == vertex.bones[1];
            influence.weight[0] = same ? 1.0f : vertex.weights[0];
            influence.weight[1] = same ? 0.0f : vertex.weights[1];
            influence.weight[2] = influence.weight[3] = 0.0f;
            influence.boneIndex[0] = vertex.bones[0];
            influence.boneIndex[1] = same ? 0 : vertex.bones[1];
            influence.boneIndex[2] = influence.boneIndex[3] = 0;
            // The larger weight first.
            if (influence.weight[1] > influence.weight[0])
            {
                std::swap(influence.weight[0], influence.weight[1]);
                std::swap(influence.boneIndex[0], influence.boneIndex[1]);
            }
        }
        // Bones are not turned in the bind pose: each bind pose moves the
        // model space to the bone's.
        std::vector<Matrix4x4f>& bindPoses = mesh.GetBindPose();
        bindPoses.resize(model.bones.size());
        for (size_t b = 0; b < model.bones.size(); ++b)
            bindPoses[b].SetTranslate(model.bones[b].position * -1.0f);
    }
    // Comes last because the bounds are worked out from the positions written above.
    mesh.RecalculateBounds();
}
