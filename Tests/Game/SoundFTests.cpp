// The game's sound channels over the engine's audio: channels prepared on
// the scene's "AudioChannel" object, one-shots that cut each other,
// continuous sounds that follow their volume, the sound switch, and
// stopping slots whose sources went with their scene.
#include <gtest/gtest.h>

#include "Game/SoundF.h"
#include "Platform/AudioKit/AudioKitDecode.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Tests/Runtime/Audio/AudioTestSupport.h"
#include "Tests/Runtime/Scripting/ScriptBridgeTestSupport.h"

namespace
{
namespace VE = VexelEngine;

// Each test starts with silent audio and the sound switch on, makes its own "AudioChannel" object,
// has SoundF fill its slots from it, and then reads the engine's sources behind those slots to see
// what a call really did. SoundF's state is static and outlives a test, so the fixture puts it
// back at the end.
class SoundChannelsTest : public ScriptBridgeTest
{
protected:
    void SetUp() override
    {
        ScriptBridgeTest::SetUp();
        manager = StartSilentAudio();
        SoundF::gSoundOpen = 1;
    }
    void TearDown() override
    {
        // All four slots are emptied, however many a test prepared, so that no source of this test
        // shows up in the next one. This comes before the base class's teardown, while what the
        // slots refer to is still in place.
        for (int i = 0; i < 4; ++i)
            (*SoundF::AudSource)[i] = nullptr;
        SoundF::AudioChannel = nullptr;
        SoundF::gSoundOpen = 1;
        ScriptBridgeTest::TearDown();
    }

    // A mono clip of the given length at a constant 0.5, handed back as the script-side wrapper
    // that SoundPlay takes.
    vx::Ref<VE::AudioClip> Clip(int frames)
    {
        ::AudioClip& clip = MakeTestClip(std::vector<float>(frames, 0.5f), 1, false);
        return vx::RefCast<VE::AudioClip>(Scripting::ScriptingWrapperFor(&clip));
    }

    // The engine's source behind a script-side one. The cached pointer is dereferenced unchecked,
    // so the slot must hold a source that still exists.
    static ::AudioSource& Engine(const vx::Ref<VE::AudioSource>& source)
    {
        return *static_cast<::AudioSource*>(Scripting::GetCachedPtrFromScriptingWrapper(source));
    }

