// AudioListener: its per-frame 3D update and its filter units.
#include "Runtime/Audio/AudioListener.h"

#include <cmath>
#include <vector>

#include "Runtime/Audio/AudioFilter.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Input/TimeManager.h"

namespace
{
// Vectors of length 0.00001 or less give zero instead of a division by almost nothing; (0, 0, 2)
// gives (0, 0, 1). A NaN length fails the comparison and gives zero as well.
Vector3f NormalisedOrZero(const Vector3f& v)
{
    const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    return length > 0.00001f ? Vector3f(v.x / length, v.y / length, v.z / length) : Vector3f(0, 0, 0);
}

// Puts a filter added to an already enabled listener on the mix at once, by collecting the units
// of the whole game object again.
void OnDidAddComponent(void* receiver, int, MessageData&)
{
    static_cast<AudioListener*>(static_cast<Object*>(receiver))->ApplyFilters();
}
}  // namespace

AudioListener::AudioListener(MemLabelId label, ObjectCreationMode mode) : AudioBehaviour(label, mode), m_Node(this) {}

AudioListener::~AudioListener()
{
    // The manager may be gone by now, so the node is also unlinked directly: no list may keep a
    // destroyed listener.
    if (AudioManager* manager = GetAudioManagerPtr())
        manager->RemoveAudioListener(this);
    m_Node.RemoveFromList();
}

void AudioListener::InitializeClass()
{
    Vexel::GameObject::RegisterMessageHandler(kClassID, kDidAddComponent, &OnDidAddComponent,
                                              Vexel::Component::kClassID);
}

void AudioListener::AddToManager()
{
    // Starts the velocity measurement here. Without it the first update would count the way from
    // the old position as one frame's movement.
    if (Transform* transform = GetGameObject().QueryComponent<Transform>())
        m_LastPosition = transform->GetPosition();
    if (AudioManager* manager = GetAudioManagerPtr())
        manager->AddAudioListener(this);
    ApplyFilters();
}

void AudioListener::RemoveFromManager()
{
    if (AudioManager* manager = GetAudioManagerPtr())
        manager->RemoveAudioListener(this);
}

void AudioListener::Update()
{
    // 0 means not decided yet. The first update of either kind settles the mode and keeps it, so
    // one of Update and FixedUpdate does the work and the other does nothing.
    if (m_UpdateMode == 0)
        m_UpdateMode = AudioManager::GetAutomaticUpdateMode(GetGameObjectPtr());
    if (m_UpdateMode == 2)
        DoUpdate();
}

void AudioListener::FixedUpdate()
{
    if (m_UpdateMode == 0)
        m_UpdateMode = AudioManager::GetAutomaticUpdateMode(GetGameObjectPtr());
    if (m_UpdateMode == 1)
        DoUpdate();
}

void AudioListener::DoUpdate()
{
    Transform* transform = GetGameObjectPtr() != nullptr ? GetGameObject().QueryComponent<Transform>() : nullptr;
    AudioManager* manager = GetAudioManagerPtr();
    if (transform == nullptr || manager == nullptr)
        return;
    const Vector3f position = transform->GetPosition();
    const float inverseDelta = GetTimeManager().GetInvDeltaTime();
    // Distance since the last update times updates per second: 0.5 units at an inverse delta of 60
    // gives 30 units per second.
    const Vector3f velocity = (position - m_LastPosition) * inverseDelta;
    const Vector3f up = NormalisedOrZero(transform->TransformDirection(Vector3f(0, 1, 0)));
    const Vector3f forward = NormalisedOrZero(transform->TransformDirection(Vector3f(0, 0, 1)));
    manager->UpdateListener(position, velocity, up, forward);
    m_LastPosition = position;
}

void AudioListener::ApplyFilters()
{
    AudioManager* manager = GetAudioManagerPtr();
    AudioKit::ChannelGroup* group = manager != nullptr ? manager->GetChannelGroup_FX_IgnoreVol() : nullptr;
    if (group == nullptr || GetGameObjectPtr() == nullptr)
        return;
    std::vector<AudioKit::DSP*> units;
    CollectFilterUnits(GetGameObject(), units);
    // A refused unit is named in the log; the others still go on the mix.
    for (AudioKit::DSP* unit : units)
    {
        // This method runs again for each added component, so a unit may already be on the chain.
        // Taking it off first avoids a second insertion and adds the units again in component
        // order.
        LogKitFailure(unit->remove());
        LogKitFailure(group->addDSP(unit));
    }
}

void AudioListener::Cleanup()
{
    if (GetGameObjectPtr() != nullptr)
        CleanupFilters(GetGameObject());
}
