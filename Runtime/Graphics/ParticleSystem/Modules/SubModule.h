// SubModule: the systems that a system's particles make emit at their
// birth (along their life), when they collide and when they die. The
// module holds the references and runs the birth emissions; every
// emission goes through the sub-emitter command buffer.
#pragma once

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
    // Empty slots are null; a system's destructor clears the slots that
    // name it (see ParticleSystem::~ParticleSystem), so none dangles.
    ParticleSystem* birthSubEmitters[kSlotsPerType] = {};
    ParticleSystem* collisionSubEmitters[kSlotsPerType] = {};
    ParticleSystem* deathSubEmitters[kSlotsPerType] = {};

    int GetSubEmitterPtrsBirth(ParticleSystem** out) const;
    int GetSubEmitterPtrsCollision(ParticleSystem** out) const;
    int GetSubEmitterPtrsDeath(ParticleSystem** out) const;
    int GetSubEmitterTypeCount(int type) const;

    void Update(const ParticleSystemReadOnlyState& roState, ParticleSystemState& state,
                ParticleSystemParticles& particles, size_t fromIndex, size_t toIndex, float dt) const;
};
