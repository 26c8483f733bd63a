// The audio module's interface to the core: the player loop, pausing,
// quitting and level loading call it when an audio module is registered.
#pragma once

class AudioClip;
class AudioCustomFilter;
class AudioDSP;
class MonoBehaviour;
class WWW;

class IAudio
{
public:
    virtual void SetPause(bool pause) = 0;
    virtual void FixedUpdate() = 0;
    virtual void Update() = 0;
    virtual void StopVideoTextures() = 0;
    virtual void UpdateVideoTextures() = 0;
    virtual void PauseVideoTextures() = 0;
    virtual AudioClip* CreateAudioClipFromWWW(WWW& www, bool threeD, bool stream, bool compressed, int soundType) = 0;
    virtual AudioClip* CreateAudioClipOGGFromWWW(WWW& www) = 0;
    virtual bool IsFormatSupportedByPlatform(const char* type) = 0;
    virtual AudioDSP* GetOrCreateDSPFromCustomFilter(AudioCustomFilter* filter) = 0;
    virtual AudioCustomFilter* CreateAudioCustomFilter(MonoBehaviour* behaviour) = 0;
    virtual AudioDSP* GetDSPFromAudioCustomFilter(AudioCustomFilter* filter) = 0;
    virtual void SetBypassOnDSP(AudioDSP* dsp, bool bypass) = 0;
    virtual void AudioManagerAwakeFromLoad(int awakeMode) = 0;

protected:
    ~IAudio() = default;
};

// Null until the audio module registers; never cleared.
IAudio* GetIAudio();
void SetIAudio(IAudio* audio);
