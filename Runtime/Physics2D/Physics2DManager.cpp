// The 2D world state and Physics2DManager: creation and rebuilding of the
// world, the fixed step with the write-back to transforms, and the ray,
// segment and point queries.
//
// Sections: world state; rigidbody registry; fixed step; queries.
#include "Runtime/Physics2D/Physics2DManager.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <vector>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Geometry/Intersection.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Physics2D/Collider2D.h"
#include "Runtime/Physics2D/Physics2DSettings.h"
#include "Runtime/Physics2D/Rigidbody2D.h"

namespace
{
// ---- world state ----

struct Physics2DState
{
    b2World* world = nullptr;
    Physics2DManager* manager = nullptr;
    b2Body* groundBody = nullptr;
    // The world keeps raw pointers to the listener and the filter. Living beside it in this state,
    // they outlast each world and serve the next one.
    CollisionListener2D contactListener;
    ContactFilter2D contactFilter;

    // Any earlier world must already be destroyed, as the pointers are simply overwritten.
    void CreateWorld(const b2Vec2& gravity)
    {
        world = new b2World(gravity);
        // The library would put islands to sleep with the tolerances it was
        // built with; the engine does it with the settings' (after each step).
        world->SetAllowSleeping(false);
        world->SetContactListener(&contactListener);
        world->SetContactFilter(&contactFilter);
        // A default definition gives a static body at the origin. Joints with no connected
        // rigidbody attach to it, and it counts as one in GetBodyCount.
        b2BodyDef ground;
        groundBody = world->CreateBody(&ground);
    }

