// WorldParticleCollider: the legacy emitter's particles on its game object
// bounce off the physics world. Each particle's last step is cast as a ray
// through the engine's ray-cast interface (this library does not link
// physics); a hit reflects the velocity, parks the particle just off the
// surface, costs it energy and may kill it, and may tell both game objects.
// The class is not among those scene data creates; code that wants it
// registers it (RegisterWorldParticleColliderClass).
#pragma once

#include <cstdint>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Filters/Particles/ParticleStruct.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"

class WorldParticleCollider : public Vexel::Component
{
    VX_DECLARE_OBJECT(WorldParticleCollider, Vexel::Component, 76, false)
    VX_DECLARE_TRANSFER_REDIRECTS(WorldParticleCollider)
public:
    WorldParticleCollider(MemLabelId label, ObjectCreationMode mode) : Vexel::Component(label, mode) {}

    // The emitter's step, after its animator. Returns false when a message
    // receiver destroyed this collider or the emitter owning the particles:
    // the caller must then touch neither.
    bool UpdateParticleCollider(ParticleArray& particles, PrivateParticleInfo& info, float deltaTime);

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        Super::Transfer(transfer);
        transfer.Transfer(m_MinKillSpeed, "m_MinKillSpeed");
        transfer.Transfer(m_Bounce, "m_Bounce");
        transfer.Transfer(m_EnergyLossPerCollision, "m_EnergyLossPerCollision");
        transfer.Transfer(m_LayerMask, "m_LayerMask");
        transfer.Transfer(m_SendMessages, "m_SendMessages");
        transfer.Align();
        if (transfer.IsReading())
            for (float* value : {&m_MinKillSpeed, &m_Bounce, &m_EnergyLossPerCollision})
                *value = ParticleSettingInRange(*value);
    }

    float m_MinKillSpeed = 0.0f;
    float m_Bounce = 1.0f;
    float m_EnergyLossPerCollision = 0.0f;
    uint32_t m_LayerMask = 0xFFFFFFFFu;
    bool m_SendMessages = false;
};

void RegisterWorldParticleColliderClass();

// Shared by both particle systems' collision messages: the live game
// object of an instance id (null when gone or of another class), and the
// "OnParticleCollision" message to one game object's components with
// another as its argument.
Vexel::GameObject* FindLiveGameObject(int instanceID);
void SendParticleCollisionMessage(Vexel::GameObject& to, Vexel::GameObject& argument);
