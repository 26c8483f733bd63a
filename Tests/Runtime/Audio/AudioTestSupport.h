// What every audio test needs beside the object model: a time manager and
// an audio manager on the no-sound output whose pump clock stands still
// (tests render blocks themselves), and clips made from known samples.
#pragma once

#include <vector>

#include "Platform/AudioKit/AudioKitDecode.h"
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Input/TimeManager.h"

template <class T>
T* ProduceForAudioTest()
{
    return static_cast<T*>(Object::Produce(T::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
}

// Places both managers in their slots; the object model must be up.
inline AudioManager* StartSilentAudio()
{
    SetManagerPtrInContext(ManagerContext::kTimeManager, ProduceForAudioTest<TimeManager>());
    AudioManager* manager = ProduceForAudioTest<AudioManager>();
    manager->Reset();
    SetManagerPtrInContext(ManagerContext::kAudioManager, manager);
    manager->AwakeFromLoad(kDefaultAwakeFromLoad);
    if (manager->GetSystem() != nullptr)
        manager->GetSystem()->SetPumpClock([] { return 0.0; });
    return manager;
}

// A clip holding the samples as a float WAV file (read back bit for bit).
inline AudioClip& MakeTestClip(const std::vector<float>& samples, int channels, bool threeD, int rate = 44100)
{
    AudioClip& clip = *ProduceForAudioTest<AudioClip>();
    clip.SetName("Ramp");
    const std::vector<unsigned char> wav =
        AudioKit::EncodeWAV(samples.data(), samples.size() / channels, channels, rate, true);
    clip.SetAudioData(wav.data(), wav.size(), threeD, false, AudioClip::kDecompressOnLoad, 20, 0);
    return clip;
}