    void DestroyWorld()
    {
        if (world == nullptr)
            return;
        world->DestroyBody(groundBody);
        delete world;
        // The sensor pairs hold fixture pointers that died with the world. They are dropped
        // without being ended, since ending them would touch those fixtures.
        contactListener.ForgetAllSensorPairs();
        world = nullptr;
        groundBody = nullptr;
    }
};

Physics2DState gPhysics2DState;

void Physics2DUpdateSlot()
{
    if (gPhysics2DState.manager != nullptr)
        gPhysics2DState.manager->DynamicUpdate();
}

void Physics2DFixedUpdateSlot()
{
    if (gPhysics2DState.manager != nullptr)
        gPhysics2DState.manager->FixedUpdate();
}

bool IsFiniteVector2D(const b2Vec2& v) { return std::isfinite(v.x) && std::isfinite(v.y); }

Transform* TransformOfComponent2D(const Vexel::Component& component)
{
    return component.GetGameObjectPtr() != nullptr
               ? static_cast<Transform*>(component.GetGameObject().QueryComponentTransform())
               : nullptr;
}

// Takes radians and builds the quaternion from the half angle: a quarter turn gives z and w of
// about 0.707 each.
Quaternionf RotationZ2D(float angle) { return Quaternionf(0.f, 0.f, std::sin(angle * 0.5f), std::cos(angle * 0.5f)); }

// Puts resting islands to sleep as Box2D's step would, with the settings'
// sleep values: an island is the awake bodies joined by touching solid
// contacts and by joints (not through static bodies); each of its moving
// bodies that may sleep and turns and moves slower than the tolerances
// rests one step longer, any other restarts its rest, and once the island's
// shortest rest reaches the time to sleep, all of it sleeps.
void SleepRestingIslands2D(b2World& world, float step)
{
    const Box2DTuning& tuning = GetBox2DTuning();
    // The tolerances are squared so that speeds can be compared without a square root.
    const float linear = tuning.linearSleepTolerance * tuning.linearSleepTolerance;
    const float angular = tuning.angularSleepTolerance * tuning.angularSleepTolerance;
    // Each rigidbody is marked with the walk's number once an island took
    // it; the scratch lists live on between steps (the main thread's only).
    static uint32_t walk = 0;
    static std::vector<b2Body*> stack, island;
    // A new number makes every mark from earlier steps stale at once, so no pass is needed to
    // clear them.
    ++walk;
    for (b2Body* seed = world.GetBodyList(); seed != nullptr; seed = seed->GetNext())
    {
        Rigidbody2D* owner = Box2DAdapter::GetRigidbody(seed);
        // A sleeping body's rest starts over, so that once woken it must rest the full time again
        // before it can sleep.
        if (owner != nullptr && !seed->IsAwake())
            owner->SetRestTime(0.f);
        // Each island is entered through the first of its bodies that the list reaches; the others
        // then carry this walk's number and are skipped as seeds.
        if (owner == nullptr || seed->GetType() == b2_staticBody || !seed->IsAwake() ||
            !Box2DAdapter::IsActive(seed) || owner->GetIslandWalk() == walk)
            continue;
        island.clear();
        stack.assign(1, seed);
        owner->SetIslandWalk(walk);
        // A moving body the engine does not own (none is made so) keeps
        // its island awake.
        bool mayRest = true;
        while (!stack.empty())
        {
            b2Body* body = stack.back();
            stack.pop_back();
            island.push_back(body);
            // Static bodies are passed over so that they don't link what rests on them: two
            // separate crates on one floor form two islands, and one can sleep while the other
            // still moves.
            auto join = [&](b2Body* other) {
                if (other->GetType() == b2_staticBody || !Box2DAdapter::IsActive(other))
                    return;
                Rigidbody2D* rigidbody = Box2DAdapter::GetRigidbody(other);
                if (rigidbody == nullptr)
                {
                    mayRest = false;
                    return;
                }
                if (rigidbody->GetIslandWalk() == walk)
                    return;
                // Marked when pushed rather than when popped, so a body reached by several
                // contacts or joints enters the island once and cycles end.
                rigidbody->SetIslandWalk(walk);
                stack.push_back(other);
            };
            for (b2ContactEdge* edge = body->GetContactList(); edge != nullptr; edge = edge->next)
            {
                const b2Contact* contact = edge->contact;
                // Box2D keeps a contact for fixtures whose bounding boxes merely overlap, so
                // touching is tested as well. Sensors exert no force and therefore do not tie
                // bodies together.
                if (contact->IsEnabled() && contact->IsTouching() && !contact->GetFixtureA()->IsSensor() &&
                    !contact->GetFixtureB()->IsSensor())
                    join(edge->other);
            }
            for (b2JointEdge* edge = body->GetJointList(); edge != nullptr; edge = edge->next)
                join(edge->other);
        }
        // Starting at 0 blocks sleep for any positive time to sleep, because the minimum below can
        // only lower the value.
        float shortest = mayRest ? FLT_MAX : 0.f;
        for (b2Body* body : island)
        {
            Rigidbody2D* rigidbody = Box2DAdapter::GetRigidbody(body);
            const b2Vec2 v = body->GetLinearVelocity();
            const float w = body->GetAngularVelocity();
            // One restless body holds the whole island awake, but the loop goes on so that the
            // other bodies still gain their rest time.
            if (!body->IsSleepingAllowed() || w * w > angular || b2Dot(v, v) > linear)
            {
                rigidbody->SetRestTime(0.f);
                shortest = 0.f;
                continue;
            }
            rigidbody->SetRestTime(rigidbody->GetRestTime() + step);
            // With steps of 0.02 and a time to sleep of 0.5, a body needs about 25 quiet steps. If
            // one body has rested 0.6 and its neighbour 0.3, the island stays awake, because 0.3
            // decides.
            shortest = std::min(shortest, rigidbody->GetRestTime());
        }
        // The island sleeps as a whole: a body put to sleep alone could lose its support or be
        // pushed by a neighbour that is still moving.
        if (shortest >= tuning.timeToSleep)
            for (b2Body* body : island)
                body->SetAwake(false);
    }
}

// ---- queries ----

struct DepthRange2D
{
    float minDepth, maxDepth;
    DepthRange2D(float lo, float hi)
    {
        minDepth = lo == -INFINITY ? -FLT_MAX : lo;
        maxDepth = hi == INFINITY ? FLT_MAX : hi;
        // Bounds may come in either order, so (5, -2) becomes -2 to 5. GetRayIntersectionAll
        // relies on this for rays that head towards lower depth.
        if (!(minDepth < maxDepth))
            std::swap(minDepth, maxDepth);
    }
    // Both ends are included, so equal bounds select exactly one depth.
    bool Contains(float depth) const { return minDepth <= depth && depth <= maxDepth; }
};

bool RaycastsHitTriggers2D()
{
    Physics2DSettings* settings = GetPhysics2DSettingsPtr();
    // Without a settings object, triggers count as hits.
    return settings == nullptr || settings->m_RaycastsHitTriggers;
}

bool RaycastsStartInColliders2D()
{
    Physics2DSettings* settings = GetPhysics2DSettingsPtr();
    return settings == nullptr || settings->m_RaycastsStartInColliders;
}

// Whether a fixture passes the trigger, layer and depth tests; its collider
// when it does.
Collider2D* QueryableCollider2D(b2Fixture* fixture, int layerMask, const DepthRange2D& depths)
{
    if (fixture->IsSensor() && !RaycastsHitTriggers2D())
        return nullptr;
    Collider2D* collider = Box2DAdapter::GetCollider(fixture);
    if (collider == nullptr || collider->GetGameObjectPtr() == nullptr)
        return nullptr;
    const int layer = collider->GetGameObject().GetLayer();
    // The range is tested before the shift, because shifting an int by a negative count or by 32
    // and more is undefined. Layer 8 tests mask bit 256.
    if (layer < 0 || layer > 31 || (layerMask & (1 << layer)) == 0)
        return nullptr;
    return depths.Contains(collider->GetDepth()) ? collider : nullptr;
}

// Receives the fixtures whose bounding boxes contain the point and keeps the colliders that really
// do. The result list is the caller's and must outlive the query.
class OverlapPointQuery2D : public b2QueryCallback
{
public:
    OverlapPointQuery2D(const b2Vec2& point, int layerMask, const DepthRange2D& depths,
                        std::vector<Collider2D*>& results)
        : m_Point(point), m_LayerMask(layerMask), m_Depths(depths), m_Results(results)
    {
    }

