// AudioReverbZone: a spherical reverberant region around its game object.
// It owns one of the kit's 3D reverbs, fed from a preset of ReverbPresets
// or (preset 27) from its own stored values; the kit applies it fully
// while the listener is within the minimum distance and fades it out
// towards the maximum distance. The audio manager keeps the active zones,
// moves their reverbs every frame and remakes them after a restart.
#pragma once

#include <cstdint>

#include "Platform/AudioKit/AudioKit.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Utilities/LinkedList.h"

class AudioReverbZone : public Behaviour
{
    VX_DECLARE_OBJECT(AudioReverbZone, Behaviour, 167, false)
    VX_DECLARE_TRANSFER_REDIRECTS(AudioReverbZone)
public:
    AudioReverbZone(MemLabelId label, ObjectCreationMode mode);
    ~AudioReverbZone() override;

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        Super::Transfer(transfer);
        transfer.Transfer(m_MinDistance, "m_MinDistance");
        transfer.Transfer(m_MaxDistance, "m_MaxDistance");
        transfer.Transfer(m_ReverbPreset, "m_ReverbPreset");
        transfer.Transfer(m_Room, "m_Room");
        transfer.Transfer(m_RoomHF, "m_RoomHF");
        transfer.Transfer(m_DecayTime, "m_DecayTime");
        transfer.Transfer(m_DecayHFRatio, "m_DecayHFRatio");
        transfer.Transfer(m_Reflections, "m_Reflections");
        transfer.Transfer(m_ReflectionsDelay, "m_ReflectionsDelay");
        transfer.Transfer(m_Reverb, "m_Reverb");
        transfer.Transfer(m_ReverbDelay, "m_ReverbDelay");
        transfer.Transfer(m_HFReference, "m_HFReference");
        transfer.Transfer(m_RoomRolloffFactor, "m_RoomRolloffFactor");
        transfer.Transfer(m_Diffusion, "m_Diffusion");
        transfer.Transfer(m_Density, "m_Density");
        transfer.Transfer(m_LFReference, "m_LFReference");
        transfer.Transfer(m_RoomLF, "m_RoomLF");
    }

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void CheckConsistency() override;
    void Reset() override;
    void Update() override;
    void AddToManager() override;
    void RemoveFromManager() override;

    // A preset's record (0 to 26), else one built from the zone's fields.
    AudioKit::ReverbProperties GetReverbProperty(int preset) const;
    void ChangeProperties();
    void Init();
    void SetKitValues();
    void Cleanup();

    AudioKit::Reverb* GetReverb() const { return m_KitReverb; }
    ListNode<AudioReverbZone>& GetNode() { return m_Node; }

    float m_MinDistance = 10;
    float m_MaxDistance = 15;
    int32_t m_ReverbPreset = 1;
    int32_t m_Room = -1000;
    int32_t m_RoomHF = -100;
    float m_DecayTime = 1.49f;
    float m_DecayHFRatio = 0.83f;
    int32_t m_Reflections = -2602;
    float m_ReflectionsDelay = 0.007f;
    int32_t m_Reverb = 200;
    float m_ReverbDelay = 0.011f;
    float m_HFReference = 5000;
    float m_RoomRolloffFactor = 0;
    float m_Diffusion = 100;
    float m_Density = 100;
    float m_LFReference = 250;
    int32_t m_RoomLF = 0;

private:
    AudioKit::Reverb* m_KitReverb = nullptr;
    ListNode<AudioReverbZone> m_Node;
};

// The zone's registration hook: in the audio module's class list, not in
// the engine's list of used classes, so scenes hold no zones.
void RegisterClass_AudioReverbZone();
