// The contact filter, the per-pair contact bookkeeping and the report of
// collision and trigger messages.
#include "Runtime/Physics2D/CollisionListener2D.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Physics2D/Collider2D.h"
#include "Runtime/Physics2D/Physics2DManager.h"
#include "Runtime/Physics2D/Physics2DSettings.h"
#include "Runtime/Physics2D/Rigidbody2D.h"

namespace
{
// Turns Box2D's contacts between fixtures into one record per pair of colliders, and the records
// into messages. BeginContact, PreSolve and EndContact update m_Collisions;
// UpdateNonDynamicSensorPairs feeds the same BeginPair and EndPair with sensor overlaps for which
// Box2D makes no contact. No message is sent from those callbacks: ReportCollisions later copies
// the records into m_ReportList, moves their state on and sends from the copies. A pair thus goes
// from enter to stay to exit and is then erased. Colliders and rigidbodies that go away mark or
// erase their records and set the copies still waiting to none.
bool ColliderIsLive2D(const Collider2D* collider)
{
    return collider != nullptr && collider->GetEnabled() && collider->GetGameObjectPtr() != nullptr &&
           collider->GetGameObject().IsActive();
}

b2Body* BodyOfCollider2D(Collider2D* collider)
{
    Rigidbody2D* rigidbody = collider != nullptr ? collider->GetRigidbody() : nullptr;
    // Colliders without a moving rigidbody are measured against the ground body.
    return rigidbody != nullptr && rigidbody->GetBody() != nullptr ? rigidbody->GetBody() : GetPhysicsGroundBody2D();
}

b2Vec2 PointVelocity2D(const b2Body* body, const b2Vec2& point)
{
    if (body == nullptr)
        return b2Vec2(0.f, 0.f);
    // Velocity of a point on a turning body: linear velocity plus spin times the arm. With spin 2
    // and an arm of (1, 0) the spin adds (0, 2).
    const b2Vec2 r = point - body->GetWorldCenter();
    const float w = body->GetAngularVelocity();
    return body->GetLinearVelocity() + b2Vec2(-w * r.y, w * r.x);
}

bool ChangeStopsCallbacks2D()
{
    Physics2DSettings* settings = GetPhysics2DSettingsPtr();
    return settings != nullptr && settings->m_ChangeStopsCallbacks;
}
}

bool ContactFilter2D::ShouldCollide(b2Fixture* fixtureA, b2Fixture* fixtureB)
{
    const bool dynamicA = fixtureA->GetBody()->GetType() == b2_dynamicBody;
    const bool dynamicB = fixtureB->GetBody()->GetType() == b2_dynamicBody;
    // Two bodies that are not dynamic have nothing to solve, but a sensor between them may still
    // detect, so only the solid pair is refused.
    if (!dynamicA && !dynamicB && !fixtureA->IsSensor() && !fixtureB->IsSensor())
        return false;
    Collider2D* a = Box2DAdapter::GetCollider(fixtureA);
    Collider2D* b = Box2DAdapter::GetCollider(fixtureB);
    if (a == nullptr || b == nullptr || !a->GetEnabled() || !b->GetEnabled())
        return false;
    if (a->GetGameObjectPtr() == nullptr || b->GetGameObjectPtr() == nullptr)
        return false;
    Physics2DSettings* settings = GetPhysics2DSettingsPtr();
    // Without settings there is no layer matrix, and layers do not keep anything apart.
    return settings == nullptr ||
           !settings->GetIgnoreLayerCollision(a->GetGameObject().GetLayer(), b->GetGameObject().GetLayer());
}

CollisionListener2D::PairKey CollisionListener2D::MakeKey(Collider2D* a, Collider2D* b)
{
    const int idA = a->GetInstanceID(), idB = b->GetInstanceID();
    // The smaller ID goes first, so both orders find the same record: IDs 7 and 3 give (3, 7)
    // either way.
    return idA < idB ? PairKey(idA, idB) : PairKey(idB, idA);
}

namespace
{
// Box2D wakes both bodies of a solid contact that begins or ends touching,
// which starts their rest again.
void RestartRest2D(b2Contact& contact)
{
    if (contact.GetFixtureA()->IsSensor() || contact.GetFixtureB()->IsSensor())
        return;
    for (b2Body* body : {contact.GetFixtureA()->GetBody(), contact.GetFixtureB()->GetBody()})
        if (Rigidbody2D* rigidbody = Box2DAdapter::GetRigidbody(body))
            rigidbody->SetRestTime(0.f);
}
}  // namespace

