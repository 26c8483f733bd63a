// The physics kit over the rigid-body library: a static actor is one
// collision object per shape, a dynamic actor one rigid body whose shapes
// are the children of one compound. The backend's types are declared in
// PhysicsKitBackend.h; cloth is in PhysicsKitCloth.cpp. Sections: error
// output and checks; global parameters; combining; height fields; shapes and actors; shapes
// in the library's callbacks; anisotropic friction (the contact solver);
// continuous collision detection (the world's step); the scene's filter,
// contacts, materials, shapes, actors and reports; queries; joints;
// sweeps; wheels; body operations.
#include "Platform/PhysicsKit/PhysicsKit.h"

#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <map>
#include <mutex>
#include <set>
#include <string>

#include <BulletCollision/CollisionDispatch/btInternalEdgeUtility.h>
#include <BulletCollision/CollisionShapes/btTriangleInfoMap.h>
#include <BulletCollision/CollisionShapes/btTriangleShape.h>
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <BulletDynamics/ConstraintSolver/btGeneric6DofSpring2Constraint.h>
#include <btBulletDynamicsCommon.h>

#include "Platform/PhysicsKit/PhysicsKitBackend.h"
#include "Platform/PhysicsKit/PhysicsKitCloth.h"
#include "Platform/PhysicsKit/PhysicsKitHeightField.h"

namespace PhysicsKit
{
// --- error output and checks ---------------------------------------------

namespace
{
// The receiver is one for the whole process, and this lock guards both its reading and its
// replacement.
std::mutex gKitOutputLock;
ErrorOutput gKitOutput;
}  // namespace

namespace Backend
{
// Copies the receiver under the lock and calls it once the lock is gone, so that a receiver may
// itself call SetErrorOutput() or cause another error without waiting for a mutex its own thread
// holds. Without a receiver the message goes to standard error.
void KitError(const std::string& message)
{
    ErrorOutput output;
    {
        std::lock_guard<std::mutex> lock(gKitOutputLock);
        output = gKitOutput;
    }
    if (output)
        output(message.c_str());
    else
        std::fprintf(stderr, "%s\n", message.c_str());
}

namespace
{
// Raises a size below the smallest simulated one; false for a non-finite one.
bool KitCheckSize(float& size, const char* what)
{
    // Tested before the comparison below: a NaN compares false with everything and would otherwise
    // pass as large enough.
    if (!std::isfinite(size))
    {
        KitError(std::string("Physics: a shape's ") + what + " is not a finite number; the shape is refused");
        return false;
    }
    // Zero and negative sizes come this way too and are raised, not refused. The variable passed
    // in is changed, so callers hand over a copy of the described value and build from that copy.
    if (size < kMinShapeSize)
    {
        KitError(std::string("Physics: a shape's ") + what + " of " + std::to_string(size) +
                 " is below the smallest size; it is raised to " + std::to_string(kMinShapeSize));
        size = kMinShapeSize;
    }
    return true;
}

// Zero, negative, infinite and NaN masses are refused; one that is merely too large is lowered in
// the caller's variable. A caller must therefore use the variable after the call, not the value it
// started from.
bool KitCheckMass(float& mass)
{
    if (!std::isfinite(mass) || mass <= 0.0f)
    {
        KitError("Physics: a body's mass must be a positive finite number; the mass is refused");
        return false;
    }
    if (mass > kMaxMass)
    {
        KitError("Physics: a body's mass of " + std::to_string(mass) + " is above the largest; it is lowered to " +
                 std::to_string(kMaxMass));
        mass = kMaxMass;
    }
    return true;
}
}  // namespace
}  // namespace Backend

void KitCookingError(const std::string& message)
{
    Backend::KitError(message);
}

// An error being delivered on another thread at this moment still goes to the receiver it has
// already copied. An empty output brings back standard error.
void SetErrorOutput(ErrorOutput output)
{
    std::lock_guard<std::mutex> lock(gKitOutputLock);
    gKitOutput = std::move(output);
}

// --- global parameters -------------------------------------------------------

namespace
{
// The defaults are the simulation's own: no skin, the library's sleep
// speeds and bounce threshold, no spin limit, continuous collision on.
std::array<float, kParamCount> KitDefaultParameters()
{
    // Parameters not named below start at 0.
    std::array<float, kParamCount> values{};
    // A squared speed: ApplyParameters() takes the root, so the library is given 0.8 again.
    values[kParamDefaultSleepLinVelSquared] = 0.8f * 0.8f;
    values[kParamDefaultSleepAngVelSquared] = 1.0f;
    // Negative by convention: ApplyParameters() turns the sign round, so the library's threshold
    // becomes 0.2, and a positive value here would end as 0.
    values[kParamBounceThreshold] = -0.2f;
    // LimitAngularVelocities() takes the largest float as no limit and returns before it looks at
    // a body.
    values[kParamMaxAngularVelocity] = FLT_MAX;
    values[kParamContinuousCD] = 1.0f;
    values[kParamCCDEpsilon] = 0.01f;
    return values;
}

// One set for the process, read by every scene at its next step. There is no lock around it.
std::array<float, kParamCount> gKitParameters = KitDefaultParameters();
}  // namespace

// Refuses an unknown index or a value that is not finite and keeps what was there. No range is
// checked beyond that: the places that read a parameter clamp it as they need.
bool SetParameter(int parameter, float value)
{
    if (parameter < 0 || parameter >= kParamCount)
    {
        Backend::KitError("Physics: unknown parameter " + std::to_string(parameter) + "; it is not set");
        return false;
    }
    if (!std::isfinite(value))
    {
        Backend::KitError("Physics: parameter " + std::to_string(parameter) + " is not finite; it is kept");
        return false;
    }
    gKitParameters[static_cast<size_t>(parameter)] = value;
    return true;
}

// An unknown index reads as 0 without an error message, unlike in SetParameter().
float GetParameter(int parameter)
{
    return parameter >= 0 && parameter < kParamCount ? gKitParameters[static_cast<size_t>(parameter)] : 0.0f;
}

void ResetParameters()
{
    gKitParameters = KitDefaultParameters();
}

// --- combining -------------------------------------------------------------

float CombineMaterialValues(float a, int modeA, float b, int modeB)
{
    // The higher of the two modes wins, so the result does not depend on which material comes
    // first. With values 0.4 and 0.8, two averaging materials give 0.6, while one averaging and
    // one of kCombineMax give 0.8.
    int mode = std::max(modeA, modeB);
    if (mode < kCombineAverage || mode > kCombineMax)
        mode = kCombineAverage;
    switch (mode)
    {
    case kCombineMin:
        return std::min(a, b);
    case kCombineMultiply:
        return a * b;
    case kCombineMax:
        return std::max(a, b);
    default:
        return (a + b) * 0.5f;
    }
}

// --- height fields ---------------------------------------------------------

namespace
{
// A field beyond this many samples a side is damaged data, not a terrain.
constexpr uint32_t kMaxHeightFieldSide = 1u << 13;
}

// Checks the description and copies it into a field that shapes can share. On any refusal the
// result is null after an error message.
std::shared_ptr<const HeightField> CreateHeightField(const HeightFieldDesc& desc)
{
    // Two samples a side are the least that enclose a cell. The upper bound also keeps the product
    // of the sides small enough for later arithmetic.
    if (desc.nbRows < 2 || desc.nbColumns < 2 || desc.nbRows > kMaxHeightFieldSide ||
        desc.nbColumns > kMaxHeightFieldSide)
    {
        Backend::KitError("Physics: a height field needs 2 to 8192 rows and columns; it is refused");
        return nullptr;
    }
    if (desc.samples.size() != size_t(desc.nbRows) * desc.nbColumns)
    {
        Backend::KitError("Physics: a height field's sample count is not rows times columns; it is refused");
        return nullptr;
    }
    // Either list being present makes both compulsory, because a cell's two triangles read one
    // list each.
    const bool materials = !desc.materials0.empty() || !desc.materials1.empty();
    if (materials && (desc.materials0.size() != desc.samples.size() || desc.materials1.size() != desc.samples.size()))
    {
        Backend::KitError("Physics: a height field's materials are not one pair a sample; it is refused");
        return nullptr;
    }
    if (!desc.tessellation.empty() && desc.tessellation.size() != desc.samples.size())
    {
        Backend::KitError("Physics: a height field's tessellation flags are not one a sample; it is refused");
        return nullptr;
    }
    auto field = std::make_shared<HeightField>();
    field->nbRows = desc.nbRows;
    field->nbColumns = desc.nbColumns;
    field->samples = desc.samples;
    field->materials0 = desc.materials0;
    field->materials1 = desc.materials1;
    // The low seven bits are the material's own here. BulletShape::MaterialAt() puts the shape's
    // high bits directly above them, and a set eighth bit would mix with those.
    for (std::vector<uint8_t>* list : {&field->materials0, &field->materials1})
        for (uint8_t& m : *list)
            m &= 0x7Fu;
    // Flags are brought to 0 or 1, whatever non-zero value the description used.
    field->tessellation.reserve(desc.tessellation.size());
    for (uint8_t flag : desc.tessellation)
        field->tessellation.push_back(flag != 0 ? 1 : 0);
    return field;
}

namespace Backend
{
// --- shapes and actors -----------------------------------------------------

Actor& BulletShape::getActor()
{
    return *actor;
}

// Where the library has the shape now. A body's shapes have no object of their own, so their place
// is worked out from the body; a static shape's object carries its place directly.
btTransform BulletShape::WorldTransform() const
{
    if (actor->body)
        return actor->body->getWorldTransform() * LibraryLocalTransform();
    return object->getWorldTransform();
}

// Takes the swept offset out again, so that callers see the pose they gave and not the shifted
// centre the library uses. A swept capsule of height 2 has an offset of -1: its library centre
// lies 1 below the pose along its own y axis, and this moves it back up by 1.
Pose BulletShape::getGlobalPose() const
{
    return FromBt(WorldTransform() * btTransform(btQuaternion::getIdentity(), btVector3(0, -sweptOffset, 0)));
}

// Changes the capsule in place. A negative height becomes 0, which leaves a sphere; a height that
// is not finite is refused with the shape unchanged.
bool BulletShape::setHeight(float height)
{
    if (type != kShapeCapsule)
    {
        KitError("Physics: only a capsule has a height to set");
        return false;
    }
    if (!std::isfinite(height))
    {
        KitError("Physics: a capsule's height is not finite; it is kept");
        return false;
    }
    height = std::max(height, 0.0f);
    // Read before the offset changes below. Taken afterwards, it would mix the old library
    // transform with the new offset, and the capsule would shift.
    const btTransform pose = ToBt(getGlobalPose());
    auto& capsule = static_cast<btCapsuleShape&>(*this->shape);
    btVector3 dimensions = capsule.getImplicitShapeDimensions();
    // The library keeps half the height on the capsule's up axis and the radius on the other two,
    // which stay as they are.
    dimensions[capsule.getUpAxis()] = 0.5f * height;
    capsule.setImplicitShapeDimensions(dimensions);
    if ((capsuleFlags & kCapsuleSweptShape) != 0)
        sweptOffset = -0.5f * height;
    // A static object stores its transform, so the new offset has to be written into it. A body's
    // shape gets it through the child transform in LibraryShapeResized().
    if (!actor->body)
        object->setWorldTransform(pose * btTransform(btQuaternion::getIdentity(), btVector3(0, sweptOffset, 0)));
    LibraryShapeResized();
    return true;
}

// Sizes are checked on a copy, so a refusal on the second or third axis leaves the box as it was.
bool BulletShape::setDimensions(const Vec3& halfExtents)
{
    if (type != kShapeBox)
    {
        KitError("Physics: only a box has dimensions to set");
        return false;
    }
    Vec3 e = halfExtents;
    if (!KitCheckSize(e.x, "size") || !KitCheckSize(e.y, "size") || !KitCheckSize(e.z, "size"))
        return false;
    auto& box = static_cast<btBoxShape&>(*this->shape);
    // As a new box: the margin first, then the extents inside it.
    const float margin = std::min(0.04f, std::min({e.x, e.y, e.z}) * 0.1f);
    // The stored extents are those inside the margin. For half extents of 0.1 the margin is 0.01
    // and 0.09 is stored; for 0.5 it is capped at 0.04 and 0.46 is stored. The outer faces stay at
    // the size asked for.
    box.setMargin(margin);
    box.setImplicitShapeDimensions(ToBt(e) - btVector3(margin, margin, margin));
    LibraryShapeResized();
    return true;
}

// A sphere or a capsule is resized in place. The capsule's half height is read back and put in
// again, so its straight part keeps its length.
bool BulletShape::setRadius(float radius)
{
    if (type != kShapeSphere && type != kShapeCapsule)
    {
        KitError("Physics: only a sphere or a capsule has a radius to set");
        return false;
    }
    if (!KitCheckSize(radius, "radius"))
        return false;
    if (type == kShapeSphere)
    {
        static_cast<btSphereShape&>(*this->shape).setUnscaledRadius(radius);
    }
    else
    {
        auto& capsule = static_cast<btCapsuleShape&>(*this->shape);
        btVector3 dimensions(radius, radius, radius);
        dimensions[capsule.getUpAxis()] = capsule.getHalfHeight();
        capsule.setImplicitShapeDimensions(dimensions);
        // A capsule's margin is its radius; the library takes it again from
        // the dimensions when its scaling is set.
        capsule.setLocalScaling(capsule.getLocalScaling());
    }
    LibraryShapeResized();
    return true;
}

// Works for a static shape alone. The library holds the contact response on the whole collision
// object, and the shapes of a body share one object, so a single shape's flags cannot be put
// there.
bool BulletShape::setFlags(uint32_t newFlags)
{
    if (actor->body || !object)
        return false;
    flags = newFlags;
    // The other collision flags are kept: among them is the one that makes the library call the
    // material callback.
    const int objectFlags = object->getCollisionFlags();
    object->setCollisionFlags(IsTrigger() ? (objectFlags | btCollisionObject::CF_NO_CONTACT_RESPONSE)
                                          : (objectFlags & ~btCollisionObject::CF_NO_CONTACT_RESPONSE));
    return true;
}

// What the library derived from the old size has to be refreshed after an in-place change: the
// child's box inside a body's compound, then the object's box in the broadphase. Without this,
// queries and pairs would go on using the old bounds.
void BulletShape::LibraryShapeResized()
{
    btCollisionObject* owner = actor->body ? static_cast<btCollisionObject*>(actor->body.get()) : object.get();
    if (actor->body)
    {
        // The compound knows its children by number, and they were added in the order of the
        // actor's shapes, so the position found here is the child's index as well.
        for (int i = 0; i < actor->getNbShapes(); ++i)
            if (actor->getShape(i) == this)
                actor->compound->updateChildTransform(i, LibraryLocalTransform(), true);
    }
    // An object without a broadphase handle is not in the world and has no box to refresh.
    if (actor->scene != nullptr && owner != nullptr && owner->getBroadphaseHandle() != nullptr)
        actor->scene->ApplyMove(owner);
}

// These are the bounds of this one shape, even in a body whose broadphase box covers several.
void BulletShape::getWorldBounds(Vec3& min, Vec3& max) const
{
    btVector3 lo, hi;
    shape->getAabb(WorldTransform(), lo, hi);
    min = FromBt(lo);
    max = FromBt(hi);
}

void BulletShape::FillMeshHit(int triangle, const btVector3& point, RaycastHit& hit) const
{
    hit.faceID = triangle;
    // faceID is set in any case; u and v keep their previous values when the triangle is unknown
    // or has no area.
    if (triangle < 0 || static_cast<size_t>(triangle) * 3 + 2 >= indices.size())
        return;
    // Barycentric u, v of the hit in the triangle's local frame.
    const btVector3 local = WorldTransform().invXform(point);
    const btVector3& a = vertices[static_cast<size_t>(indices[static_cast<size_t>(triangle) * 3])];
    const btVector3& b = vertices[static_cast<size_t>(indices[static_cast<size_t>(triangle) * 3 + 1])];
    const btVector3& c = vertices[static_cast<size_t>(indices[static_cast<size_t>(triangle) * 3 + 2])];
    // Solves p = u * e1 + v * e2 by dot products. For corners (0,0,0), (2,0,0), (0,2,0) and a hit
    // at (0.5,1,0), the products d00 and d11 are 4, d01 is 0, d20 is 1 and d21 is 2, which gives u
    // = 4 / 16 = 0.25 and v = 8 / 16 = 0.5. The corners are in stored order, so on a mesh with
    // flipped normals u and v belong to the swapped pair.
    const btVector3 e1 = b - a, e2 = c - a, p = local - a;
    const float d00 = e1.dot(e1), d01 = e1.dot(e2), d11 = e2.dot(e2);
    const float d20 = p.dot(e1), d21 = p.dot(e2);
    const float denom = d00 * d11 - d01 * d01;
    if (std::fabs(denom) < 1e-20f)
        return;
    hit.u = (d11 * d20 - d01 * d21) / denom;
    hit.v = (d00 * d21 - d01 * d20) / denom;
}

// Gives the material index at a point in the shape's own frame. Shapes without materials per
// sample have one index for their whole surface.
int BulletShape::MaterialAt(const btVector3& local) const
{
    if (!fieldMaterials)
        return material;
    // The triangle under the point, as its cell's tessellation flag cuts it.
    size_t sample = 0;
    // The cast holds because BuildShape() sets fieldMaterials for height fields alone.
    const int triangle = static_cast<const KitHeightFieldShape*>(shape.get())->TriangleAt(local, sample);
    const HeightField& field = *fieldMaterials;
    const uint8_t low = triangle != 0 ? field.materials1[sample] : field.materials0[sample];
    // The shift binds before the or. High bits of 1 and a sample material of 5 give 128 + 5 = 133.
    return int(materialHighBits) << 7 | low;
}

// The library's default convex ray test stops within a few millimetres of
// the surface; the exact one keeps points and distances as geometry says.
constexpr unsigned kKitRayFlags = btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;

// The longest ray the library is asked to cast: the float hit fraction
// loses the distance's precision on rays much longer than the scene.
float KitRayLength(const Ray& ray, float maxDistance, const btVector3& worldMin, const btVector3& worldMax)
{
    // Written as a negation so that a NaN distance also ends here.
    if (!(maxDistance > 0.0f))
        return 0.0f;
    float reach = 0.0f;
    // The three low bits of i choose min or max on each axis, which visits the eight corners of
    // the box.
    for (int i = 0; i < 8; ++i)
    {
        const btVector3 corner((i & 1) ? worldMax.x() : worldMin.x(), (i & 2) ? worldMax.y() : worldMin.y(),
                               (i & 4) ? worldMax.z() : worldMin.z());
        reach = std::max(reach, (corner - ToBt(ray.origin)).length());
    }
    // The farthest corner is the last place where anything can be hit. From the origin with a box
    // from (0,0,0) to (3,4,0) it lies 5 away, so a request for 1000 is cast as 6; the extra 1
    // keeps the ray's end clear of the surface.
    return std::min(maxDistance, reach + 1.0f);
}

// A direction of almost no length is refused because the callers normalize it.
bool KitRayUsable(const Ray& ray)
{
    return KitFinite(ray.origin) && KitFinite(ray.direction) &&
           ToBt(ray.direction).length2() > 1e-12f;
}

// Tests this shape alone, without the scene's pairs, groups or trigger flags. Read hit only after
// a true result. It carries no triangle or barycentric values, which the scene's queries fill in.
bool BulletShape::raycast(const Ray& ray, float maxDistance, RaycastHit& hit) const
{
    if (!KitRayUsable(ray) || !(maxDistance > 0.0f))
        return false;
    const btTransform world = WorldTransform();
    btVector3 lo, hi;
    shape->getAabb(world, lo, hi);
    const float length = KitRayLength(ray, maxDistance, lo, hi);
    const btVector3 from = ToBt(ray.origin);
    // The direction is normalized, so its length does not matter and distances come out in world
    // units.
    const btVector3 to = from + ToBt(ray.direction).normalized() * length;
    btCollisionWorld::ClosestRayResultCallback result(from, to);
    result.m_flags |= kKitRayFlags;
    // The library's test wants a collision object. This one lives on the stack, borrows the shape
    // and is not added to the world.
    btCollisionObject probe;
    probe.setCollisionShape(shape.get());
    probe.setWorldTransform(world);
    btCollisionObjectWrapper wrapper(nullptr, shape.get(), &probe, world, -1, -1);
    btCollisionWorld::rayTestSingleInternal(btTransform(btQuaternion::getIdentity(), from),
                                            btTransform(btQuaternion::getIdentity(), to), &wrapper, result);
    if (!result.hasHit())
        return false;
    hit = RaycastHit{};
    hit.shape = const_cast<BulletShape*>(this);
    hit.worldImpact = FromBt(result.m_hitPointWorld);
    hit.worldNormal = FromBt(result.m_hitNormalWorld.normalized());
    hit.distance = (result.m_hitPointWorld - from).length();
    return hit.distance <= maxDistance;
}

// --- shapes in the library's callbacks ------------------------------------

// Which shape of an object a library callback means: a static object is its
// shape; a body's child index picks the shape.
BulletShape* KitShapeOf(const btCollisionObject* object, int childIndex)
{
    auto* owner = static_cast<BulletActor*>(object->getUserPointer());
    // Once an actor is marked released its shapes stop answering to callbacks, although the
    // objects may still be in the world until the release is carried out.
    if (!owner || owner->released)
        return nullptr;
    if (!owner->body)
    {
        // A static shape's object holds the shape's index in its actor.
        const int index = object->getUserIndex();
        return index >= 0 && index < owner->getNbShapes() ? owner->shapes[static_cast<size_t>(index)].get() : nullptr;
    }
    // Callers pass -1 when the library gave no child, and other values may be out of range. The
    // first shape then stands for the body.
    if (childIndex < 0 || childIndex >= owner->getNbShapes())
        childIndex = 0;
    return owner->shapes[static_cast<size_t>(childIndex)].get();
}

bool KitMaterialCallback(btManifoldPoint& cp, const btCollisionObjectWrapper* wrap0, int, int index0,
                         const btCollisionObjectWrapper* wrap1, int, int index1);
// --- anisotropic friction ----------------------------------------------------

// The contact solver: the library's, with two friction directions at the
// contacts of an anisotropic material, along its direction and across it,
// each with its own combined friction.
class KitContactSolver final : public btSequentialImpulseConstraintSolver
{
public:
    explicit KitContactSolver(const BulletScene& scene) : m_Scene(scene) {}

protected:
    // Turns manifolds into solver rows. Points of anisotropic materials get a second friction
    // direction and have their first friction row corrected afterwards; the others go through the
    // library's normal path. Row numbers are noted for solveGroupCacheFriendlyFinish(), which runs
    // after the rows are solved.
    void convertContacts(btPersistentManifold** manifolds, int count, const btContactSolverInfo& info) override
    {
        // The numbers index this solve's row pool and mean nothing for another one.
        m_Anisotropic.clear();
        if (!m_Scene.HasAnisotropicMaterials())
        {
            btSequentialImpulseConstraintSolver::convertContacts(manifolds, count, info);
            return;
        }
        // The library takes the friction directions a point was given only
        // when told to, and the second direction only with both.
        btContactSolverInfo twoWays = info;
        twoWays.m_solverMode |= SOLVER_USE_2_FRICTION_DIRECTIONS | SOLVER_ENABLE_FRICTION_DIRECTION_CACHING;
        std::vector<std::pair<const btManifoldPoint*, float>> along;
        for (int i = 0; i < count; ++i)
        {
            btPersistentManifold& manifold = *manifolds[i];
            along.clear();
            for (int c = 0; c < manifold.getNumContacts(); ++c)
            {
                btManifoldPoint& point = manifold.getContactPoint(c);
                float friction = 0.0f;
                if (AnisotropicPoint(manifold, point, friction))
                    along.emplace_back(&point, friction);
            }
            // A manifold without such a point keeps the caller's solver mode, so its friction is
            // treated as in a scene without anisotropic materials.
            if (along.empty())
            {
                convertContact(&manifold, info);
                continue;
            }
            // Rows already in the pool belong to earlier manifolds; the loop below looks at those
            // this call adds. The library need not make a row for every point, hence the match by
            // the point's address rather than by position.
            const int first = m_tmpSolverContactConstraintPool.size();
            convertContact(&manifold, twoWays);
            for (int k = first; k < m_tmpSolverContactConstraintPool.size(); ++k)
            {
                const btSolverConstraint& contact = m_tmpSolverContactConstraintPool[k];
                for (const auto& [point, friction] : along)
                {
                    if (point != contact.m_originalContactPoint)
                        continue;
                    // Its first friction row runs along the material's
                    // direction, the second across it.
                    m_tmpSolverContactFrictionConstraintPool[contact.m_frictionIndex].m_friction = friction;
                    // Kept as an index, not a pointer, since the pool may move when it grows.
                    m_Anisotropic.push_back(k);
                }
            }
        }
    }

