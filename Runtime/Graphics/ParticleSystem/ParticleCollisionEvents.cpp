// Collision event arrays and the delivery of their messages.
#include "Runtime/Graphics/ParticleSystem/ParticleCollisionEvents.h"

#include <algorithm>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Filters/Particles/WorldParticleCollider.h"

namespace
{
// Orders by the hit object only, which puts all events of one object side by side.
// SendCollisionEvents depends on that, as it drops repeats by comparing with the last id alone:
// ids 7, 3, 7 become 3, 7, 7 and give one message pair each for 3 and 7. The order within one id
// is not defined.
bool SortCollisionEventsByGameObject(const ParticleCollisionEvent& a, const ParticleCollisionEvent& b)
{
    return a.otherInstanceID < b.otherInstanceID;
}

// The game object of the live object with this id, when it is a component
// on one.
Vexel::GameObject* GameObjectOfComponentID(int instanceID)
{
    Object* object = Object::IDToPointerNoThreadCheck(instanceID);
    if (object == nullptr || !object->IsDerivedFrom(Vexel::Component::kClassID))
        return nullptr;
    return static_cast<Vexel::Component*>(object)->GetGameObjectPtr();
}

}  // namespace

void CollisionEvents::AddEvent(const ParticleCollisionEvent& event)
{
    collisionEvents[currentCollisionEventThreadArray].push_back(event);
}

void CollisionEvents::SortCollisionEventThreadArray()
{
    dynamic_array<ParticleCollisionEvent>& events = collisionEvents[currentCollisionEventThreadArray];
    if (!events.empty())
        std::sort(events.begin(), events.end(), SortCollisionEventsByGameObject);
}

void CollisionEvents::SwapCollisionEventArrays()
{
    // The index flips between 0 and 1. The array just filled becomes the one GetToSend returns,
    // and the other, sent after the previous swap, is emptied for new events. No job may be adding
    // events during this.
    currentCollisionEventThreadArray = (currentCollisionEventThreadArray + 1) % 2;
    collisionEvents[currentCollisionEventThreadArray].clear();
}

void CollisionEvents::Clear()
{
    collisionEvents[0].clear();
    collisionEvents[1].clear();
}

void CollisionEvents::SendCollisionEvents(Vexel::Component& system) const
{
    const dynamic_array<ParticleCollisionEvent>& source = GetToSend();
    if (source.empty())
        return;
    Vexel::GameObject* systemObject = system.GetGameObjectPtr();
    if (systemObject == nullptr)
        return;
    const int systemObjectID = systemObject->GetInstanceID();
    // A receiver may destroy the system, and with it these arrays.
    const dynamic_array<ParticleCollisionEvent> events(source);
    int last = -1;
    for (const ParticleCollisionEvent& event : events)
    {
        if (event.otherInstanceID == last)
            continue;
        Vexel::GameObject* hit = GameObjectOfComponentID(event.otherInstanceID);
        if (hit == nullptr)
            continue;
        // Set only once the lookup has succeeded, so the id of an object that is gone is looked up
        // again for its next event and skipped again.
        last = event.otherInstanceID;
        const int hitID = hit->GetInstanceID();
        Vexel::GameObject* g = FindLiveGameObject(systemObjectID);
        if (g == nullptr)
            return;
        SendParticleCollisionMessage(*g, *hit);
        // The first receiver may have destroyed either side.
        g = FindLiveGameObject(systemObjectID);
        hit = FindLiveGameObject(hitID);
        if (g != nullptr && hit != nullptr)
            SendParticleCollisionMessage(*hit, *g);
    }
}