    bool ReportFixture(b2Fixture* fixture) override
    {
        Collider2D* collider = QueryableCollider2D(fixture, m_LayerMask, m_Depths);
        // A collider can own several fixtures, so one already listed is skipped before the exact
        // shape test. Box2D's edge shapes contain no points, so an edge collider is not found
        // here.
        if (collider != nullptr && std::find(m_Results.begin(), m_Results.end(), collider) == m_Results.end() &&
            fixture->TestPoint(m_Point))
            m_Results.push_back(collider);
        // True asks Box2D to carry on; false would end the query at the first fixture.
        return true;
    }

private:
    b2Vec2 m_Point;
    int m_LayerMask;
    DepthRange2D m_Depths;
    std::vector<Collider2D*>& m_Results;
};

// Collects at most one hit for each collider, the one nearest the start. It neither clips nor
// stops the ray, so colliders behind the first are found too.
class Raycast2DQuery : public b2RayCastCallback
{
public:
    Raycast2DQuery(int layerMask, const DepthRange2D& depths, const b2Vec2& start, std::vector<RaycastHit2D>& results)
        : m_LayerMask(layerMask), m_Depths(depths), m_Start(start), m_Results(results)
    {
    }

    float ReportFixture(b2Fixture* fixture, const b2Vec2& point, const b2Vec2& normal, float fraction) override
    {
        Collider2D* collider = QueryableCollider2D(fixture, m_LayerMask, m_Depths);
        // To Box2D, -1 means to go on as if this fixture had not been hit.
        if (collider == nullptr)
            return -1.f;
        RaycastHit2D hit;
        hit.centroid = hit.point = Vector2f(point.x, point.y);
        hit.normal = Vector2f(normal.x, normal.y);
        hit.distance = fraction > 0.f ? (point - m_Start).Length() : 0.f;
        hit.fraction = fraction;
        hit.collider = collider;
        // Box2D reports fixtures in no useful order, so a nearer hit on a known collider replaces
        // the stored one: fractions 0.7 and then 0.3 leave 0.3. A hit at fraction 0, added for a
        // collider around the start, is never replaced.
        for (RaycastHit2D& existing : m_Results)
            if (existing.collider == collider)
            {
                if (fraction < existing.fraction)
                    existing = hit;
                // Returning 1 keeps the full ray length; returning the fraction would cut off
                // everything farther away.
                return 1.f;
            }
        m_Results.push_back(hit);
        return 1.f;
    }

private:
    int m_LayerMask;
    DepthRange2D m_Depths;
    b2Vec2 m_Start;
    std::vector<RaycastHit2D>& m_Results;
};

// The common path of LinecastAll and RaycastAll. It appends to results without clearing them and
// returns the size of the whole list, not the number of hits added.
int RunSegmentQuery2D(const b2Vec2& start, const b2Vec2& end, int layerMask, const DepthRange2D& depths,
                      std::vector<RaycastHit2D>& results)
{
    b2World* world = GetPhysics2DWorld();
    if (world == nullptr)
        return int(results.size());
    const float lengthSquared = (end - start).LengthSquared();
    // Below a length of about 1.2e-7 the segment counts as a point. Box2D's ray cast asserts on a
    // zero-length ray, so only the start test runs then.
    const bool hasLength = lengthSquared > 1.4210855e-14f;
    // Box2D reports no hit for a circle or polygon that the ray starts inside, so these colliders
    // are found with a point query and entered at distance 0.
    if (RaycastsStartInColliders2D() && GetPhysics2DManager() != nullptr)
    {
        // A separate list is needed because OverlapPointAll clears the one it is given.
        std::vector<Collider2D*> inside;
        GetPhysics2DManager()->OverlapPointAll(Vector2f(start.x, start.y), layerMask, depths.minDepth,
                                               depths.maxDepth, inside);
        b2Vec2 back(0.f, 0.f);
        if (hasLength)
        {
            // With no surface crossed, the normal points back along the ray: a ray from (0, 0) to
            // (10, 0) gets (-1, 0). A segment without length gets (0, 0).
            back = start - end;
            back.Normalize();
        }
        for (Collider2D* collider : inside)
            results.push_back(RaycastHit2D{Vector2f(start.x, start.y), Vector2f(start.x, start.y),
                                           Vector2f(back.x, back.y), 0.f, 0.f, collider});
    }
    if (hasLength && IsFiniteVector2D(start) && IsFiniteVector2D(end))
    {
        Raycast2DQuery query(layerMask, depths, start, results);
        world->RayCast(&query, start, end);
        // Stable, so the colliders around the start, all at fraction 0, stay in the depth order
        // OverlapPointAll gave them.
        std::stable_sort(results.begin(), results.end(),
                         [](const RaycastHit2D& a, const RaycastHit2D& b) { return a.fraction < b.fraction; });
    }
    return int(results.size());
}
}