    // The second impulse has to be copied out before the base version runs, because that one ends
    // the solve and empties the row pools.
    btScalar solveGroupCacheFriendlyFinish(btCollisionObject** bodies, int count,
                                           const btContactSolverInfo& info) override
    {
        // The library keeps a point's second friction impulse (for the next
        // step's warm start and the contact report) only when every point
        // has two directions.
        for (int k : m_Anisotropic)
        {
            const btSolverConstraint& contact = m_tmpSolverContactConstraintPool[k];
            auto* point = static_cast<btManifoldPoint*>(contact.m_originalContactPoint);
            // The two friction rows of a point lie next to each other, so the one across the
            // material's direction is at the friction index plus 1.
            point->m_appliedImpulseLateral2 =
                m_tmpSolverContactFrictionConstraintPool[contact.m_frictionIndex + 1].m_appliedImpulse;
        }
        m_Anisotropic.clear();
        return btSequentialImpulseConstraintSolver::solveGroupCacheFriendlyFinish(bodies, count, info);
    }

private:
    // Gives an anisotropic point its two friction directions, its friction
    // across and (in along) its friction along the direction; clears what
    // an earlier step gave a point that is no longer one.
    bool AnisotropicPoint(const btPersistentManifold& manifold, btManifoldPoint& point, float& along) const
    {
        // Contact points live on from step to step, so a flag set for an earlier material would
        // make the library reuse a direction that no longer applies.
        point.m_contactPointFlags &= ~BT_CONTACT_FLAG_LATERAL_FRICTION_INITIALIZED;
        const auto* a0 = static_cast<const BulletActor*>(manifold.getBody0()->getUserPointer());
        const auto* a1 = static_cast<const BulletActor*>(manifold.getBody1()->getUserPointer());
        // A body's contact names its child shape; for a static object -1 is passed and
        // KitShapeOf() finds the shape through the object's own index.
        const BulletShape* s0 = KitShapeOf(manifold.getBody0(), a0 != nullptr && a0->body ? point.m_index0 : -1);
        const BulletShape* s1 = KitShapeOf(manifold.getBody1(), a1 != nullptr && a1->body ? point.m_index1 : -1);
        if (s0 == nullptr || s1 == nullptr)
            return false;
        const MaterialDesc& m0 = m_Scene.MaterialAt(s0->MaterialAt(point.m_localPointA));
        const MaterialDesc& m1 = m_Scene.MaterialAt(s1->MaterialAt(point.m_localPointB));
        const bool any0 = (m0.flags & kMaterialAnisotropic) != 0, any1 = (m1.flags & kMaterialAnisotropic) != 0;
        if (!any0 && !any1)
            return false;
        // When both materials are anisotropic, the shape with the lower id gives the direction.
        // The ids do not change, whereas the order of the two sides in a manifold may, so the
        // choice stays the same between steps.
        const BulletShape& owner = any0 && (!any1 || s0->id < s1->id) ? *s0 : *s1;
        const MaterialDesc& m = &owner == s0 ? m0 : m1;
        const btVector3 normal = point.m_normalWorldOnB;
        const btVector3 direction = owner.WorldTransform().getBasis() * ToBt(m.dirOfAnisotropy);
        // The direction is laid flat into the contact plane. With a normal of (0,1,0) a direction
        // of (1,1,0) becomes (1,0,0).
        btVector3 first = direction - normal * direction.dot(normal);
        // A direction that runs along the normal leaves nothing in the plane. The point is then
        // treated as an ordinary one.
        if (first.length2() < 1e-6f)
            return false;
        first.normalize();
        point.m_lateralFrictionDir1 = first;
        point.m_lateralFrictionDir2 = first.cross(normal);
        point.m_contactPointFlags |= BT_CONTACT_FLAG_LATERAL_FRICTION_INITIALIZED;
        // Either material can turn friction off. The directions stay set and both rows get a
        // friction of 0.
        if ((m0.flags | m1.flags) & kMaterialDisableFriction)
        {
            point.m_combinedFriction = 0.0f;
            along = 0.0f;
            return true;
        }
        // convertContact() gives this value to both friction rows. It is right for the row across
        // the direction; convertContacts() then replaces the first row's value with along.
        point.m_combinedFriction =
            CombineMaterialValues(m0.dynamicFriction, m0.frictionCombine, m1.dynamicFriction, m1.frictionCombine);
        // A side that is not anisotropic offers its ordinary friction here, so a plain floor
        // combines sensibly with an anisotropic shape in both directions.
        along = CombineMaterialValues(any0 ? m0.dynamicFrictionV : m0.dynamicFriction, m0.frictionCombine,
                                      any1 ? m1.dynamicFrictionV : m1.dynamicFriction, m1.frictionCombine);
        return true;
    }

    const BulletScene& m_Scene;
    // The contact rows of this solve's anisotropic points.
    std::vector<int> m_Anisotropic;
};

// --- continuous collision detection ------------------------------------------

// The first solid shape a body's skeleton meets along the motion of its
// centre: static shapes, and other bodies' shapes for a skeleton whose shape
// asks for it; triggers, wheels and the groups its shape does not collide
// with are passed.
struct KitContinuousCallback final : btCollisionWorld::ClosestConvexResultCallback
{
    KitContinuousCallback(const BulletScene& scene_, const BulletShape& shape_, const btVector3& from,
                          const btVector3& to)
        : ClosestConvexResultCallback(from, to), scene(scene_), shape(shape_)
    {
    }

    bool needsCollision(btBroadphaseProxy* proxy) const override
    {
        // Runs on whole objects before any geometry is tested. The body's own object is passed, as
        // its hull starts inside it, and so are objects without a contact response.
        auto* object = static_cast<btCollisionObject*>(proxy->m_clientObject);
        auto* owner = static_cast<const BulletActor*>(object->getUserPointer());
        if (owner == nullptr || owner->released || owner == shape.actor || !object->hasContactResponse())
            return false;
        return !owner->body || (shape.flags & kDynamicDynamicCCD) != 0;
    }

    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override
    {
        auto* owner = static_cast<const BulletActor*>(r.m_hitCollisionObject->getUserPointer());
        const int child = owner != nullptr && owner->body && r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        const BulletShape* s = KitShapeOf(r.m_hitCollisionObject, child);
        // Returning the present closest fraction tells the library to ignore this hit and go on
        // with the sweep at its full remaining length.
        if (s == nullptr || s->IsTrigger() || s->type == kShapeWheel || !scene.ShapesCollide(shape, *s))
            return m_closestHitFraction;
        return ClosestConvexResultCallback::addSingleResult(r, normalInWorldSpace);
    }

    const BulletScene& scene;
    const BulletShape& shape;
};

// The rigid bodies' world: the library's step, in which a body that
// carries skeletons is moved only as far as they sweep freely.
class KitDynamicsWorld final : public btDiscreteDynamicsWorld
{
public:
    KitDynamicsWorld(const BulletScene& scene, btDispatcher* dispatcher, btBroadphaseInterface* broadphase,
                     btConstraintSolver* solver, btCollisionConfiguration* config)
        : btDiscreteDynamicsWorld(dispatcher, broadphase, solver, config), m_Scene(scene)
    {
    }

protected:
    // Moves the bodies after the solver has set their velocities. Bodies without a skeleton take
    // the library's path; for the others the transform is predicted, swept for obstacles and, if
    // something is in the way, predicted again for part of the step.
    void integrateTransforms(btScalar dt) override
    {
        // Comes before both paths, so that the limit holds for the motion of this very step.
        LimitAngularVelocities();
        if (!m_Scene.HasContinuousBodies() || GetParameter(kParamContinuousCD) == 0.0f)
        {
            btDiscreteDynamicsWorld::integrateTransforms(dt);
            return;
        }
        for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i)
        {
            btRigidBody* body = m_nonStaticRigidBodies[i];
            const auto* actor = static_cast<const BulletActor*>(body->getUserPointer());
            if (actor == nullptr || !actor->continuous)
            {
                integrateTransformsInternal(&body, 1, dt);
                continue;
            }
            // Bodies moved here do not use the library's own hit fraction, so it is set to a full
            // step.
            body->setHitFraction(1.0f);
            if (!body->isActive() || body->isStaticOrKinematicObject())
                continue;
            btTransform predicted;
            body->predictIntegratedTransform(dt, predicted);
            const float fraction = FreeFraction(*actor, *body, predicted);
            // The motion is predicted anew with a shorter time instead of being cut, so the turn
            // is shortened with the path. With a fraction of 0.25 and a step of 0.02 the body
            // moves and turns for 0.005. Its velocity is not changed here: the contact is left to
            // the next step.
            if (fraction < 1.0f)
                body->predictIntegratedTransform(dt * fraction, predicted);
            body->proceedToTransform(predicted);
        }
    }

private:
    // After the solver, before the bodies move: no body spins faster than
    // the kit's maximum angular velocity.
    void LimitAngularVelocities()
    {
        const float limit = GetParameter(kParamMaxAngularVelocity);
        // A negative or NaN limit means no limit, as the largest float does.
        if (!(limit >= 0.0f) || limit >= FLT_MAX)
            return;
        for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i)
        {
            btRigidBody* body = m_nonStaticRigidBodies[i];
            const btVector3 w = body->getAngularVelocity();
            const float speed = w.length();
            // Scaling the vector keeps the axis of the spin. A velocity of (0,30,40) has a speed
            // of 50; with a limit of 10 it becomes (0,6,8).
            if (speed > limit)
                body->setAngularVelocity(w * (limit / speed));
        }
    }

