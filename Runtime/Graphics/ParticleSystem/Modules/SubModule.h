// SubModule: the systems that a system's particles make emit at their
// birth (along their life), when they collide and when they die. The
// module holds the references and runs the birth emissions; every
// emission goes through the sub-emitter command buffer.
#pragma once

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemCommon.h"

class ParticleSystem;
struct ParticleSystemParticles;

enum ParticleSystemSubType
{
    kParticleSystemSubTypeBirth = 0,
    kParticleSystemSubTypeCollision = 1,
    kParticleSystemSubTypeDeath = 2,
};

struct SubModule
{
    enum { kSlotsPerType = 2 };
    bool enabled = false;
    // Persistent pointers: an empty slot holds id 0, and a slot is resolved
    // afresh each time it is asked for, so a destroyed sub-emitter simply
    // drops out.
    PPtr<ParticleSystem> birthSubEmitters[kSlotsPerType];
    PPtr<ParticleSystem> collisionSubEmitters[kSlotsPerType];
    PPtr<ParticleSystem> deathSubEmitters[kSlotsPerType];

    int GetSubEmitterPtrsBirth(ParticleSystem** out) const;
    int GetSubEmitterPtrsCollision(ParticleSystem** out) const;
    int GetSubEmitterPtrsDeath(ParticleSystem** out) const;
    int GetSubEmitterTypeCount(int type) const;

    void Update(const ParticleSystemReadOnlyState& roState, ParticleSystemState& state,
                ParticleSystemParticles& particles, size_t fromIndex, size_t toIndex, float dt) const;

    static const char* GetTypeString() { return "SubModule"; }

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(enabled, "enabled");
        transfer.Align();
        transfer.Transfer(birthSubEmitters[0], "birthSubEmitters[0]");
        transfer.Transfer(birthSubEmitters[1], "birthSubEmitters[1]");
        transfer.Transfer(collisionSubEmitters[0], "collisionSubEmitters[0]");
        transfer.Transfer(collisionSubEmitters[1], "collisionSubEmitters[1]");
        transfer.Transfer(deathSubEmitters[0], "deathSubEmitters[0]");
        transfer.Transfer(deathSubEmitters[1], "deathSubEmitters[1]");
    }
};
