// AudioReverbZone: its kit reverb's life, its properties and its place.
#include "Runtime/Audio/AudioReverbZone.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Audio/AudioFilter.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Utilities/LogAssert.h"

using namespace AudioKit;

// Holds one kit reverb per zone and feeds it from either a preset record or the zone's own fields.
// AddToManager makes or reactivates the reverb through Init and then joins the manager's list;
// Update afterwards moves it with the transform. RemoveFromManager merely deactivates it, so the
// same reverb serves the next activation, and Cleanup gives it back to the kit. The reverb pointer
// is null whenever there is no system or creation failed, and the methods that use it test for
// that.
AudioReverbZone::AudioReverbZone(MemLabelId label, ObjectCreationMode mode) : Behaviour(label, mode), m_Node(this)
{
    // The default preset is 1, so the field initialisers are overwritten by that preset's record
    // here.
    ChangeProperties();
}

AudioReverbZone::~AudioReverbZone()
{
    Cleanup();
    if (AudioManager* manager = GetAudioManagerPtr())
        manager->RemoveAudioReverbZone(this);
    // Also unlinks the node when there is no manager to do it; a node left in a list would point
    // into freed memory.
    m_Node.RemoveFromList();
}

ReverbProperties AudioReverbZone::GetReverbProperty(int preset) const
{
    // A negative preset lies outside the table: the zone's own values.
    if (preset >= 0 && preset < kReverbUserPreset)
        return ReverbPresets[preset];
    // Members that the zone has no field for get constants; the rest come straight from the
    // fields.
    ReverbProperties p;
    p.Instance = 0;
    p.Environment = -1;
    p.EnvDiffusion = 1.0f;
    p.Room = m_Room;
    p.RoomHF = m_RoomHF;
    p.RoomLF = m_RoomLF;
    p.DecayTime = m_DecayTime;
    p.DecayHFRatio = m_DecayHFRatio;
    p.DecayLFRatio = 1.0f;
    p.Reflections = m_Reflections;
    p.ReflectionsDelay = m_ReflectionsDelay;
    p.Reverb = m_Reverb;
    p.ReverbDelay = m_ReverbDelay;
    p.ModulationTime = 0.25f;
    p.ModulationDepth = 0;
    p.HFReference = m_HFReference;
    p.LFReference = m_LFReference;
    p.Diffusion = m_Diffusion;
    p.Density = m_Density;
    p.Flags = 0x33f;
    return p;
}

// Copies the chosen preset into the fields, so they show what is heard. With the user preset the
// record was built from these same fields, so m_Room becomes p.Room, which was m_Room, and those
// values stay. Switching from a table preset to the user one thus starts from the last preset's
// values.
void AudioReverbZone::ChangeProperties()
{
    const ReverbProperties p = GetReverbProperty(m_ReverbPreset);
    m_Room = p.Room;
    m_RoomHF = p.RoomHF;
    m_RoomLF = p.RoomLF;
    m_DecayTime = p.DecayTime;
    m_DecayHFRatio = p.DecayHFRatio;
    m_Reflections = p.Reflections;
    m_ReflectionsDelay = p.ReflectionsDelay;
    m_Reverb = p.Reverb;
    m_ReverbDelay = p.ReverbDelay;
    m_HFReference = p.HFReference;
    m_LFReference = p.LFReference;
    m_Diffusion = p.Diffusion;
    m_Density = p.Density;
    m_RoomRolloffFactor = 0;
}

void AudioReverbZone::Init()
{
    AudioManager* manager = GetAudioManagerPtr();
    if (manager == nullptr || manager->GetSystem() == nullptr)
        return;
    // An existing reverb is kept, so Init can be called again without leaking one.
    if (m_KitReverb == nullptr)
    {
        const Result result = manager->GetSystem()->createReverb(&m_KitReverb);
        if (result != kOK)
        {
            ErrorString(ResultText(result));
            // Cleared whatever the failed call left in it, because the other methods take a
            // non-null pointer for a live reverb.
            m_KitReverb = nullptr;
        }
    }
    // Needed for a reused reverb too, since RemoveFromManager switched it off.
    if (m_KitReverb != nullptr)
        m_KitReverb->setActive(true);
    SetKitValues();
    manager->GetSystem()->update();
}

