// AudioSource's spatial side: the per-frame (or per-fixed-step) update that
// retires ended one-shots, forgets an ended main channel and pushes the 3D
// state and the distance curves to every live channel; and the distance
// roll-off the kit asks for through its callback.
#include <algorithm>
#include <cmath>

#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioFilter.h"
#include "Runtime/Audio/AudioListener.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Interfaces/IPhysics.h"
#include "Runtime/Math/Quaternion.h"

namespace
{
// A curve read by the distance fraction: one key is a constant, and a
// fraction that is not a number reads the first key (a damaged position
// must not reach the key search).
float EvaluateDistanceCurve(const AnimationCurve& curve, float x)
{
    if (curve.GetKeyCount() == 0)
        return 0.f;
    if (curve.GetKeyCount() == 1 || std::isnan(x))
        return curve.GetKey(0).value;
    return curve.EvaluateClamp(x);
}
}  // namespace

using namespace AudioKit;

void AudioSource::Update()
{
    if (m_UpdatePhase == 0)
        m_UpdatePhase = AudioManager::GetAutomaticUpdateMode(GetGameObjectPtr());
    if (m_UpdatePhase == 2)
        DoUpdate();
}

void AudioSource::FixedUpdate()
{
    if (m_UpdatePhase == 0)
        m_UpdatePhase = AudioManager::GetAutomaticUpdateMode(GetGameObjectPtr());
    if (m_UpdatePhase == 1)
        DoUpdate();
}

void AudioSource::DoUpdate()
{
    if (!CanPlay())
        return;
    for (size_t i = 0; i < m_OneShots.size();)
    {
        OneShot* oneShot = m_OneShots[i];
        bool playing = true;
        oneShot->channel.isPlaying(&playing);
        if (playing && UpdateParameters(oneShot->channel, oneShot))
        {
            ++i;
            continue;
        }
        oneShot->channel.stop();
        delete oneShot;
        m_OneShots.erase(m_OneShots.begin() + static_cast<std::ptrdiff_t>(i));
    }
    if (m_Channel)
    {
        bool paused = false;
        if (m_Channel.getPaused(&paused) == kErrInvalidHandle)
        {
            m_HasScheduledStart = false;
            m_Channel = Channel();
        }
        else if (!paused)
            UpdateParameters(m_Channel, nullptr);
    }
}

bool AudioSource::UpdateParameters(Channel channel, OneShot*)
{
    bool playing = false;
    if (!channel || channel.isPlaying(&playing) == kErrInvalidHandle)
        return false;
    Transform* transform = GetGameObjectPtr() != nullptr ? GetGameObject().QueryComponent<Transform>() : nullptr;
    if (transform == nullptr)
        return true;
    const Vector3f position = transform->GetPosition();
    // A rigid body on the object knows its own velocity; otherwise the move
    // since the last update, per second.
    constexpr int kRigidbodyClassID = 54;
    IPhysics* physics = GetIPhysics();
    Vexel::Component* body =
        physics != nullptr ? GetGameObject().QueryComponentImplementation(kRigidbodyClassID) : nullptr;
    // The rigid body's only base is the component, so both name the same
    // address; the audio library does not know the physics classes.
    const Vector3f velocity = body != nullptr ? physics->GetRigidBodyVelocity(*reinterpret_cast<Rigidbody*>(body))
                                              : (position - m_LastPosition) * GetTimeManager().GetInvDeltaTime();

    Vector3f orientation = QuaternionToEuler(transform->GetRotation());
    const float length = std::sqrt(orientation.x * orientation.x + orientation.y * orientation.y +
                                   orientation.z * orientation.z);
    orientation = length > 0.00001f ? orientation * (1.f / length) : Vector3f(0, 0, 0);
    channel.set3DConeOrientation(ToKitVector(orientation));
    const Vector p = ToKitVector(position), v = ToKitVector(velocity);
    channel.set3DAttributes(&p, &v);

    AudioManager* manager = GetAudioManagerPtr();
    if (AudioListener* listener = manager != nullptr ? manager->GetAudioListener() : nullptr)
    {
        const Vector3f offset = position - listener->GetLastPosition();
        const float distance = std::sqrt(offset.x * offset.x + offset.y * offset.y + offset.z * offset.z);
        const float x = m_MaxDistance > 0 ? distance / m_MaxDistance : 0.f;
        const float panLevel = EvaluateDistanceCurve(m_PanLevelCustomCurve, x);
        // A low-pass filter with a level curve follows the distance: the
        // curve at the distance fraction (held inside the curve's keys)
        // sets its cutoff.
        if (AudioLowPassFilter* lowPass = FindLowPassFilter(GetGameObject()))
        {
            const AnimationCurve& curve = lowPass->GetCustomLowpassLevelCurve();
            if (curve.GetKeyCount() >= 2 && !std::isnan(x))
            {
                const std::pair<float, float> range = curve.GetRange();
                const float level = curve.EvaluateClamp(std::clamp(x, range.first, range.second));
                if (std::isfinite(level))
                {
                    lowPass->SetCutoffFrequency(22000.f - 21990.f * level);
                    lowPass->Update();
                }
            }
        }
        channel.set3DPanLevel(panLevel);
        if (m_AudioClip.GetInstanceID() != 0 && static_cast<AudioClip*>(m_AudioClip) != nullptr)
        {
            const float spread = EvaluateDistanceCurve(m_SpreadCustomCurve, x);
            channel.set3DSpread(360.f * spread);
        }
    }
    m_LastPosition = position;
    return true;
}

float AudioSource::CalculateVolumeModifierForDistance(float distance) const
{
    const float minimum = m_MinDistance, maximum = m_MaxDistance;
    float factor = 1;
    switch (m_RolloffMode)
    {
    case kRolloffLogarithmic:
    {
        AudioManager* manager = GetAudioManagerPtr();
        const float scale = manager != nullptr ? manager->GetRolloffScale() : 1.f;
        if (distance > minimum && scale != 1)
            distance = minimum + scale * (distance - minimum);
        factor = minimum / std::max(distance, 0.000001f);
        break;
    }
    case kRolloffLinear:
        factor = maximum - minimum > 0 ? (maximum - distance) / (maximum - minimum) : 1.f;
        break;
    case kRolloffCustom:
        // A distance that is not a number (from a position that is not)
        // must not reach the curve's key search: it silences below.
        if (!(maximum > 0))
            factor = 1.f;
        else if (std::isnan(distance) || m_RolloffCustomCurve.GetKeyCount() == 0)
            factor = std::nanf("");
        else if (std::isinf(distance / maximum))
            factor = m_RolloffCustomCurve.EvaluateClamp(distance / maximum);
        else
            factor = m_RolloffCustomCurve.Evaluate(distance / maximum);
        break;
    default:
        factor = 1;
        break;
    }
    // A factor that is not a number (from a damaged curve) silences.
    return factor >= 0 ? std::min(factor, 1.f) : 0.f;
}

float AudioSource::rolloffCallback(Channel channel, float distance)
{
    AudioSource* source = GetAudioSourceFromChannel(channel);
    return source != nullptr ? source->CalculateVolumeModifierForDistance(distance) : 0.f;
}

AudioSource* AudioSource::GetAudioSourceFromChannel(Channel channel)
{
    void* data = nullptr;
    if (channel.getUserData(&data) != kOK || data == nullptr)
        return nullptr;
    const uintptr_t value = reinterpret_cast<uintptr_t>(data);
    if (value & 1)
        return reinterpret_cast<OneShot*>(value & ~static_cast<uintptr_t>(1))->source;
    return static_cast<AudioSource*>(data);
}
