// AudioManager: the project-wide manager that owns the audio kit's system
// and what hangs on it (the memory hooks, the system and roll-off
// callbacks, the four shared groups), the global pause with its DSP-clock
// bookkeeping, the lists of playing, paused and scheduled sources, of
// listeners and reverb zones, their per-frame and per-fixed-step update,
// and the making of sounds and channels for clips.
#pragma once

#include <memory>
#include <mutex>
#include <string>

#include "Platform/AudioKit/AudioKit.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Utilities/LinkedList.h"

class AudioClip;
class AudioSource;
class AudioListener;
class WWW;
class AudioReverbZone;
class AudioScriptBufferManager;
namespace Vexel
{
class GameObject;
}

class AudioManager : public GlobalGameManager
{
    VX_DECLARE_OBJECT(AudioManager, GlobalGameManager, 11, false)
    VX_DECLARE_TRANSFER_REDIRECTS(AudioManager)
public:
    AudioManager(MemLabelId label, ObjectCreationMode mode);
    ~AudioManager() override;

    // A source's pending play request: its time (0 now, negative a delay
    // in seconds, positive an absolute DSP time in seconds).
    struct AudioScheduledSource : public ListNode<AudioSource>
    {
        explicit AudioScheduledSource(AudioSource* source = nullptr) : ListNode<AudioSource>(source) {}
        double time = 0;
    };
    typedef List<ListNode<AudioSource>> SourceList;
    typedef List<AudioScheduledSource> ScheduledList;
    typedef List<ListNode<AudioListener>> ListenerList;
    typedef List<ListNode<AudioReverbZone>> ReverbZoneList;

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

    void AwakeFromLoad(AwakeFromLoadMode mode) override;

    bool InitAudioKit();
    bool InitNormal();
    bool ValidateKitResult(int result, const char* context);
    void CloseAudioKit();
    void ReloadKitSounds();

    void SetPause(bool pause);
    bool GetPause() const { return m_AudioPaused; }
    void Update();
    void FixedUpdate();
    void ProcessScheduledSources();

    void ScheduleSource(AudioSource* source, double time);
    void AddAudioSource(AudioSource* source, bool paused);
    void RemoveAudioSource(AudioSource* source);
    void AddAudioListener(AudioListener* listener);
    void RemoveAudioListener(AudioListener* listener);
    AudioListener* GetAudioListener() const;
    void AddAudioReverbZone(AudioReverbZone* zone);
    void RemoveAudioReverbZone(AudioReverbZone* zone);
    void UpdateListener(const Vector3f& position, const Vector3f& velocity, const Vector3f& up,
                        const Vector3f& forward);

    AudioKit::Channel GetFreeChannel(AudioKit::Sound* sound, bool paused);
    // The kit's result goes to resultOut too: the loading thread makes
    // sounds while the main thread may read the last-error fields.
    AudioKit::Sound* CreateKitSound(const char* nameOrData, AudioKit::CreateSoundExInfo info, uint32_t mode,
                                    bool hardware, int* resultOut = nullptr);
    // A sound over a web request's download, read through the clip's file
    // callbacks: a stream while it downloads, else a sample (compressed or
    // not) of the whole file. Null without a system or when the kit refuses
    // (not ready yet, among others), the kit's text kept as the last error.
    AudioKit::Sound* CreateKitSoundFromWWW(WWW* www, bool threeD, int type, int format, int frequency, int channels,
                                           bool stream, bool compressed);
    // The stream of a clip fed by a movie: 16-bit PCM at the clip's rate
    // and channels, read from the clip's queue (AudioClip::pcmread).
    AudioKit::Sound* CreateKitSoundFromMovie(AudioClip* clip, bool threeD);

    static int GetAutomaticUpdateMode(Vexel::GameObject* gameObject);
    static AudioKit::Result systemCallback(AudioKit::System* system, int type, void* data1, void* data2);