// ---- world state ----

float FixedTimestep2D()
{
    if (Object* time = GetManagerPtrFromContext(ManagerContext::kTimeManager))
        return static_cast<TimeManager*>(time)->GetFixedDeltaTime();
    // Used when there is no time manager: 50 steps a second.
    return 0.02f;
}

b2World* GetPhysics2DWorld() { return gPhysics2DState.world; }
b2Body* GetPhysicsGroundBody2D() { return gPhysics2DState.groundBody; }
Physics2DManager* GetPhysics2DManager() { return gPhysics2DState.manager; }
CollisionListener2D& GetCollisionListener2D() { return gPhysics2DState.contactListener; }

// A second call does nothing. The manager and the world both exist before the player loop
// callbacks are set, so no update can find one without the other.
void InitializePhysics2DManager()
{
    if (gPhysics2DState.manager != nullptr)
        return;
    gPhysics2DState.manager = new Physics2DManager();
    SetIPhysics2D(gPhysics2DState.manager);
    gPhysics2DState.CreateWorld(b2Vec2(0.f, -9.81f));
    gPlayerLoopCallbacks.Physics2DUpdate = &Physics2DUpdateSlot;
    gPlayerLoopCallbacks.Physics2DFixedUpdate = &Physics2DFixedUpdateSlot;
}

void CleanupPhysics2DManager()
{
    gPhysics2DState.DestroyWorld();
    delete gPhysics2DState.manager;
    gPhysics2DState.manager = nullptr;
    SetIPhysics2D(nullptr);
    gPlayerLoopCallbacks.Physics2DUpdate = nullptr;
    gPlayerLoopCallbacks.Physics2DFixedUpdate = nullptr;
}

// Swaps the world only while it is empty, since bodies, fixtures and joints die with it and their
// owners would keep dangling pointers. The ground body counts as one, hence the test for more than
// one; it must carry no fixtures or joints either. Otherwise the call quietly does nothing.
void RecreatePhysicsWorld2D()
{
    Physics2DState& state = gPhysics2DState;
    if (state.world == nullptr || state.world->GetBodyCount() > 1 || state.world->GetJointCount() > 0 ||
        state.groundBody->GetFixtureList() != nullptr || state.groundBody->GetJointList() != nullptr)
        return;
    Physics2DSettings* settings = GetPhysics2DSettingsPtr();
    // Read before the old world is destroyed, so that its gravity can carry over when there are no
    // settings to replace it.
    b2Vec2 gravity = state.world->GetGravity();
    if (settings != nullptr && settings->KeepGravityFinite(Vector2f(gravity.x, gravity.y)))
        gravity.Set(settings->m_Gravity.x, settings->m_Gravity.y);
    state.DestroyWorld();
    state.CreateWorld(gravity);
}