    AudioManager* manager = nullptr;
};

TEST_F(SoundChannelsTest, ChannelsArePreparedOnTheScenesAudioChannelObject)
{
    Vexel::GameObject& holder = MakeNode("AudioChannel");
    SoundF::Prepare_AudioChannel(2);
    EXPECT_EQ(holder.CountDerivedComponents(::AudioSource::kClassID), 2);
    ASSERT_TRUE((*SoundF::AudSource)[0]);
    ASSERT_TRUE((*SoundF::AudSource)[1]);
    // Two channels were asked for, so slots 0 and 1 are filled and slot 2 stays null.
    EXPECT_FALSE((*SoundF::AudSource)[2]);
    EXPECT_EQ(&Engine((*SoundF::AudSource)[1]).GetGameObject(), &holder);
}

TEST_F(SoundChannelsTest, ASecondOneShotOnAChannelCutsTheFirst)
{
    MakeNode("AudioChannel");
    SoundF::Prepare_AudioChannel(1);
    const vx::Ref<VE::AudioClip> click = Clip(5000);
    SoundF::SoundPlay(0, click, 1, false);
    ::AudioSource& source = Engine((*SoundF::AudSource)[0]);
    ASSERT_EQ(source.GetOneShots().size(), 1u);
    // The handle is copied before the second call, because afterwards the list holds only the new
    // one-shot.
    const AudioKit::Channel first = source.GetOneShots()[0]->channel;
    SoundF::SoundPlay(0, click, 0.5f, false);
    ASSERT_EQ(source.GetOneShots().size(), 1u);
    bool playing = false;
    // An invalid handle shows that the first sound was really stopped, not just dropped from the
    // list. Nothing is rendered in between, so it cannot have run out by itself.
    EXPECT_EQ(first.isPlaying(&playing), AudioKit::kErrInvalidHandle);
    float volume = 0;
    source.GetOneShots()[0]->channel.getVolume(&volume);
    EXPECT_FLOAT_EQ(volume, 0.5f);
    EXPECT_FALSE((*SoundF::AudSource)[0]->get_isPlaying());  // one-shots do not count
}

TEST_F(SoundChannelsTest, ContinuousCallsKeepOnePlaybackAndFollowTheVolume)
{
    MakeNode("AudioChannel");
    SoundF::Prepare_AudioChannel(1);
    const vx::Ref<VE::AudioClip> hooves = Clip(5000);
    const vx::Ref<VE::AudioClip> crowd = Clip(5000);
    SoundF::SoundPlay(0, hooves, 0.2f, true);
    ::AudioSource& source = Engine((*SoundF::AudSource)[0]);
    // Kept to compare with the source's channel later: a restart would give a different one even
    // if the clip were the same.
    const AudioKit::Channel playback = source.GetChannel();
    ASSERT_TRUE(playback);
    SoundF::SoundPlay(0, hooves, 0.2f, true);
    SoundF::SoundPlay(0, crowd, 0.25f, true);  // another clip: only the volume follows
    EXPECT_TRUE(source.GetChannel() == playback);
    EXPECT_FLOAT_EQ(source.GetVolume(), 0.25f);
    EXPECT_EQ((*SoundF::AudSource)[0]->get_clip().Get(), hooves.Get());
    // Once the clip has ended the next call starts the new clip.
    std::vector<float> out(6000 * 2);
    // 6000 frames take the 5000-frame clip past its end; the buffer holds two samples a frame. The
    // update follows before the next call asks for a sound.
    manager->GetSystem()->Render(out.data(), 6000);
    manager->Update();
    // The same call as the one that changed only the volume before; now that the first clip has
    // ended, it starts its own.
    SoundF::SoundPlay(0, crowd, 0.25f, true);
    EXPECT_EQ((*SoundF::AudSource)[0]->get_clip().Get(), crowd.Get());
    EXPECT_TRUE((*SoundF::AudSource)[0]->get_isPlaying());
}

TEST_F(SoundChannelsTest, WithSoundOffNothingChanges)
{
    MakeNode("AudioChannel");
    SoundF::Prepare_AudioChannel(1);
    const vx::Ref<VE::AudioClip> hooves = Clip(5000);
    SoundF::SoundPlay(0, hooves, 0.2f, true);
    SoundF::gSoundOpen = 0;
    // 0.9 differs from the running 0.2, so a volume that got through would show. The next call
    // tries the one-shot path.
    SoundF::SoundPlay(0, hooves, 0.9f, true);
    SoundF::SoundPlay(0, hooves, 1, false);
    ::AudioSource& source = Engine((*SoundF::AudSource)[0]);
    EXPECT_FLOAT_EQ(source.GetVolume(), 0.2f);
    EXPECT_TRUE(source.GetOneShots().empty());
    // Turning the switch off does not stop what already plays.
    EXPECT_TRUE(source.IsPlaying());
}

TEST_F(SoundChannelsTest, StopAllSoundSkipsSlotsWhoseSourcesWentWithTheirScene)
{
    Vexel::GameObject& race = MakeNode("AudioChannel");
    SoundF::Prepare_AudioChannel(4);
    // The first object goes before the second of the same name is made, so only one can be found.
    // Preparing two channels then renews slots 0 and 1 and leaves 2 and 3 with destroyed sources.
    Vexel::DestroyObjectHighLevel(&race, false);
    Vexel::GameObject& stable = MakeNode("AudioChannel");
    SoundF::Prepare_AudioChannel(2);
    (void)stable;
    const vx::Ref<VE::AudioClip> hooves = Clip(5000);
    SoundF::SoundPlay(1, hooves, 1, true);
    SoundF::StopAllSound();
    EXPECT_FALSE((*SoundF::AudSource)[1]->get_isPlaying());
    // The engine's own test for a live object: a slot can still hold a wrapper whose source is
    // gone.
    EXPECT_FALSE(VE::Object::op_Implicit((*SoundF::AudSource)[3]));
}
TEST_F(SoundChannelsTest, AChannelOrClipThatIsNotThereMakesNoSoundAndNoError)
{
    // A scene of four channels, then one of a single channel: slots 1 to 3
    // hold sources destroyed with the first scene.
    Vexel::GameObject& race = MakeNode("AudioChannel");
    SoundF::Prepare_AudioChannel(4);
    Vexel::DestroyObjectHighLevel(&race, false);
    MakeNode("AudioChannel");
    SoundF::Prepare_AudioChannel(1);
    const vx::Ref<VE::AudioClip> click = Clip(5000);
    // Slots 2 and 3 try a destroyed source on the one-shot and the continuous path; -1 and 4 lie
    // just outside the slots 0 to 3.
    EXPECT_NO_THROW(SoundF::SoundPlay(2, click, 1, false));
    EXPECT_NO_THROW(SoundF::SoundPlay(3, click, 1, true));
    EXPECT_NO_THROW(SoundF::SoundPlay(-1, click, 1, false));
    EXPECT_NO_THROW(SoundF::SoundPlay(4, click, 1, false));
    // The button sound before its clip is loaded: nothing, and the channel
    // keeps what it played.
    SoundF::SoundPlay(0, click, 1, false);
    ::AudioSource& source = Engine((*SoundF::AudSource)[0]);
    ASSERT_EQ(source.GetOneShots().size(), 1u);
    EXPECT_NO_THROW(SoundF::SoundPlay(0, nullptr, 1, false));
    // The missing clip has to be noticed before the running one-shot is cut, or the count would be
    // 0 here.
    EXPECT_EQ(source.GetOneShots().size(), 1u);
}
}  // namespace
