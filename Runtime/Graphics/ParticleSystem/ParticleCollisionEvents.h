// The collisions of one system's particles with colliders during a frame,
// and their delivery as "OnParticleCollision" messages on the main thread.
// Two arrays: the system's job fills the current one while the main thread
// reads the other, so neither side waits for the other.
#pragma once

#include "Runtime/Allocator/dynamic_array.h"
#include "Runtime/Math/Vector3.h"

namespace Vexel
{
class Component;
}

struct ParticleCollisionEvent
{
    ParticleCollisionEvent() = default;
    ParticleCollisionEvent(const Vector3f& intersection_, const Vector3f& normal_, const Vector3f& velocity_,
                           int colliderInstanceID_, int otherInstanceID_)
        : intersection(intersection_), normal(normal_), velocity(velocity_),
          colliderInstanceID(colliderInstanceID_), otherInstanceID(otherInstanceID_)
    {
    }

    Vector3f intersection = Vector3f::zero;
    Vector3f normal = Vector3f::zero;
    // The particle's velocity before the collision response.
    Vector3f velocity = Vector3f::zero;
    int colliderInstanceID = 0;
    // The hit collider's rigid body, or the collider itself: its game
    // object receives the message.
    int otherInstanceID = 0;
};

struct CollisionEvents
{
    dynamic_array<ParticleCollisionEvent> collisionEvents[2];
    int currentCollisionEventThreadArray = 0;

    // Job side: the current array only.
    void AddEvent(const ParticleCollisionEvent& event);
    void SortCollisionEventThreadArray();

    // Main thread, after the frame's jobs.
    void SwapCollisionEventArrays();
    // Sends the message pair once per hit object from the array filled
    // before the last swap. Receivers may destroy the system, its game
    // object or what was hit: every object is looked up again by id before
    // it is used, and the events are walked from a copy.
    void SendCollisionEvents(Vexel::Component& system) const;
    void Clear();

    const dynamic_array<ParticleCollisionEvent>& GetCurrent() const
    {
        return collisionEvents[currentCollisionEventThreadArray];
    }
    const dynamic_array<ParticleCollisionEvent>& GetToSend() const
    {
        return collisionEvents[(currentCollisionEventThreadArray + 1) % 2];
    }
};