// ---- rigidbody registry ----

Physics2DManager::~Physics2DManager()
{
    // An index of -1 means not listed, so a later RemoveRigidbodyUpdates returns at once. Each
    // rigidbody still listed must be alive here, as it is written to.
    for (std::vector<Rigidbody2D*>& list : m_DepthLists)
        for (Rigidbody2D* rigidbody : list)
            rigidbody->SetDepthListIndex(-1);
}

// Files the rigidbody by how deep its transform sits in the hierarchy, so that FixedUpdate,
// walking the lists upwards, writes a parent before its children. In the other order, moving the
// parent would carry along a child already placed.
void Physics2DManager::AddRigidbodyUpdates(Rigidbody2D& rigidbody)
{
    // Removing it first means a rigidbody is never listed twice, so the call also serves to
    // re-file one whose depth changed.
    RemoveRigidbodyUpdates(rigidbody);
    Transform* transform = TransformOfComponent2D(rigidbody);
    // Hierarchies deeper than the last list share it, and within one list the order is that of
    // registration.
    const int depth = transform != nullptr ? std::min(GetTransformDepth(*transform), kDepthListCount - 1) : 0;
    m_DepthLists[depth].push_back(&rigidbody);
    rigidbody.SetDepthListIndex(depth);
    m_ListsChanged = true;
}

void Physics2DManager::RemoveRigidbodyUpdates(Rigidbody2D& rigidbody)
{
    const int depth = rigidbody.GetDepthListIndex();
    if (depth < 0)
        return;
    std::vector<Rigidbody2D*>& list = m_DepthLists[depth];
    auto found = std::find(list.begin(), list.end(), &rigidbody);
    if (found != list.end())
        list.erase(found);
    rigidbody.SetDepthListIndex(-1);
    // DynamicUpdate follows the raw pointers in this list, so a rigidbody about to die must leave
    // it as well.
    auto interpolating = std::find(m_InterpolationList.begin(), m_InterpolationList.end(), &rigidbody);
    if (interpolating != m_InterpolationList.end())
        m_InterpolationList.erase(interpolating);
    // Makes the next FixedUpdate rebuild the interpolation list.
    m_ListsChanged = true;
}

void Physics2DManager::SetColliderCollisions(Collider2D* collider, int mode)
{
    gPhysics2DState.contactListener.SetColliderCollisions(collider, mode);
}

void Physics2DManager::DestroyColliderCollisions(Collider2D* collider)
{
    gPhysics2DState.contactListener.DestroyColliderCollisions(collider);
}

void Physics2DManager::DestroyRigidbodyCollisions(Rigidbody2D* rigidbody)
{
    gPhysics2DState.contactListener.DestroyRigidbodyCollisions(rigidbody);
}

// ---- fixed step ----

