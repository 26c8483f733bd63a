// Skeleton poses, their local and global forms, muscle-space values of a
// node's rotation and the two-bone tools.
#include "Runtime/Kinetra/skeleton/skeleton.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace math
{
namespace
{
// Converts skeleton poses between local and global form, maps node rotations to and from muscle
// values, and solves two-bone limbs on top of both. SkeletonSetDoF and SkeletonGetDoF go through
// half-angle tangents, the tangent coming from the rational approximation here, within an axes
// frame given by m_PreQ and m_PostQ. The whole-pose passes rely on parents being stored before
// children, which FindSkeletonDamage checks; the chain versions refresh just the nodes between two
// indices. Functions that edit the local pose do not in general refresh the global one, so callers
// recompute it before measuring again.
float HalfTan(float angle)
{
    // Slightly inside −π/2 and slightly outside +π/2.
    static const float nM_PI_2 = std::bit_cast<float>(0xbfc90fd3u);
    static const float pM_PI_2 = std::bit_cast<float>(0x3fc90fe3u);
    // Angles past half a turn are held there, where the tangent would otherwise change sign. For
    // 90 degrees x is 0.785, and numerator and denominator both come to about 0.739, giving 1.
    const float x = std::clamp(angle * 0.5f, nM_PI_2, pM_PI_2);
    const float x2 = x * x;
    return (x + -0.0957823023f * x2 * x) / (1.0f + -0.429116189f * x2 + 0.00970993657f * x2 * x2);
}

// From a muscle-space value to an angle by the axis' limits.
float ValueToAngle(float value, float min, float max)
{
    // Values from -1 to 1 span min to max, with 0 at rest: -0.5 with a min of -40 degrees gives
    // -20. Larger values go past the limit, as nothing is clamped. A limit of 0 locks that side,
    // and one with the opposite sign passes the value through as an angle.
    if (value < 0.0f)
        return min < 0.0f ? -value * min : (min > 0.0f ? value : 0.0f);
    return max > 0.0f ? value * max : (max < 0.0f ? value : 0.0f);
}

float AngleToValue(float angle, float min, float max)
{
    // Undoes ValueToAngle: -20 degrees with a min of -40 gives -0.5. A limit of 0 returns 0 and so
    // avoids a division by zero.
    if (angle < 0.0f)
        return min < 0.0f ? -angle / min : (min > 0.0f ? angle : 0.0f);
    return max > 0.0f ? angle / max : (max < 0.0f ? angle : 0.0f);
}

// A rotation of angle radians about one axis.
float4 AxisRotation(int axis, float angle)
{
    float4 q(0.0f, 0.0f, 0.0f, std::cos(angle * 0.5f));
    (&q.x)[axis] = std::sin(angle * 0.5f);
    return q;
}

// Lanes x, y, z; translations carry w = 0.
float Length3(const float4& v)
{
    const float squared = v.x * v.x + v.y * v.y + v.z * v.z;
    return squared != 0.0f ? std::sqrt(squared) : 0.0f;
}
}

float4 halfTan(const float4& angles)
{
    return float4(HalfTan(angles.x), HalfTan(angles.y), HalfTan(angles.z), HalfTan(angles.w));
}
}