void CollisionListener2D::BeginContact(b2Contact* contact)
{
    RestartRest2D(*contact);
    BeginPair(contact->GetFixtureA(), contact->GetFixtureB());
}

void CollisionListener2D::EndContact(b2Contact* contact)
{
    RestartRest2D(*contact);
    EndPair(contact->GetFixtureA(), contact->GetFixtureB());
}

void CollisionListener2D::BeginPair(b2Fixture* fixtureA, b2Fixture* fixtureB)
{
    Collider2D* a = Box2DAdapter::GetCollider(fixtureA);
    Collider2D* b = Box2DAdapter::GetCollider(fixtureB);
    if (a == nullptr || b == nullptr)
        return;
    // Creates the record if the pair has none yet. The fields that matter are filled in below.
    Collision2D& record = m_Collisions[MakeKey(a, b)];
    if (record.contactMode == Collision2D::kContactEnter || record.contactMode == Collision2D::kContactStay)
    {
        // Another fixture contact of a pair already touching. Two touching fixtures give a count
        // of 2, and the pair ends only when both have ended.
        ++record.contactCount;
        return;
    }
    // A pair rebuilt, or one that ended earlier in this step on another
    // fixture of the same colliders, never stopped touching: it stays.
    const bool recreating = record.contactMode == Collision2D::kContactRecreating ||
                            (record.contactMode == Collision2D::kContactExit && record.reported);
    // A pair that continues keeps its reported flag, so it can still send an exit later; a fresh
    // one has to earn it in ReportCollisions.
    if (!recreating)
        record.reported = false;
    record.contactCount = 1;
    // Stored now because the report runs later; a collider on a static body leaves null here.
    record.rigidbodyA = a->GetRigidbody();
    record.rigidbodyB = b->GetRigidbody();
    record.colliderA = a;
    record.colliderB = b;
    record.swapped = false;
    record.contactMode = recreating ? Collision2D::kContactStay : Collision2D::kContactEnter;
    record.trigger = fixtureA->IsSensor() || fixtureB->IsSensor();
    // PreSolve fills in points and velocity. Box2D does not call it for sensors, so trigger
    // records keep these zeros.
    record.pointCount = 0;
    record.relativeVelocity = Vector2f(0.f, 0.f);
}

void CollisionListener2D::PreSolve(b2Contact* contact, const b2Manifold*)
{
    Collider2D* a = Box2DAdapter::GetCollider(contact->GetFixtureA());
    Collider2D* b = Box2DAdapter::GetCollider(contact->GetFixtureB());
    if (a == nullptr || b == nullptr)
        return;
    // Looks up without inserting, so a contact whose record was erased does not bring it back.
    auto found = m_Collisions.find(MakeKey(a, b));
    if (found == m_Collisions.end())
        return;
    Collision2D& record = found->second;
    if (record.contactMode != Collision2D::kContactEnter && record.contactMode != Collision2D::kContactStay &&
        record.contactMode != Collision2D::kContactRecreating)
        return;
    const b2Manifold* manifold = contact->GetManifold();
    // Each call overwrites the last, so with several fixture contacts the record holds the
    // manifold of the one solved last.
    record.pointCount = manifold->pointCount;
    record.worldManifold.Initialize(manifold, contact->GetFixtureA()->GetBody()->GetTransform(),
                                    contact->GetFixtureA()->GetShape()->m_radius,
                                    contact->GetFixtureB()->GetBody()->GetTransform(),
                                    contact->GetFixtureB()->GetShape()->m_radius);
    const b2Vec2 p = record.worldManifold.points[0];
    // Velocity of b as seen from a at the first contact point, before the solver changes it. With
    // a at rest and b moving at (-3, 0) it is (-3, 0).
    const b2Vec2 relative = PointVelocity2D(BodyOfCollider2D(b), p) - PointVelocity2D(BodyOfCollider2D(a), p);
    record.relativeVelocity = Vector2f(relative.x, relative.y);
}

