// A scene with real script components over the audio module and a
// silent audio manager (the tests render blocks themselves).
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Audio/AudioModule.h"
#include "Runtime/Interfaces/IAudio.h"
#include "Tests/Runtime/Audio/AudioTestSupport.h"
#include "Tests/ScriptAPI/VexelEngine/BehaviourTestSupport.h"

class ScriptAudioFixture : public BehaviourApiTest::BehaviourFixture
{
protected:
    void SetUp() override
    {
        BehaviourFixture::SetUp();
        previousAudio = GetIAudio();
        SetIAudio(CreateAudioModule());
        manager = StartSilentAudio();
        ASSERT_NE(manager->GetSystem(), nullptr);
    }
    void TearDown() override
    {
        BehaviourFixture::TearDown();
        SetIAudio(previousAudio);
    }

    // Stereo blocks of the mix.
    std::vector<float> Render(unsigned int frames)
    {
        std::vector<float> out(frames * 2);
        manager->GetSystem()->Render(out.data(), frames);
        return out;
    }

    AudioManager* manager = nullptr;
    IAudio* previousAudio = nullptr;
};
