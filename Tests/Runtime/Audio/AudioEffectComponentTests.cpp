// The filter components and the reverb zone in a scene: their ranges and
// defaults, the units they make and bypass, their effect on the rendered
// mix of a source and of the listener, the low-pass level curve by
// distance, the zone's presets, place and weight, and the source's
// distance curves read from stored data.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "Platform/AudioKit/AudioKitEffects.h"
#include "Runtime/Audio/AudioFilter.h"
#include "Runtime/Audio/AudioReverbZone.h"
#include "Tests/Runtime/Audio/AudioSceneFixture.h"
#include "Tests/Runtime/Serialize/RedirectRoundTripSupport.h"
#include "Tests/Support/LogCapture.h"

namespace
{
// Builds small scenes of nodes, sources, listeners, filters and zones, then checks them at three
// depths: the component's own fields, the values read back from its kit unit or reverb, and the
// rendered samples. The usual path is to set fields, give the source a clip, call Play, let
// manager->Update() carry the scene into the kit, and only then call Render. The fixture's manager
// owns the kit that the units live in, so closing it takes them away. Rendered output is
// interleaved stereo, so frame n sits at index 2n on the left and 2n + 1 on the right.
class AudioEffectTest : public AudioSceneTest
{
protected:
    // The fixture's own version is not called from here, so this one call has to bring in what the
    // scenes below create, plain sources and listeners included.
    void RegisterTestClasses() override { RegisterAudioEffectClasses(); }

    // The class ID decides what is built and the cast is unchecked, so T has to carry its own
    // kClassID, not one inherited from a base. The result is dereferenced at once, which requires
    // the component to be addable to that object.
    template <class T>
    T& AddTo(Vexel::GameObject& go)
    {
        return *static_cast<T*>(Vexel::AddComponent(go, T::kClassID, nullptr, nullptr));
    }

    // A single full-scale sample followed by silence: whatever comes out later is a gain of the
    // effect that can be read off directly. Needs at least one frame, as the first is written
    // unconditionally.
    static std::vector<float> Impulse(int frames)
    {
        std::vector<float> samples(frames, 0.f);
        samples[0] = 1;
        return samples;
    }