    // How much of the step's motion the body's skeletons sweep without
    // meeting anything (1: all of it).
    float FreeFraction(const BulletActor& actor, const btRigidBody& body, const btTransform& predicted)
    {
        // Gives a fraction from 0 to 1. Several shapes may carry skeletons, and the one that meets
        // something first decides for the whole body.
        const btTransform& from = body.getWorldTransform();
        const float moved = (predicted.getOrigin() - from.getOrigin()).length();
        // Motion up to the threshold skips the sweep. The negated comparison also lets a distance
        // that is NaN through without one.
        if (!(moved > actor.ccdMotionThreshold))
            return 1.0f;
        // Along the motion of the centre, as the turn within one step is
        // small beside it.
        btTransform to = from;
        to.setOrigin(predicted.getOrigin());
        float fraction = 1.0f;
        for (const auto& shape : actor.shapes)
        {
            if (!shape->sweepHull)
                continue;
            // The skeleton's points are in the shape's described frame, so the described local
            // pose is used and not the library's one, which may hold a capsule's swept offset.
            const btTransform local = ToBt(shape->localPose);
            const btTransform start = from * local, end = to * local;
            KitContinuousCallback callback(m_Scene, *shape, start.getOrigin(), end.getOrigin());
            convexSweepTest(shape->sweepHull.get(), start, end, callback, 0.0f);
            if (callback.hasHit())
                fraction = std::min(fraction, static_cast<float>(callback.m_closestHitFraction));
        }
        return fraction;
    }

    const BulletScene& m_Scene;
};

// --- the scene's filter, contacts, materials, shapes, actors and reports --

bool BulletScene::Filter::needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const
{
    // Runs when the boxes of two objects first overlap. Refusing here saves the narrow phase and
    // the contacts, triggers included, for that pair.
    auto* o0 = static_cast<btCollisionObject*>(p0->m_clientObject);
    auto* o1 = static_cast<btCollisionObject*>(p1->m_clientObject);
    auto* a0 = static_cast<BulletActor*>(o0->getUserPointer());
    auto* a1 = static_cast<BulletActor*>(o1->getUserPointer());
    // Objects without an actor are refused, and so are two static shapes of the same actor.
    if (!a0 || !a1 || a0 == a1)
        return false;
    if (!a0->dynamic && !a1->dynamic)
        return false;
    // A body's groups are its shapes'; it collides when any pair may.
    for (auto& s0 : a0->shapes)
    {
        // A static actor has one object per shape, so just the shape behind this proxy counts. A
        // body's object stands for its whole compound, and all its shapes are tried.
        if (!a0->body && s0->object.get() != o0)
            continue;
        for (auto& s1 : a1->shapes)
        {
            if (!a1->body && s1->object.get() != o1)
                continue;
            if (scene->ShapesCollide(*s0, *s1))
                return true;
        }
    }
    return false;
}

// The library's edge adjustment takes the mesh as the point's second side;
// for a mesh on the first side the point is seen from the other way round.
void KitSwapContactSides(btManifoldPoint& cp)
{
    std::swap(cp.m_localPointA, cp.m_localPointB);
    std::swap(cp.m_positionWorldOnA, cp.m_positionWorldOnB);
    std::swap(cp.m_partId0, cp.m_partId1);
    std::swap(cp.m_index0, cp.m_index1);
    // The normal is kept from the second side towards the first, so changing sides turns it round.
    // Calling this function twice brings the point back to where it was.
    cp.m_normalWorldOnB = -cp.m_normalWorldOnB;
}

void KitPlaceRoundContact(btManifoldPoint& cp, const btVector3& onMesh, const btCollisionObjectWrapper* mesh,
                          const btCollisionObjectWrapper* other);

// Gives a point between a smooth mesh (its second side) and another shape
// the surface's normal where it lies on an inner edge. For a sphere, or a
// capsule's end, the point also moves to where that normal meets the round
// shape, under its centre, at the distance of the centre along it: left on
// the edge, a spinning sphere's surface would run into the mesh there and
// be thrown up.
void KitSmoothMeshContact(btManifoldPoint& cp, const btCollisionObjectWrapper* mesh,
                          const btCollisionObjectWrapper* other, int partId, int index)
{
    // Both values are copied, because the library's adjustment overwrites them in the point. The
    // place on the mesh is needed again to measure the new distance.
    const btVector3 onMesh = cp.m_positionWorldOnB;
    const btVector3 before = cp.m_normalWorldOnB;
    btAdjustInternalEdgeContacts(cp, mesh, other, partId, index);
    // An unchanged normal means the point was not on an edge that needed smoothing, and the
    // library's point stands.
    if (cp.m_normalWorldOnB != before)
        KitPlaceRoundContact(cp, onMesh, mesh, other);
}

// Gives a point between a height field's triangle (its second side) and
// another shape the triangle's own normal, up out of the field: a field is
// a surface seen from above, and the edges between its triangles are no
// walls. Left to the library, a box sliding over a flat field meets those
// edges side-on now and then and is braked or tipped.
void KitFieldContact(btManifoldPoint& cp, const btCollisionObjectWrapper* field,
                     const btCollisionObjectWrapper* other)
{
    const btCollisionShape* shape = field->getCollisionShape();
    // During this callback the wrapper holds the triangle being tested rather than the whole
    // field, so its corners can be read straight from it.
    if (shape == nullptr || shape->getShapeType() != TRIANGLE_SHAPE_PROXYTYPE)
        return;
    const btVector3* corners = static_cast<const btTriangleShape*>(shape)->m_vertices1;
    btVector3 face = field->getWorldTransform().getBasis() * (corners[1] - corners[0]).cross(corners[2] - corners[0]);
    // A triangle without area has no normal. The negated test catches a NaN as well.
    if (!(face.length2() > 1e-20f))
        return;
    face.normalize();
    // The normal already is the triangle's, so there is nothing to correct.
    if (face.dot(cp.m_normalWorldOnB) > 1.0f - 1e-6f)
        return;
    const btVector3 onMesh = cp.m_positionWorldOnB;
    cp.m_normalWorldOnB = face;
    // The distance has to be measured again along the new normal, with the point on the other
    // shape held fixed. For a face of (0,1,0), a field point (0,0,0) and a shape point
    // (0.2,-0.01,0) the distance is -0.01 and the field point moves to (0.2,0,0).
    cp.m_distance1 = (cp.m_positionWorldOnA - onMesh).dot(face);
    cp.m_positionWorldOnB = cp.m_positionWorldOnA - face * cp.m_distance1;
    cp.m_localPointB = field->getWorldTransform().invXform(cp.m_positionWorldOnB);
    // Has an effect for spheres and capsules alone; a box keeps the point just computed.
    KitPlaceRoundContact(cp, onMesh, field, other);
}

// A point whose normal was changed, with a sphere or a capsule's end on its
// first side, moves under the round shape's centre (see above).
void KitPlaceRoundContact(btManifoldPoint& cp, const btVector3& onMesh, const btCollisionObjectWrapper* mesh,
                          const btCollisionObjectWrapper* other)
{
    const btTransform& frame = other->getWorldTransform();
    btVector3 centre = frame.getOrigin();
    float radius = 0.0f;
    const btCollisionShape* shape = other->getCollisionShape();
    if (shape->getShapeType() == SPHERE_SHAPE_PROXYTYPE)
        radius = static_cast<const btSphereShape*>(shape)->getRadius();
    else if (shape->getShapeType() == CAPSULE_SHAPE_PROXYTYPE)
    {
        const auto* capsule = static_cast<const btCapsuleShape*>(shape);
        // The nearest point on the capsule's inner segment plays the part of a sphere's centre.
        // Clamping along the up axis puts it on an end cap's centre when the contact lies beyond
        // the straight part.
        btVector3 local = frame.invXform(onMesh);
        const int axis = capsule->getUpAxis();
        for (int k = 0; k < 3; ++k)
            local[k] = k == axis ? std::clamp(local[k], -capsule->getHalfHeight(), capsule->getHalfHeight()) : 0.0f;
        centre = frame(local);
        radius = capsule->getRadius();
    }
    else
        return;
    const btVector3& normal = cp.m_normalWorldOnB;
    // The surface point under the centre becomes the contact. For a sphere of radius 0.5 with its
    // centre at (0,0.48,0), a mesh point (0.1,0,0) and a normal straight up, the distance is
    // -0.02, the sphere's point is (0,-0.02,0) and the mesh's point is (0,0,0).
    cp.m_distance1 = (centre - onMesh).dot(normal) - radius;
    cp.m_positionWorldOnA = centre - normal * radius;
    cp.m_positionWorldOnB = cp.m_positionWorldOnA - normal * cp.m_distance1;
    // The local points have to follow the world ones: the library keeps a point between steps by
    // its local positions and derives the world ones from them again.
    cp.m_localPointA = frame.invXform(cp.m_positionWorldOnA);
    cp.m_localPointB = mesh->getWorldTransform().invXform(cp.m_positionWorldOnB);
}

// Called by the library as a contact point is added, for objects that carry the custom material
// flag. It fills in the combined friction and restitution, then corrects the normal on smooth
// meshes and height fields.
bool KitMaterialCallback(btManifoldPoint& cp, const btCollisionObjectWrapper* wrap0, int partId0, int index0,
                         const btCollisionObjectWrapper* wrap1, int partId1, int index1)
{
    const BulletShape* s0 = KitShapeOf(wrap0->getCollisionObject(), index0);
    const BulletShape* s1 = KitShapeOf(wrap1->getCollisionObject(), index1);
    // Happens for an actor marked released, whose contacts are left as the library made them.
    if (!s0 || !s1)
        return false;
    // The callback is the library's one for the process: each contact finds
    // its materials in the scene of its own shapes.
    const BulletScene* scene = s0->actor->scene;
    // The materials are looked up before the normals are corrected, since the corrections below
    // move the local points that choose a height field's material.
    const MaterialDesc& m0 = scene->MaterialAt(s0->MaterialAt(cp.m_localPointA));
    const MaterialDesc& m1 = scene->MaterialAt(s1->MaterialAt(cp.m_localPointB));
    cp.m_combinedFriction = ((m0.flags | m1.flags) & kMaterialDisableFriction)
                                ? 0.0f
                                : CombineMaterialValues(m0.dynamicFriction, m0.frictionCombine, m1.dynamicFriction,
                                                        m1.frictionCombine);
    // Restitution is combined even when friction is disabled; the flag has no bearing on bounce.
    cp.m_combinedRestitution = CombineMaterialValues(m0.restitution, m0.restitutionCombine, m1.restitution,
                                                     m1.restitutionCombine);
    // On a smooth mesh a point on an edge between two triangles that meet
    // flat (or nearly) takes the normal the surface has there.
    if (s1->edgeInfo)
        KitSmoothMeshContact(cp, wrap1, wrap0, partId1, index1);
    else if (s0->edgeInfo)
    {
        // The two correcting functions expect the mesh or field on the second side. The point is
        // turned round for them and turned back afterwards, so that the library finds it the way
        // it was.
        KitSwapContactSides(cp);
        KitSmoothMeshContact(cp, wrap0, wrap1, partId0, index0);
        KitSwapContactSides(cp);
    }
    else if (s1->type == kShapeHeightField)
        KitFieldContact(cp, wrap1, wrap0);
    else if (s0->type == kShapeHeightField)
    {
        KitSwapContactSides(cp);
        KitFieldContact(cp, wrap0, wrap1);
        KitSwapContactSides(cp);
    }
    return true;
}

// Builds a world with no actors, every group colliding with every other and one default material.
BulletScene::BulletScene(const SceneDesc& desc)
{
    // The solver comes first because the world keeps the pointer it is given. Both hold a
    // reference to the scene, so a scene must stay at its address.
    m_Solver = std::make_unique<KitContactSolver>(*this);
    m_World = std::make_unique<KitDynamicsWorld>(*this, &m_Dispatcher, &m_Broadphase, m_Solver.get(), &m_Config);
    m_Filter.scene = this;
    // Set before any object can be added, so no pair escapes the filter.
    m_World->getPairCache()->setOverlapFilterCallback(&m_Filter);
    // Used by ApplyParameters() when the scene has no body whose own count could apply.
    m_SolverIterations = std::clamp(desc.solverIterations, 1, 255);
    m_World->getSolverInfo().m_numIterations = m_SolverIterations;
    setGravity(desc.gravity);
    for (uint32_t& row : m_GroupCollision)
        row = 0xFFFFFFFFu;
    // Slot 0 is the fallback for shapes whose material is released. createMaterial() looks for
    // free slots from 1 and releaseMaterial() refuses 0, so it stays in place.
    m_Materials.push_back(MaterialDesc{});
    m_MaterialUsed.push_back(true);
    // A single hook for the whole process. Every scene sets the same function, so it does not
    // matter which scene was made last.
    gContactAddedCallback = KitMaterialCallback;
}

// Constraints go before the bodies they refer to. The loop ends because ReleaseNow() takes the
// released actor out of m_Actors.
BulletScene::~BulletScene()
{
    for (auto& j : m_Joints)
        RemoveConstraint(*j);
    while (!m_Actors.empty())
        ReleaseNow(*m_Actors.back());
}

void BulletScene::setGravity(const Vec3& gravity)
{
    if (!KitFinite(gravity))
    {
        KitError("Physics: the gravity is not finite; it is left as it was");
        return;
    }
    m_World->setGravity(ToBt(gravity));
}

// Groups are bits of a 32-bit row, so higher numbers are ignored. Both rows are written, which
// keeps the table symmetric and lets a test read either one.
void BulletScene::setGroupCollisionFlag(uint16_t g1, uint16_t g2, bool collide)
{
    if (g1 > 31 || g2 > 31)
        return;
    if (collide)
    {
        m_GroupCollision[g1] |= 1u << g2;
        m_GroupCollision[g2] |= 1u << g1;
    }
    else
    {
        m_GroupCollision[g1] &= ~(1u << g2);
        m_GroupCollision[g2] &= ~(1u << g1);
        // Needed when collision is turned off: the pairs already overlapping were accepted under
        // the old table.
        DropFilteredPairs();
    }
}

void BulletScene::DropFilteredPairs()
{
    // The filter runs when a pair first overlaps; pairs found before the
    // change would keep touching without this.
    struct Drop : btOverlapCallback
    {
        const Filter* filter = nullptr;
        bool processOverlap(btBroadphasePair& pair) override
        {
            // Returning true makes the cache remove the pair, together with its contacts.
            return !filter->needBroadphaseCollision(pair.m_pProxy0, pair.m_pProxy1);
        }
    } drop;
    drop.filter = &m_Filter;
    m_World->getPairCache()->processAllOverlappingPairs(&drop, &m_Dispatcher);
}

// Groups outside the table have no bit that could be cleared, so they collide.
bool BulletScene::getGroupCollisionFlag(uint16_t g1, uint16_t g2) const
{
    if (g1 > 31 || g2 > 31)
        return true;
    return (m_GroupCollision[g1] >> g2) & 1u;
}

// Takes the first freed slot or appends a new one, and returns its index for shapes to name.
// Unusable values in the description are replaced, not refused.
int BulletScene::createMaterial(const MaterialDesc& desc)
{
    for (size_t i = 1; i < m_Materials.size(); ++i)
    {
        if (!m_MaterialUsed[i])
        {
            // Marked as used first, because loadFromDesc() refuses a slot that is not.
            m_MaterialUsed[i] = true;
            loadFromDesc(static_cast<int>(i), desc);
            return static_cast<int>(i);
        }
    }
    m_Materials.push_back(MaterialDesc{});
    m_MaterialUsed.push_back(true);
    loadFromDesc(static_cast<int>(m_Materials.size() - 1), desc);
    return static_cast<int>(m_Materials.size() - 1);
}

// Frees the slot for reuse and moves the shapes that name it to the default material. The
// description stays in the slot, but saveToDesc() no longer hands it out.
void BulletScene::releaseMaterial(int index)
{
    // Material 0 is the scene's default and stays.
    if (index <= 0 || static_cast<size_t>(index) >= m_Materials.size())
        return;
    m_MaterialUsed[static_cast<size_t>(index)] = false;
    CountAnisotropicMaterials();
    // The index goes to the next material made: the shapes still naming it
    // take the default rather than whatever comes to stand there.
    for (const auto& actor : m_Actors)
        for (const auto& shape : actor->shapes)
            if (shape->material == index)
                shape->material = 0;
}

bool BulletScene::saveToDesc(int index, MaterialDesc& desc) const
{
    if (index < 0 || static_cast<size_t>(index) >= m_Materials.size() || !m_MaterialUsed[static_cast<size_t>(index)])
        return false;
    desc = m_Materials[static_cast<size_t>(index)];
    return true;
}

