// ParticleAnimator: the life of the legacy particles of its game object's
// emitter: aging and removal, forces, damping, a random force, rotation of
// the velocity, motion, growth, five colour keys, the bounds and the
// largest possible size; and, with auto-destruction on, the destruction of
// the game object once its particles are gone. The random forces of all
// animators come from one generator, reseeded after every level load.
#pragma once

#include <algorithm>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Filters/Particles/ParticleStruct.h"
#include "Runtime/Graphics/ParticleSystem/Rand.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"

class ParticleAnimator : public Vexel::Component
{
    VX_DECLARE_OBJECT(ParticleAnimator, Vexel::Component, 12, false)
    VX_DECLARE_TRANSFER_REDIRECTS(ParticleAnimator)
public:
    enum { kColorKeys = 5 };
    enum AutodestructState { kAutodestructOff = 0, kAutodestructArmed = 1, kAutodestructSeenParticles = 2 };

    ParticleAnimator(MemLabelId label, ObjectCreationMode mode);

    static void InitializeClass();
    static void CleanupClass();
    static void ResetRandSeed();
    static Rand& GetAnimatorRand();

    bool WillAutoDestructIfNoParticles(const PrivateParticleInfo& info) const;
    void UpdateAnimator(ParticleArray& particles, PrivateParticleInfo& info, float deltaTime);
    void UpdateParticles(ParticleArray& particles, PrivateParticleInfo& info, float deltaTime) const;

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        static const char* const kKeyNames[kColorKeys] = {"colorAnimation[0]", "colorAnimation[1]",
                                                          "colorAnimation[2]", "colorAnimation[3]",
                                                          "colorAnimation[4]"};
        const int kVectorNode = 1 << 21;
        Super::Transfer(transfer);
        transfer.Transfer(m_DoesAnimateColor, "Does Animate Color?");
        transfer.Align();
        for (int i = 0; i < kColorKeys; ++i)
        {
            // A key is its one 32-bit word, r, g, b, a in byte order.
            uint32_t rgba = colorAnimation[i].GetUInt32();
            transfer.Transfer(rgba, kKeyNames[i], 2048);
            colorAnimation[i] = ColorRGBA32(rgba);
        }
        transfer.Transfer(worldRotationAxis, "worldRotationAxis", kVectorNode);
        transfer.Transfer(localRotationAxis, "localRotationAxis", kVectorNode);
        transfer.Transfer(sizeGrow, "sizeGrow", 2048);
        transfer.Transfer(rndForce, "rndForce", 2048 | kVectorNode);
        transfer.Transfer(force, "force", 2048 | kVectorNode);
        transfer.Transfer(damping, "damping", 2048);
        // Below 0 (or not a number) keeps nothing, above 1 keeps all.
        damping = damping > 0.0f ? std::min(damping, 1.0f) : 0.0f;
        transfer.Transfer(stopSimulation, "stopSimulation", 1);
        bool autodestruct = m_Autodestruct != kAutodestructOff;
        transfer.Transfer(autodestruct, "autodestruct");
        if (transfer.IsReading())
        {
            m_Autodestruct = !autodestruct ? kAutodestructOff
                                           : (m_Autodestruct == kAutodestructOff ? kAutodestructArmed : m_Autodestruct);
            worldRotationAxis = ParticleSettingInRange(worldRotationAxis);
            localRotationAxis = ParticleSettingInRange(localRotationAxis);
            rndForce = ParticleSettingInRange(rndForce);
            force = ParticleSettingInRange(force);
            // A size factor (1 + sizeGrow) below 0 has no power: at -1 a
            // particle is gone to nothing in its first second.
            sizeGrow = std::max(ParticleSettingInRange(sizeGrow), -1.0f);
        }
    }

    Vector3f worldRotationAxis = Vector3f::zero;
    Vector3f localRotationAxis = Vector3f::zero;
    Vector3f rndForce = Vector3f::zero;
    Vector3f force = Vector3f::zero;
    float damping = 1.0f;
    float sizeGrow = 0.0f;
    ColorRGBA32 colorAnimation[kColorKeys] = {{255, 255, 255, 10}, {255, 255, 255, 180}, {255, 255, 255, 255},
                                              {255, 255, 255, 180}, {255, 255, 255, 10}};
    int m_Autodestruct = kAutodestructOff;
    bool m_DoesAnimateColor = true;
    bool stopSimulation = false;
};