void Physics2DManager::FixedUpdate()
{
    b2World* world = gPhysics2DState.world;
    if (world == nullptr)
        return;
    // This must come before the step and the write-back, while the movement state still holds the
    // pose written after the previous step.
    for (Rigidbody2D* rigidbody : m_InterpolationList)
    {
        if (!rigidbody->GetSimulated())
            continue;
        if (rigidbody->GetInterpolation() != kNoInterpolation2D)
            rigidbody->GetMovementState().SetInterpolationState();
        else
            rigidbody->GetMovementState().hasInterpolationState = false;
    }
    Physics2DSettings* settings = GetPhysics2DSettingsPtr();
    world->Step(FixedTimestep2D(), settings != nullptr ? settings->m_VelocityIterations : 8,
                settings != nullptr ? settings->m_PositionIterations : 3);
    SleepRestingIslands2D(*world, FixedTimestep2D());
    // Done before the report so that these overlaps go out in the same step as Box2D's own
    // contacts.
    gPhysics2DState.contactListener.UpdateNonDynamicSensorPairs(*world);

    SetTransformMessageEnabled(false);
    // Read once, so the whole walk either rebuilds the list or leaves it alone. Filled during the
    // walk, the list takes on its depth order, and DynamicUpdate also writes parents first.
    const bool rebuildInterpolation = m_ListsChanged;
    if (rebuildInterpolation)
        m_InterpolationList.clear();
    // A copy per list: a transform write may re-file a rigidbody (its
    // parent changed) while the list is walked.
    for (int depth = 0; depth < kDepthListCount; ++depth)
    {
        if (m_DepthLists[depth].empty())
            continue;
        const std::vector<Rigidbody2D*> list = m_DepthLists[depth];
        for (Rigidbody2D* rigidbody : list)
        {
            if (!rigidbody->GetSimulated())
                continue;
            // An angular move set for this step (root motion) ends here.
            rigidbody->GetMovementState().ResetAngularMoveState();
            // Tested before the awake check below, so that sleeping bodies are listed too and
            // interpolate once they wake, without another rebuild.
            if (rebuildInterpolation && rigidbody->GetInterpolation() != kNoInterpolation2D)
                m_InterpolationList.push_back(rigidbody);
            if (!rigidbody->GetBody()->IsAwake())
                continue;
            b2Body* body = rigidbody->GetBody();
            // A NaN or infinite pose must not reach the transform, from where it would spread to
            // the children. The pose is read from the body again below, after the correction.
            if (!IsFiniteVector2D(body->GetPosition()) || !std::isfinite(body->GetAngle()))
                rigidbody->CorrectBodyState();
            Transform* transform = TransformOfComponent2D(*rigidbody);
            if (transform == nullptr)
                continue;
            // Only x and y come from the body; the depth stays the transform's own.
            Vector3f position = transform->GetPosition();
            position.x = body->GetPosition().x;
            position.y = body->GetPosition().y;
            const Quaternionf rotation = transform->GetRotation();
            // The part of the rotation that turns about z, in radians. The product below takes it
            // out and puts the body's angle in, which keeps any tilt about x and y: a plain 30
            // degree turn with the body at 45 degrees comes out as 45.
            const float theta = 2.f * std::atan2(rotation.z, rotation.w);
            const Quaternionf newRotation = RotationZ2D(body->GetAngle()) * Conjugate(RotationZ2D(theta)) * rotation;
            RigidbodyMovementState2D& state = rigidbody->GetMovementState();
            // The flag is up just around the write, marking the change as the engine's own.
            state.writing = true;
            transform->SetPositionAndRotationSafe(position, newRotation);
            // currentPosition and currentRotation are the stepped pose that DynamicUpdate starts
            // from; the lastWritten pair records what the transform was last given.
            state.currentPosition = state.lastWrittenPosition = position;
            state.currentRotation = state.lastWrittenRotation = newRotation;
            state.writing = false;
        }
    }
    m_ListsChanged = false;
    SetTransformMessageEnabled(true);

    const bool deferred = GetDisableImmediateDestruction();
    // Message receivers may destroy objects, and an immediate destruction could free a collider
    // the report is still using. The earlier setting is put back afterwards, rather than simply
    // switched off, in case a caller had already set it.
    SetDisableImmediateDestruction(true);
    gPhysics2DState.contactListener.ReportCollisions();
    SetDisableImmediateDestruction(deferred);
}

