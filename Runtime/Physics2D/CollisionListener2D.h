// The 2D world's contact filter (which fixture pairs may touch) and
// contact listener (Box2D's contact events gathered per pair of colliders),
// and the report that turns the gathered pairs into collision and trigger
// messages after each fixed step.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "Runtime/Math/Vector2.h"
#include "Runtime/Physics2D/Box2DAdapter.h"

class Collider2D;
class Rigidbody2D;

struct Collision2D
{
    enum ContactMode
    {
        kContactNone = 0,
        kContactEnter = 1,
        kContactExit = 2,
        kContactStay = 3,
        kContactRecreating = 4,
    };

    Rigidbody2D* rigidbodyA = nullptr;
    Rigidbody2D* rigidbodyB = nullptr;
    Collider2D* colliderA = nullptr;
    Collider2D* colliderB = nullptr;
    int pointCount = 0;
    int contactCount = 0;
    b2WorldManifold worldManifold{};
    Vector2f relativeVelocity = Vector2f(0.f, 0.f);
    int contactMode = kContactNone;
    bool swapped = false;
    bool trigger = false;
    bool reported = false;
};

class ContactFilter2D : public b2ContactFilter
{
public:
    bool ShouldCollide(b2Fixture* fixtureA, b2Fixture* fixtureB) override;
};

class CollisionListener2D : public b2ContactListener
{
public:
    void BeginContact(b2Contact* contact) override;
    void EndContact(b2Contact* contact) override;
    void PreSolve(b2Contact* contact, const b2Manifold* oldManifold) override;

    void ReportCollisions();
    // Box2D pairs fixtures only when one body is dynamic; a trigger on a
    // static or kinematic body must still see kinematic bodies. Run after
    // each step, this finds those overlaps itself and feeds them into the
    // same bookkeeping as Box2D's own contacts.
    void UpdateNonDynamicSensorPairs(b2World& world);
    // Ends the found overlaps of a fixture about to be destroyed, as Box2D
    // ends its contacts.
    void ForgetFixture(b2Fixture* fixture);
    void ForgetAllSensorPairs() { m_SensorPairs.clear(); }
    void SetColliderCollisions(Collider2D* collider, int mode);
    void DestroyColliderCollisions(Collider2D* collider);
    void DestroyRigidbodyCollisions(Rigidbody2D* rigidbody);

    // The pair's record, or null (tests and tools).
    const Collision2D* FindCollision(Collider2D* a, Collider2D* b) const;
    size_t GetCollisionCount() const { return m_Collisions.size(); }

private:
    // The pair ordered by instance id, lower first. An ordered map walks in
    // a stable order whatever the pointers' values.
    typedef std::pair<int, int> PairKey;
    static PairKey MakeKey(Collider2D* a, Collider2D* b);
    void BeginPair(b2Fixture* fixtureA, b2Fixture* fixtureB);
    void EndPair(b2Fixture* fixtureA, b2Fixture* fixtureB);
    void SendToReceivers(size_t copyIndex);

    std::map<PairKey, Collision2D> m_Collisions;
    std::vector<Collision2D> m_ReportList;
    typedef std::pair<b2Fixture*, b2Fixture*> FixturePair;
    std::set<FixturePair> m_SensorPairs;
};