// Checks a copy and then stores it, so the scene's material changes in one piece. Shapes name
// materials by index, and a change here reaches them at their next contacts.
bool BulletScene::loadFromDesc(int index, const MaterialDesc& desc)
{
    if (index < 0 || static_cast<size_t>(index) >= m_Materials.size() || !m_MaterialUsed[static_cast<size_t>(index)])
        return false;
    MaterialDesc checked = desc;
    float* values[] = {&checked.dynamicFriction, &checked.staticFriction, &checked.restitution,
                       &checked.dynamicFrictionV, &checked.staticFrictionV};
    for (float* v : values)
    {
        if (!std::isfinite(*v) || *v < 0.0f)
        {
            KitError("Physics: a material value is negative or not finite; 0 is used");
            *v = 0.0f;
        }
    }
    // Friction may exceed 1, but a restitution above 1 would add energy at each bounce.
    checked.restitution = std::min(checked.restitution, 1.0f);
    if (!KitFinite(checked.dirOfAnisotropy))
    {
        KitError("Physics: a material's anisotropy direction is not finite; (1, 0, 0) is used");
        checked.dirOfAnisotropy = Vec3{1.0f, 0.0f, 0.0f};
    }
    m_Materials[static_cast<size_t>(index)] = checked;
    CountAnisotropicMaterials();
    return true;
}

// Counted afresh after each change rather than adjusted, so that overwriting, releasing or reusing
// a slot cannot leave the count off.
void BulletScene::CountAnisotropicMaterials()
{
    m_AnisotropicMaterials = 0;
    for (size_t i = 0; i < m_Materials.size(); ++i)
        m_AnisotropicMaterials += m_MaterialUsed[i] && (m_Materials[i].flags & kMaterialAnisotropic) ? 1 : 0;
}

// Makes the library's shape and the kit's data around it, without a collision object and without
// an owner; createActor() supplies both. The caller owns the result. Null means refused, with the
// reason already reported.
BulletShape* BulletScene::BuildShape(const ShapeDesc& desc, bool dynamic)
{
    // Held by a unique pointer until the last line, so the many early returns free whatever was
    // built so far.
    auto s = std::make_unique<BulletShape>();
    s->type = desc.type;
    s->group = desc.group;
    s->flags = desc.flags;
    s->material = desc.materialIndex;
    s->userData = desc.userData;
    s->localPose = desc.localPose;
    if (!KitFinite(desc.localPose))
    {
        KitError("Physics: a shape's local pose is not finite; the shape is refused");
        return nullptr;
    }
    switch (desc.type)
    {
    case kShapeBox:
    {
        // A copy, as the check may raise the sizes.
        Vec3 e = desc.halfExtents;
        if (!KitCheckSize(e.x, "size") || !KitCheckSize(e.y, "size") || !KitCheckSize(e.z, "size"))
            return nullptr;
        auto box = std::make_unique<btBoxShape>(ToBt(e));
        // The library shrinks boxes by their margin; a margin beyond a tiny
        // box's size would move its faces.
        box->setMargin(std::min(0.04f, std::min({e.x, e.y, e.z}) * 0.1f));
        s->shape = std::move(box);
        break;
    }
    case kShapeSphere:
    {
        float r = desc.radius;
        if (!KitCheckSize(r, "radius"))
            return nullptr;
        s->shape = std::make_unique<btSphereShape>(r);
        break;
    }
    case kShapeCapsule:
    {
        float r = desc.radius;
        float h = desc.height;
        if (!KitCheckSize(r, "radius"))
            return nullptr;
        if (!std::isfinite(h))
        {
            KitError("Physics: a capsule's height is not finite; the shape is refused");
            return nullptr;
        }
        // The height is that of the straight part between the two caps, and 0 gives a sphere.
        s->shape = std::make_unique<btCapsuleShape>(r, std::max(h, 0.0f));
        s->capsuleFlags = desc.capsuleFlags;
        // A swept capsule is described from one end, while the library wants its centre. Half the
        // height is therefore kept as an offset, which getGlobalPose() takes out again.
        if ((desc.capsuleFlags & kCapsuleSweptShape) != 0)
            s->sweptOffset = -0.5f * std::max(h, 0.0f);
        break;
    }
    case kShapeConvex:
    case kShapeMesh:
    {
        // The vertices are kept in the shape for both kinds. A triangle mesh needs them for as
        // long as it lives, since the library reads them in place, and FillMeshHit() uses them as
        // well.
        for (const Vec3& p : desc.points)
        {
            if (!KitFinite(p))
            {
                KitError("Physics: a mesh vertex is not finite; the shape is refused");
                return nullptr;
            }
            s->vertices.push_back(ToBt(p));
        }
        if (desc.type == kShapeConvex)
        {
            if (desc.points.empty())
            {
                KitError("Physics: a convex shape has no points; the shape is refused");
                return nullptr;
            }
            // Points are added without updating the bounds each time; the one recalculation after
            // the loop covers them all.
            auto hull = std::make_unique<btConvexHullShape>();
            for (const btVector3& p : s->vertices)
                hull->addPoint(p, false);
            hull->recalcLocalAabb();
            s->shape = std::move(hull);
            break;
        }
        if (dynamic)
        {
            KitError("Physics: a triangle mesh cannot move with a body; the shape is refused");
            return nullptr;
        }
        if (desc.triangles.empty() || desc.triangles.size() % 3 != 0)
        {
            KitError("Physics: a triangle mesh needs whole triangles; the shape is refused");
            return nullptr;
        }
        // The indices are used unchecked from here on, by the library and by FillMeshHit(), so one
        // bad index refuses the whole shape.
        for (uint32_t index : desc.triangles)
        {
            if (index >= desc.points.size())
            {
                KitError("Physics: a triangle mesh's vertex index is out of range; the shape is refused");
                return nullptr;
            }
        }
        for (size_t t = 0; t < desc.triangles.size(); t += 3)
        {
            s->indices.push_back(static_cast<int>(desc.triangles[t]));
            // Flipped normals reverse the winding.
            s->indices.push_back(static_cast<int>(desc.triangles[t + (desc.flipNormals ? 2 : 1)]));
            s->indices.push_back(static_cast<int>(desc.triangles[t + (desc.flipNormals ? 1 : 2)]));
        }
        // Refers to the shape's own index and vertex arrays instead of copying them. Neither may
        // grow or be replaced afterwards. The strides tell the library to step over the padding
        // inside btVector3.
        s->meshArray = std::make_unique<btTriangleIndexVertexArray>(
            static_cast<int>(s->indices.size() / 3), s->indices.data(), static_cast<int>(3 * sizeof(int)),
            static_cast<int>(s->vertices.size()), reinterpret_cast<btScalar*>(s->vertices.data()),
            static_cast<int>(sizeof(btVector3)));
        s->shape = std::make_unique<btBvhTriangleMeshShape>(s->meshArray.get(), true);
        break;
    }
    case kShapeWheel:
    {
        const WheelDesc& w = desc.wheel;
        if (!dynamic)
        {
            KitError("Physics: a wheel needs a body; the shape is refused");
            return nullptr;
        }
        float radius = desc.radius;
        float travel = w.suspensionTravel;
        // The checks can raise both values, so the raised copies are what the shape stores below,
        // in place of those in the description.
        if (!KitCheckSize(radius, "wheel radius") || !KitCheckSize(travel, "suspension travel"))
            return nullptr;
        if (!std::isfinite(w.suspension.spring) || !std::isfinite(w.suspension.damper) ||
            !std::isfinite(w.suspension.targetValue) || w.suspension.spring < 0.0f || w.suspension.damper < 0.0f ||
            !std::isfinite(w.inverseWheelMass) || !w.longitudinal.IsValid() || !w.lateral.IsValid())
        {
            KitError("Physics: a wheel's spring, mass or tire functions are not usable; the shape is refused");
            return nullptr;
        }
        s->wheel = w;
        s->wheel.suspensionTravel = travel;
        s->wheelRadius = radius;
        // Nothing meets a wheel: its place in the body is held by a shape
        // without volume.
        s->shape = std::make_unique<btEmptyShape>();
        break;
    }
    case kShapeHeightField:
    {
        const HeightField* field = desc.heightField.get();
        // Looks at the field again although CreateHeightField() checks one too: the struct's
        // members are open, and the code below indexes the lists by sample.
        if (field == nullptr || field->nbRows < 2 || field->nbColumns < 2 ||
            field->samples.size() != size_t(field->nbRows) * field->nbColumns ||
            field->materials0.size() != field->materials1.size() ||
            (!field->materials0.empty() && field->materials0.size() != field->samples.size()) ||
            (!field->tessellation.empty() && field->tessellation.size() != field->samples.size()))
        {
            KitError("Physics: a height-field shape has no usable height field; the shape is refused");
            return nullptr;
        }
        if (dynamic)
        {
            KitError("Physics: a height field cannot move with a body; the shape is refused");
            return nullptr;
        }
        float rowScale = desc.rowScale;
        float columnScale = desc.columnScale;
        if (!KitCheckSize(rowScale, "row scale") || !KitCheckSize(columnScale, "column scale"))
            return nullptr;
        // The scale may be zero or negative; it simply has to be a number.
        if (!std::isfinite(desc.heightScale))
        {
            KitError("Physics: a height field's height scale is not finite; the shape is refused");
            return nullptr;
        }
        const uint32_t rows = field->nbRows;
        const uint32_t columns = field->nbColumns;
        // Heights are scaled here, which is why the shape's scaling has 1 for the vertical. A
        // sample of 200 with a height scale of 0.01 becomes a height of 2.
        std::vector<float> heights(field->samples.size());
        for (size_t i = 0; i < heights.size(); ++i)
            heights[i] = float(field->samples[i]) * desc.heightScale;
        s->shape = std::make_unique<KitHeightFieldShape>(rows, columns, std::move(heights), field->tessellation,
                                                         btVector3(rowScale, 1.0f, columnScale));
        // Without materials per sample the pointer stays empty, and MaterialAt() then gives the
        // shape's single material.
        if (!field->materials0.empty())
        {
            s->fieldMaterials = desc.heightField;
            s->materialHighBits = desc.materialIndexHighBits;
        }
        break;
    }
    }
    if (desc.type == kShapeMesh)
    {
        s->meshFlags = desc.meshFlags;
        if (desc.meshFlags & kMeshSmoothSphereCollisions)
        {
            // Records how neighbouring triangles meet. Its presence is what later makes
            // KitMaterialCallback() smooth the contacts of this mesh.
            s->edgeInfo = std::make_unique<btTriangleInfoMap>();
            btGenerateInternalEdgeInfo(static_cast<btBvhTriangleMeshShape*>(s->shape.get()), s->edgeInfo.get());
        }
    }
    // Only a body's solid shapes sweep; a trigger or a wheel meets nothing.
    if (dynamic && desc.ccdSkeleton && !s->IsTrigger() && desc.type != kShapeWheel)
    {
        const CCDSkeleton& skeleton = *desc.ccdSkeleton;
        // One bad point refuses the shape, since the hull made from it would have no usable
        // bounds.
        bool usable = !skeleton.points.empty();
        for (const Vec3& p : skeleton.points)
            usable = usable && KitFinite(p);
        if (!usable)
        {
            KitError("Physics: a shape's skeleton has no points or one that is not finite; the shape is refused");
            return nullptr;
        }
        // The description's skeleton is shared, while the hull made from it belongs to this shape.
        s->skeleton = desc.ccdSkeleton;
        s->sweepHull = std::make_unique<btConvexHullShape>();
        for (const Vec3& p : skeleton.points)
            s->sweepHull->addPoint(ToBt(p), false);
        s->sweepHull->recalcLocalAabb();
        // The hull is swept as it is: the library's rounding would grow a
        // skeleton by a margin larger than the shape around a small one.
        s->sweepHull->setMargin(0.0f);
    }
    // Ownership passes to the caller, who wraps the pointer again at once.
    return s.release();
}

// Checks the description, builds the shapes, puts the body or the static objects into the world
// and gives everything its ids. The scene owns the actor; the returned pointer is valid until
// releaseActor() takes effect.
Actor* BulletScene::createActor(const ActorDesc& desc)
{
    if (!KitFinite(desc.globalPose))
    {
        KitError("Physics: an actor's pose is not finite; the actor is refused");
        return nullptr;
    }
    if (desc.shapes.empty())
    {
        KitError("Physics: an actor needs at least one shape; the actor is refused");
        return nullptr;
    }
    // Until it is moved into m_Actors the actor is owned here, so a refusal frees it with the
    // shapes built so far. Nothing is in the world by then.
    auto actor = std::make_unique<BulletActor>();
    actor->scene = this;
    actor->dynamic = desc.dynamic;
    actor->group = desc.group;
    actor->userData = desc.userData;
    actor->pose = desc.globalPose;
    for (const ShapeDesc& sd : desc.shapes)
    {
        std::unique_ptr<BulletShape> shape(BuildShape(sd, desc.dynamic));
        if (!shape)
            return nullptr;
        shape->actor = actor.get();
        actor->shapes.push_back(std::move(shape));
    }
    const btTransform pose = ToBt(desc.globalPose);
    if (desc.dynamic)
    {
        BodyDesc body = desc.body;
        // A kinematic body is moved from outside, so its mass may be anything. The check may lower
        // the mass in the copy.
        if (!(body.flags & kBodyKinematic) && !KitCheckMass(body.mass))
            return nullptr;
        if (!KitFinite(body.linearVelocity) || !KitFinite(body.angularVelocity))
        {
            KitError("Physics: a body's velocity is not finite; the actor is refused");
            return nullptr;
        }
        if (!std::isfinite(body.ccdMotionThreshold))
        {
            KitError("Physics: a body's motion threshold is not finite; the actor is refused");
            return nullptr;
        }
        actor->ccdMotionThreshold = std::max(body.ccdMotionThreshold, 0.0f);
        actor->solverIterationCount = std::clamp(body.solverIterationCount, 1, 255);
        for (auto& s : actor->shapes)
            actor->continuous = actor->continuous || s->sweepHull != nullptr;
        // Counted after the last refusal, so a failed actor leaves the count right. ReleaseNow()
        // takes it back.
        if (actor->continuous)
            ++m_ContinuousBodies;
        // Children are added in the order of the shapes. KitShapeOf() relies on this to turn the
        // library's child index into a shape.
        actor->compound = std::make_unique<btCompoundShape>(false, static_cast<int>(actor->shapes.size()));
        for (auto& s : actor->shapes)
            actor->compound->addChildShape(s->LibraryLocalTransform(), s->shape.get());
        actor->motion = std::make_unique<btDefaultMotionState>(pose);
        // A kinematic body may come without a usable mass. It then remembers 1, so that clearing
        // the kinematic flag later finds a mass it can simulate.
        actor->mass = std::isfinite(body.mass) && body.mass > 0.0f ? std::min(body.mass, kMaxMass) : 1.0f;
        btVector3 inertia(0, 0, 0);
        actor->compound->calculateLocalInertia(actor->mass, inertia);
        btRigidBody::btRigidBodyConstructionInfo info(actor->mass, actor->motion.get(), actor->compound.get(), inertia);
        actor->body = std::make_unique<btRigidBody>(info);
        // The way from the library's object back to the actor: filters, contacts and queries go
        // through this pointer.
        actor->body->setUserPointer(actor.get());
        actor->body->setLinearVelocity(ToBt(body.linearVelocity));
        actor->body->setAngularVelocity(ToBt(body.angularVelocity));
        actor->setLinearDamping(body.linearDamping);
        actor->setAngularDamping(body.angularDamping);
        actor->bodyFlags = body.flags;
        // The response flag covers the whole object, so it is set when the body has nothing but
        // trigger shapes. One solid shape keeps the body solid.
        bool allTriggers = true;
        for (auto& s : actor->shapes)
            allTriggers = allTriggers && s->IsTrigger();
        // Without the custom material flag the library would not call KitMaterialCallback() for
        // this body.
        int objectFlags = actor->body->getCollisionFlags() | btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK;
        if (allTriggers)
            objectFlags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
        actor->body->setCollisionFlags(objectFlags);
        m_World->addRigidBody(actor->body.get());
        // Follows addRigidBody(), which gives a body the world's gravity; done earlier, the choice
        // to disable gravity could be overwritten.
        actor->ApplyMassAndFlags();
    }
    else
    {
        for (auto& s : actor->shapes)
        {
            s->object = std::make_unique<btCollisionObject>();
            s->object->setCollisionShape(s->shape.get());
            s->object->setWorldTransform(pose * s->LibraryLocalTransform());
            s->object->setUserPointer(actor.get());
            // The shape's position in the actor, by which KitShapeOf() tells apart static objects
            // that share one user pointer. The shapes may therefore not be reordered later.
            s->object->setUserIndex(static_cast<int>(&s - actor->shapes.data()));
            int flags = btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK;
            if (s->IsTrigger())
                flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
            s->object->setCollisionFlags(flags);
            m_World->addCollisionObject(s->object.get(), btBroadphaseProxy::StaticFilter,
                                        btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter);
        }
    }
    // Shapes, actors and joints draw from one running number. Ids are not reused, so a report that
    // waits by id cannot reach a newer object at the same address.
    for (auto& s : actor->shapes)
    {
        s->id = m_NextId++;
        m_ShapesById[s->id] = s.get();
    }
    const uint64_t actorId = m_NextId++;
    m_ActorsById[actorId] = actor.get();
    m_ActorIds[actor.get()] = actorId;
    // Ownership moves to the scene. The address stays the same, so the pointers handed out above
    // remain good.
    m_Actors.push_back(std::move(actor));
    return m_Actors.back().get();
}