    // Starts from a value that is not a number, which equals nothing, so a read that fails without
    // writing cannot pass a later comparison by luck.
    static float Parameter(AudioKit::DSP* dsp, int index)
    {
        float value = std::nanf("");
        EXPECT_EQ(dsp->getParameter(index, &value), AudioKit::kOK);
        return value;
    }
};

TEST_F(AudioEffectTest, ConsistencyChecksClampEveryFieldIntoItsRange)
{
    Vexel::GameObject& go = MakeNode("Box", Vector3f(0, 0, 0));
    AddTo<AudioSource>(go).SetPlayOnAwake(false);
    AudioEchoFilter& echo = AddTo<AudioEchoFilter>(go);
    AudioChorusFilter& chorus = AddTo<AudioChorusFilter>(go);
    AudioLowPassFilter& lowPass = AddTo<AudioLowPassFilter>(go);
    AudioReverbFilter& reverb = AddTo<AudioReverbFilter>(go);
    const float nan = std::nanf("");
    // Setter and getter are closures over the components, which lets fields of four different
    // filter types, reached by methods or directly, share one table.
    struct Case
    {
        const char* name;
        std::function<void()> set;
        std::function<float()> get;
        float expected;
    };
    // Each value lies outside its range and is expected at the nearer end. One that is not a
    // number has no nearer end and goes to the lower one: the cutoff becomes 10, just as it does
    // from 0.
    const Case cases[] = {
        {"echo delay 3", [&] { echo.SetDelay(3); }, [&] { return float(echo.GetDelay()); }, 10},
        {"echo delay 9000", [&] { echo.SetDelay(9000); }, [&] { return float(echo.GetDelay()); }, 5000},
        {"echo decay huge", [&] { echo.SetDecayRatio(1e30f); }, [&] { return echo.GetDecayRatio(); }, 1},
        {"echo wet negative", [&] { echo.SetWetMix(-3); }, [&] { return echo.GetWetMix(); }, 0},
        {"echo dry not a number", [&] { echo.SetDryMix(nan); }, [&] { return echo.GetDryMix(); }, 0},
        {"chorus delay 0", [&] { chorus.m_Delay = 0; }, [&] { return chorus.m_Delay; }, 0.1f},
        {"chorus rate huge", [&] { chorus.m_Rate = 1e9f; }, [&] { return chorus.m_Rate; }, 20},
        {"low-pass cutoff 0", [&] { lowPass.SetCutoffFrequency(0); }, [&] { return lowPass.GetCutoffFrequency(); },
         10},
        {"low-pass cutoff not a number", [&] { lowPass.SetCutoffFrequency(nan); },
         [&] { return lowPass.GetCutoffFrequency(); }, 10},
        {"low-pass resonance huge", [&] { lowPass.SetLowpassResonanceQ(1e9f); },
         [&] { return lowPass.GetLowpassResonanceQ(); }, 10},
        {"reverb room above 0", [&] { reverb.m_Room = 500; }, [&] { return reverb.m_Room; }, 0},
        {"reverb decay 0", [&] { reverb.m_DecayTime = 0; }, [&] { return reverb.m_DecayTime; }, 0.1f},
        {"reverb HF reference negative", [&] { reverb.m_HFReference = -1; }, [&] { return reverb.m_HFReference; },
         20},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        c.set();
        // All four filters are checked for every row, which also shows that checking the others
        // does not disturb the field just set. Rows share the components, but each reads only the
        // field it wrote itself.
        for (AudioFilter* filter : {static_cast<AudioFilter*>(&echo), static_cast<AudioFilter*>(&chorus),
                                    static_cast<AudioFilter*>(&lowPass), static_cast<AudioFilter*>(&reverb)})
            filter->CheckConsistency();
        EXPECT_FLOAT_EQ(c.get(), c.expected);
    }
}

TEST_F(AudioEffectTest, LowPassResetHasOneLevelKeyThatLeavesTheCutoffAlone)
{
    Vexel::GameObject& go = MakeNode("Box", Vector3f(0, 0, 0));
    AudioSource& source = AddTo<AudioSource>(go);
    source.SetPlayOnAwake(false);
    AudioLowPassFilter& lowPass = AddTo<AudioLowPassFilter>(go);
    lowPass.Reset();
    ASSERT_EQ(lowPass.GetCustomLowpassLevelCurve().GetKeyCount(), 1);
    EXPECT_EQ(lowPass.GetCustomLowpassLevelCurve().GetKey(0).value, 0.77272725f);
    EXPECT_EQ(lowPass.GetCustomLowpassLevelCurve().GetKey(0).time, 0.f);

    MakeListener(Vector3f(0, 0, 100));
    source.SetAudioClip(&MakeClip(std::vector<float>(44100, 0.1f), 1, true));
    source.Play();
    manager->Update();
    // Put through the distance formula of the next test, the single key would give 22000 − 21990 ·
    // 0.77272725, about 5007.7. Exactly 5000 therefore shows that a curve of one key is not
    // applied and the filter's own cutoff stands.
    EXPECT_EQ(lowPass.GetCutoffFrequency(), 5000.f);
}

// A level curve from 0 to 1 (flat ends, so 0.5 at the middle) with the
// listener at half the maximum distance: 22000 − 21990 · 0.5.
TEST_F(AudioEffectTest, LowPassLevelCurveSetsTheCutoffByDistance)
{
    Vexel::GameObject& go = MakeNode("Box", Vector3f(0, 0, 0));
    AudioSource& source = AddTo<AudioSource>(go);
    source.SetPlayOnAwake(false);
    source.SetMaxDistance(500);
    AudioLowPassFilter& lowPass = AddTo<AudioLowPassFilter>(go);
    AnimationCurve& curve = lowPass.GetCustomLowpassLevelCurve();
    // The keys the curve starts with must go first, or they would bend the plain 0 to 1 shape that
    // the expected numbers rest on.
    curve.GetKeys().clear();
    curve.AddKey(AnimationCurve::Keyframe(0, 0));
    curve.AddKey(AnimationCurve::Keyframe(1, 1));
    AudioListener& listener = MakeListener(Vector3f(0, 0, 250));
    listener.Update();
    source.SetAudioClip(&MakeClip(std::vector<float>(44100, 0.1f), 1, true));
    source.Play();
    manager->Update();
    EXPECT_FLOAT_EQ(lowPass.GetCutoffFrequency(), 11005.f);
    ASSERT_NE(lowPass.GetDSPIfAny(), nullptr);
    // The field alone would not prove that the sound changes; this reads the cutoff the unit
    // really received.
    EXPECT_FLOAT_EQ(Parameter(lowPass.GetDSPIfAny(), AudioKit::kLowPassCutoff), 11005.f);

    // Beyond the maximum the curve's last key holds.
    listener.GetGameObject().QueryComponent<Transform>()->SetPosition(Vector3f(0, 0, 5000));
    listener.Update();
    manager->Update();
    // 5000 / 500 gives a curve time of 10, far past the last key at 1, so the level is 1 and the
    // cutoff 22000 − 21990 · 1 = 10.
    EXPECT_FLOAT_EQ(lowPass.GetCutoffFrequency(), 10.f);
}

TEST_F(AudioEffectTest, ReverbPresetFillsTheRoomFieldsAndKeepsTheDryLevel)
{
    Vexel::GameObject& go = MakeNode("Box", Vector3f(0, 0, 0));
    AddTo<AudioSource>(go).SetPlayOnAwake(false);
    AudioReverbFilter& reverb = AddTo<AudioReverbFilter>(go);
    // Set before the preset is applied, so that a preset which also wrote the dry level would show
    // below.
    reverb.m_DryLevel = -500;
    reverb.m_ReverbPreset = 1;
    reverb.Update();
    EXPECT_EQ(reverb.m_Room, -1000.f);
    EXPECT_FLOAT_EQ(reverb.m_DecayTime, 1.49f);
    EXPECT_EQ(reverb.m_DryLevel, -500.f);
    ASSERT_NE(reverb.GetDSPIfAny(), nullptr);
    // Update both fills the fields from the preset and hands them to the unit.
    EXPECT_EQ(Parameter(reverb.GetDSPIfAny(), AudioKit::kReverbRoom), -1000.f);

    // The user preset, and one outside the table, keep what was set.
    for (int preset : {27, -3})
    {
        reverb.m_ReverbPreset = preset;
        // Differs from the −1000 that preset 1 left behind, so a refill from any earlier preset
        // would be noticed.
        reverb.m_Room = -250;
        reverb.Update();
        EXPECT_EQ(reverb.m_Room, -250.f);
    }
}

TEST_F(AudioEffectTest, DisabledFilterAttachedByItsOwnerStaysBypassedUntilEnabled)
{
    Vexel::GameObject& go = MakeNode("Box", Vector3f(0, 0, 0));
    // The object is inactive while its components are added and the filter is switched off, so the
    // filter is already disabled when activation reaches it.
    go.Deactivate(Vexel::kNormalDeactivate);
    AudioSource& source = AddTo<AudioSource>(go);
    source.SetPlayOnAwake(false);
    AudioDistortionFilter& distortion = AddTo<AudioDistortionFilter>(go);
    distortion.SetEnabled(false);
    go.Activate();
    source.SetAudioClip(&MakeClip(std::vector<float>(4096, 0.5f), 1, false));
    source.Play();
    manager->Update();
    ASSERT_NE(distortion.GetDSPIfAny(), nullptr);
    // Starts as the opposite of what is expected, so a call that writes nothing fails the check.
    bool bypass = false;
    distortion.GetDSPIfAny()->getBypass(&bypass);
    EXPECT_TRUE(bypass);
    EXPECT_FLOAT_EQ(Render(256)[200], 0.5f);
    // Enabling lifts the bypass on the existing unit at once, with no manager update in between,
    // and the clip already playing is distorted from the next render on.
    distortion.SetEnabled(true);
    distortion.GetDSPIfAny()->getBypass(&bypass);
    EXPECT_FALSE(bypass);
    EXPECT_FLOAT_EQ(Render(256)[200], 0.75f);
}

// An echo on the source's game object: the impulse, then the wet copy one
// delay later and the decayed one after another.
TEST_F(AudioEffectTest, EchoOnTheSourceShapesItsRenderedSound)
{
    Vexel::GameObject& go = MakeNode("Box", Vector3f(0, 0, 0));
    AudioSource& source = AddTo<AudioSource>(go);
    source.SetPlayOnAwake(false);
    AudioEchoFilter& echo = AddTo<AudioEchoFilter>(go);
    // Ten milliseconds at 44100 frames a second are 441 frames, which puts the repeats at frames
    // 441, 882 and 1323.
    echo.SetDelay(10);
    echo.SetDecayRatio(0.5f);
    echo.SetDryMix(0.5f);
    echo.SetWetMix(1);
    echo.Update();
    source.SetAudioClip(&MakeClip(Impulse(2048), 1, false));
    source.Play();
    manager->Update();
    const std::vector<float> out = Render(2048);
    EXPECT_FLOAT_EQ(out[0], 0.5f);
    EXPECT_FLOAT_EQ(out[441 * 2], 1.f);
    EXPECT_FLOAT_EQ(out[882 * 2], 0.5f);
    // The third repeat has decayed twice, 1 · 0.5 · 0.5. It is read from the right channel to show
    // that the mono clip and its echo reach both sides.
    EXPECT_FLOAT_EQ(out[1323 * 2 + 1], 0.25f);
    EXPECT_EQ(out[100 * 2], 0.f);
}

// A distortion on the listener acts on the whole mix: 0.5 becomes 0.75 at
// level 0.5; the source that bypasses the listener's effects is spared.
TEST_F(AudioEffectTest, DistortionOnTheListenerShapesTheMixOfSourcesThatUseIt)
{
    AudioListener& listener = MakeListener(Vector3f(0, 0, 0));
    AudioDistortionFilter& distortion = AddTo<AudioDistortionFilter>(listener.GetGameObject());
    distortion.SetDistortionLevel(0.5f);
    distortion.Update();
    // Called after the filter exists, so that the listener takes it into the path of the mix
    // before the first source plays.
    listener.ApplyFilters();
    AudioSource& source = MakeSource(Vector3f(0, 0, 0));
    source.SetAudioClip(&MakeClip(std::vector<float>(4096, 0.5f), 1, false));
    source.Play();
    manager->Update();
    EXPECT_FLOAT_EQ(Render(512)[300], 0.75f);
    // Only 512 of the clip's 4096 frames have been rendered, so without this stop the first source
    // would go on sounding and add to the level of the second.
    source.Stop(true);

    AudioSource& spared = MakeSource(Vector3f(0, 0, 0));
    spared.SetBypassListenerEffects(true);
    spared.SetAudioClip(&MakeClip(std::vector<float>(4096, 0.5f), 1, false));
    spared.Play();
    manager->Update();
    EXPECT_FLOAT_EQ(Render(512)[300], 0.5f);
}

TEST_F(AudioEffectTest, FilterUnitsGoBeforeTheKitClosesAndComeBackAfterARestart)
{
    Vexel::GameObject& go = MakeNode("Box", Vector3f(0, 0, 0));
    AudioSource& source = AddTo<AudioSource>(go);
    source.SetPlayOnAwake(false);
    AudioHighPassFilter& highPass = AddTo<AudioHighPassFilter>(go);
    ASSERT_NE(highPass.GetDSPIfAny(), nullptr);
    // The unit belongs to the kit, so the filter has to let go of it here; a pointer kept past
    // this call would refer to a unit that is gone.
    manager->CloseAudioKit();
    EXPECT_EQ(highPass.GetDSPIfAny(), nullptr);
    manager->InitAudioKit();
    // Made only after the restart, so that the clip's sound is created in the new kit and not in
    // the closed one.
    source.SetAudioClip(&MakeClip(std::vector<float>(8192, 0.5f), 1, false));
    source.Play();
    manager->Update();
    ASSERT_NE(highPass.GetDSPIfAny(), nullptr);
    // A steady level through the high-pass fades to nothing.
    const std::vector<float> out = Render(8192);
    // A constant level has no frequency for a high-pass to let through. Frame 8000 is read because
    // the jump at the start of the clip passes at first and needs time to die away.
    EXPECT_NEAR(out[8000 * 2], 0.f, 1e-3f);
}

// ---- reverb zones ---------------------------------------------------------------

TEST_F(AudioEffectTest, NewZoneHasTheGenericPreset)
{
    Vexel::GameObject& go = MakeNode("Hall", Vector3f(0, 0, 0));
    AudioReverbZone& zone = AddTo<AudioReverbZone>(go);
    EXPECT_EQ(zone.m_Room, -1000);
    EXPECT_EQ(zone.m_Reflections, -2602);
    EXPECT_EQ(zone.m_Reverb, 200);
    EXPECT_EQ(zone.m_RoomRolloffFactor, 0.f);
    // The kit reverb is there as soon as the component is added, before any manager update.
    ASSERT_NE(zone.GetReverb(), nullptr);
    AudioKit::ReverbProperties sent;
    zone.GetReverb()->getProperties(&sent);
    EXPECT_EQ(sent.Room, -1000);
    EXPECT_EQ(sent.Flags, 0x3fu);
}

TEST_F(AudioEffectTest, ZonePresetDecidesWhatReachesTheKit)
{
    struct Case
    {
        int preset;
        int room;
        int sentRoom;
    };
    // The user preset keeps its own room, preset 1 sends the generic room,
    // preset 0 the off record, preset 23 the underwater one.
    const Case cases[] = {{27, -500, -500}, {1, -500, -1000}, {0, -500, -10000}, {23, -500, -1000}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.preset);
        Vexel::GameObject& go = MakeNode("Hall", Vector3f(0, 0, 0));
        AudioReverbZone& zone = AddTo<AudioReverbZone>(go);
        zone.m_ReverbPreset = c.preset;
        zone.m_Room = c.room;
        // The fields are written directly, so the zone must be awoken again for the preset to be
        // applied and sent.
        zone.AwakeFromLoad(kDidLoadFromDisk);
        AudioKit::ReverbProperties sent;
        ASSERT_NE(zone.GetReverb(), nullptr);
        zone.GetReverb()->getProperties(&sent);
        EXPECT_EQ(sent.Room, c.sentRoom);
        // Applying a preset also overwrites the zone's own field: with presets 0, 1 and 23 the
        // −500 is lost, and only the user preset keeps it.
        EXPECT_EQ(zone.m_Room, c.sentRoom);
        // Preset 23 has the same room as the generic one, −1000, so the room cannot tell the two
        // apart; these other values can.
        if (c.preset == 23)
        {
            EXPECT_EQ(sent.RoomHF, -4000);
            EXPECT_EQ(sent.Reverb, 1700);
            EXPECT_FLOAT_EQ(sent.ModulationTime, 1.18f);
        }
        if (c.preset == 0)
        {
            EXPECT_EQ(sent.Flags, 0x33fu);
        }
    }
}