namespace Kinetra
{
namespace skeleton
{
// The caller owns the pose and releases it with DestroySkeletonPose and the same allocator. A null
// skeleton gives an empty pose. If only the transforms cannot be allocated, the pose still comes
// back, with a count of 0, so check m_Count as well as the pointer.
SkeletonPose* CreateSkeletonPose(const Skeleton* skeleton, memory::Allocator& alloc)
{
    SkeletonPose* pose = alloc.Construct<SkeletonPose>(16);
    if (pose == nullptr)
        return nullptr;
    const uint32_t count = skeleton != nullptr ? skeleton->m_Count : 0;
    math::xform* transforms = alloc.ConstructArray<math::xform>(count, 16);
    pose->m_Count = transforms != nullptr ? count : 0;
    pose->m_X = transforms;
    return pose;
}

void DestroySkeletonPose(SkeletonPose* pose, memory::Allocator& alloc)
{
    if (pose == nullptr)
        return;
    // The array goes first, because its pointer is stored in the pose.
    alloc.Deallocate(pose->m_X.Get());
    alloc.Deallocate(pose);
}

// Writes the node's local rotation from its x, y, z muscle values and leaves position and scale
// alone. An index outside the skeleton or the pose, or axes outside the skeleton, changes nothing.
void SkeletonSetDoF(const Skeleton* skeleton, SkeletonPose* local, const math::float4& dof, int32_t index)
{
    if (skeleton == nullptr || local == nullptr || index < 0 || static_cast<uint32_t>(index) >= skeleton->m_Count ||
        static_cast<uint32_t>(index) >= local->m_Count)
        return;
    math::float4& rotation = local->m_X.Get()[index].q;
    const int32_t axesId = skeleton->m_Node.Get()[index].m_AxesId;
    if (axesId < 0)
    {
        // Without axes the values are plain half-angle tangents, the form SkeletonGetDoF returns
        // for such a node.
        rotation = math::normalize(math::float4(dof.x, dof.y, dof.z, 1.0f));
        return;
    }
    if (static_cast<uint32_t>(axesId) >= skeleton->m_AxesCount)
        return;
    const math::Axes& axes = skeleton->m_AxesArray.Get()[axesId];
    math::float4 p;
    if (axes.m_Type == 3)
    {
        // Euler angles, x applied first; limits and signs do not apply.
        p = math::quatMul(math::AxisRotation(2, dof.z),
                          math::quatMul(math::AxisRotation(1, dof.y), math::AxisRotation(0, dof.x)));
    }
    else
    {
        const math::Limit& limit = axes.m_Limit;
        const math::float4 angles(math::ValueToAngle(dof.x, limit.m_Min.x, limit.m_Max.x),
                                  math::ValueToAngle(dof.y, limit.m_Min.y, limit.m_Max.y),
                                  math::ValueToAngle(dof.z, limit.m_Min.z, limit.m_Max.z), 0.0f);
        math::float4 h = math::halfTan(angles);
        // Only the sign of m_Sgn counts, not its size. SkeletonGetDoF applies the same sign before
        // it takes the angle.
        h.x = std::signbit(axes.m_Sgn.x) ? -h.x : h.x;
        h.y = std::signbit(axes.m_Sgn.y) ? -h.y : h.y;
        h.z = std::signbit(axes.m_Sgn.z) ? -h.z : h.z;
        // Type 1 is the product of a y-z swing and an x twist with the twist applied first, so x
        // does not move the bone's direction. Type 2 applies the twist last, which flips the sign
        // of the cross terms. Other types use the three tangents as they are.
        if (axes.m_Type == 1)
            p = math::normalize(math::float4(h.x, h.y + h.x * h.z, h.z - h.x * h.y, 1.0f));
        else if (axes.m_Type == 2)
            p = math::normalize(math::float4(h.x, h.y - h.x * h.z, h.z + h.x * h.y, 1.0f));
        else
            p = math::normalize(math::float4(h.x, h.y, h.z, 1.0f));
    }
    // With all angles 0, p is the identity and the rotation is m_PreQ times the conjugate of
    // m_PostQ, the node's zero pose.
    rotation = math::normalize(math::quatMul(math::quatMul(axes.m_PreQ, p), math::quatConj(axes.m_PostQ)));
}
}
}