    AudioKit::System* GetSystem() const { return m_System; }
    bool IsAudioDisabled() const { return m_DisableAudio; }
    AudioKit::ChannelGroup* GetChannelGroup_FX_UseVol() const { return m_GroupFXUseVol; }
    AudioKit::ChannelGroup* GetChannelGroup_NoFX_UseVol() const { return m_GroupNoFXUseVol; }
    AudioKit::ChannelGroup* GetChannelGroup_FX_IgnoreVol() const { return m_GroupFXIgnoreVol; }
    float GetRolloffScale() const { return m_RolloffScale; }
    float GetVolume() const { return m_Volume; }
    std::string GetLastErrorText() const;
    int GetLastResult() const;
    int GetActiveSpeakerMode() const { return m_ActiveSpeakerMode; }
    uint64_t GetPausedDSPTicks() const { return m_PausedDSPTicks; }
    const SourceList& GetPlayingSources() const { return m_PlayingSources; }
    const SourceList& GetPausedSources() const { return m_PausedSources; }
    const ScheduledList& GetScheduledSources() const { return m_ScheduledSources; }

    // Settings written by the project file (and by tests).
    void SetVolume(float volume) { m_Volume = volume; }
    void SetRolloffScale(float scale) { m_RolloffScale = scale; }
    void SetDisableAudio(bool disable) { m_DisableAudio = disable; }
    void SetDefaultSpeakerMode(int mode) { m_DefaultSpeakerMode = mode; }
    void SetDSPBufferSize(int size) { m_DSPBufferSize = size; }

    // The script callbacks' shared sample arrays, made on first use (also
    // from the kit's mixing thread).
    AudioScriptBufferManager& GetScriptBufferManager();

    // The DSP clock now, 0 without a system.
    uint64_t GetDSPClock() const;
    int GetOutputRate() const;

private:
    // The made sound without looping, or the kit's refusal kept as the
    // last error.
    AudioKit::Sound* FinishKitSound(AudioKit::Result result, AudioKit::Sound* sound);
    float m_Volume = 1;
    float m_AppliedVolume = 1;
    float m_RolloffScale = 1;
    bool m_AudioPaused = false;
    SourceList m_PlayingSources;
    SourceList m_PausedSources;
    ListenerList m_ActiveListeners;
    ScheduledList m_ScheduledSources;
    float m_SpeedOfSound = 347;
    float m_DopplerFactor = 1;
    ReverbZoneList m_ReverbZones;
    AudioKit::System* m_System = nullptr;
    AudioKit::ChannelGroup* m_MasterGroup = nullptr;
    AudioKit::ChannelGroup* m_GroupFXIgnoreVol = nullptr;
    AudioKit::ChannelGroup* m_GroupFXUseVol = nullptr;
    AudioKit::ChannelGroup* m_GroupNoFXIgnoreVol = nullptr;
    AudioKit::ChannelGroup* m_GroupNoFXUseVol = nullptr;
    int m_DefaultSpeakerMode = 2;
    int m_ActiveSpeakerMode = 2;
    unsigned int m_DriverCaps = 0;
    int m_DriverSpeakerMode = 2;
    int m_DSPBufferSize = 0;
    mutable std::mutex m_LastErrorLock;
    std::string m_LastErrorText;
    int m_LastResult = 0;
    uint64_t m_PausedDSPTicks = 0;
    uint64_t m_PauseStartClock = 0;
    bool m_DisableAudio = false;
    std::mutex m_ScriptBufferLock;
    std::unique_ptr<AudioScriptBufferManager> m_ScriptBufferManager;
};

template <class TransferFunction>
void AudioManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Volume, "m_Volume", 2048);
    transfer.Transfer(m_RolloffScale, "Rolloff Scale");
    transfer.Transfer(m_SpeedOfSound, "m_SpeedOfSound");
    transfer.Transfer(m_DopplerFactor, "Doppler Factor");
    transfer.Transfer(m_DefaultSpeakerMode, "Default Speaker Mode");
    transfer.Transfer(m_DSPBufferSize, "m_DSPBufferSize");
    transfer.Transfer(m_DisableAudio, "m_DisableAudio");
    transfer.Align();
}

// The manager of game manager slot 3; null before the managers are made.
AudioManager* GetAudioManagerPtr();
AudioManager& GetAudioManager();

// Vector conversion for the kit.
inline AudioKit::Vector ToKitVector(const Vector3f& v) { return AudioKit::Vector{v.x, v.y, v.z}; }