TEST_F(AudioEffectTest, ZoneConsistencyAndItsKitReverbFollowTheGameObject)
{
    Vexel::GameObject& go = MakeNode("Hall", Vector3f(1, 2, 3));
    AudioReverbZone& zone = AddTo<AudioReverbZone>(go);
    zone.m_MinDistance = 10;
    zone.m_MaxDistance = 5;
    zone.m_DecayTime = std::nanf("");
    zone.m_Room = 400;
    zone.CheckConsistency();
    // When the two distances cross, the maximum is raised to the minimum of 10; the minimum is not
    // lowered to 5.
    EXPECT_EQ(zone.m_MaxDistance, 10.f);
    EXPECT_EQ(zone.m_DecayTime, 0.1f);
    EXPECT_EQ(zone.m_Room, 0);
    zone.m_MinDistance = -4;
    zone.CheckConsistency();
    EXPECT_EQ(zone.m_MinDistance, 0.f);

    go.QueryComponent<Transform>()->SetPosition(Vector3f(7, 0, 0));
    // The manager's update carries the moved transform and the corrected distances to the kit
    // reverb, whose maximum is then the raised 10.
    manager->Update();
    AudioKit::Vector position;
    float minimum = 0, maximum = 0;
    zone.GetReverb()->get3DAttributes(&position, &minimum, &maximum);
    EXPECT_EQ(position.x, 7.f);
    EXPECT_EQ(maximum, 10.f);

    // Disabled: the reverb stays but is inactive; it goes with the kit.
    zone.SetEnabled(false);
    bool active = true;
    zone.GetReverb()->getActive(&active);
    EXPECT_FALSE(active);
    manager->CloseAudioKit();
    EXPECT_EQ(zone.GetReverb(), nullptr);
}

