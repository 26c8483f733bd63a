// An engine scene for the audio tests: the object model, a time manager,
// an audio manager on the no-sound output whose pump clock stands still
// (the tests render blocks themselves), game objects with transforms, and
// clips made from known samples.
#pragma once

#include <vector>

#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioListener.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/ComponentRequirement.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Tests/Runtime/Audio/AudioTestSupport.h"
#include "Tests/Support/FakeNeighbours/ObjectModelTest.h"

// Brings the engine up before each test and takes it down after, so a test body only places nodes,
// starts sources and compares mixed floats. Sources and listeners each get a new game object
// through MakeNode. A typical test calls Play, then the manager's Update, then Render, which also
// moves the DSP clock on by the frames asked for. Derived fixtures call this SetUp before their
// own steps and this TearDown after them.
class AudioSceneTest : public ObjectModelTest
{
protected:
    void SetUp() override
    {
        ObjectModelTest::SetUp();
        Vexel::GameObject::InitializeMessageIdentifiers();
        Object::CallInitializeClass();
        Vexel::GameObject::InitializeMessageHandlers();
        ComponentRequirements::StaticInitialize();
        InitComponentRequirements();
        manager = StartSilentAudio();
        // A fatal failure here keeps the test body from running, so Render can use the system
        // unchecked.
        ASSERT_NE(manager->GetSystem(), nullptr);
    }

    void TearDown() override
    {
        ObjectModelTest::TearDown();
        ComponentRequirements::StaticDestroy();
    }

    Vexel::GameObject& MakeNode(const char* name, const Vector3f& position)
    {
        Vexel::GameObject& go = *NewObject<Vexel::GameObject>();
        go.SetName(name);
        Vexel::AddComponent(go, Transform::kClassID, nullptr, nullptr);
        go.Activate();
        go.QueryComponent<Transform>()->SetPosition(position);
        return go;
    }

    AudioListener& MakeListener(const Vector3f& position)
    {
        Vexel::GameObject& go = MakeNode("Ears", position);
        return *static_cast<AudioListener*>(Vexel::AddComponent(go, AudioListener::kClassID, nullptr, nullptr));
    }

    AudioSource& MakeSource(const Vector3f& position)
    {
        Vexel::GameObject& go = MakeNode("Speaker", position);
        auto* source = static_cast<AudioSource*>(Vexel::AddComponent(go, AudioSource::kClassID, nullptr, nullptr));
        source->SetPlayOnAwake(false);
        return *source;
    }

    // Samples are interleaved: 44100 floats in 2 channels at 22050 Hz last one second.
    AudioClip& MakeClip(const std::vector<float>& samples, int channels, bool threeD, int rate = 44100)
    {
        return MakeTestClip(samples, channels, threeD, rate);
    }

    std::vector<float> Render(unsigned int frames)
    {
        // Interleaved stereo: frame f has its left sample at 2f and its right at 2f + 1, so 256
        // frames give 512 floats.
        std::vector<float> out(frames * 2);
        // The system is fetched on every call because some tests restart the kit.
        manager->GetSystem()->Render(out.data(), frames);
        return out;
    }

    AudioManager* manager = nullptr;
};

// A ramp: every sample tells its position.
inline std::vector<float> AudioRamp(int frames, float scale = 1.f / 4096)
{
    std::vector<float> samples(frames);
    // Counting from f + 1 keeps the first sample apart from silence. At the default scale it is
    // 1/4096, and frame 4096 reaches 1.
    for (int f = 0; f < frames; ++f)
        samples[f] = scale * static_cast<float>(f + 1);
    return samples;
}