// Ends the actor for callbacks and queries at once, but frees it only when no report is being
// delivered.
void BulletScene::releaseActor(Actor& actor)
{
    auto& a = static_cast<BulletActor&>(actor);
    if (a.released)
        return;
    a.released = true;
    // With the ids gone, reports still waiting for these shapes find nothing and are passed over.
    for (auto& s : a.shapes)
        m_ShapesById.erase(s->id);
    auto id = m_ActorIds.find(&a);
    if (id != m_ActorIds.end())
    {
        m_ActorsById.erase(id->second);
        m_ActorIds.erase(id);
    }
    // A receiver up the stack may still hold a reference to the actor.
    if (m_Delivering)
        m_ReleaseLater.push_back(&a);
    else
        ReleaseNow(a);
}

// Takes the actor out of everything that refers to it, then frees it. It may follow releaseActor()
// or come directly from the destructor, so each step accepts that part of the work is already
// done.
void BulletScene::ReleaseNow(BulletActor& a)
{
    a.released = true;
    // A joint cannot hold a body that is gone: it breaks, without a report.
    for (auto& j : m_Joints)
    {
        for (Actor*& side : j->desc.actors)
        {
            if (side != &a)
                continue;
            // The constraint has to go while its body is still in the world. The joint itself
            // stays for its owner to release, broken and with this side empty.
            RemoveConstraint(*j);
            side = nullptr;
            j->state = kJointBroken;
        }
    }
    for (auto& s : a.shapes)
    {
        m_ShapesById.erase(s->id);
        if (s->object)
            m_World->removeCollisionObject(s->object.get());
    }
    if (a.body)
        m_World->removeRigidBody(a.body.get());
    if (a.continuous)
    {
        a.continuous = false;
        --m_ContinuousBodies;
    }
    auto id = m_ActorIds.find(&a);
    if (id != m_ActorIds.end())
    {
        m_ActorsById.erase(id->second);
        m_ActorIds.erase(id);
    }
    // Erasing destroys the actor with its shapes and body, so the reference must not be used after
    // this point.
    auto it = std::find_if(m_Actors.begin(), m_Actors.end(), [&](const auto& p) { return p.get() == &a; });
    if (it != m_Actors.end())
        m_Actors.erase(it);
}

// Runs one step: parameters and forces first, then the library's step, then what broke, the cloth
// and the reports. The reports are stored, and fetchResults() delivers them.
void BulletScene::simulate(float dt)
{
    if (!std::isfinite(dt) || dt < 0.0f)
    {
        KitError("Physics: a step must have a positive finite time; the step is skipped");
        return;
    }
    // A step of no time (a refresh while time stands still) moves nothing
    // but finds the pairs of what was made or moved since, so that their
    // reports still come.
    if (dt == 0.0f)
    {
        // No forces are applied and no joints are looked at on this path.
        m_World->performDiscreteCollisionDetection();
        GatherReports(0.0f);
        return;
    }
    // Read at each step, so a changed parameter or iteration count takes effect without any
    // further call.
    ApplyParameters();
    // One step of exactly dt, without the library's own sub-stepping.
    PrepareJoints(dt);
    // Wheel and joint forces have to be in place before the step, which uses the forces gathered
    // on the bodies and then clears them.
    ApplyWheelForces(dt);
    m_World->stepSimulation(dt, 0, dt);
    // Has to follow the step, in which the library switches off a constraint that passed its
    // limit.
    FindBrokenJoints(dt);
    for (auto& cloth : m_Cloths)
        cloth->Step(dt, m_World->getGravity());
    // Comes last, as it reads the contacts and impulses that the step left behind.
    GatherReports(dt);
}

void BulletScene::ApplyParameters()
{
    btContactSolverInfo& info = m_World->getSolverInfo();
    // The skin becomes the depth to which contacts may sink in without being pushed apart.
    // Negative values count as 0.
    info.m_linearSlop = std::max(GetParameter(kParamSkinWidth), 0.0f);
    info.m_restitutionVelocityThreshold = std::max(-GetParameter(kParamBounceThreshold), 0.0f);
    // The parameters are squared speeds while the library wants speeds. A negative one would have
    // no root, so it is raised to 0 first.
    const float linear = std::sqrt(std::max(GetParameter(kParamDefaultSleepLinVelSquared), 0.0f));
    const float angular = std::sqrt(std::max(GetParameter(kParamDefaultSleepAngVelSquared), 0.0f));
    // The library's solver is one for the whole world: the body that asks
    // for the most iterations sets them.
    int iterations = 0;
    for (const auto& actor : m_Actors)
    {
        if (!actor->body || actor->released)
            continue;
        actor->body->setSleepingThresholds(linear, angular);
        iterations = std::max(iterations, actor->solverIterationCount);
    }
    // With bodies asking for 4 and 20 iterations the world uses 20. The scene's own count applies
    // when there is no body.
    info.m_numIterations = iterations > 0 ? iterations : m_SolverIterations;
}

// Compares the pairs touching now with those of the previous call and stores what has to be told.
// It replaces reports that were not fetched, so fetchResults() belongs between two steps. A dt of
// 0 gives pairs without forces.
void BulletScene::GatherReports(float dt)
{
    std::set<PairKey> triggers;
    std::map<PairKey, PendingContact> contacts;
    const int count = m_Dispatcher.getNumManifolds();
    for (int i = 0; i < count; ++i)
    {
        btPersistentManifold* m = m_Dispatcher.getManifoldByIndexInternal(i);
        // The library keeps points that are merely near, with a positive distance. Touching means
        // a distance of zero or less at one point at least.
        bool touching = false;
        for (int c = 0; c < m->getNumContacts(); ++c)
            touching = touching || m->getContactPoint(c).getDistance() <= 0.0f;
        if (!touching)
            continue;
        const btCollisionObject* o0 = m->getBody0();
        const btCollisionObject* o1 = m->getBody1();
        auto* a0 = static_cast<BulletActor*>(o0->getUserPointer());
        auto* a1 = static_cast<BulletActor*>(o1->getUserPointer());
        if (!a0 || !a1 || a0->released || a1->released)
            continue;
        // Trigger pairs per shape: the body's trigger shapes overlap too.
        for (int c = 0; c < m->getNumContacts(); ++c)
        {
            const btManifoldPoint& p = m->getContactPoint(c);
            if (p.getDistance() > 0.0f)
                continue;
            BulletShape* s0 = KitShapeOf(o0, a0->body ? p.m_index0 : -1);
            BulletShape* s1 = KitShapeOf(o1, a1->body ? p.m_index1 : -1);
            if (!s0 || !s1)
                continue;
            // Two triggers that overlap give two entries, one with each as the trigger, and each
            // is later judged by its own flags.
            if (s0->IsTrigger())
                triggers.insert(PairKey{s0->id, s1->id});
            if (s1->IsTrigger())
                triggers.insert(PairKey{s1->id, s0->id});
        }
        if (o0->hasContactResponse() && o1->hasContactResponse() &&
            getActorGroupPairFlags(a0->group, a1->group) != 0)
        {
            // The pair is filed with the smaller id first, whichever side the library put first.
            // For body 0 with id 9 and body 1 with id 4 the pair is (4, 9), and swap says that
            // directions have to be turned round.
            uint64_t id0 = m_ActorIds[a0], id1 = m_ActorIds[a1];
            const bool swap = id1 < id0;
            // A pair may have several manifolds, as a static actor has one object per shape. They
            // share this entry, so their points and forces add up.
            PendingContact& pc = contacts[PairKey{std::min(id0, id1), std::max(id0, id1)}];
            pc.actors[0] = std::min(id0, id1);
            pc.actors[1] = std::max(id0, id1);
            // Summed over this manifold in the library's order and turned to the pair's order once
            // at the end.
            btVector3 normal(0, 0, 0), friction(0, 0, 0);
            for (int c = 0; c < m->getNumContacts(); ++c)
            {
                const btManifoldPoint& p = m->getContactPoint(c);
                if (p.getDistance() <= 0.0f)
                {
                    BulletShape* s0 = KitShapeOf(o0, a0->body ? p.m_index0 : -1);
                    BulletShape* s1 = KitShapeOf(o1, a1->body ? p.m_index1 : -1);
                    if (s0 && s1)
                    {
                        // Kept in the pair's actor order: the normal from
                        // actor 1 towards actor 0.
                        const btVector3 at = (p.getPositionWorldOnA() + p.getPositionWorldOnB()) * 0.5f;
                        const btVector3 towards0 = swap ? -p.m_normalWorldOnB : p.m_normalWorldOnB;
                        pc.points.push_back(PendingContactPoint{{swap ? s1->id : s0->id, swap ? s0->id : s1->id},
                                                                FromBt(at), FromBt(towards0)});
                    }
                }
                // The normal points from body 1 to body 0.
                // A step of no time applied no impulse: no force either.
                if (dt <= 0.0f)
                    continue;
                // An impulse divided by the step is the mean force over it: 0.5 in a step of 0.02
                // is 25. Points that no longer touch count too, as they may have carried an
                // impulse during the step.
                normal += p.m_normalWorldOnB * (p.getAppliedImpulse() / dt);
                friction += (p.m_lateralFrictionDir1 * p.m_appliedImpulseLateral1 +
                             p.m_lateralFrictionDir2 * p.m_appliedImpulseLateral2) /
                            dt;
            }
            if (swap)
            {
                normal = -normal;
                friction = -friction;
            }
            pc.normalForce = FromBt(ToBt(pc.normalForce) + normal);
            pc.frictionForce = FromBt(ToBt(pc.frictionForce) + friction);
        }
    }

    // Enter for new pairs, stay for kept ones, leave for those gone; the
    // trigger shape's flags say which it reports.
    m_PendingTriggers.clear();
    // The ids are stored instead of pointers, since the receiver may release shapes before their
    // turn comes.
    for (const PairKey& k : triggers)
        m_PendingTriggers.push_back({k.a, k.b, m_TriggerPairs.count(k) ? kTriggerOnStay : kTriggerOnEnter});
    // A pair whose shape was released also ends up here; fetchResults() finds no live shape for it
    // and stays silent.
    for (const PairKey& k : m_TriggerPairs)
    {
        if (!triggers.count(k))
            m_PendingTriggers.push_back({k.a, k.b, kTriggerOnLeave});
    }
    m_TriggerPairs = std::move(triggers);

    m_PendingContacts.clear();
    std::set<PairKey> touching;
    for (auto& [key, pc] : contacts)
    {
        touching.insert(key);
        // A new pair starts and touches in one report. The receiver's wish is applied on delivery,
        // where the group flags mask these events.
        pc.events = m_ContactPairs.count(key) ? kNotifyOnTouch : (kNotifyOnStartTouch | kNotifyOnTouch);
        m_PendingContacts.push_back(pc);
    }
    for (const PairKey& k : m_ContactPairs)
    {
        // The pair no longer has a contact, so its end is reported without forces or points.
        if (!touching.count(k))
            m_PendingContacts.push_back(PendingContact{{k.a, k.b}, kNotifyOnEndTouch, Vec3{}, Vec3{}, {}});
    }
    m_ContactPairs = std::move(touching);
}

// Delivers what simulate() stored: cloth results, triggers, contacts, then broken joints.
// Receivers may release actors and joints meanwhile; those are freed at the end. A call from
// inside a receiver returns at once.
void BulletScene::fetchResults()
{
    if (m_Delivering)
        return;
    m_Delivering = true;
    for (auto& cloth : m_Cloths)
        cloth->WriteResults();
    std::vector<PendingTrigger> triggers;
    // Taken out of the scene before the first call, so nothing a receiver does to the scene can
    // disturb the list being walked.
    triggers.swap(m_PendingTriggers);
    std::vector<PendingContact> contacts;
    contacts.swap(m_PendingContacts);
    for (const PendingTrigger& t : triggers)
    {
        // Looked up again for each report, as an earlier receiver may have released either shape.
        BulletShape* trigger = LiveShape(t.trigger);
        BulletShape* other = LiveShape(t.other);
        if (!trigger || !other || !m_TriggerReport || !(trigger->flags & t.status))
            continue;
        m_TriggerReport->onTrigger(*trigger, *other, t.status);
    }
    for (const PendingContact& c : contacts)
    {
        auto a0 = m_ActorsById.find(c.actors[0]);
        auto a1 = m_ActorsById.find(c.actors[1]);
        if (a0 == m_ActorsById.end() || a1 == m_ActorsById.end() || !m_ContactReport)
            continue;
        // The group flags are read again here, so a change since the step counts. If nothing
        // wanted remains, no report is made.
        const uint32_t events = c.events & getActorGroupPairFlags(a0->second->group, a1->second->group);
        if (!events)
            continue;
        ContactPair pair;
        pair.actors[0] = a0->second;
        pair.actors[1] = a1->second;
        pair.sumNormalForce = c.normalForce;
        pair.sumFrictionForce = c.frictionForce;
        for (const PendingContactPoint& point : c.points)
        {
            BulletShape* s0 = LiveShape(point.shapes[0]);
            BulletShape* s1 = LiveShape(point.shapes[1]);
            // A point whose shape was released drops out, while the pair's summed forces still
            // include it.
            if (s0 && s1)
                pair.points.push_back(ContactPointReport{{s0, s1}, point.point, point.normal});
        }
        m_ContactReport->onContactNotify(pair, events);
    }
    std::vector<PendingBreak> breaks;
    breaks.swap(m_PendingBreaks);
    for (const PendingBreak& b : breaks)
    {
        // Found by id, because an earlier receiver may have released the joint.
        auto it = std::find_if(m_Joints.begin(), m_Joints.end(),
                               [&](const auto& j) { return j->id == b.joint && !j->released; });
        if (it == m_Joints.end() || !m_Notify)
            continue;
        BulletJoint& joint = **it;
        // A receiver that returns true wants the broken joint gone. As delivery is still on, the
        // release goes onto the waiting list.
        if (m_Notify->onJointBreak(b.force, joint))
            releaseJoint(joint);
    }
    // Turned off before the waiting releases are carried out, from here on releases take effect at
    // once.
    m_Delivering = false;
    std::vector<BulletActor*> later;
    later.swap(m_ReleaseLater);
    // Actors come first. Their joints are still in m_Joints at this point, so ReleaseNow() can
    // detach them before the joints themselves are freed.
    for (BulletActor* a : later)
        ReleaseNow(*a);
    std::vector<BulletJoint*> laterJoints;
    laterJoints.swap(m_ReleaseJointsLater);
    for (BulletJoint* j : laterJoints)
        ReleaseJointNow(*j);
}


// --- queries ---------------------------------------------------------------

struct KitRayCallback : btCollisionWorld::RayResultCallback
{
    ShapesType type = kAllShapes;
    uint32_t groupMask = 0;
    // With this unset the library shortens the ray at each accepted hit. When it is set, the ray
    // keeps its length and the walk goes through everything on the way.
    bool all = false;
    btVector3 from, to;
    struct Found
    {
        BulletShape* shape;
        float fraction;
        btVector3 normal;
        int triangle;
    };
    std::vector<Found> found;

    // Groups above 31 have no bit in the mask, so such shapes are not found by ray queries.
    bool Wanted(const BulletShape* s) const
    {
        return s && !(s->flags & kDisableRaycasting) && s->group <= 31 && ((groupMask >> s->group) & 1u);
    }

    bool needsCollision(btBroadphaseProxy* proxy) const override
    {
        auto* object = static_cast<btCollisionObject*>(proxy->m_clientObject);
        auto* actor = static_cast<BulletActor*>(object->getUserPointer());
        if (!actor || actor->released)
            return false;
        // Asks by the actor's kind, which holds for its whole object, before any shape is looked
        // at.
        if ((actor->dynamic ? (type & kDynamicShapes) : (type & kStaticShapes)) == 0)
            return false;
        // A static object is one shape: its filter runs before the geometry
        // test. A body's children are filtered in addSingleResult.
        if (!actor->body)
            return Wanted(KitShapeOf(object, -1));
        return true;
    }

    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override
    {
        const btCollisionObject* object = r.m_collisionObject;
        auto* actor = static_cast<BulletActor*>(object->getUserPointer());
        int child = -1, triangle = -1;
        if (r.m_localShapeInfo)
        {
            // A compound child reports its index in the triangle field; a mesh
            // its triangle.
            if (actor->body)
                child = r.m_localShapeInfo->m_triangleIndex;
            else
                triangle = r.m_localShapeInfo->m_triangleIndex;
        }
        BulletShape* s = KitShapeOf(object, child);
        // A child that is not wanted must not shorten the ray, or it would hide a wanted shape
        // behind it.
        if (!Wanted(s))
            return m_closestHitFraction;
        // The library gives some normals in the object's frame and says so through the flag. The
        // list holds world directions.
        btVector3 normal = normalInWorldSpace ? r.m_hitNormalLocal
                                              : object->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        found.push_back({s, r.m_hitFraction, normal, triangle});
        // The base class reads this to tell whether the ray hit anything.
        m_collisionObject = object;
        if (!all)
            m_closestHitFraction = r.m_hitFraction;
        // The returned value is the new end of the ray, so a query for all hits gives back the
        // unchanged fraction.
        return all ? m_closestHitFraction : r.m_hitFraction;
    }
};