void AudioReverbZone::SetKitValues()
{
    if (m_KitReverb == nullptr)
        return;
    Transform* transform = GetGameObjectPtr() != nullptr ? GetGameObject().QueryComponent<Transform>() : nullptr;
    // Without a game object or transform the reverb goes to a default Vector, whereas Update
    // leaves it at its last place in that case.
    const Vector position = transform != nullptr ? ToKitVector(transform->GetPosition()) : Vector();
    m_KitReverb->set3DAttributes(&position, m_MinDistance, m_MaxDistance);
    const ReverbProperties p = GetReverbProperty(m_ReverbPreset);
    m_KitReverb->setProperties(&p);
}

void AudioReverbZone::AddToManager()
{
    Init();
    if (AudioManager* manager = GetAudioManagerPtr())
        manager->AddAudioReverbZone(this);
}

void AudioReverbZone::RemoveFromManager()
{
    if (m_KitReverb != nullptr)
        m_KitReverb->setActive(false);
    if (AudioManager* manager = GetAudioManagerPtr())
        manager->RemoveAudioReverbZone(this);
}

// Sends just the position and the two distances. A changed preset or reverb field reaches the kit
// through SetKitValues instead.
void AudioReverbZone::Update()
{
    if (m_KitReverb == nullptr)
        return;
    Transform* transform = GetGameObjectPtr() != nullptr ? GetGameObject().QueryComponent<Transform>() : nullptr;
    if (transform == nullptr)
        return;
    const Vector position = ToKitVector(transform->GetPosition());
    m_KitReverb->set3DAttributes(&position, m_MinDistance, m_MaxDistance);
}

void AudioReverbZone::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // The preset is expanded into the loaded fields before they are sent. Before Init has made a
    // reverb, SetKitValues returns at once and Init sends the values later.
    ChangeProperties();
    SetKitValues();
}

void AudioReverbZone::Cleanup()
{
    if (m_KitReverb != nullptr)
        m_KitReverb->release();
    // The null makes a second Cleanup harmless and lets the next Init create a new reverb.
    m_KitReverb = nullptr;
}

void AudioReverbZone::Reset()
{
    Super::Reset();
    m_MinDistance = 10;
    m_MaxDistance = 15;
    m_ReverbPreset = 1;
    ChangeProperties();
}

void AudioReverbZone::CheckConsistency()
{
    Super::CheckConsistency();
    // Written as a negated comparison so that NaN, which fails every comparison, is replaced as
    // well. The minimum comes first because the maximum is measured against it: 20 and 15 become
    // 20 and 20.
    if (!(m_MinDistance >= 0))
        m_MinDistance = 0;
    if (!(m_MaxDistance >= m_MinDistance))
        m_MaxDistance = m_MinDistance;
    ClampInto<int32_t>(m_Room, -10000, 0);
    ClampInto<int32_t>(m_RoomHF, -10000, 0);
    ClampInto(m_DecayTime, 0.1f, 20.f);
    ClampInto(m_DecayHFRatio, 0.1f, 2.f);
    ClampInto<int32_t>(m_Reflections, -10000, 1000);
    ClampInto(m_ReflectionsDelay, 0.f, 0.3f);
    ClampInto<int32_t>(m_Reverb, -10000, 2000);
    ClampInto(m_ReverbDelay, 0.f, 0.1f);
    ClampInto(m_HFReference, 1000.f, 20000.f);
    ClampInto(m_RoomRolloffFactor, 0.f, 10.f);
    ClampInto(m_Diffusion, 0.f, 100.f);
    ClampInto(m_Density, 0.f, 100.f);
    ClampInto(m_LFReference, 20.f, 1000.f);
    ClampInto<int32_t>(m_RoomLF, -10000, 0);
}

void RegisterClass_AudioReverbZone()
{
    RegisterInitializeClassCallback(AudioReverbZone::kClassID, &AudioReverbZone::RegisterClass, nullptr, nullptr,
                                    nullptr);
}