void CollisionListener2D::EndPair(b2Fixture* fixtureA, b2Fixture* fixtureB)
{
    Collider2D* a = Box2DAdapter::GetCollider(fixtureA);
    Collider2D* b = Box2DAdapter::GetCollider(fixtureB);
    if (a == nullptr || b == nullptr)
        return;
    auto found = m_Collisions.find(MakeKey(a, b));
    if (found == m_Collisions.end())
        return;
    Collision2D& record = found->second;
    // Other fixtures of the two colliders still touch, so the pair goes on.
    if (--record.contactCount > 0)
        return;
    if (ColliderIsLive2D(a) && ColliderIsLive2D(b))
    {
        // These marks were set before the fixtures were destroyed. Turning them into an exit would
        // break a rebuild, after which BeginPair expects to find the recreating mark.
        if (record.contactMode == Collision2D::kContactNone || record.contactMode == Collision2D::kContactRecreating)
            return;
        // Began and ended between two reports: no enter was sent, so no exit may follow.
        if (!record.reported)
        {
            m_Collisions.erase(found);
            return;
        }
        // The record stays in the map until the next report, so a new contact before then can turn
        // it back into a stay.
        record.contactMode = Collision2D::kContactExit;
    }
    else
        record.contactMode = Collision2D::kContactNone;
}

void CollisionListener2D::SetColliderCollisions(Collider2D* collider, int mode)
{
    const int id = collider->GetInstanceID();
    // A record already marked none keeps that mark, so a later rebuild cannot turn a dropped pair
    // into a continuing one.
    for (auto& [key, record] : m_Collisions)
        if ((key.first == id || key.second == id) && record.contactMode != Collision2D::kContactNone)
            record.contactMode = mode;
    // Copies waiting in a running report are set to none whatever the mode is, since they describe
    // fixtures that are about to go.
    for (Collision2D& copy : m_ReportList)
        if (copy.colliderA == collider || copy.colliderB == collider)
            copy.contactMode = Collision2D::kContactNone;
}

void CollisionListener2D::DestroyColliderCollisions(Collider2D* collider)
{
    const int id = collider->GetInstanceID();
    // Matches by instance ID in the key; erase returns the next iterator, which keeps the walk
    // valid.
    for (auto it = m_Collisions.begin(); it != m_Collisions.end();)
        it = (it->first.first == id || it->first.second == id) ? m_Collisions.erase(it) : std::next(it);
    for (Collision2D& copy : m_ReportList)
        if (copy.colliderA == collider || copy.colliderB == collider)
            copy.contactMode = Collision2D::kContactNone;
}

void CollisionListener2D::DestroyRigidbodyCollisions(Rigidbody2D* rigidbody)
{
    // Matches the rigidbodies stored when the pair began, since the key knows only colliders.
    for (auto it = m_Collisions.begin(); it != m_Collisions.end();)
        it = (it->second.rigidbodyA == rigidbody || it->second.rigidbodyB == rigidbody) ? m_Collisions.erase(it)
                                                                                       : std::next(it);
    for (Collision2D& copy : m_ReportList)
        if (copy.rigidbodyA == rigidbody || copy.rigidbodyB == rigidbody)
            copy.contactMode = Collision2D::kContactNone;
}

const Collision2D* CollisionListener2D::FindCollision(Collider2D* a, Collider2D* b) const
{
    auto found = m_Collisions.find(MakeKey(a, b));
    // Points into the map, so the result must not be kept past the next change that could erase
    // the record.
    return found != m_Collisions.end() ? &found->second : nullptr;
}