// Writes hit and returns the shape when one lies within maxDistance; otherwise gives null and
// leaves hit alone.
Shape* BulletScene::raycastClosestShape(const Ray& ray, ShapesType type, RaycastHit& hit, uint32_t groupMask,
                                        float maxDistance)
{
    if (!KitRayUsable(ray) || !(maxDistance > 0.0f) || groupMask == 0)
        return nullptr;
    // Made finite first. The ray is then cut to the broadphase's bounds, so the size of the number
    // does no harm.
    if (std::isinf(maxDistance))
        maxDistance = FLT_MAX;
    btVector3 worldMin, worldMax;
    m_Broadphase.getBroadphaseAabb(worldMin, worldMax);
    const float length = KitRayLength(ray, maxDistance, worldMin, worldMax);
    // The closest-hit walk shortens the ray at each hit, so it tests fewer
    // shapes than collecting every hit would; the receiver-free path also
    // keeps the per-ray work free of allocations beyond the first hits.
    KitRayCallback cb;
    cb.m_flags |= kKitRayFlags;
    cb.type = type;
    cb.groupMask = groupMask;
    cb.from = ToBt(ray.origin);
    cb.to = cb.from + ToBt(ray.direction).normalized() * length;
    m_World->rayTest(cb.from, cb.to, cb);
    const KitRayCallback::Found* best = nullptr;
    for (const auto& f : cb.found)
    {
        // The nearest is searched for, not taken from the end, so the result does not rest on the
        // order in which the library reports.
        if (!best || f.fraction < best->fraction)
            best = &f;
    }
    if (!best || best->fraction * length > maxDistance)
        return nullptr;
    hit = RaycastHit{};
    hit.shape = best->shape;
    hit.worldImpact = FromBt(cb.from.lerp(cb.to, best->fraction));
    hit.worldNormal = FromBt(best->normal.normalized());
    hit.distance = best->fraction * length;
    // Triangle and barycentric values are filled for meshes. Other shapes, height fields among
    // them, keep the defaults of a fresh hit.
    if (best->shape->type == kShapeMesh)
        best->shape->FillMeshHit(best->triangle, ToBt(hit.worldImpact), hit);
    return hit.shape;
}

// Reports at most one hit per shape, in the order the walk found the shapes and not by distance.
// Returns how many were reported, including the one at which the receiver asked to stop.
int BulletScene::raycastAllShapes(const Ray& ray, UserRaycastReport& report, ShapesType type, uint32_t groupMask,
                                  float maxDistance)
{
    if (!KitRayUsable(ray) || !(maxDistance > 0.0f) || groupMask == 0)
        return 0;
    if (std::isinf(maxDistance))
        maxDistance = FLT_MAX;
    btVector3 worldMin, worldMax;
    m_Broadphase.getBroadphaseAabb(worldMin, worldMax);
    const float length = KitRayLength(ray, maxDistance, worldMin, worldMax);
    KitRayCallback cb;
    cb.m_flags |= kKitRayFlags;
    cb.type = type;
    cb.groupMask = groupMask;
    cb.all = true;
    cb.from = ToBt(ray.origin);
    const btVector3 dir = ToBt(ray.direction).normalized();
    cb.to = cb.from + dir * length;
    m_World->rayTest(cb.from, cb.to, cb);

    // A mesh or height field reports each of its triangles the ray crosses;
    // a shape is one hit, its nearest, as the closest-hit query sees it.
    std::vector<KitRayCallback::Found> nearest;
    for (const auto& f : cb.found)
    {
        auto same = std::find_if(nearest.begin(), nearest.end(),
                                 [&](const KitRayCallback::Found& n) { return n.shape == f.shape; });
        if (same == nearest.end())
            nearest.push_back(f);
        else if (f.fraction < same->fraction)
            *same = f;
    }

    // Hits go to the receiver after the walk, so that it may release actors.
    std::vector<RaycastHit> hits;
    for (const auto& f : nearest)
    {
        RaycastHit h;
        h.shape = f.shape;
        h.worldImpact = FromBt(cb.from.lerp(cb.to, f.fraction));
        h.worldNormal = FromBt(f.normal.normalized());
        h.distance = f.fraction * length;
        if (h.distance > maxDistance)
            continue;
        if (f.shape->type == kShapeMesh)
            f.shape->FillMeshHit(f.triangle, ToBt(h.worldImpact), h);
        hits.push_back(h);
    }
    // The ids are noted while the shapes are known to exist. During the reports below a shape's
    // pointer may already lead to a released one, and the id tells.
    std::vector<uint64_t> ids;
    for (const RaycastHit& h : hits)
        ids.push_back(static_cast<BulletShape*>(h.shape)->id);
    // A query may itself be made from inside a receiver. Then delivery is already on, and the
    // outer call keeps the duty of freeing what was released.
    const bool outer = !m_Delivering;
    m_Delivering = true;
    int reported = 0;
    for (size_t i = 0; i < hits.size(); ++i)
    {
        if (!LiveShape(ids[i]))
            continue;
        ++reported;
        if (!report.onHit(hits[i]))
            break;
    }
    if (outer)
    {
        m_Delivering = false;
        // Actors that the receiver released are freed now, after the last use of the hits that
        // point to their shapes.
        std::vector<BulletActor*> later;
        later.swap(m_ReleaseLater);
        for (BulletActor* a : later)
            ReleaseNow(*a);
    }
    return reported;
}

// Fills the caller's array with shapes whose world boxes overlap the given one and returns their
// number. It stops when the array is full, so a result equal to maxShapes may mean that there are
// more. The test is between boxes, not exact shapes.
int BulletScene::overlapAABBShapes(const Vec3& min, const Vec3& max, ShapesType type, int maxShapes, Shape** shapes,
                                   uint32_t groupMask)
{
    if (!KitFinite(min) || !KitFinite(max) || maxShapes <= 0 || !shapes)
        return 0;
    struct Collect : btBroadphaseAabbCallback
    {
        std::vector<btCollisionObject*> objects;
        bool process(const btBroadphaseProxy* proxy) override
        {
            // Objects are collected first and looked at after the broadphase walk has finished.
            objects.push_back(static_cast<btCollisionObject*>(proxy->m_clientObject));
            return true;
        }
    } collect;
    const btVector3 lo = ToBt(min), hi = ToBt(max);
    m_Broadphase.aabbTest(lo, hi, collect);
    int count = 0;
    for (btCollisionObject* object : collect.objects)
    {
        auto* actor = static_cast<BulletActor*>(object->getUserPointer());
        if (!actor || actor->released)
            continue;
        for (auto& s : actor->shapes)
        {
            // Each static object contributes its own shape. Without this test an actor with three
            // static shapes would have each of them listed up to three times.
            if (!actor->body && s->object.get() != object)
                continue;
            if (!TypeWanted(*s, type) || s->group > 31 || !((groupMask >> s->group) & 1u))
                continue;
            Vec3 smin, smax;
            // The broadphase box may be larger than the shape, above all for a body of several
            // shapes, so each shape's own box is tested. Boxes that just touch count as
            // overlapping.
            s->getWorldBounds(smin, smax);
            if (smin.x > hi.x() || smax.x < lo.x() || smin.y > hi.y() || smax.y < lo.y() || smin.z > hi.z() ||
                smax.z < lo.z())
                continue;
            shapes[count++] = s.get();
            if (count == maxShapes)
                return count;
        }
    }
    return count;
}

// --- joints ----------------------------------------------------------------

namespace
{
bool KitQuatFinite(const Quat& q)
{
    return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}

bool KitLimitFinite(const SoftLimitDesc& l)
{
    return std::isfinite(l.value) && std::isfinite(l.restitution) && std::isfinite(l.spring) &&
           std::isfinite(l.damping);
}

bool KitDriveFinite(const DriveDesc& d)
{
    // An infinite force limit is allowed and later capped; a NaN is not.
    return std::isfinite(d.spring) && std::isfinite(d.damping) && !std::isnan(d.forceLimit);
}

// NaN anywhere in what the library would simulate refuses the joint; the
// largest float stands for no limit where one is allowed.
bool KitJointValuesUsable(const JointDesc& d)
{
    for (int i = 0; i < 2; ++i)
    {
        if (!KitFinite(d.localAnchor[i]) || !KitFinite(d.localAxis[i]) || !KitFinite(d.localNormal[i]))
            return false;
    }
    // Infinity and the largest float pass here, as both stand for a joint that does not break.
    if (std::isnan(d.maxForce) || std::isnan(d.maxTorque) || d.maxForce < 0.0f || d.maxTorque < 0.0f)
        return false;
    if (!std::isfinite(d.limitLow.value) || !std::isfinite(d.limitHigh.value) ||
        !std::isfinite(d.limitLow.restitution) || !std::isfinite(d.limitHigh.restitution))
        return false;
    // The motor's target speed may be infinite, since PrepareJoints() bounds it. The other values
    // go into products with the time step or the stretch and have to be finite.
    if (std::isnan(d.motor.velTarget) || !std::isfinite(d.motor.maxForce) || !std::isfinite(d.spring.spring) ||
        !std::isfinite(d.spring.damper) || !std::isfinite(d.spring.targetValue))
        return false;
    if (!std::isfinite(d.minDistance) || !std::isfinite(d.maxDistance))
        return false;
    if (!KitLimitFinite(d.linearLimit) || !KitLimitFinite(d.swing1Limit) || !KitLimitFinite(d.swing2Limit) ||
        !KitLimitFinite(d.twistLimitLow) || !KitLimitFinite(d.twistLimitHigh))
        return false;
    for (const DriveDesc* drive : {&d.xDrive, &d.yDrive, &d.zDrive, &d.swingDrive, &d.twistDrive, &d.slerpDrive})
        if (!KitDriveFinite(*drive))
            return false;
    return KitFinite(d.drivePosition) && KitQuatFinite(d.driveOrientation) && KitFinite(d.driveLinearVelocity) &&
           KitFinite(d.driveAngularVelocity);
}

// A frame from an anchor, an axis and a normal (made orthogonal to the axis).
// The axis is column axisColumn, the normal the next one.
btTransform KitJointFrame(const Vec3& anchor, const Vec3& axis, const Vec3& normal, int axisColumn)
{
    btVector3 a = ToBt(axis);
    // An axis without length falls back to x, so that a joint with unset axes still gets a proper
    // frame.
    if (a.length2() < 1e-12f)
        a = btVector3(1, 0, 0);
    a.normalize();
    btVector3 n = ToBt(normal);
    // Removes the part of the normal that runs along the axis, which leaves the two at a right
    // angle.
    n -= a * a.dot(n);
    // A normal that was zero or parallel to the axis leaves nothing, and the library picks some
    // direction across the axis instead.
    if (n.length2() < 1e-12f)
    {
        btVector3 q;
        btPlaneSpace1(a, n, q);
    }
    n.normalize();
    const btVector3 third = a.cross(n);
    btVector3 columns[3];
    columns[axisColumn] = a;
    // Going round the columns in order keeps the frame right-handed. With axisColumn 2 the axis is
    // column 2, the normal column 0 and their product column 1, as z cross x is y.
    columns[(axisColumn + 1) % 3] = n;
    columns[(axisColumn + 2) % 3] = third;
    btMatrix3x3 basis(columns[0].x(), columns[1].x(), columns[2].x(), columns[0].y(), columns[1].y(),
                      columns[2].y(), columns[0].z(), columns[1].z(), columns[2].z());
    return btTransform(basis, ToBt(anchor));
}

// The library's own limits on what a number may be before it overflows in
// the solver.
float KitBounded(float value, float bound) { return std::clamp(value, -bound, bound); }

// The library compares impulses, not forces. A limit of 100 in a step of 0.02 is an impulse of 2,
// and the largest float stands for no limit at all.
float KitImpulseLimit(float force, float dt)
{
    return force >= FLT_MAX ? SIMD_INFINITY : force * dt;
}

// Angles of a rotation taken as x, then y, then z about the moving axes.
btVector3 KitEulerXYZ(const Quat& q)
{
    btQuaternion bq(q.x, q.y, q.z, q.w);
    // A quaternion of zeros cannot be normalized and is taken as no rotation.
    if (bq.length2() < 1e-12f)
        return btVector3(0, 0, 0);
    bq.normalize();
    const btMatrix3x3 m(bq);
    // Rounding can carry the matrix entry slightly past 1, where the arc sine has no value.
    const float sy = std::clamp(static_cast<float>(m[0][2]), -1.0f, 1.0f);
    return btVector3(std::atan2(-m[1][2], m[2][2]), std::asin(sy), std::atan2(-m[0][1], m[0][0]));
}
}  // namespace

// For a body the frame is stored relative to the body. For the world or a static actor
// BuildJoint() has already stored it in world space.
btTransform BulletJoint::WorldFrame(int side) const
{
    const auto* actor = static_cast<const BulletActor*>(desc.actors[side]);
    if (actor != nullptr && actor->body)
        return actor->body->getWorldTransform() * frames[side];
    return frames[side];
}

// The angle from the second frame's normal to the first's about the hinge axis, between -pi and
// pi. Frames that agree give 0, and turning the first actor by 30 degrees about the axis gives
// plus 30 degrees, here in radians.
float BulletJoint::getAngle() const
{
    if (desc.type != kJointRevolute)
        return 0.0f;
    // The frames' axis is their third column, the normal the first.
    const btTransform f0 = WorldFrame(0);
    const btTransform f1 = WorldFrame(1);
    const btVector3 n0 = f0.getBasis().getColumn(0);
    const btVector3 n1 = f1.getBasis().getColumn(0);
    const btVector3 b1 = f1.getBasis().getColumn(1);
    return std::atan2(n0.dot(b1), n0.dot(n1));
}

// Rebuilds the joint under the same pointer and id. Since BuildJoint() checks before it changes
// anything, a refused description leaves the joint working as it was. A broken joint comes back to
// life if the new one is accepted.
bool BulletJoint::loadFromDesc(const JointDesc& in)
{
    if (released || scene == nullptr)
        return false;
    return scene->BuildJoint(*this, in);
}

// Taken out of the world before it is destroyed, as the world keeps a plain pointer. Calling it
// for a joint without a constraint does nothing, which the release paths rely on.
void BulletScene::RemoveConstraint(BulletJoint& joint)
{
    if (!joint.constraint)
        return;
    m_World->removeConstraint(joint.constraint.get());
    joint.constraint.reset();
}