namespace Kinetra
{
namespace skeleton
{
namespace
{
// The pose is checked apart from the skeleton because the two may differ in node count.
bool ValidNode(const Skeleton* skeleton, const SkeletonPose* pose, int32_t index)
{
    return skeleton != nullptr && pose != nullptr && index >= 0 && static_cast<uint32_t>(index) < skeleton->m_Count &&
           static_cast<uint32_t>(index) < pose->m_Count;
}

int32_t ParentOf(const Skeleton* skeleton, int32_t index) { return skeleton->m_Node.Get()[index].m_ParentId; }

// The half-tangent vector of p, w taken as 1e-6 when exactly 0.
math::float4 HalfTangents(const math::float4& p)
{
    // A half turn has no finite half tangent; the small w gives a huge one, which atan still
    // brings to almost 90 degrees. Dividing by w also makes q and -q give the same result.
    const float w = p.w == 0.0f ? 1e-6f : p.w;
    return math::float4(p.x / w, p.y / w, p.z / w, 0.0f);
}

// The direction of the frame's x axis under the local rotation r, seen from the parent. Appending
// m_PostQ cancels the conjugate at the end of SkeletonSetDoF's product.
math::float4 BoneAxis(const math::Axes& axes, const math::float4& r)
{
    return math::quatMulVec(math::normalize(math::quatMul(r, axes.m_PostQ)), math::float4(1.0f, 0.0f, 0.0f, 0.0f));
}

// A unit axis across the (non-zero) direction v.
math::float4 AcrossAxis(const math::float4& v)
{
    // Crossing with an axis that v mostly follows would give a result near zero, so x is used only
    // when v is not mainly along it.
    const bool mostlyX = std::fabs(v.x) >= std::fabs(v.y) && std::fabs(v.x) >= std::fabs(v.z);
    return math::normalize(math::cross(v, mostlyX ? math::float4(0.0f, 1.0f, 0.0f, 0.0f)
                                                  : math::float4(1.0f, 0.0f, 0.0f, 0.0f)));
}

// The shortest arc from u to v, or a half turn across u when they point
// exactly apart (the arc has no axis then).
math::float4 AimRotation(const math::float4& u, const math::float4& v)
{
    // Both vectors must have a length: two zeros would pass the test below and be sent to
    // AcrossAxis, which needs a direction.
    const math::float4 a(u.x, u.y, u.z, 0.0f), b(v.x, v.y, v.z, 0.0f);
    const math::float4 axis = math::cross(a, b);
    const float m = std::sqrt(math::dot(a, a) * math::dot(b, b));
    // For opposite vectors the dot product is -m, so the sum is 0. A unit axis with w of 0 is
    // itself the quaternion of a half turn about that axis.
    if (math::dot(axis, axis) == 0.0f && math::dot(a, b) + m <= 0.0f)
        return AcrossAxis(a);
    return math::quatArcRotate(u, v);
}
}

// Reads the muscle values back from a local rotation by undoing SkeletonSetDoF's steps in reverse:
// frame, twist and swing, sign, limits. An invalid node or axes index gives zeros, which cannot be
// told from a node at rest.
math::float4 SkeletonGetDoF(const Skeleton* skeleton, const SkeletonPose* local, int32_t index)
{
    if (!ValidNode(skeleton, local, index))
        return math::float4();
    const math::float4 q = local->m_X.Get()[index].q;
    const int32_t axesId = skeleton->m_Node.Get()[index].m_AxesId;
    if (axesId < 0)
        return HalfTangents(q);
    if (static_cast<uint32_t>(axesId) >= skeleton->m_AxesCount)
        return math::float4();
    const math::Axes& axes = skeleton->m_AxesArray.Get()[axesId];
    // Strips m_PreQ and m_PostQ to leave the rotation p that SkeletonSetDoF builds from the
    // values.
    const math::float4 p = math::normalize(math::quatMul(math::quatMul(math::quatConj(axes.m_PreQ), q), axes.m_PostQ));
    const float sx = std::signbit(axes.m_Sgn.x) ? -1.0f : 1.0f;
    const float sy = std::signbit(axes.m_Sgn.y) ? -1.0f : 1.0f;
    const float sz = std::signbit(axes.m_Sgn.z) ? -1.0f : 1.0f;
    math::float4 angles;
    if (axes.m_Type == 3)
    {
        // s is minus half the sine of the y angle. A turn of 30 degrees about y gives s of -0.25,
        // and the last branch returns 30.
        const float s = p.x * p.z - p.w * p.y;
        // Close to 90 degrees about y, the x and z turns act about the same line and only their
        // combination is known. The turn is then put wholly on x with z at 0, which also keeps the
        // arcsine within its range.
        const float pole = 0.499998987f;
        if (s >= pole)
            angles = math::float4(std::atan2(p.w * p.x - p.y * p.z, -(p.x * p.z + p.w * p.y)), -1.57079633f, 0.0f, 0.0f);
        else if (s <= -pole)
            angles = math::float4(std::atan2(p.x * p.y - p.z * p.w, p.y * p.y + p.w * p.w - 0.5f), 1.57079633f, 0.0f, 0.0f);
        else
            angles = math::float4(std::atan2(p.w * p.x + p.y * p.z, p.w * p.w + p.z * p.z - 0.5f),
                                  static_cast<float>(-std::asin(2.0 * double(s))),
                                  std::atan2(p.x * p.y + p.z * p.w, p.w * p.w + p.x * p.x - 0.5f), 0.0f);
    }
    else
    {
        const math::float4 t = HalfTangents(p);
        math::float4 h = t;
        if (axes.m_Type == 1 || axes.m_Type == 2)
        {
            const float a = t.x;
            const float d = 1.0f + a * a;
            const float turn = axes.m_Type == 1 ? 1.0f : -1.0f;
            // Solves the two equations that mix y and z with the twist. For type 1 with a of 1, y
            // of 0.2 and z of 0.4, the stored tangents are 0.6 and 0.2; (0.6 - 0.2) / 2 and (0.2 +
            // 0.6) / 2 give 0.2 and 0.4 back.
            h = math::float4(a, (t.y - turn * a * t.z) / d, (t.z + turn * a * t.y) / d, 0.0f);
        }
        angles = math::float4(2.0f * std::atan(sx * h.x), 2.0f * std::atan(sy * h.y), 2.0f * std::atan(sz * h.z), 0.0f);
    }
    const math::Limit& limit = axes.m_Limit;
    return math::float4(math::AngleToValue(angles.x, limit.m_Min.x, limit.m_Max.x),
                        math::AngleToValue(angles.y, limit.m_Min.y, limit.m_Max.y),
                        math::AngleToValue(angles.z, limit.m_Min.z, limit.m_Max.z), 0.0f);
}

// Returns null when nothing is wrong, otherwise a fixed text for the first problem met, which must
// not be freed. No skeleton is acceptable as long as the pose is absent or empty. Array presence
// is checked before the loop that reads the nodes.
const char* FindSkeletonDamage(const Skeleton* skeleton, const SkeletonPose* pose)
{
    if (skeleton == nullptr)
        return pose != nullptr && pose->m_Count != 0 ? "a pose without a skeleton" : nullptr;
    if (skeleton->m_Count > 0 && (skeleton->m_Node.IsNull() || skeleton->m_ID.IsNull()))
        return "skeleton nodes missing";
    if (skeleton->m_AxesCount > 0 && skeleton->m_AxesArray.IsNull())
        return "skeleton axes missing";
    const Node* nodes = skeleton->m_Node.Get();
    for (uint32_t i = 0; i < skeleton->m_Count; ++i)
    {
        // Whole-skeleton passes finish a parent before its children.
        const int32_t parent = nodes[i].m_ParentId;
        // A parent of -1 marks a root; any other parent needs a lower index than the node itself,
        // which also rules out loops.
        if (parent < -1 || parent >= static_cast<int32_t>(i))
            return "a skeleton node's parent does not come before it";
        const int32_t axes = nodes[i].m_AxesId;
        if (axes < -1 || (axes >= 0 && static_cast<uint32_t>(axes) >= skeleton->m_AxesCount))
            return "a skeleton node's axes outside the skeleton";
    }
    if (pose != nullptr && pose->m_Count != skeleton->m_Count)
        return "a pose of another node count than its skeleton";
    if (pose != nullptr && pose->m_Count > 0 && pose->m_X.IsNull())
        return "pose transforms missing";
    return nullptr;
}

void SkeletonPoseCopy(const SkeletonPose* source, SkeletonPose* destination)
{
    if (source == nullptr || destination == nullptr)
        return;
    // Only the nodes both poses have are copied; further nodes of the destination keep their
    // transforms.
    const uint32_t count = std::min(source->m_Count, destination->m_Count);
    for (uint32_t i = 0; i < count; ++i)
        destination->m_X.Get()[i] = source->m_X.Get()[i];
}

// Scatters the source: transform k goes to node index[k] of the destination, and entries that are
// negative or too large are skipped. index needs an entry for each source node up to count. If two
// entries name the same node, the later one wins.
void SkeletonPoseCopy(const SkeletonPose* source, SkeletonPose* destination, uint32_t count, const int32_t* index)
{
    if (source == nullptr || destination == nullptr || index == nullptr)
        return;
    count = std::min(count, source->m_Count);
    for (uint32_t k = 0; k < count; ++k)
        if (index[k] >= 0 && static_cast<uint32_t>(index[k]) < destination->m_Count)
            destination->m_X.Get()[index[k]] = source->m_X.Get()[k];
}

// Searches from the front, so the first of several equal ids is found.
int32_t SkeletonFindNode(const Skeleton* skeleton, uint32_t id)
{
    if (skeleton == nullptr || skeleton->m_ID.IsNull())
        return -1;
    for (uint32_t i = 0; i < skeleton->m_Count; ++i)
        if (skeleton->m_ID.Get()[i] == id)
            return static_cast<int32_t>(i);
    return -1;
}

// Fills the table the indexed SkeletonPoseCopy uses: for each node of from, the node of to with
// the same id, or -1. out needs room for all of from's nodes. Every node costs a search through
// to, so the table is worth keeping rather than rebuilding often.
void SkeletonBuildIndexArray(int32_t* out, const Skeleton* from, const Skeleton* to)
{
    if (out == nullptr || from == nullptr)
        return;
    for (uint32_t i = 0; i < from->m_Count; ++i)
        out[i] = from->m_ID.IsNull() ? -1 : SkeletonFindNode(to, from->m_ID.Get()[i]);
}

void SkeletonBuildReverseIndexArray(int32_t* out, const int32_t* index, const Skeleton* from, const Skeleton* to)
{
    if (out == nullptr || index == nullptr || from == nullptr || to == nullptr)
        return;
    // Nodes of to that nothing maps to must read -1, so the whole array is set before the mapping
    // is inverted. out needs room for all of to's nodes, and the last of several sources wins.
    for (uint32_t j = 0; j < to->m_Count; ++j)
        out[j] = -1;
    for (uint32_t i = 0; i < from->m_Count; ++i)
        if (index[i] >= 0 && static_cast<uint32_t>(index[i]) < to->m_Count)
            out[index[i]] = static_cast<int32_t>(i);
}

void SkeletonPoseComputeGlobal(const Skeleton* skeleton, const SkeletonPose* local, SkeletonPose* global)
{
    if (skeleton == nullptr || local == nullptr || global == nullptr || skeleton->m_Count == 0)
        return;
    const uint32_t count = std::min(skeleton->m_Count, std::min(local->m_Count, global->m_Count));
    if (count == 0)
        return;
    const math::xform* l = local->m_X.Get();
    math::xform* g = global->m_X.Get();
    // Node 0 counts as a root whatever its parent entry says.
    g[0] = l[0];
    for (uint32_t i = 1; i < count; ++i)
    {
        const int32_t parent = ParentOf(skeleton, int32_t(i));
        // Parents precede children in a sound skeleton; anything else is
        // treated as a root rather than read out of order.
        g[i] = parent >= 0 && static_cast<uint32_t>(parent) < i ? math::xformMul(g[parent], l[i]) : l[i];
    }
}

namespace
{
// Top-down over the chain; the recursion is bounded by the node count so
// that a skeleton whose parents loop cannot run away.
template <bool kRotationOnly>
void ChainGlobal(const Skeleton* skeleton, const SkeletonPose* local, SkeletonPose* global, int32_t index,
                 int32_t stop, uint32_t depth)
{
    // When index is stop, the parent's global transform is used as it stands and must be right
    // already; HumanFixTwist sets it to the identity for that reason. If stop is not above index,
    // the chain is rebuilt from its root.
    const int32_t parent = ParentOf(skeleton, index);
    math::xform& g = global->m_X.Get()[index];
    const math::xform& l = local->m_X.Get()[index];
    if (parent < 0 || !ValidNode(skeleton, global, parent) || !ValidNode(skeleton, local, parent) ||
        depth >= skeleton->m_Count)
    {
        if (kRotationOnly)
            g.q = l.q;
        else
            g = l;
        return;
    }
    if (index != stop)
        ChainGlobal<kRotationOnly>(skeleton, local, global, parent, stop, depth + 1);
    const math::xform& p = global->m_X.Get()[parent];
    if (kRotationOnly)
        g.q = math::normalize(math::quatMul(p.q, l.q));
    else
        g = math::xformMul(p, l);
}

// Climbs from index to stop, both included, and turns each global transform into one relative to
// its parent. It only reads global, so the order of the nodes does not matter. Passing the same
// node as index and stop converts that one alone. The step limit ends the climb if parents loop.
template <bool kRotationOnly>
void ChainLocal(const Skeleton* skeleton, const SkeletonPose* global, SkeletonPose* local, int32_t index, int32_t stop)
{
    for (uint32_t steps = 0; steps < skeleton->m_Count && ValidNode(skeleton, global, index) &&
                             ValidNode(skeleton, local, index);
         ++steps)
    {
        const int32_t parent = ParentOf(skeleton, index);
        const math::xform& g = global->m_X.Get()[index];
        math::xform& l = local->m_X.Get()[index];
        const bool root = parent < 0 || !ValidNode(skeleton, global, parent);
        if (root)
        {
            if (kRotationOnly)
                l.q = g.q;
            else
                l = g;
            return;
        }
        const math::xform& p = global->m_X.Get()[parent];
        if (kRotationOnly)
            l.q = math::normalize(math::quatMul(math::quatConj(p.q), g.q));
        else
            l = math::xformInvMul(p, g);
        if (index == stop)
            return;
        index = parent;
    }
}
}

void SkeletonPoseComputeGlobal(const Skeleton* skeleton, const SkeletonPose* local, SkeletonPose* global,
                               int32_t index, int32_t stop)
{
    if (ValidNode(skeleton, local, index) && ValidNode(skeleton, global, index))
        ChainGlobal<false>(skeleton, local, global, index, stop, 0);
}

// Refreshes rotations only; positions and scales in global stay as they were and may no longer
// match.
void SkeletonPoseComputeGlobalQ(const Skeleton* skeleton, const SkeletonPose* local, SkeletonPose* global,
                                int32_t index, int32_t stop)
{
    if (ValidNode(skeleton, local, index) && ValidNode(skeleton, global, index))
        ChainGlobal<true>(skeleton, local, global, index, stop, 0);
}

void SkeletonPoseComputeLocal(const Skeleton* skeleton, const SkeletonPose* global, SkeletonPose* local,
                              int32_t index, int32_t stop)
{
    if (skeleton != nullptr)
        ChainLocal<false>(skeleton, global, local, index, stop);
}

void SkeletonPoseComputeLocalQ(const Skeleton* skeleton, const SkeletonPose* global, SkeletonPose* local,
                               int32_t index, int32_t stop)
{
    if (skeleton != nullptr)
        ChainLocal<true>(skeleton, global, local, index, stop);
}

// Turns q by the shortest arc that makes its bone axis point where reference's does, so direction
// comes from reference and roll from q. Both rotations must share one parent space. A node without
// axes leaves q untouched.
void SkeletonAlign(const Skeleton* skeleton, const math::float4& reference, math::float4& q, int32_t index)
{
    if (skeleton == nullptr || index < 0 || static_cast<uint32_t>(index) >= skeleton->m_Count)
        return;
    const int32_t axesId = skeleton->m_Node.Get()[index].m_AxesId;
    if (axesId < 0 || static_cast<uint32_t>(axesId) >= skeleton->m_AxesCount)
        return;
    const math::Axes& axes = skeleton->m_AxesArray.Get()[axesId];
    q = math::normalize(math::quatMul(math::quatArcRotate(BoneAxis(axes, q), BoneAxis(axes, reference)), q));
}

// Lengthens both bones a little as the target nears or passes full reach, so that the limb does
// not snap straight. It scales the local positions of b and c and leaves global stale. Calling it
// again on the same local pose stretches further.
void Skeleton2BoneAdjustLength(const Skeleton* skeleton, int32_t a, int32_t b, int32_t c, const math::float4& target,
                               const math::float1& ratio, SkeletonPose* local, SkeletonPose* global)
{
    if (!ValidNode(skeleton, global, a) || !ValidNode(skeleton, global, b) || !ValidNode(skeleton, global, c) ||
        !ValidNode(skeleton, local, b) || !ValidNode(skeleton, local, c))
        return;
    const math::xform* g = global->m_X.Get();
    const float length = math::Length3(g[b].t - g[a].t) + math::Length3(g[c].t - g[b].t);
    const float distance = math::Length3(target - g[a].t);
    const float r = ratio;
    const float reach = distance / length;
    if (!(reach > 1.0f - r))
        return;
    // The stretch eases in from a reach of 1 - r to 1 + r. With r of 0.1 and a target exactly at
    // full length, k is 0.5 and the bones grow by 2.5 percent; from 1.1 on they grow by the full
    // 10. An r of 0 divides to infinity, which clamps to 1 and leaves f at 1.
    const float k = std::clamp((reach - (1.0f - r)) / (2.0f * r), 0.0f, 1.0f);
    const float f = 1.0f + r * k * k;
    local->m_X.Get()[b].t = local->m_X.Get()[b].t * f;
    local->m_X.Get()[c].t = local->m_X.Get()[c].t * f;
}

// Bends the middle joint until the limb spans the distance to the target, then swings the upper
// joint to aim the end at it. The global transforms above b must be current on entry. On return
// only local holds the weighted result, while global has the unweighted upper rotation, so
// recompute it before use.
void Skeleton2BoneIK(const Skeleton* skeleton, int32_t a, int32_t b, int32_t c, const math::float4& target,
                     float weight, SkeletonPose* local, SkeletonPose* global)
{
    if (!ValidNode(skeleton, local, a) || !ValidNode(skeleton, local, b) || !ValidNode(skeleton, local, c) ||
        !ValidNode(skeleton, global, a) || !ValidNode(skeleton, global, b) || !ValidNode(skeleton, global, c))
        return;
    // A goal that is not a number (from a script or a damaged clip) would
    // turn the whole limb into one; the limb keeps its pose instead.
    if (!std::isfinite(target.x) || !std::isfinite(target.y) || !std::isfinite(target.z) || !std::isfinite(weight))
        return;
    math::xform* l = local->m_X.Get();
    math::xform* g = global->m_X.Get();
    // The original rotations are kept because the weight blends from them, not from the prepared
    // pose set below.
    const math::float4 qa = l[a].q;
    const math::float4 qb = l[b].q;

    const math::float4 dof = SkeletonGetDoF(skeleton, local, b);
    // The middle joint keeps its twist, loses its y bend and gives up a tenth of its z bend before
    // the limb is measured.
    SkeletonSetDoF(skeleton, local, math::float4(dof.x, 0.0f, 0.9f * dof.z, 0.0f), b);
    SkeletonPoseComputeGlobal(skeleton, local, global, c, b);

    const math::float4 A = g[a].t, B = g[b].t, C = g[c].t;
    const float ab = math::Length3(B - A);
    const float bc = math::Length3(C - B);
    const float ac = math::Length3(C - A);
    const float at = math::Length3(target - A);
    // A bone of no length has no angle at the middle joint to change.
    if (ab > 0.0f && bc > 0.0f)
    {
        // The angle at the middle joint follows from the law of cosines. The clamp covers targets
        // out of reach, which give 180 degrees and a straight limb, and those too close, which
        // fold it fully.
        const float current = std::acos(std::clamp((ab * ab + bc * bc - ac * ac) / (2.0f * ab * bc), -1.0f, 1.0f));
        const float wanted = std::acos(std::clamp((ab * ab + bc * bc - at * at) / (2.0f * ab * bc), -1.0f, 1.0f));
        // A quaternion takes half the angle. With both bones of length 1, an end distance of 1.414
        // and a target at 1, the joint goes from 90 to 60 degrees and h is 15.
        const float h = (current - wanted) * 0.5f;
        math::float4 n = math::cross(B - A, C - B);
        // A straight limb has no bend plane of its own: it bends in the
        // plane holding the target, or about any axis across the bone when
        // the target lies on the limb's line.
        if (math::Length3(n) == 0.0f)
            n = math::cross(B - A, target - A);
        n = math::Length3(n) == 0.0f ? AcrossAxis(B - A) : math::normalize(n);
        const float sinH = std::sin(h);
        g[b].q =
            math::normalize(math::quatMul(math::float4(n.x * sinH, n.y * sinH, n.z * sinH, std::cos(h)), g[b].q));
        SkeletonPoseComputeLocal(skeleton, global, local, b, b);
        l[b].q = math::quatLerp(qb, l[b].q, weight);
    }
    else
    {
        // The preparation above already changed this rotation, so it has to be put back.
        l[b].q = qb;
    }

    // The blended bend puts the end somewhere else than the full solve did, and the upper joint
    // has to aim from where it now is.
    SkeletonPoseComputeGlobal(skeleton, local, global, c, b);
    const math::float4 reached = g[c].t;
    // No direction to aim along when the end sits on the upper joint or the
    // target does.
    if (math::Length3(reached - A) > 0.0f && at > 0.0f)
    {
        g[a].q = math::normalize(math::quatMul(AimRotation(reached - A, target - A), g[a].q));
        SkeletonPoseComputeLocal(skeleton, global, local, a, a);
        // The upper joint follows the goal much sooner than the weight alone suggests: at 0.5 only
        // 0.0625 of the old rotation is mixed back in. At 0 the old rotation returns in full, at 1
        // none of it.
        l[a].q = math::quatLerp(l[a].q, qa, std::pow(1.0f - weight, 4.0f));
    }
}
}
}