// Runs between fixed steps and moves only transforms, never bodies. It places each interpolated or
// extrapolated rigidbody where it should appear at the current time.
void Physics2DManager::DynamicUpdate()
{
    if (m_InterpolationList.empty())
        return;
    Object* timeManager = GetManagerPtrFromContext(ManagerContext::kTimeManager);
    if (timeManager == nullptr)
        return;
    const TimeManager& time = *static_cast<TimeManager*>(timeManager);
    // Subtracted in double: far into a session the times themselves no
    // longer fit a float to within a fraction of a step.
    const float elapsed = float(time.GetCurTime() - time.GetFixedTime().curTime);
    const float ratio = elapsed / time.GetFixedDeltaTime();
    // With a step of 0.02, a fixed time of 1.00 and a current time of 1.015, the ratio is 0.75.
    // The clamp keeps interpolation between the two known poses when a frame runs late.
    const float t = ratio < 0.f ? 0.f : std::min(1.f, ratio);
    if (!std::isfinite(t))
        return;
    SetTransformMessageEnabled(false);
    m_RigidbodyTransformMessageEnabled = false;
    // Copied because a transform write can re-file a rigidbody, which erases it from the member
    // list.
    const std::vector<Rigidbody2D*> list = m_InterpolationList;
    for (Rigidbody2D* rigidbody : list)
    {
        RigidbodyMovementState2D& state = rigidbody->GetMovementState();
        if (!rigidbody->GetSimulated() || rigidbody->GetInterpolation() == kNoInterpolation2D ||
            !state.hasInterpolationState || rigidbody->IsSleeping())
            continue;
        Transform* transform = TransformOfComponent2D(*rigidbody);
        if (transform == nullptr)
            continue;
        Vector3f position;
        Quaternionf rotation;
        if (rigidbody->GetInterpolation() == kInterpolate2D)
        {
            // Shows the past, up to one step behind the body: from x = 2 to x = 4 at t = 0.25 it
            // gives 2.5.
            position = state.previousPosition + (state.currentPosition - state.previousPosition) * t;
            rotation = Slerp(state.previousRotation, state.currentRotation, t);
        }
        else
        {
            // Extrapolation runs ahead of the last step and uses the elapsed time itself, not the
            // clamped t: a velocity of 5 after 0.01 seconds adds 0.05.
            const Vector2f v = rigidbody->GetVelocity();
            position = state.currentPosition + Vector3f(v.x, v.y, 0.f) * elapsed;
            const float omega = rigidbody->GetAngularVelocity();
            // The angular velocity is in degrees per second and is converted to radians here. A
            // negligible spin leaves the rotation exactly as it was.
            rotation = std::fabs(omega) < 1e-6f ? state.currentRotation
                                                : RotationZ2D(omega * 3.14159265f / 180.f * elapsed) *
                                                      state.currentRotation;
        }
        state.writing = true;
        transform->SetPositionAndRotationSafe(position, rotation);
        // Only the lastWritten pair changes. Storing this pose as the current one would make the
        // next frame start from an already moved pose, and the error would grow with every frame.
        state.lastWrittenPosition = position;
        state.lastWrittenRotation = rotation;
        state.writing = false;
    }
    m_RigidbodyTransformMessageEnabled = true;
    SetTransformMessageEnabled(true);
}

// ---- queries ----

int Physics2DManager::OverlapPointAll(const Vector2f& point, int layerMask, float minDepth, float maxDepth,
                                      std::vector<Collider2D*>& results)
{
    results.clear();
    b2World* world = gPhysics2DState.world;
    // A NaN or infinite point finds nothing and never reaches Box2D's tree.
    if (world == nullptr || !std::isfinite(point.x) || !std::isfinite(point.y))
        return 0;
    const b2Vec2 p(point.x, point.y);
    OverlapPointQuery2D query(p, layerMask, DepthRange2D(minDepth, maxDepth), results);
    b2AABB box;
    // A box of no size picks the fixtures whose bounds contain the point; the callback then tests
    // the shapes themselves.
    box.lowerBound = box.upperBound = p;
    world->QueryAABB(&query, box);
    // Lowest depth first; colliders at equal depth keep the order in which Box2D reported them.
    std::stable_sort(results.begin(), results.end(),
                     [](Collider2D* a, Collider2D* b) { return a->GetDepth() < b->GetDepth(); });
    return int(results.size());
}

int Physics2DManager::LinecastAll(const Vector2f& start, const Vector2f& end, int layerMask, float minDepth,
                                  float maxDepth, std::vector<RaycastHit2D>& results)
{
    return RunSegmentQuery2D(b2Vec2(start.x, start.y), b2Vec2(end.x, end.y), layerMask,
                             DepthRange2D(minDepth, maxDepth), results);
}

int Physics2DManager::RaycastAll(const Vector2f& origin, const Vector2f& direction, float distance, int layerMask,
                                 float minDepth, float maxDepth, std::vector<RaycastHit2D>& results)
{
    b2Vec2 d(direction.x, direction.y);
    // A zero direction stays zero, so the end equals the start and only colliders around the
    // origin can be hit.
    if (d.LengthSquared() > 0.f)
        d.Normalize();
    const bool infinite = distance == INFINITY;
    if (infinite)
        distance = 100000.f;
    const b2Vec2 start(origin.x, origin.y);
    b2Vec2 end = start + distance * d;
    // Very long finite rays overflow too: a distance of 1e30 squares to more than a float can
    // hold, so the length becomes infinite and the ray is cut to 100000 units.
    if (!std::isfinite((end - start).Length()))
        end = start + 100000.f * d;
    const int first = int(results.size());
    RunSegmentQuery2D(start, end, layerMask, DepthRange2D(minDepth, maxDepth), results);
    // An infinite ray has no end to measure a fraction against, so its fraction becomes a
    // distance: a hit 50 units away goes from 0.0005 to 50.
    if (infinite)
        for (size_t i = size_t(first); i < results.size(); ++i)
            results[i].fraction *= 100000.f;
    return int(results.size());
}