// A source at the listener, a zone 15 away with minimum 10 and maximum 20:
// half the wet part of the zone 5 away, the same dry sound.
TEST_F(AudioEffectTest, ZoneMixFadesWithTheListenersDistance)
{
    MakeListener(Vector3f(0, 0, 0)).Update();
    std::vector<float> clip(4096);
    for (size_t i = 0; i < clip.size(); ++i)
        clip[i] = 0.5f * std::sin(0.07f * i);
    std::vector<float> wetNear;
    // The near distance has to come first, because its wet part is the reference the other two
    // rounds are measured against.
    for (float distance : {5.f, 15.f, 25.f})
    {
        SCOPED_TRACE(distance);
        Vexel::GameObject& hall = MakeNode("Hall", Vector3f(distance, 0, 0));
        AudioReverbZone& zone = AddTo<AudioReverbZone>(hall);
        zone.m_MinDistance = 10;
        zone.m_MaxDistance = 20;
        zone.m_ReverbPreset = 5;  // stone room
        zone.AwakeFromLoad(kDefaultAwakeFromLoad);
        AudioSource& source = MakeSource(Vector3f(0, 0, 0));
        source.SetAudioClip(&MakeClip(clip, 1, false));
        source.Play();
        manager->Update();
        const std::vector<float> out = Render(4096);
        std::vector<float> wet(clip.size());
        // With the source at the listener the dry sound arrives unchanged, so taking the clip away
        // from the left channel leaves only what the zone added.
        for (size_t i = 0; i < clip.size(); ++i)
            wet[i] = out[i * 2] - clip[i];
        if (distance == 5.f)
        {
            wetNear = wet;
            float peak = 0;
            for (float w : wet)
                peak = std::max(peak, std::fabs(w));
            // Guards the later rounds: if the near zone were silent, every scaled comparison with
            // it would hold trivially.
            EXPECT_GT(peak, 0.01f);
        }
        else
        {
            // The weight falls linearly from the minimum to the maximum: (20 − 15) / (20 − 10) =
            // 0.5, and 25 lies beyond the zone altogether.
            const float weight = distance == 15.f ? 0.5f : 0.f;
            for (size_t i = 0; i < wet.size(); i += 5)
                ASSERT_NEAR(wet[i], weight * wetNear[i], 1e-4f) << "sample " << i;
        }
        // Each round must begin in silence, since sound left over from this one would be counted
        // as the next zone's wet part.
        source.Stop(true);
        // The zone's reverb (and its ringing room) goes with it.
        Vexel::DestroyObjectHighLevel(&hall, false);
    }
}