void CollisionListener2D::ReportCollisions()
{
    m_ReportList.clear();
    for (auto it = m_Collisions.begin(); it != m_Collisions.end();)
    {
        Collision2D& record = it->second;
        switch (record.contactMode)
        {
        case Collision2D::kContactNone:
            // Dropped pairs vanish without a message.
            it = m_Collisions.erase(it);
            continue;
        case Collision2D::kContactRecreating:
            // A pair rebuilt before it was ever reported had no enter; an
            // exit of its own would be the only message it ever sent.
            if (!record.reported)
            {
                it = m_Collisions.erase(it);
                continue;
            }
            // No BeginPair took the pair back after the rebuild, so the colliders no longer touch
            // and the receivers are owed an exit.
            record.contactMode = Collision2D::kContactExit;
            [[fallthrough]];
        case Collision2D::kContactExit:
            m_ReportList.push_back(record);
            it = m_Collisions.erase(it);
            continue;
        default:
        {
            // Set even if the stay below is held back, because the enter has gone out by then and
            // an exit must still follow.
            record.reported = true;
            // Only a stay is held back, and only with two sleeping rigidbodies. A body asleep on a
            // collider without a rigidbody goes on sending stays.
            const bool bothAsleep = record.contactMode == Collision2D::kContactStay && record.rigidbodyA != nullptr &&
                                    record.rigidbodyB != nullptr && record.rigidbodyA->IsSleeping() &&
                                    record.rigidbodyB->IsSleeping();
            if (!bothAsleep)
                m_ReportList.push_back(record);
            // Changed after the copy was made: the copy still says enter, while the record is a
            // stay from the next report on.
            record.contactMode = Collision2D::kContactStay;
            ++it;
        }
        }
    }
    // Receivers may disable, destroy or rebuild colliders of later copies;
    // those are marked none in the list, which is walked by index because
    // nothing is appended to it while it is reported.
    for (size_t i = 0; i < m_ReportList.size(); ++i)
        SendToReceivers(i);
    m_ReportList.clear();
    m_ReportList.shrink_to_fit();
}

void CollisionListener2D::SendToReceivers(size_t copyIndex)
{
    if (m_ReportList[copyIndex].contactMode == Collision2D::kContactNone)
        return;
    // Read once per copy, so a receiver that changes the setting affects later copies but not this
    // one.
    const bool stops = ChangeStopsCallbacks2D();
    // The kind of message is the copy's when its report starts; a receiver
    // that changes the pair must not turn an enter into a stay for the rest.
    const int mode = m_ReportList[copyIndex].contactMode;
    // The order is rigidbody A, collider A, rigidbody B, collider B.
    for (int receiver = 0; receiver < 4; ++receiver)
    {
        Collision2D& copy = m_ReportList[copyIndex];
        // The first receiver has had its turn; if the pair has been set to none since, the setting
        // decides whether the others still hear of it.
        if (receiver > 0 && stops && copy.contactMode == Collision2D::kContactNone)
            return;
        const bool sideA = receiver < 2;
        Vexel::Component* target = nullptr;
        if (receiver == 0)
            target = copy.rigidbodyA;
        else if (receiver == 1)
            target = copy.colliderA;
        else if (receiver == 2)
            target = copy.rigidbodyB;
        else
            target = copy.colliderB;
        if (target == nullptr || target->GetGameObjectPtr() == nullptr)
            continue;
        // Collider and rigidbody on one object would give that object the same message twice. With
        // the collider on a child and the rigidbody on its parent, both are told.
        if (receiver == 1 && copy.rigidbodyA != nullptr && copy.rigidbodyA->GetGameObjectPtr() == target->GetGameObjectPtr())
            continue;
        if (receiver == 3 && copy.rigidbodyB != nullptr && copy.rigidbodyB->GetGameObjectPtr() == target->GetGameObjectPtr())
            continue;
        MessageData data;
        const MessageIdentifier* message;
        // A trigger message carries just the other side's collider; a collision message carries
        // the whole record.
        if (copy.trigger)
        {
            message = mode == Collision2D::kContactEnter  ? &kTriggerEnter2D
                      : mode == Collision2D::kContactExit ? &kTriggerExit2D
                                                          : &kTriggerStay2D;
            data.type = Collider2D::kClassID;
            data.data = reinterpret_cast<intptr_t>(sideA ? copy.colliderB : copy.colliderA);
        }
        else
        {
            message = mode == Collision2D::kContactEnter  ? &kCollisionEnter2D
                      : mode == Collision2D::kContactExit ? &kCollisionExit2D
                                                          : &kCollisionStay2D;
            // Both sides share this one copy, so the flag has to be set anew before each send.
            copy.swapped = sideA;
            data.type = kMessageParamCollision2D;
            // Points into m_ReportList, which is emptied after the report, so a receiver must not
            // hold on to it.
            data.data = reinterpret_cast<intptr_t>(&copy);
        }
        target->SendMessageAny(*message, data);
    }
}

