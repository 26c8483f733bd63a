// VexelEngine.AudioSource and VexelEngine.AudioClip as scripts see them:
// volume clamping, clip assignment, the deprecated delayed Play, one-shots
// with a missing clip, the PCM callbacks, and null receivers.
#include <gtest/gtest.h>

#include "Platform/AudioKit/AudioKitDecode.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Scripting/ScriptingObjectWrapper.h"
#include "ScriptAPI/VexelEngine/Audio.h"
#include "Tests/Runtime/Audio/AudioTestSupport.h"
#include "Tests/Runtime/Scripting/ScriptBridgeTestSupport.h"
#include "Tests/Support/LogCapture.h"

namespace
{
namespace VE = VexelEngine;

class AudioApiTest : public ScriptBridgeTest
{
protected:
    void SetUp() override
    {
        ScriptBridgeTest::SetUp();
        manager = StartSilentAudio();
        Vexel::GameObject& go = MakeNode("Speaker");
        engineSource = static_cast<::AudioSource*>(Vexel::AddComponent(go, ::AudioSource::kClassID, nullptr, nullptr));
        engineSource->SetPlayOnAwake(false);
        source = vx::RefCast<VE::AudioSource>(Scripting::ScriptingWrapperFor(engineSource));
    }

    vx::Ref<VE::AudioClip> Clip(int frames)
    {
        ::AudioClip& clip = MakeTestClip(std::vector<float>(frames, 0.5f), 1, false);
        return vx::RefCast<VE::AudioClip>(Scripting::ScriptingWrapperFor(&clip));
    }

    AudioManager* manager = nullptr;
    ::AudioSource* engineSource = nullptr;
    vx::Ref<VE::AudioSource> source;
};

TEST_F(AudioApiTest, VolumeIsClampedIntoTheUnitRange)
{
    source->set_volume(1.5f);
    EXPECT_EQ(source->get_volume(), 1.f);
    source->set_volume(-2);
    EXPECT_EQ(source->get_volume(), 0.f);
}

TEST_F(AudioApiTest, NullClipStopsThePlayingSourceAndTheSameClipChangesNothing)
{
    const vx::Ref<VE::AudioClip> clip = Clip(44100);
    EXPECT_FLOAT_EQ(clip->get_length(), 1.f);
    source->set_clip(clip);
    source->Play();
    EXPECT_TRUE(source->get_isPlaying());
    source->set_clip(clip);
    EXPECT_TRUE(source->get_isPlaying());
    EXPECT_EQ(source->get_clip().Get(), clip.Get());
    source->set_clip(nullptr);
    EXPECT_FALSE(source->get_isPlaying());
    EXPECT_FALSE(source->get_clip());
}

TEST_F(AudioApiTest, DelayedPlayWarnsOnceAndStartsASecondLater)
{
    source->set_clip(Clip(1000));
    {
        ScopedLogCapture log;
        source->Play();
        EXPECT_TRUE(log.lines.empty());
    }
    source->Stop();
    ScopedLogCapture log;
    source->Play(44100);
    EXPECT_EQ(log.Count("Delayed playback via the optional argument of Play is deprecated. Use PlayDelayed instead!"),
              1);
    manager->Update();
    unsigned int hi = 0, lo = 0;
    engineSource->GetChannel().getDelay(1, &hi, &lo);
    EXPECT_EQ(lo, 44100u);
}

TEST_F(AudioApiTest, OneShotWithoutAClipDoesNothingEvenOnADestroyedSource)
{
    source->PlayOneShot(nullptr, 1);
    EXPECT_TRUE(engineSource->GetOneShots().empty());
    const vx::Ref<VE::AudioClip> clip = Clip(1000);
    source->PlayOneShot(clip, 0.5f);
    EXPECT_EQ(engineSource->GetOneShots().size(), 1u);
    EXPECT_FALSE(source->get_isPlaying());  // one-shots do not count
    Vexel::DestroyObjectHighLevel(engineSource);
    source->PlayOneShot(nullptr, 1);  // quiet
    EXPECT_EQ("", RaisedMessage<vx::NullReferenceException>([&] { source->PlayOneShot(clip, 1); }));
    EXPECT_EQ("", RaisedMessage<vx::NullReferenceException>([&] { source->get_volume(); }));
}

TEST_F(AudioApiTest, PCMCallbacksRunOnlyWhenSet)
{
    const vx::Ref<VE::AudioClip> clip = Clip(10);
    vx::Ref<vx::Array<float>> data = vx::New<vx::Array<float>>(4);
    (*data)[0] = 7;
    clip->InvokePCMReaderCallback_Internal(data);
    clip->InvokePCMSetPositionCallback_Internal(3);
    EXPECT_EQ((*data)[0], 7.f);
    int position = -1;
    clip->m_PCMReaderCallback = vx::New<VE::PCMReaderCallback>([](vx::Ref<vx::Array<float>> samples) { (*samples)[0] = 1; });
    clip->m_PCMSetPositionCallback = vx::New<VE::PCMSetPositionCallback>([&position](int32_t at) { position = at; });
    clip->InvokePCMReaderCallback_Internal(data);
    clip->InvokePCMSetPositionCallback_Internal(3);
    EXPECT_EQ((*data)[0], 1.f);
    EXPECT_EQ(position, 3);
}
}  // namespace