// ---- stored distance curves -----------------------------------------------------

// The curves are stored as before (keys, then the two wrap modes as 32-bit
// integers); the ping-pong that the older form wrote as 4 reads as the
// animation curve's ping-pong.
TEST_F(AudioEffectTest, StoredRolloffCurveKeepsItsKeysAndItsPingPong)
{
    AudioSource& source = MakeSource(Vector3f(0, 0, 0));
    source.SetRolloffMode(AudioSource::kRolloffCustom);
    source.SetMaxDistance(10);
    source.CheckConsistency();
    AnimationCurve& curve = source.GetCustomRolloffCurve();
    // Only the end after the last key is changed; the one before the first stays as it was and has
    // to come back as clamp.
    curve.SetPostInfinity(4);
    AudioSource& copy = *NewObject<AudioSource>();
    const std::vector<uint8_t> bytes = WriteObject(source);
    ReadStream(bytes, [&](StreamedBinaryRead<false>& transfer) { copy.VirtualRedirectTransfer(transfer); });
    const AnimationCurve& read = copy.GetCustomRolloffCurve();
    ASSERT_EQ(read.GetKeyCount(), 2);
    EXPECT_EQ(read.GetKey(1).time, 1.f);
    EXPECT_EQ(read.GetPreInfinity(), kCurveClamp);
    EXPECT_EQ(read.GetPostInfinity(), kCurvePingPong);
    // Ping-pong: at 1.25 of the maximum the curve reads as at 0.75.
    EXPECT_NEAR(copy.CalculateVolumeModifierForDistance(12.5f), copy.CalculateVolumeModifierForDistance(7.5f), 1e-6f);
    // A distance that is not a number silences; one past every float reads
    // the clamped end.
    EXPECT_EQ(copy.CalculateVolumeModifierForDistance(std::nanf("")), 0.f);
    EXPECT_EQ(copy.CalculateVolumeModifierForDistance(std::numeric_limits<float>::infinity()), 0.f);
}
}  // namespace
