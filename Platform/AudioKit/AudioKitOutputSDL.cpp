// The device output over SDL2 audio: a float stereo stream whose callback
// renders the kit's blocks on SDL's audio thread.
#include <SDL.h>

#include <cstring>

#include "Platform/AudioKit/AudioKitOutput.h"

namespace AudioKit
{
namespace
{
// Brings SDL's sound system up. It announces each device present at its
// start as added: those are the route the sound starts on, not a change of
// it, and they go at once, so that a device event the window host takes
// (as an audio route change) is one that came or went later.
bool OpenSoundSystem()
{
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
        return false;
    SDL_FlushEvent(SDL_AUDIODEVICEADDED);
    return true;
}
}  // namespace

class SDLOutput : public Output
{
public:
    ~SDLOutput() override { Stop(); }

    Result Start(System& system, int rate, int channels, unsigned int blockFrames) override
    {
        if (!OpenSoundSystem())
            return kErrOutputInit;
        m_SubsystemOpen = true;
        SDL_AudioSpec want;
        std::memset(&want, 0, sizeof(want));
        want.freq = rate;
        want.format = AUDIO_F32SYS;
        want.channels = static_cast<Uint8>(channels);
        want.samples = static_cast<Uint16>(blockFrames);
        want.callback = &SDLOutput::Callback;
        want.userdata = this;
        m_System = &system;
        // The device converts whatever it needs; the kit renders its own
        // format.
        m_Device = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
        if (m_Device == 0)
        {
            Stop();
            return kErrOutputInit;
        }
        m_Channels = channels;
        SDL_PauseAudioDevice(m_Device, 0);
        return kOK;
    }

    void Stop() override
    {
        if (m_Device != 0)
            SDL_CloseAudioDevice(m_Device);
        m_Device = 0;
        if (m_SubsystemOpen)
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
        m_SubsystemOpen = false;
    }

    bool IsPumped() const override { return false; }

private:
    static void SDLCALL Callback(void* user, Uint8* stream, int bytes)
    {
        SDLOutput& self = *static_cast<SDLOutput*>(user);
        const unsigned int frames = static_cast<unsigned int>(bytes) / (sizeof(float) * self.m_Channels);
        self.m_System->RenderDeviceBlock(reinterpret_cast<float*>(stream), frames);
    }

    System* m_System = nullptr;
    SDL_AudioDeviceID m_Device = 0;
    int m_Channels = 2;
    bool m_SubsystemOpen = false;
};

int CountDeviceDrivers()
{
    if (!OpenSoundSystem())
        return 0;
    const int count = SDL_GetNumAudioDevices(0);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    // -1: the driver cannot list its devices, yet has a default one.
    return count < 0 ? 1 : count;
}

std::unique_ptr<Output> CreateDeviceOutput() { return std::make_unique<SDLOutput>(); }
}  // namespace AudioKit
