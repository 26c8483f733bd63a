// MainF's race sound: the clips loaded once per race scene, the replay
// music chosen by race class, and the per-frame sound of the scene update.
// The live race keeps the field's galloping going from the running state
// on and, at the high display level, a crowd of two layers that fades in
// over the last 500 metres of the runner the sound follows, swells between
// two volumes and fades out once that runner has crossed the line; the
// replay plays its music, fading after the replayed runner's finish except
// for a floor that the two top classes keep. The race's one-shot sounds
// are played where they happen (the countdown, the gate, the whip).
#include <algorithm>
#include <cmath>

#include "Game/GameEngine.h"
#include "Game/MainF.h"
#include "Game/PubF.h"
#include "Game/RunV.h"

namespace
{
// A clip of the game's resources by name; empty when none bears it.
MainF::ClipRef RaceSoundClip(const char* name)
{
    const auto& load = GetGameEngine().resourcesLoad;
    return load ? load(vx::String(name)) : nullptr;
}

// The frame time in seconds as the ramps count it: a frame time that is no
// number or negative moves no volume, since one such frame would leave a
// volume that no later comparison can bring back.
float RaceSoundSeconds(float elapsed = RunV::gTimeElapsed)
{
    const float s = elapsed * 0.001f;
    return std::isfinite(s) && s > 0.0f ? s : 0.0f;
}

bool TopGradedRace() { return RunV::gRacClass == 7 || RunV::gRacClass == 8; }

// The continuous clips' names, made once at start-up: the live race asks for
// the galloping on every frame, with or without a clip to play, and a name
// made on first use would be tested for on every frame.
const std::string kHorse1 = "Horse1", kPeopleBG = "PeopleBG";

// A continuous sound; the volume the channel gets stays within what a
// channel can play, whatever a long frame did to a ramp.
void Keep(MainF& main, int32_t channel, const MainF::ClipRef& clip, const std::string& name, float volume)
{
    if (clip)
        main.scene->SoundPlay(channel, name, std::clamp(volume, 0.0f, 1.0f), true);
}

// The crowd of the high display level, out of line: every frame of the
// live race at the low level runs only the few lines of the sound around
// its call, and they share fewer cache lines with the crowd's ramps. d is
// the distance of the runner the sound follows, elapsed the frame's time.
[[gnu::noinline]] void CrowdSound(MainF& main, float d, float finish, float elapsed)
{
    if (d >= (*RunV::gRacRunDistance)[4] - 5000.0f && d <= finish)
    {
        const float s = RaceSoundSeconds(elapsed);
        if (main.lLastPeopleSoundVolume2 < 0.2f)
            main.lLastPeopleSoundVolume2 = std::min(main.lLastPeopleSoundVolume2 + 0.1f * s, 0.2f);
        Keep(main, 2, main.AudPeopleBG, kPeopleBG, main.lLastPeopleSoundVolume2);
        if (main.lLastPeopleRandomInterval < 1.0f)
        {
            main.lLastPeopleRandomInterval += s;
            return;
        }
        if (main.lLastPeopleSoundUpDown == 0.0f)
        {
            if (main.lLastPeopleSoundVolume >= 0.3f)
            {
                main.lLastPeopleSoundVolume = 0.3f;
                main.lLastPeopleSoundUpDown = 1.0f;
            }
            else
                main.lLastPeopleSoundVolume += 0.1f * s;
        }
        else if (main.lLastPeopleSoundVolume <= 0.2f)
        {
            main.lLastPeopleSoundVolume = 0.2f;
            main.lLastPeopleSoundUpDown = 0.0f;
        }
        else
            main.lLastPeopleSoundVolume -= 0.1f * s;
        Keep(main, 3, main.AudPeopleBG, kPeopleBG, main.lLastPeopleSoundVolume);
    }
    else if (d > finish)
    {
        const float s = RaceSoundSeconds(elapsed);
        main.lLastPeopleSoundVolume -= 0.1f * s;
        if (main.lLastPeopleSoundVolume > 0.0f)
        {
            Keep(main, 2, main.AudPeopleBG, kPeopleBG, main.lLastPeopleSoundVolume);
            Keep(main, 3, main.AudPeopleBG, kPeopleBG, main.lLastPeopleSoundVolume);
        }
    }
}
}  // namespace

void MainF::Init_Sound()
{
    AudHorseRun = RaceSoundClip("Horse1");
    AudRacingStart = RaceSoundClip("RacingStart");
    AudStandOpen = RaceSoundClip("StandOpen");
    // The crowd has the two channels that only the high display level
    // prepares.
    AudPeopleBG = PubF::gDisplayLevel == 1 ? RaceSoundClip("PeopleBG") : nullptr;
    AudDing = RaceSoundClip("Ding");
    Audwhip1 = RaceSoundClip("whip1");
    PrepareReplayMusic();
}

void MainF::PrepareReplayMusic()
{
    const char* music = "RunningBG3";
    if (RunV::gRacClass == 8 && RunV::gRacINT == 1)
        music = "RunningBG1";
    else if (RunV::gRacClass == 8)
        music = "RunningBG4";
    else if (RunV::gRacClass == 7)
        music = "RunningBG5";
    else if (PubF::Int(vx::Variant(PubF::Rnd() * 2.0f)) == 1.0f)
        music = "RunningBG2";
    lRunningBGName = music;
    AudRunningBG = RaceSoundClip(music);
}

void MainF::SoundControl()
{
    const int32_t n = RunV::gNoofRacingHorse;
    int32_t h = RunV::gRacControlView          ? RunV::gRacUserControlHorse
                : lRunViewerFocusHorse != 0 ? lRunViewerFocusHorse
                                            : (*RunV::gRacRunSortHor)[1];
    lLastPeopleSoundHorNo = h;
    if (h < 1 || h > n)
        return;
    const float d = (*RunV::gRacRunHor)[h];
    const float finish = RunV::gRacDistance * 100.0f;

    if (RunV::gRacMode == 1 && RunV::gRacStatus >= 8)
    {
        // The frame's time read before the scene plays anything, as ever
        // (and counted only for the crowd).
        const float elapsed = RunV::gTimeElapsed;
        Keep(*this, 1, AudHorseRun, kHorse1, 0.2f);
        if (PubF::gDisplayLevel == 1)
            CrowdSound(*this, d, finish, elapsed);
        return;
    }
    if (RunV::gRacMode == 2)
    {
        if (d <= finish)
            lRunningSoundVolume = 0.4f;
        else
        {
            const float s = RaceSoundSeconds();
            lRunningSoundVolume -= 0.4f * s;
            if (lRunningSoundVolume < 0.0f)
                return;
        }
        Keep(*this, 0, AudRunningBG, lRunningBGName, lRunningSoundVolume + (TopGradedRace() ? 0.4f : 0.0f));
    }
}