// Serves both createJoint() and loadFromDesc(). The refusals come first, and from
// RemoveConstraint() on the build does not fail.
bool BulletScene::BuildJoint(BulletJoint& joint, const JointDesc& desc)
{
    if (desc.type != kJointRevolute && desc.type != kJointDistance && desc.type != kJointD6)
    {
        KitError("Physics: a joint of an unknown kind is refused");
        return false;
    }
    if (!KitJointValuesUsable(desc))
    {
        KitError("Physics: a joint's values are not finite (or a break limit is negative); the joint is refused");
        return false;
    }
    BulletActor* actors[2] = {static_cast<BulletActor*>(desc.actors[0]), static_cast<BulletActor*>(desc.actors[1])};
    bool anyBody = false;
    for (BulletActor* a : actors)
    {
        if (a == nullptr)
            continue;
        // The first test keeps out an actor that is about to be freed, the second a body that
        // belongs to another world.
        if (a->released || a->scene != this)
        {
            KitError("Physics: a joint names an actor that is released or of another scene; the joint is refused");
            return false;
        }
        anyBody = anyBody || a->body != nullptr;
    }
    // Two fixed ends would leave the solver nothing to move.
    if (!anyBody)
    {
        KitError("Physics: a joint needs a dynamic actor; the joint is refused");
        return false;
    }
    if (actors[0] != nullptr && actors[0] == actors[1])
    {
        KitError("Physics: a joint cannot join an actor to itself; the joint is refused");
        return false;
    }
    if (desc.type == kJointDistance && !(desc.flags & kDistanceSpringEnabled))
    {
        KitError("Physics: a distance joint is simulated with its spring only; the joint is refused");
        return false;
    }

    RemoveConstraint(joint);
    joint.desc = desc;
    joint.state = kJointSimulating;
    // The hinge turns about its frames' third column; the six-axis joint
    // twists about the first.
    const int axisColumn = desc.type == kJointRevolute ? 2 : 0;
    btRigidBody* bodies[2];
    for (int i = 0; i < 2; ++i)
    {
        btTransform local = KitJointFrame(desc.localAnchor[i], desc.localAxis[i], desc.localNormal[i], axisColumn);
        if (actors[i] != nullptr && actors[i]->body)
        {
            bodies[i] = actors[i]->body.get();
            joint.frames[i] = local;
            // A sleeping body would not notice a new or changed joint until something else woke
            // it.
            bodies[i]->activate(true);
        }
        else
        {
            // The world, or a static actor: a frame in the world.
            bodies[i] = &btTypedConstraint::getFixedBody();
            // The static actor's pose is worked in when the joint is built, so the frame does not
            // follow a later move of that actor.
            joint.frames[i] = actors[i] != nullptr ? ToBt(actors[i]->pose) * local : local;
        }
    }

    if (desc.type == kJointDistance)
        return true;  // forces of its own, applied before each step

    if (desc.type == kJointRevolute)
    {
        auto hinge = std::make_unique<btHingeConstraint>(*bodies[0], *bodies[1], joint.frames[0], joint.frames[1]);
        if (desc.flags & kRevoluteLimitEnabled)
        {
            hinge->setLimit(desc.limitLow.value, desc.limitHigh.value, 0.9f, 0.3f,
                            1.0f - std::clamp(std::max(desc.limitLow.restitution, desc.limitHigh.restitution), 0.0f,
                                              1.0f) * 0.5f);
        }
        else
        {
            // The library takes a lower limit above the upper one as no limit. The six-axis joint
            // below uses the same convention for free axes.
            hinge->setLimit(1.0f, -1.0f);
        }
        joint.constraint = std::move(hinge);
    }
    else
    {
        auto d6 = std::make_unique<btGeneric6DofSpring2Constraint>(*bodies[0], *bodies[1], joint.frames[0],
                                                                   joint.frames[1], RO_XYZ);
        const int linear[3] = {desc.xMotion, desc.yMotion, desc.zMotion};
        for (int i = 0; i < 3; ++i)
        {
            // The linear limit is one distance to both sides: a value of 0.5 allows -0.5 to 0.5 on
            // each limited axis.
            const float v = std::fabs(desc.linearLimit.value);
            if (linear[i] == kMotionLocked)
                d6->setLimit(i, 0.0f, 0.0f);
            else if (linear[i] == kMotionLimited)
                d6->setLimit(i, -v, v);
            else
                d6->setLimit(i, 1.0f, -1.0f);
            d6->getTranslationalLimitMotor()->m_bounce[i] = desc.linearLimit.restitution;
        }
        const int angular[3] = {desc.twistMotion, desc.swing1Motion, desc.swing2Motion};
        const SoftLimitDesc* lows[3] = {&desc.twistLimitLow, &desc.swing1Limit, &desc.swing2Limit};
        for (int i = 0; i < 3; ++i)
        {
            // Twist has separate low and high values, while each swing has one value used to both
            // sides. Twist values given in the wrong order are sorted when the limit is set.
            float lo = i == 0 ? desc.twistLimitLow.value : -std::fabs(lows[i]->value);
            float hi = i == 0 ? desc.twistLimitHigh.value : std::fabs(lows[i]->value);
            if (angular[i] == kMotionLocked)
                d6->setLimit(3 + i, 0.0f, 0.0f);
            else if (angular[i] == kMotionLimited)
                d6->setLimit(3 + i, std::min(lo, hi), std::max(lo, hi));
            else
                d6->setLimit(3 + i, 1.0f, -1.0f);
            d6->getRotationalLimitMotor(i)->m_bounce = lows[i]->restitution;
        }
        // Drives: a position drive is a spring towards the target, a
        // velocity drive a motor.
        const DriveDesc* linearDrives[3] = {&desc.xDrive, &desc.yDrive, &desc.zDrive};
        const float positions[3] = {desc.drivePosition.x, desc.drivePosition.y, desc.drivePosition.z};
        const float velocities[3] = {desc.driveLinearVelocity.x, desc.driveLinearVelocity.y,
                                     desc.driveLinearVelocity.z};
        // With the slerp drive on, one description drives the three turning axes in place of the
        // separate twist and swing ones.
        const bool slerp = (desc.flags & kD6SlerpDrive) != 0;
        const DriveDesc* angularDrives[3] = {slerp ? &desc.slerpDrive : &desc.twistDrive,
                                             slerp ? &desc.slerpDrive : &desc.swingDrive,
                                             slerp ? &desc.slerpDrive : &desc.swingDrive};
        const btVector3 targetAngles = KitEulerXYZ(desc.driveOrientation);
        const float angularVelocities[3] = {desc.driveAngularVelocity.x, desc.driveAngularVelocity.y,
                                            desc.driveAngularVelocity.z};
        for (int i = 0; i < 6; ++i)
        {
            const DriveDesc& drive = i < 3 ? *linearDrives[i] : *angularDrives[i - 3];
            // A drive may be of both types at once, and then the axis gets a spring as well as a
            // motor. A position drive with no stiffness is left out.
            if ((drive.driveType & kDrivePosition) && drive.spring > 0.0f)
            {
                d6->enableSpring(i, true);
                d6->setStiffness(i, drive.spring);
                d6->setDamping(i, drive.damping);
                d6->setEquilibriumPoint(i, i < 3 ? positions[i] : static_cast<float>(targetAngles[i - 3]));
            }
            if (drive.driveType & kDriveVelocity)
            {
                d6->enableMotor(i, true);
                // Speeds and forces are capped at very large finite numbers, since an unlimited
                // drive is described by the largest float or infinity.
                d6->setTargetVelocity(i, KitBounded(i < 3 ? velocities[i] : angularVelocities[i - 3], 1e6f));
                d6->setMaxMotorForce(i, std::min(drive.forceLimit, 1e12f));
            }
        }
        joint.constraint = std::move(d6);
    }
    // FindBrokenJoints() reads the impulse a joint applied, which the library keeps available when
    // feedback is on.
    joint.constraint->enableFeedback(true);
    joint.constraint->setUserConstraintPtr(&joint);
    // The second argument turns collision between the two joined bodies off, so it is true when
    // the description does not ask for that collision.
    m_World->addConstraint(joint.constraint.get(), (desc.jointFlags & kJointCollisionEnabled) == 0);
    return true;
}

// Returns null if the description is refused, and no id is used up then. The scene owns the joint
// until releaseJoint().
Joint* BulletScene::createJoint(const JointDesc& desc)
{
    auto joint = std::make_unique<BulletJoint>();
    joint->scene = this;
    if (!BuildJoint(*joint, desc))
        return nullptr;
    joint->userData = desc.userData;
    joint->id = m_NextId++;
    m_Joints.push_back(std::move(joint));
    return m_Joints.back().get();
}

void BulletScene::releaseJoint(Joint& joint)
{
    auto& j = static_cast<BulletJoint&>(joint);
    if (j.released)
        return;
    j.released = true;
    // The constraint goes at once, even during a delivery, so the bodies are free while the joint
    // object waits for its turn.
    RemoveConstraint(j);
    if (m_Delivering)
        m_ReleaseJointsLater.push_back(&j);
    else
        ReleaseJointNow(j);
}

void BulletScene::ReleaseJointNow(BulletJoint& joint)
{
    RemoveConstraint(joint);
    auto it = std::find_if(m_Joints.begin(), m_Joints.end(), [&](const auto& p) { return p.get() == &joint; });
    if (it != m_Joints.end())
        m_Joints.erase(it);
}

// Joints waiting to be freed are not counted; broken ones still are.
int BulletScene::getNbJoints() const
{
    int count = 0;
    for (const auto& j : m_Joints)
        count += j->released ? 0 : 1;
    return count;
}

void BulletScene::PrepareJoints(float dt)
{
    for (auto& j : m_Joints)
    {
        if (j->released || j->state != kJointSimulating)
            continue;
        // Distance joints have no constraint in the library and go straight on to the forces.
        if (j->constraint)
        {
            // One limit for the library: the smaller of force and torque.
            j->constraint->setBreakingImpulseThreshold(
                KitImpulseLimit(std::min(j->desc.maxForce, j->desc.maxTorque), dt));
            // The motor and the break limit are impulses per step, so they are set again for the
            // dt of each step. A motor force of 50 in a step of 0.02 becomes an impulse of 1.
            if (j->desc.type == kJointRevolute)
            {
                auto* hinge = static_cast<btHingeConstraint*>(j->constraint.get());
                const bool motor = (j->desc.flags & kRevoluteMotorEnabled) != 0;
                hinge->enableAngularMotor(motor, KitBounded(j->desc.motor.velTarget, 1e6f),
                                          std::min(j->desc.motor.maxForce, 1e12f) * dt);
            }
        }
        ApplyJointForces(*j, dt);
    }
}

// Adds the forces that the kit computes itself: the spring of a revolute joint and the whole of a
// distance joint. Both are applied in opposite directions to the two sides, so that the pair as a
// whole gains no momentum.
void BulletScene::ApplyJointForces(BulletJoint& joint, float dt)
{
    const JointDesc& d = joint.desc;
    btRigidBody* bodies[2] = {nullptr, nullptr};
    for (int i = 0; i < 2; ++i)
    {
        auto* a = static_cast<BulletActor*>(d.actors[i]);
        // Kinematic bodies are not pushed, but their velocities still count in the damping below.
        if (a != nullptr && a->body && !(a->bodyFlags & kBodyKinematic))
            bodies[i] = a->body.get();
    }
    if (d.type == kJointRevolute && (d.flags & kRevoluteSpringEnabled) && d.spring.spring != 0.0f)
    {
        const btVector3 axis = joint.WorldFrame(0).getBasis().getColumn(2);
        btVector3 w(0, 0, 0);
        for (int i = 0; i < 2; ++i)
        {
            // The first body's spin less the second's, in the same sense as getAngle(), so the
            // damper opposes the change of that angle.
            auto* a = static_cast<BulletActor*>(d.actors[i]);
            if (a != nullptr && a->body)
                w += (i == 0 ? 1.0f : -1.0f) * a->body->getAngularVelocity();
        }
        // With a spring of 10, a target of 0.5, an angle of 0.2, a damper of 1 and a relative spin
        // of 0.4 about the axis, the torque is 10 * 0.3 - 0.4 = 2.6 on the first body and the
        // reverse on the second.
        const float torque = d.spring.spring * (d.spring.targetValue - joint.getAngle()) - d.spring.damper * w.dot(axis);
        if (bodies[0])
            bodies[0]->applyTorque(axis * torque);
        if (bodies[1])
            bodies[1]->applyTorque(-axis * torque);
        return;
    }
    if (d.type != kJointDistance)
        return;
    const btVector3 p0 = joint.WorldFrame(0).getOrigin();
    const btVector3 p1 = joint.WorldFrame(1).getOrigin();
    const btVector3 gap = p1 - p0;
    const float distance = gap.length();
    float stretch = 0.0f;
    // Between the limits the joint is slack. With a maximum of 2 and a distance of 2.5 the stretch
    // is 0.5, which pulls; with a minimum of 1 and a distance of 0.4 it is -0.6, which pushes.
    if ((d.flags & kDistanceMaxEnabled) && distance > d.maxDistance)
        stretch = distance - d.maxDistance;
    else if ((d.flags & kDistanceMinEnabled) && distance < d.minDistance)
        stretch = distance - d.minDistance;
    // Anchors that coincide give no direction to push along, so no force is applied in that step.
    if (stretch == 0.0f || distance < 1e-6f)
        return;
    const btVector3 dir = gap / distance;
    btVector3 v0(0, 0, 0), v1(0, 0, 0);
    for (int i = 0; i < 2; ++i)
    {
        auto* a = static_cast<BulletActor*>(d.actors[i]);
        if (a == nullptr || !a->body)
            continue;
        // The velocity is that of the anchor, spin included, and not that of the body's centre.
        // The library wants the arm from the centre of mass.
        const btVector3 at = (i == 0 ? p0 : p1) - a->body->getCenterOfMassPosition();
        (i == 0 ? v0 : v1) = a->body->getVelocityInLocalPoint(at);
    }
    // Positive pulls the anchors together.
    const float force = d.spring.spring * stretch + d.spring.damper * (v1 - v0).dot(dir);
    // A distance joint has no constraint for the library to break, so the limit is tested here.
    // The force that broke it is not applied.
    if (std::fabs(force) > d.maxForce)
    {
        joint.state = kJointBroken;
        m_PendingBreaks.push_back({joint.id, std::fabs(force)});
        return;
    }
    (void)dt;
    for (int i = 0; i < 2; ++i)
    {
        if (!bodies[i])
            continue;
        const btVector3 at = (i == 0 ? p0 : p1) - bodies[i]->getCenterOfMassPosition();
        // The direction leads from the first anchor to the second, so a positive force moves the
        // first body towards the second.
        bodies[i]->applyForce((i == 0 ? 1.0f : -1.0f) * force * dir, at);
        bodies[i]->activate(true);
    }
}

void BulletScene::FindBrokenJoints(float dt)
{
    for (auto& j : m_Joints)
    {
        // A constraint that the library disabled while the joint counts as simulating is one that
        // has just broken.
        if (j->released || j->state != kJointSimulating || !j->constraint || j->constraint->isEnabled())
            continue;
        j->state = kJointBroken;
        // The library stops a row at its threshold; the break is at least
        // the limit it passed.
        const float measured = dt > 0.0f ? std::fabs(j->constraint->getAppliedImpulse()) / dt : 0.0f;
        // The measured force can fall short of the limit, and a report below the limit would look
        // like a break without a cause.
        const float force = std::max(measured, std::min(j->desc.maxForce, j->desc.maxTorque));
        RemoveConstraint(*j);
        // Stored rather than reported, as the step is still being finished; fetchResults() tells
        // the receiver.
        m_PendingBreaks.push_back({j->id, force});
    }
}


// --- sweeps ----------------------------------------------------------------

struct KitSweepCallback : btCollisionWorld::ClosestConvexResultCallback
{
    KitSweepCallback(const btVector3& from, const btVector3& to) : ClosestConvexResultCallback(from, to) {}
    uint32_t groupMask = 0;
    const Actor* ignore = nullptr;
    BulletShape* shape = nullptr;

    bool needsCollision(btBroadphaseProxy* proxy) const override
    {
        auto* object = static_cast<btCollisionObject*>(proxy->m_clientObject);
        auto* owner = static_cast<BulletActor*>(object->getUserPointer());
        // Passes over the actor that does the sweeping, which would otherwise meet its own shapes
        // at the start, and objects without a contact response.
        if (owner == nullptr || owner->released || owner == ignore || !object->hasContactResponse())
            return false;
        return true;
    }

    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override
    {
        auto* owner = static_cast<const BulletActor*>(r.m_hitCollisionObject->getUserPointer());
        const int child = owner != nullptr && owner->body && r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        BulletShape* s = KitShapeOf(r.m_hitCollisionObject, child);
        if (s == nullptr || s->IsTrigger() || s->group > 31 || ((groupMask >> s->group) & 1u) == 0)
            return m_closestHitFraction;
        // Reached for wanted hits alone, so the shape kept below belongs to the closest fraction
        // kept by the base class.
        const btScalar fraction = ClosestConvexResultCallback::addSingleResult(r, normalInWorldSpace);
        shape = s;
        return fraction;
    }
};

// Moves an upright capsule along motion and gives the first shape it meets. The height is the
// straight part without the caps. False means a free path or unusable values, and hit is then left
// alone.
bool BulletScene::sweepCapsule(const Vec3& centre, float radius, float height, const Vec3& motion,
                               uint32_t groupMask, const Actor* ignore, RaycastHit& hit)
{
    if (!KitFinite(centre) || !KitFinite(motion) || !std::isfinite(radius) || !std::isfinite(height) ||
        !(radius > 0.0f) || height < 0.0f)
        return false;
    const btVector3 m = ToBt(motion);
    const float length = m.length();
    // A motion of almost no length has no direction to sweep or to judge the normal by, and counts
    // as a free path.
    if (length < 1e-7f)
        return false;
    btCapsuleShape capsule(radius, height);
    const btVector3 from = ToBt(centre);
    const btVector3 to = from + m;
    KitSweepCallback callback(from, to);
    callback.groupMask = groupMask;
    callback.ignore = ignore;
    // Both ends have no rotation, so the capsule stands along the world's y axis throughout.
    m_World->convexSweepTest(&capsule, btTransform(btQuaternion::getIdentity(), from),
                             btTransform(btQuaternion::getIdentity(), to), callback, 0.0f);
    if (!callback.hasHit() || callback.shape == nullptr)
        return false;
    hit = RaycastHit{};
    hit.shape = callback.shape;
    hit.worldImpact = FromBt(callback.m_hitPointWorld);
    // Copied, since it may be turned round before it is stored.
    btVector3 normal = callback.m_hitNormalWorld;
    // The normal points back against the motion.
    if (normal.dot(m) > 0.0f)
        normal = -normal;
    hit.worldNormal = FromBt(normal.length2() > 0.0f ? normal.normalized() : normal);
    // The fraction is of the whole motion, so this is how far the capsule's centre travels before
    // it touches.
    hit.distance = callback.m_closestHitFraction * length;
    return true;
}