int Physics2DManager::Raycast(const Vector2f& origin, const Vector2f& direction, float distance, int layerMask,
                              float minDepth, float maxDepth, RaycastHit2D* results, int capacity)
{
    if (capacity <= 0 || results == nullptr)
        return 0;
    // All hits are gathered and sorted before the cut, so a small capacity keeps the nearest ones
    // rather than the first ones found. Entries of results past the returned count are left
    // untouched.
    std::vector<RaycastHit2D> hits;
    RaycastAll(origin, direction, distance, layerMask, minDepth, maxDepth, hits);
    const int count = std::min(capacity, int(hits.size()));
    std::copy(hits.begin(), hits.begin() + count, results);
    return count;
}

// Treats each collider as a flat shape lying at its own depth. A linecast along the ray's
// projection onto the x-y plane finds the candidates; each is then tested at the point where the
// ray passes through its depth.
int Physics2DManager::GetRayIntersectionAll(const Vector3f& origin, const Vector3f& direction, float distance,
                                            int layerMask, std::vector<RaycastHit2D>& results)
{
    results.clear();
    const float length = Magnitude(direction);
    // Written as a negated comparison so that a NaN length is turned away as well.
    if (!(length > 0.f) || !std::isfinite(length))
        return 0;
    const Vector3f d = direction / length;
    const bool infinite = distance == INFINITY;
    if (infinite)
        distance = 100000.f;
    const float k = infinite ? 1.f : 1.f / distance;
    const float zEnd = origin.z + d.z * distance;
    // A ray that stays at one depth crosses no collider's plane, so it has no hits. The negated
    // form also rejects NaN.
    if (!(std::fabs(origin.z - zEnd) >= 0.000001f))
        return 0;
    std::vector<RaycastHit2D> candidates;
    const Vector3f end = origin + d * distance;
    // The depth range drops colliders the ray doesn't reach. For a ray straight along z the
    // segment has no length, so the candidates come from the test around its start.
    LinecastAll(Vector2f(origin.x, origin.y), Vector2f(end.x, end.y), layerMask, origin.z, zEnd, candidates);
    // Nearest first along the ray: the way it heads in depth, not where it
    // starts, sets the order.
    const bool increasing = d.z > 0.f;
    std::stable_sort(candidates.begin(), candidates.end(), [increasing](const RaycastHit2D& a, const RaycastHit2D& b) {
        return increasing ? a.collider->GetDepth() < b.collider->GetDepth()
                          : a.collider->GetDepth() > b.collider->GetDepth();
    });
    const Ray ray(origin, d);
    for (RaycastHit2D& candidate : candidates)
    {
        const float depth = candidate.collider->GetDepth();
        // Both forms describe the plane z = depth; the normal is turned to point the way the ray
        // travels.
        const Plane plane = increasing ? Plane(Vector3f(0.f, 0.f, 1.f), -depth) : Plane(Vector3f(0.f, 0.f, -1.f), depth);
        float t = 0.f;
        if (!IntersectRayPlane(ray, plane, &t))
            continue;
        // From (0, 0, -10) along (0.6, 0, 0.8), a collider at depth 6 is met at t = 20, so the
        // point to test is (12, 0).
        const Vector2f p(origin.x + t * d.x, origin.y + t * d.y);
        // The linecast shows only that the ray's projection crosses the collider somewhere. The
        // ray may pass through that depth at a point outside the shape.
        if (!candidate.collider->OverlapPoint(p))
            continue;
        candidate.point = p;
        candidate.distance = candidate.fraction = t * k;
        results.push_back(candidate);
    }
    return int(results.size());
}

int Physics2DManager::GetRayIntersection(const Vector3f& origin, const Vector3f& direction, float distance,
                                         int layerMask, RaycastHit2D* results, int capacity)
{
    if (capacity <= 0 || results == nullptr)
        return 0;
    // As in Raycast, the full sorted list is built first, so the entries copied are the first the
    // ray meets.
    std::vector<RaycastHit2D> hits;
    GetRayIntersectionAll(origin, direction, distance, layerMask, hits);
    const int count = std::min(capacity, int(hits.size()));
    std::copy(hits.begin(), hits.begin() + count, results);
    return count;
}