namespace
{
// Collects the fixtures that overlap one child of a sensor on a body that is not dynamic. Every
// path of ReportFixture returns true, which tells Box2D to go on with the query.
class NonDynamicSensorQuery2D : public b2QueryCallback
{
public:
    NonDynamicSensorQuery2D(b2Fixture* sensor, int child, ContactFilter2D& filter, std::set<std::pair<b2Fixture*, b2Fixture*>>& found)
        : m_Sensor(sensor), m_Child(child), m_Filter(filter), m_Found(found)
    {
    }

    bool ReportFixture(b2Fixture* other) override
    {
        b2Body* sensorBody = m_Sensor->GetBody();
        b2Body* otherBody = other->GetBody();
        // Pairs with a dynamic body get a regular Box2D contact; adding them here would count them
        // twice.
        if (otherBody == sensorBody || otherBody->GetType() == b2_dynamicBody)
            return true;
        // Static with static never pairs; one side must be kinematic.
        if (sensorBody->GetType() != b2_kinematicBody && otherBody->GetType() != b2_kinematicBody)
            return true;
        // Two sensors are found from both sides: keep one order.
        if (other->IsSensor() && other < m_Sensor)
            return true;
        if (!m_Filter.ShouldCollide(m_Sensor, other))
            return true;
        // The query compares only bounding boxes, so the shapes themselves are tested. One
        // overlapping child is enough for the pair.
        for (int child = 0; child < other->GetShape()->GetChildCount(); ++child)
            if (b2TestOverlap(m_Sensor->GetShape(), m_Child, other->GetShape(), child, sensorBody->GetTransform(),
                              otherBody->GetTransform()))
            {
                m_Found.insert(std::make_pair(m_Sensor, other));
                break;
            }
        return true;
    }

private:
    b2Fixture* m_Sensor;
    int m_Child;
    ContactFilter2D& m_Filter;
    std::set<std::pair<b2Fixture*, b2Fixture*>>& m_Found;
};
}

// Box2D makes contacts only where at least one body is dynamic, so a kinematic body entering a
// static trigger would go unnoticed. This finds such pairs by query and compares them with those
// of the previous call.
void CollisionListener2D::UpdateNonDynamicSensorPairs(b2World& world)
{
    std::set<FixturePair> found;
    ContactFilter2D filter;
    for (b2Body* body = world.GetBodyList(); body != nullptr; body = body->GetNext())
    {
        if (body->GetType() == b2_dynamicBody || !body->IsEnabled())
            continue;
        for (b2Fixture* fixture = body->GetFixtureList(); fixture != nullptr; fixture = fixture->GetNext())
        {
            if (!fixture->IsSensor())
                continue;
            for (int child = 0; child < fixture->GetShape()->GetChildCount(); ++child)
            {
                // A sensor with several children may find the same fixture more than once; the set
                // keeps one entry.
                NonDynamicSensorQuery2D query(fixture, child, filter, found);
                world.QueryAABB(&query, fixture->GetAABB(child));
            }
        }
    }
    // Ends first, then begins, as Box2D's own step reports a pair that
    // moved from one fixture to another.
    const std::set<FixturePair> previous = m_SensorPairs;
    for (const FixturePair& pair : previous)
        if (found.count(pair) == 0)
        {
            m_SensorPairs.erase(pair);
            EndPair(pair.first, pair.second);
        }
    // Insertion succeeds only for new pairs, so a lasting one is not counted again. With P and Q
    // before and Q and R now, P ends, R begins and Q is left alone.
    for (const FixturePair& pair : found)
        if (m_SensorPairs.insert(pair).second)
            BeginPair(pair.first, pair.second);
}

// Ends the sensor pairs of a fixture about to be destroyed. It must still be alive, because
// EndPair reads its collider.
void CollisionListener2D::ForgetFixture(b2Fixture* fixture)
{
    if (m_SensorPairs.empty())
        return;
    // Gathered first, since erasing from the set inside the loop over it would invalidate the
    // iterator.
    std::vector<FixturePair> ending;
    for (const FixturePair& pair : m_SensorPairs)
        if (pair.first == fixture || pair.second == fixture)
            ending.push_back(pair);
    for (const FixturePair& pair : ending)
    {
        m_SensorPairs.erase(pair);
        EndPair(pair.first, pair.second);
    }
}