// --- wheels ----------------------------------------------------------------

struct KitWheelRayCallback : btCollisionWorld::ClosestRayResultCallback
{
    KitWheelRayCallback(const btVector3& from, const btVector3& to) : ClosestRayResultCallback(from, to) {}
    const BulletShape* wheel = nullptr;
    const BulletScene* scene = nullptr;

    bool needsCollision(btBroadphaseProxy* proxy) const override
    {
        auto* object = static_cast<btCollisionObject*>(proxy->m_clientObject);
        auto* owner = static_cast<BulletActor*>(object->getUserPointer());
        // A wheel does not stand on its own body or on an object without a contact response.
        return owner != nullptr && !owner->released && owner != wheel->actor && object->hasContactResponse();
    }

    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override
    {
        auto* owner = static_cast<const BulletActor*>(r.m_collisionObject->getUserPointer());
        const int child = owner != nullptr && owner->body && r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        const BulletShape* s = KitShapeOf(r.m_collisionObject, child);
        // The scene's groups are asked for the wheel's shape itself, so a wheel may roll over
        // things its body would hit.
        if (s == nullptr || s->IsTrigger() || !scene->ShapesCollide(*wheel, *s))
            return m_closestHitFraction;
        return ClosestRayResultCallback::addSingleResult(r, normalInWorldSpace);
    }
};

// Treats each wheel as a ray down from its mounting. The spring force is computed from how much
// shorter the ray is than its full reach, and a sideways grip is added where it meets the ground.
// Wheels have no volume in the library, so these forces are what carries the body.
void BulletScene::ApplyWheelForces(float dt)
{
    for (auto& actor : m_Actors)
    {
        if (actor->released || !actor->body || (actor->bodyFlags & kBodyKinematic))
            continue;
        int wheels = 0;
        // The number is needed beforehand, because the sideways grip is shared between the wheels.
        for (auto& s : actor->shapes)
            wheels += s->type == kShapeWheel ? 1 : 0;
        if (wheels == 0)
            continue;
        btRigidBody& body = *actor->body;
        for (auto& s : actor->shapes)
        {
            if (s->type != kShapeWheel)
                continue;
            const btTransform pose = body.getWorldTransform() * ToBt(s->localPose);
            const btVector3 up = pose.getBasis().getColumn(1).normalized();
            const float reach = s->wheel.suspensionTravel + s->wheelRadius;
            const btVector3 from = pose.getOrigin();
            // The ray covers the full travel and the radius, so its end is where the wheel's
            // lowest point would be with the spring fully out.
            const btVector3 to = from - up * reach;
            KitWheelRayCallback ray(from, to);
            ray.wheel = s.get();
            ray.scene = this;
            ray.m_flags |= kKitRayFlags;
            m_World->rayTest(from, to, ray);
            if (!ray.hasHit())
            {
                // A negative value marks a wheel in the air. At its next contact no compression
                // speed is taken from it, which would otherwise give a jolt from the damper.
                s->lastCompression = -1.0f;
                continue;
            }
            const float distance = ray.m_closestHitFraction * reach;
            // With a travel of 0.3 and a radius of 0.4 the reach is 0.7, and a hit at 0.6
            // compresses the spring by 0.1. The clamp holds when the ground comes nearer than the
            // travel allows.
            const float compression = std::clamp(reach - distance, 0.0f, s->wheel.suspensionTravel);
            const float speed = s->lastCompression >= 0.0f ? (compression - s->lastCompression) / dt : 0.0f;
            s->lastCompression = compression;
            const SpringDesc& spring = s->wheel.suspension;
            // The target is a share of the travel at which the spring gives no force: 0 puts it at
            // full extension and 1 at full compression.
            const float rest = std::clamp(spring.targetValue, 0.0f, 1.0f) * s->wheel.suspensionTravel;
            // Kept from going negative, so that a spring stretching quickly does not pull the body
            // to the ground. A spring of 20000 and a damper of 1000, compressed by 0.1 at a speed
            // of 0.2 from a rest of 0, give 2000 + 200 = 2200.
            const float load = std::max(spring.spring * (compression - rest) + spring.damper * speed, 0.0f);
            const btVector3 contact = ray.m_hitPointWorld;
            const btVector3 arm = contact - body.getCenterOfMassPosition();
            body.applyForce(up * load, arm);

            // Sideways grip against the slip speed across the wheel, never
            // more than stops that slip within the step.
            const btVector3 normal = ray.m_hitNormalWorld.normalized();
            btVector3 side = pose.getBasis().getColumn(0);
            // The wheel's sideways axis is laid into the ground's plane, so that grip on a slope
            // does not lift or press the body.
            side -= normal * normal.dot(side);
            // A wheel lying flat on its side has no sideways direction along the ground; it keeps
            // its spring force but gets no grip.
            if (side.length2() < 1e-8f)
                continue;
            side.normalize();
            const float slip = body.getVelocityInLocalPoint(arm).dot(side);
            // Applied level with the centre of mass, so that grip does not
            // roll the body over; the most that stops the slip there, shared
            // by the wheels.
            const btVector3 level = arm - up * arm.dot(up);
            const float denominator = body.computeImpulseDenominator(body.getCenterOfMassPosition() + level, side);
            // The denominator says how much speed a unit impulse gives at that point. A larger
            // force would turn the slip round within the step and make the body shake from side to
            // side.
            const float stop = denominator > 0.0f
                                   ? std::fabs(slip) / (denominator * dt * static_cast<float>(wheels))
                                   : 0.0f;
            const float grip = std::min(s->wheel.lateral.Evaluate(slip), stop);
            // Directed against the slip, whichever way it goes.
            body.applyForce(side * (slip > 0.0f ? -grip : grip), level);
            body.activate(true);
        }
    }
}

// --- body operations -------------------------------------------------------

void BulletActor::ApplyMassAndFlags()
{
    // Brings the library's body into line with bodyFlags and mass. It is called after any change
    // to either, and a static actor has nothing to set.
    if (!body)
        return;
    int flags = body->getCollisionFlags();
    if (bodyFlags & kBodyKinematic)
    {
        flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
        // The library treats a mass of 0 as immovable. The actor's own mass value is kept for when
        // the body is simulated again.
        body->setMassProps(0.0f, btVector3(0, 0, 0));
        // A kinematic body is kept awake, since it is moved from outside and the library would
        // otherwise let it fall asleep.
        body->setActivationState(DISABLE_DEACTIVATION);
    }
    else
    {
        flags &= ~btCollisionObject::CF_KINEMATIC_OBJECT;
        btVector3 inertia(0, 0, 0);
        // The inertia has to be worked out from the real mass, as a time as a kinematic body has
        // set it to zero.
        compound->calculateLocalInertia(mass, inertia);
        body->setMassProps(mass, inertia);
        body->forceActivationState(ACTIVE_TAG);
    }
    body->setCollisionFlags(flags);
    const btVector3 g = (bodyFlags & kBodyDisableGravity) ? btVector3(0, 0, 0) : ToBt(scene->getGravity());
    // The flag keeps the body out when the world's gravity is set anew; the gravity given below is
    // what acts on it now.
    body->setFlags((bodyFlags & kBodyDisableGravity) ? (body->getFlags() | BT_DISABLE_WORLD_GRAVITY)
                                                     : (body->getFlags() & ~BT_DISABLE_WORLD_GRAVITY));
    body->setGravity(g);
    ApplyFrozenAxes();
    // The world inertia is derived from the mass properties and the rotation, so it is refreshed
    // here for forces applied before the next step.
    body->updateInertiaTensor();
}

// Turns the six frozen-axis flags into factors of 0 or 1 for the library. Works on world axes and
// does not wake the body.
void BulletActor::ApplyFrozenAxes()
{
    auto free = [&](uint32_t flag) {
        return (bodyFlags & flag) != 0 ? 0.0f : 1.0f;
    };
    const btVector3 linear(free(kBodyFrozenPosX), free(kBodyFrozenPosY), free(kBodyFrozenPosZ));
    const btVector3 angular(free(kBodyFrozenRotX), free(kBodyFrozenRotY), free(kBodyFrozenRotZ));
    body->setLinearFactor(linear);
    body->setAngularFactor(angular);
    // The library only filters what is added to the velocities: what a body
    // has along an axis it is frozen on stops here.
    body->setLinearVelocity(body->getLinearVelocity() * linear);
    body->setAngularVelocity(body->getAngularVelocity() * angular);
}

// Places the actor at once, without a sweep along the way. A body keeps its velocities and is
// woken; a static actor has each of its objects moved.
bool BulletActor::setGlobalPose(const Pose& p)
{
    if (!KitFinite(p))
    {
        KitError("Physics: an actor's new pose is not finite; the pose is left as it was");
        return false;
    }
    const btTransform t = ToBt(p);
    if (body)
    {
        body->setWorldTransform(t);
        // The library's box of a moving body spans its pose before the step
        // too: left there, a teleported body's box would cover the whole
        // jump and pair it with everything on the way for a step.
        body->setInterpolationWorldTransform(t);
        // Brought along so that the motion state does not hold the place the body was taken from.
        if (motion)
            motion->setWorldTransform(t);
        body->activate(true);
        // As for static shapes: queries before the next step find it here.
        if (scene != nullptr && body->getBroadphaseHandle())
            scene->ApplyMove(body.get());
    }
    else
    {
        // Kept for static actors, whose pose cannot be read back from a body; joints made later
        // use it.
        pose = p;
        for (auto& s : shapes)
        {
            s->object->setWorldTransform(t * s->LibraryLocalTransform());
            if (scene != nullptr)
                scene->ApplyMove(s->object.get());
        }
    }
    return true;
}

// Accepted for a kinematic body too, where it is remembered and takes effect once the body is
// simulated. The check may have lowered the value, so the checked one is stored.
bool BulletActor::setMass(float m)
{
    if (!body || !KitCheckMass(m))
        return false;
    mass = m;
    ApplyMassAndFlags();
    return true;
}

bool BulletActor::setLinearVelocity(const Vec3& v)
{
    if (!body)
        return false;
    if (!KitFinite(v))
    {
        KitError("Physics: a body's velocity is not finite; it is left as it was");
        return false;
    }
    // The factor holds 0 for frozen axes, so a velocity set from outside cannot move the body
    // along them.
    body->setLinearVelocity(ToBt(v) * body->getLinearFactor());
    body->activate(true);
    return true;
}

bool BulletActor::setAngularVelocity(const Vec3& v)
{
    if (!body)
        return false;
    if (!KitFinite(v))
    {
        KitError("Physics: a body's angular velocity is not finite; it is left as it was");
        return false;
    }
    // Masked like the linear velocity, with the factors for the turning axes.
    body->setAngularVelocity(ToBt(v) * body->getAngularFactor());
    body->activate(true);
    return true;
}

// The common gate for forces and torques. A static actor or a kinematic body is refused without a
// message, as it cannot be pushed; a value that is not finite is reported under the name given in
// what.
bool BulletActor::AcceptsPush(const Vec3& value, const char* what) const
{
    if (!body || (bodyFlags & kBodyKinematic))
        return false;
    if (!KitFinite(value))
    {
        KitError(std::string("Physics: a ") + what + " is not finite; it is ignored");
        return false;
    }
    return true;
}

// Acts at the centre of mass, so it causes no spin. The mode says whether the value is a force
// over the step, an impulse, a change of speed or an acceleration.
bool BulletActor::addForce(const Vec3& force, ForceMode mode)
{
    if (!AcceptsPush(force, "force"))
        return false;
    const btVector3 f = ToBt(force);
    switch (mode)
    {
    case kForce:
        body->applyCentralForce(f);
        break;
    case kImpulse:
        body->applyCentralImpulse(f);
        break;
    case kVelocityChange:
        body->setLinearVelocity(body->getLinearVelocity() + f);
        break;
    case kAcceleration:
        // Multiplying by the mass makes the result the same for light and heavy bodies.
        body->applyCentralForce(f * mass);
        break;
    }
    body->activate(true);
    return true;
}

bool BulletActor::addTorque(const Vec3& torque, ForceMode mode)
{
    if (!AcceptsPush(torque, "torque"))
        return false;
    const btVector3 t = ToBt(torque);
    switch (mode)
    {
    case kForce:
        body->applyTorque(t);
        break;
    case kImpulse:
        body->applyTorqueImpulse(t);
        break;
    case kVelocityChange:
        body->setAngularVelocity(body->getAngularVelocity() + t);
        break;
    case kAcceleration:
        // The tensor plays the part that mass has for a straight push. The library keeps the
        // inverse in world space, so it is inverted again: a given acceleration then turns any
        // body alike.
        body->applyTorque(body->getInvInertiaTensorWorld().inverse() * t);
        break;
    }
    body->activate(true);
    return true;
}

// The library sets both dampings in one call, so the other one is read back and passed along. A
// value that is not finite is ignored without a message.
void BulletActor::setLinearDamping(float d)
{
    if (body && std::isfinite(d))
        body->setDamping(std::clamp(d, 0.0f, 1.0f), body->getAngularDamping());
}

void BulletActor::setAngularDamping(float d)
{
    if (body && std::isfinite(d))
        body->setDamping(body->getLinearDamping(), std::clamp(d, 0.0f, 1.0f));
}

// Replaces the whole set of flags. A change of the kinematic or gravity flag goes through
// ApplyMassAndFlags(), which also wakes the body.
void BulletActor::setBodyFlags(uint32_t flags)
{
    constexpr uint32_t kFrozen =
        kBodyFrozenPosX | kBodyFrozenPosY | kBodyFrozenPosZ | kBodyFrozenRotX | kBodyFrozenRotY | kBodyFrozenRotZ;
    // The exclusive or leaves the bits that changed, and masking the frozen ones off shows whether
    // anything else did.
    const bool onlyFrozenAxes = ((flags ^ bodyFlags) & ~kFrozen) == 0;
    // Stored before the calls below, which read the flags from the actor.
    bodyFlags = flags;
    // Freezing or releasing an axis alone wakes nothing.
    if (onlyFrozenAxes && body)
        ApplyFrozenAxes();
    else
        ApplyMassAndFlags();
}

// Pairs were accepted under the old group, so the scene is told to look at them again. For a body
// this concerns its whole object, whose groups are those of its shapes together.
void BulletShape::setGroup(uint16_t g)
{
    group = g;
    btCollisionObject* object = actor->body ? static_cast<btCollisionObject*>(actor->body.get()) : this->object.get();
    if (object && object->getBroadphaseHandle())
        actor->scene->ApplyGroupChange(object);
}
}  // namespace Backend

// Evaluate() divides by extremumSlip and by the distance between the two slips, so the order
// tested here keeps both above zero. A stiffness of 0 is allowed and gives a tire without grip.
bool TireFunctionDesc::IsValid() const
{
    return std::isfinite(extremumSlip) && std::isfinite(extremumValue) && std::isfinite(asymptoteSlip) &&
           std::isfinite(asymptoteValue) && std::isfinite(stiffnessFactor) && extremumSlip > 0.0f &&
           extremumSlip < asymptoteSlip && extremumValue > 0.0f && asymptoteValue > 0.0f && stiffnessFactor >= 0.0f;
}

// Gives the grip for a slip, the same for both signs; the caller chooses the direction. It needs
// values that pass IsValid().
float TireFunctionDesc::Evaluate(float slip) const
{
    const float s = std::fabs(slip);
    // Holds for slips at or beyond the asymptote, where neither branch below applies.
    float value = asymptoteValue;
    if (s < extremumSlip)
    {
        // Rising with the slope flattening out at the extremum.
        const float t = s / extremumSlip;
        // A parabola that starts at 0 and is level at the extremum. With an extremum of 2 at a
        // slip of 1, half that slip gives 2 * 0.5 * 1.5 = 1.5.
        value = extremumValue * t * (2.0f - t);
    }
    else if (s < asymptoteSlip)
    {
        // A smooth step from the extremum to the asymptote, level at both ends, so the curve has
        // no kink where the pieces join. From 2 at slip 1 to 1 at slip 2, a slip of 1.5 gives 2 -
        // 0.25 * 2 = 1.5.
        const float u = (s - extremumSlip) / (asymptoteSlip - extremumSlip);
        value = extremumValue + (asymptoteValue - extremumValue) * u * u * (3.0f - 2.0f * u);
    }
    return value * stiffnessFactor;
}

// Starts from the description's own defaults and sets what differs by kind, so a caller fills in
// just the rest.
JointDesc MakeJointDesc(JointType type)
{
    JointDesc desc;
    desc.type = type;
    if (type == kJointRevolute)
        desc.projectionDistance = 1.0f;
    return desc;
}

// Hands the backend's scene out through the public interface. The caller owns it, and destroying
// it frees the actors and joints that are still in it.
std::unique_ptr<Scene> CreateScene(const SceneDesc& desc)
{
    return std::make_unique<Backend::BulletScene>(desc);
}
}  // namespace PhysicsKit
