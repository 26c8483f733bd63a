// The small layer over the system's Box2D (2.4): the user data of bodies
// and fixtures as our component pointers, the body's enabled flag under
// the name the engine uses, and waking. Everything in this area reaches
// Box2D's changed names through here.
#pragma once

#include <box2d/box2d.h>

class Collider2D;
class Rigidbody2D;

namespace Box2DAdapter
{
inline Collider2D* GetCollider(b2Fixture* fixture)
{
    return fixture != nullptr ? reinterpret_cast<Collider2D*>(fixture->GetUserData().pointer) : nullptr;
}
inline void SetCollider(b2FixtureDef& definition, Collider2D* collider)
{
    definition.userData.pointer = reinterpret_cast<uintptr_t>(collider);
}
inline Rigidbody2D* GetRigidbody(b2Body* body)
{
    return body != nullptr ? reinterpret_cast<Rigidbody2D*>(body->GetUserData().pointer) : nullptr;
}
inline void SetRigidbody(b2BodyDef& definition, Rigidbody2D* rigidbody)
{
    definition.userData.pointer = reinterpret_cast<uintptr_t>(rigidbody);
}
inline bool IsActive(b2Body* body) { return body->IsEnabled(); }

// Wakes a body the way the engine wants it woken: awake set, sleep time 0
// (Box2D's SetAwake(true) does both; the rest time the engine keeps for
// its own sleeping, see Physics2DManager, is reset as well).
void Wake(b2Body& body);
}
