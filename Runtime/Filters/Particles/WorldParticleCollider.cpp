// The legacy particles' collision step against the physics world.
#include "Runtime/Filters/Particles/WorldParticleCollider.h"

#include <cmath>

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Filters/Particles/ParticleEmitter.h"
#include "Runtime/Geometry/Plane.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Interfaces/IRaycast.h"
#include "Runtime/Interfaces/RaycastHit.h"

namespace
{
// Particles that moved less than this in the step are not tested, which also keeps the division by
// the step's length away from zero.
const float kMinWorldColliderStep = 1e-5f;

}  // namespace

// The class is tested before the cast, since an id may name an object of another kind.
Vexel::GameObject* FindLiveGameObject(int instanceID)
{
    Object* object = Object::IDToPointerNoThreadCheck(instanceID);
    return object != nullptr && object->IsDerivedFrom(Vexel::GameObject::kClassID)
               ? static_cast<Vexel::GameObject*>(object)
               : nullptr;
}

// The argument travels as a plain pointer, so it must be alive when the message goes out; the
// collision step looks both objects up by id just before each send.
void SendParticleCollisionMessage(Vexel::GameObject& to, Vexel::GameObject& argument)
{
    MessageData data;
    data.SetPointer(&argument, Vexel::GameObject::kClassID);
    to.SendMessageAny(kParticleCollisionEvent, data);
}

void RegisterWorldParticleColliderClass()
{
    VX_REGISTER_ENGINE_CLASS(WorldParticleCollider, nullptr, nullptr, nullptr);
}

bool WorldParticleCollider::UpdateParticleCollider(ParticleArray& particles, PrivateParticleInfo& info,
                                                   float deltaTime)
{
    IRaycast* raycast = GetRaycastInterface();
    Vexel::GameObject* self = GetGameObjectPtr();
    // Nothing was tested or destroyed here, so the caller may go on using the particles.
    if (raycast == nullptr || self == nullptr)
        return true;
    const Transform* transform = self->QueryComponent<Transform>();
    // Rays run in world space, so particles simulated in local space are converted on the way in
    // and back on the way out.
    const bool local = !info.useWorldSpace && transform != nullptr;
    Matrix4x4f toWorld = Matrix4x4f::identity, toLocal = Matrix4x4f::identity;
    if (local)
    {
        // Leaving scale out keeps lengths the same in both spaces, so the step length measured
        // before the conversion still normalizes the world-space ray.
        toWorld = transform->GetLocalToWorldMatrixNoScale();
        if (!InvertMatrix4x4_General3D(toWorld.GetPtr(), toLocal.GetPtr()))
            toLocal = Matrix4x4f::identity;
    }
    // Messages go out in the middle of the step, and their receivers may
    // destroy this collider or its emitter (and with it the array): the
    // settings are read once, and both are looked up again by id after
    // every pair of messages.
    const float bounce = m_Bounce;
    const float energyLoss = m_EnergyLossPerCollision;
    const float minKillSpeedSqr = m_MinKillSpeed * m_MinKillSpeed;
    const int layerMask = static_cast<int>(m_LayerMask);
    const bool sendMessages = m_SendMessages;
    const int selfID = GetInstanceID();
    const int selfObjectID = self->GetInstanceID();
    const ParticleEmitter* emitter = self->QueryComponent<ParticleEmitter>();
    // 0 stands for no emitter and turns off the emitter check after the messages.
    const int emitterID = emitter != nullptr ? emitter->GetInstanceID() : 0;

    for (size_t i = 0; i < particles.size();)
    {
        Particle& p = particles[i];
        Vector3f step = p.velocity * deltaTime;
        const float length = Magnitude(step);
        // Written so that an undefined step is not tested either.
        if (!(length >= kMinWorldColliderStep))
        {
            ++i;
            continue;
        }
        // The position already includes this step, so the ray starts where the particle was before
        // it.
        Vector3f origin = p.position - step;
        if (local)
        {
            origin = toWorld.MultiplyPoint3(origin);
            step = toWorld.MultiplyVector3(step);
        }
        RaycastHit hit;
        const Ray ray(origin, step / length);
        // Half the size is added so that the particle's edge meets the surface, not its center:
        // size 0.2 and a step of 1 give a ray of 1.1.
        if (!raycast->Raycast(ray, 0.5f * p.size + length, layerMask, hit))
        {
            ++i;
            continue;
        }
        const Vector3f v = local ? toWorld.MultiplyVector3(p.velocity) : p.velocity;
        const Vector3f& n = hit.m_Normal;
        // Mirrors the velocity about the surface, then scales it. With v (3, -4, 0), n (0, 1, 0)
        // and bounce 0.5 the dot product is -4, the mirrored velocity (3, 4, 0) and the result
        // (1.5, 2, 0).
        Vector3f velocity = (v - n * (2.0f * Dot(v, n))) * bounce;
        // Slightly more than half the size leaves a gap: a particle of size 2 sits 1.02 from the
        // hit point, not 1.
        Vector3f position = hit.m_Point + n * (0.51f * p.size);
        if (local)
        {
            velocity = toLocal.MultiplyVector3(velocity);
            position = toLocal.MultiplyPoint3(position);
        }
        p.velocity = velocity;
        p.position = position;

        if (sendMessages)
        {
            // The hit record names a collider, a component this library
            // cannot see the class of; its component base comes first in it.
            Vexel::Component* collider = reinterpret_cast<Vexel::Component*>(hit.m_Collider);
            const int hitObjectID =
                collider != nullptr && collider->GetGameObjectPtr() != nullptr ? collider->GetGameObject().GetInstanceID() : 0;
            Vexel::GameObject* g = FindLiveGameObject(selfObjectID);
            Vexel::GameObject* h = FindLiveGameObject(hitObjectID);
            if (g != nullptr && h != nullptr)
            {
                SendParticleCollisionMessage(*g, *h);
                // Receivers of the first message may have destroyed either object, so the earlier
                // pointers cannot be reused.
                g = FindLiveGameObject(selfObjectID);
                h = FindLiveGameObject(hitObjectID);
                if (g != nullptr && h != nullptr)
                    SendParticleCollisionMessage(*h, *g);
            }
            // The id lookup must come first: the member call after it is valid only once this
            // object is known to be alive.
            if (Object::IDToPointerNoThreadCheck(selfID) != this || GetGameObjectPtr() == nullptr)
                return false;
            // Only the address of the emitter is compared; it is not dereferenced, as it may be
            // gone.
            if (emitterID != 0 && Object::IDToPointerNoThreadCheck(emitterID) != emitter)
                return false;
        }

        // The array may have been moved by a receiver that emitted: index
        // it afresh.
        if (i >= particles.size())
            break;
        Particle& q = particles[i];
        q.energy -= energyLoss;
        // The negated test also removes a particle whose energy is not a number. The speed test is
        // strict, so a minimum of 0 kills nothing by speed.
        if (!(q.energy > 0.0f) || SqrMagnitude(q.velocity) < minKillSpeedSqr)
        {
            // The last particle fills the gap and i stays put, so the moved one is tested next.
            // The order of the array is not kept.
            q = particles.back();
            particles.pop_back();
            continue;
        }
        info.aabb.Encapsulate(q.position);
        ++i;
    }
    return true;
}
