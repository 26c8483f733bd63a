// Script components with an audio filter callback: the block the script
// receives, what its changes do to the rendered sound, the listener's
// attaching of them to the mix, disabled and throwing scripts, scripts without the callback, and the callback on a
// mixing thread of its own while the main thread enables, disables and
// destroys components, and while the script destroys its own game object.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "Runtime/Audio/AudioCustomFilter.h"
#include "Runtime/Audio/AudioListener.h"
#include "Runtime/Audio/AudioModule.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "ScriptAPI/VexelEngine/Behaviour.h"
#include "ScriptAPI/VexelEngine/GameObject.h"
#include "Tests/Runtime/Audio/AudioTestSupport.h"
#include "Tests/Runtime/Audio/ScriptFilter/ScriptAudioFixture.h"
#include "Tests/ScriptAPI/VexelEngine/BehaviourTestSupport.h"
#include "Tests/Support/LogCapture.h"

namespace
{
namespace VE = VexelEngine;

// What the scripts saw, readable from any thread.
struct Seen
{
    std::atomic<int> blocks{0};
    std::atomic<int> length{0};
    std::atomic<int> channels{0};
    std::atomic<const void*> array{nullptr};
    std::atomic<bool> sharedEveryBlock{true};
};
Seen& Observed()
{
    static Seen seen;
    return seen;
}
void ForgetObserved()
{
    Seen& seen = Observed();
    seen.blocks = 0;
    seen.length = 0;
    seen.channels = 0;
    seen.array = nullptr;
    seen.sharedEveryBlock = true;
}

void Note(const vx::Ref<vx::Array<float>>& data, int32_t channels)
{
    Seen& seen = Observed();
    ++seen.blocks;
    seen.length = data->Length();
    seen.channels = channels;
    const void* previous = seen.array.exchange(data.Get());
    if (previous != nullptr && previous != data.Get())
        seen.sharedEveryBlock = false;
}

// Doubles every sample.
class Doubler : public VE::MonoBehaviour
{
    VX_SCRIPT_CLASS(Doubler, VE::MonoBehaviour)
public:
    void OnAudioFilterRead(vx::Ref<vx::Array<float>> data, int32_t channels)
    {
        Note(data, channels);
        for (float& sample : *data)
            sample *= 2;
    }
};
VX_REGISTER_CLASS(Doubler, "Tests", "ScriptAPITests.dll") { VX_METHOD(OnAudioFilterRead); }

// Has no filter callback.
class Listener : public VE::MonoBehaviour
{
    VX_SCRIPT_CLASS(Listener, VE::MonoBehaviour)
public:
    void Update() {}
};
VX_REGISTER_CLASS(Listener, "Tests", "ScriptAPITests.dll") { VX_METHOD(Update); }

// Zeroes the block, then fails.
class Thrower : public VE::MonoBehaviour
{
    VX_SCRIPT_CLASS(Thrower, VE::MonoBehaviour)
public:
    void OnAudioFilterRead(vx::Ref<vx::Array<float>> data, int32_t channels)
    {
        Note(data, channels);
        for (float& sample : *data)
            sample = 0;
        vx::ArgumentException(vx::String("the filter tripped")).Throw();
    }
};
VX_REGISTER_CLASS(Thrower, "Tests", "ScriptAPITests.dll") { VX_METHOD(OnAudioFilterRead); }

// Asks for its game object's destruction in its first block, and halves
// every block. (Engine objects are the main thread's: past the first
// block, while the main thread may be destroying them, it touches only its
// own samples.)
class Destroyer : public VE::MonoBehaviour
{
    VX_SCRIPT_CLASS(Destroyer, VE::MonoBehaviour)
public:
    void OnAudioFilterRead(vx::Ref<vx::Array<float>> data, int32_t channels)
    {
        Note(data, channels);
        if (!asked)
        {
            asked = true;
            if (immediate)
                VE::Object::DestroyImmediate(get_gameObject());
            else
                VE::Object::Destroy(get_gameObject());
        }
        for (float& sample : *data)
            sample *= 0.5f;
    }
    bool asked = false;
    static inline std::atomic<bool> immediate{false};
};
VX_REGISTER_CLASS(Destroyer, "Tests", "ScriptAPITests.dll") { VX_METHOD(OnAudioFilterRead); }

// Makes a steady tone of 0.25 whatever comes in.
class Tone : public VE::MonoBehaviour
{
    VX_SCRIPT_CLASS(Tone, VE::MonoBehaviour)
public:
    void OnAudioFilterRead(vx::Ref<vx::Array<float>> data, int32_t channels)
    {
        Note(data, channels);
        for (float& sample : *data)
            sample = 0.25f;
    }
};
VX_REGISTER_CLASS(Tone, "Tests", "ScriptAPITests.dll") { VX_METHOD(OnAudioFilterRead); }

// The order in which script callbacks and filter bypass switches happen.
std::vector<std::string>& Order()
{
    static std::vector<std::string> order;
    return order;
}

// A filter script that notes its enabling callbacks; its OnEnable may
// disable the component.
class Switcher : public VE::MonoBehaviour
{
    VX_SCRIPT_CLASS(Switcher, VE::MonoBehaviour)
public:
    void Awake() { Order().push_back("Awake"); }
    void OnEnable()
    {
        Order().push_back("OnEnable");
        if (disableInOnEnable)
            set_enabled(false);
    }
    void OnDisable() { Order().push_back("OnDisable"); }
    void OnAudioFilterRead(vx::Ref<vx::Array<float>>, int32_t) {}
    static inline bool disableInOnEnable = false;
};
VX_REGISTER_CLASS(Switcher, "Tests", "ScriptAPITests.dll")
{
    VX_METHOD(Awake);
    VX_METHOD(OnEnable);
    VX_METHOD(OnDisable);
    VX_METHOD(OnAudioFilterRead);
}

// The audio module, every call passed on; tests override the calls they watch.
class ForwardingAudio : public IAudio
{
public:
    explicit ForwardingAudio(IAudio& module) : m_Module(module) {}
    void SetPause(bool pause) override { m_Module.SetPause(pause); }
    void FixedUpdate() override { m_Module.FixedUpdate(); }
    void Update() override { m_Module.Update(); }
    void StopVideoTextures() override { m_Module.StopVideoTextures(); }
    void UpdateVideoTextures() override { m_Module.UpdateVideoTextures(); }
    void PauseVideoTextures() override { m_Module.PauseVideoTextures(); }
    AudioClip* CreateAudioClipFromWWW(WWW& www, bool threeD, bool stream, bool compressed, int type) override
    {
        return m_Module.CreateAudioClipFromWWW(www, threeD, stream, compressed, type);
    }
    AudioClip* CreateAudioClipOGGFromWWW(WWW& www) override { return m_Module.CreateAudioClipOGGFromWWW(www); }
    bool IsFormatSupportedByPlatform(const char* type) override { return m_Module.IsFormatSupportedByPlatform(type); }
    AudioDSP* GetOrCreateDSPFromCustomFilter(AudioCustomFilter* filter) override
    {
        return m_Module.GetOrCreateDSPFromCustomFilter(filter);
    }
    AudioCustomFilter* CreateAudioCustomFilter(MonoBehaviour* behaviour) override
    {
        return m_Module.CreateAudioCustomFilter(behaviour);
    }
    AudioDSP* GetDSPFromAudioCustomFilter(AudioCustomFilter* filter) override
    {
        return m_Module.GetDSPFromAudioCustomFilter(filter);
    }
    void SetBypassOnDSP(AudioDSP* dsp, bool bypass) override { m_Module.SetBypassOnDSP(dsp, bypass); }
    void AudioManagerAwakeFromLoad(int mode) override { m_Module.AudioManagerAwakeFromLoad(mode); }

private:
    IAudio& m_Module;
};

// The audio module, with every bypass switch noted in Order.
class BypassRecordingAudio final : public ForwardingAudio
{
public:
    using ForwardingAudio::ForwardingAudio;
    void SetBypassOnDSP(AudioDSP* dsp, bool bypass) override
    {
        Order().push_back(dsp == nullptr ? "bypass(no unit)" : bypass ? "bypass(on)" : "bypass(off)");
        ForwardingAudio::SetBypassOnDSP(dsp, bypass);
    }
};

// The audio module, handing the filters of one script class a unit that
// the given kit unit stands for.
class SubstituteUnitAudio final : public ForwardingAudio
{
public:
    SubstituteUnitAudio(IAudio& module, const vx::ScriptClass& klass, AudioKit::DSP* unit)
        : ForwardingAudio(module), m_Class(klass), m_Unit(unit)
    {
    }
    AudioDSP* GetOrCreateDSPFromCustomFilter(AudioCustomFilter* filter) override
    {
        if (filter != nullptr && filter->GetOwner()->GetClass() == &m_Class)
            return reinterpret_cast<AudioDSP*>(m_Unit);
        return ForwardingAudio::GetOrCreateDSPFromCustomFilter(filter);
    }

private:
    const vx::ScriptClass& m_Class;
    AudioKit::DSP* m_Unit;
};

std::string Joined(const std::vector<std::string>& words)
{
    std::string text;
    for (const std::string& word : words)
        text += (text.empty() ? "" : " ") + word;
    return text;
}

class ScriptFilterTest : public ScriptAudioFixture
{
protected:
    void SetUp() override
    {
        ForgetObserved();
        ScriptAudioFixture::SetUp();
    }

    // A script of T on an active game object with a source playing a
    // looping stereo clip of steady levels (0.25 left, −0.5 right).
    template <class T>
    MonoBehaviour& ScriptWithSource(vx::Ref<T>* script = nullptr)
    {
        const vx::Ref<T> instance = AddScript<T>();
        MonoBehaviour& behaviour = Engine(instance);
        auto& source = *static_cast<::AudioSource*>(
            Vexel::AddComponent(behaviour.GetGameObject(), ::AudioSource::kClassID, nullptr, nullptr));
        source.SetPlayOnAwake(false);
        source.SetLoop(true);
        std::vector<float> samples(4096 * 2);
        for (size_t i = 0; i < samples.size(); ++i)
            samples[i] = i % 2 == 0 ? 0.25f : -0.5f;
        source.SetAudioClip(&MakeTestClip(samples, 2, false));
        source.Play();
        manager->Update();
        if (script != nullptr)
            *script = instance;
        return behaviour;
    }
};

TEST_F(ScriptFilterTest, StereoBlockReachesTheScriptWholeAndItsChangesAreHeard)
{
    ScriptWithSource<Doubler>();
    const std::vector<float> out = Render(3 * 1024);
    EXPECT_EQ(Observed().blocks, 3);
    EXPECT_EQ(Observed().length, 2048);
    EXPECT_EQ(Observed().channels, 2);
    // Blocks of the usual size share one array.
    EXPECT_TRUE(Observed().sharedEveryBlock);
    for (size_t f = 0; f < 3 * 1024; f += 101)
    {
        ASSERT_FLOAT_EQ(out[f * 2], 0.5f);
        ASSERT_FLOAT_EQ(out[f * 2 + 1], -1.f);
    }
}

TEST_F(ScriptFilterTest, ScriptWithoutTheCallbackNeverGetsAFilter)
{
    MonoBehaviour& behaviour = ScriptWithSource<Listener>();
    behaviour.SetEnabled(false);
    behaviour.SetEnabled(true);
    EXPECT_EQ(behaviour.GetOrCreateDSP(), nullptr);
    EXPECT_EQ(behaviour.GetAudioCustomFilter(), nullptr);
    EXPECT_FLOAT_EQ(Render(1024)[0], 0.25f);
}

TEST_F(ScriptFilterTest, DisabledScriptLetsTheBlockThroughUntilEnabledAgain)
{
    MonoBehaviour& behaviour = ScriptWithSource<Doubler>();
    behaviour.SetEnabled(false);
    EXPECT_FLOAT_EQ(Render(1024)[10], 0.25f);
    EXPECT_EQ(Observed().blocks, 0);
    // Even called (a unit played directly ignores the chain's bypass
    // check), the bypassed unit writes nothing.
    AudioKit::DSP* unit = reinterpret_cast<AudioKit::DSP*>(behaviour.GetOrCreateDSP());
    ASSERT_NE(unit, nullptr);
    float in[4] = {1, 2, 3, 4}, out[4] = {9, 9, 9, 9};
    EXPECT_EQ(AudioCustomFilter::readCallback(unit, in, out, 2, 2, 2), AudioKit::kOK);
    EXPECT_EQ(out[0], 9.f);
    behaviour.SetEnabled(true);
    EXPECT_FLOAT_EQ(Render(1024)[10], 0.5f);
}

// The filter plays only once the component has been enabled to the end,
// and is bypassed once it has been disabled.
TEST_F(ScriptFilterTest, TheFilterIsSwitchedAfterTheEnablingCallbacks)
{
    BypassRecordingAudio recording(*GetIAudio());
    IAudio* module = GetIAudio();
    SetIAudio(&recording);
    struct Case
    {
        bool disableInOnEnable;
        const char* added;
        const char* disabled;
    };
    const Case cases[] = {
        {false, "Awake OnEnable bypass(off)", "OnDisable bypass(on)"},
        // Disabled by its own OnEnable: the enabling stops before the filter
        // is switched on.
        {true, "Awake OnEnable OnDisable bypass(on)", ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.disableInOnEnable);
        Switcher::disableInOnEnable = c.disableInOnEnable;
        Order().clear();
        MonoBehaviour& behaviour = Engine(AddScript<Switcher>());
        EXPECT_EQ(c.added, Joined(Order()));
        Order().clear();
        behaviour.SetEnabled(false);
        EXPECT_EQ(c.disabled, Joined(Order()));
        EXPECT_NE(nullptr, behaviour.GetAudioCustomFilter());
    }
    Switcher::disableInOnEnable = false;
    SetIAudio(module);
}

TEST_F(ScriptFilterTest, WithoutTheScriptBridgeNoFilterIsMadeAndNoScriptRuns)
{
    MonoBehaviour& behaviour = ScriptWithSource<Doubler>();
    // The script bridge installs itself when the program starts.
    IAudioScriptFilterBridge* bridge = GetIAudioScriptFilterBridge();
    ASSERT_NE(bridge, nullptr);
    AudioKit::DSP* unit = GetScriptFilterUnit(behaviour);
    ASSERT_NE(unit, nullptr);
    const int blocks = Observed().blocks;
    SetIAudioScriptFilterBridge(nullptr);
    float in[4] = {1, 2, 3, 4}, out[4] = {9, 9, 9, 9};
    const AudioKit::Result result = AudioCustomFilter::readCallback(unit, in, out, 2, 2, 2);
    AudioKit::DSP* unbridged = GetScriptFilterUnit(behaviour);
    SetIAudioScriptFilterBridge(bridge);
    EXPECT_EQ(result, AudioKit::kOK);
    EXPECT_EQ(out[0], 9.f);
    EXPECT_EQ(Observed().blocks, blocks);
    EXPECT_EQ(unbridged, nullptr);
    EXPECT_EQ(GetScriptFilterUnit(behaviour), unit);
}

// The listener puts its game object's filters on the effects mix; a unit
// the kit refuses (one made by another kit system) is logged with the kit's
// text, and the filter after it still goes on.
TEST_F(ScriptFilterTest, ListenerLogsARefusedFilterUnitAndAttachesTheRest)
{
    AudioKit::System* other = nullptr;
    ASSERT_EQ(AudioKit::System_Create(&other), AudioKit::kOK);
    ASSERT_EQ(other->setOutput(AudioKit::kOutputNoSound), AudioKit::kOK);
    ASSERT_EQ(other->init(8, 0, nullptr), AudioKit::kOK);
    AudioKit::DSPDescription passThrough;
    passThrough.read = [](AudioKit::DSP*, float* in, float* out, unsigned int length, int, int channels) {
        std::copy(in, in + length * channels, out);
        return AudioKit::kOK;
    };
    AudioKit::DSP* foreign = nullptr;
    ASSERT_EQ(other->createDSP(passThrough, &foreign), AudioKit::kOK);
    IAudio* module = GetIAudio();
    SubstituteUnitAudio substitute(*module, Tone::StaticScriptClass(), foreign);
    SetIAudio(&substitute);

    // A steady 0.1 from a speaker of its own.
    Vexel::GameObject& speaker = *NewObject<Vexel::GameObject>();
    speaker.Activate();
    auto& source =
        *static_cast<::AudioSource*>(Vexel::AddComponent(speaker, ::AudioSource::kClassID, nullptr, nullptr));
    source.SetPlayOnAwake(false);
    source.SetLoop(true);
    source.SetAudioClip(&MakeTestClip(std::vector<float>(4096, 0.1f), 1, false));
    source.Play();

    // The ears carry the tone (refused) and then the doubler.
    MonoBehaviour& tone = Engine(AddScript<Tone>(false));
    Vexel::GameObject& ears = tone.GetGameObject();
    MonoBehaviour& doubler = *NewObject<MonoBehaviour>();
    doubler.SetClass(&Doubler::StaticScriptClass());
    doubler.SetEnabled(true);
    ears.AddComponentInternal(&doubler);
    ScopedLogCapture log;
    Vexel::AddComponent(ears, AudioListener::kClassID, nullptr, nullptr);
    ears.Activate();
    manager->Update();
    EXPECT_GE(log.Count(AudioKit::ResultText(AudioKit::kErrInvalidParam)), 1);
    const std::vector<float> out = Render(1024);
    EXPECT_FLOAT_EQ(out[600], 0.2f);
    EXPECT_GT(Observed().blocks, 0);

    SetIAudio(module);
    Vexel::DestroyObjectHighLevel(&ears);
    other->release();
}

TEST_F(ScriptFilterTest, ThrowingScriptLogsOncePerBlockAndTheSoundGoesOn)
{
    ScriptWithSource<Thrower>();
    log.lines.clear();
    const std::vector<float> out = Render(3 * 1024);
    int logged = 0;
    for (const auto& line : log.lines)
        logged += line.text.find("the filter tripped") != std::string::npos ? 1 : 0;
    EXPECT_EQ(logged, 3);
    EXPECT_EQ(Observed().blocks, 3);
    // The zeroed block is not taken: the sound passes as it was.
    EXPECT_FLOAT_EQ(out[2000], 0.25f);
    EXPECT_FLOAT_EQ(out[2001], -0.5f);
}

// A source without a clip plays its game object's script filter as its
// sound; stopping it, or destroying the script, ends that.
TEST_F(ScriptFilterTest, SourceWithoutAClipPlaysItsScriptFilter)
{
    const vx::Ref<Tone> script = AddScript<Tone>();
    MonoBehaviour& behaviour = Engine(script);
    auto& source = *static_cast<::AudioSource*>(
        Vexel::AddComponent(behaviour.GetGameObject(), ::AudioSource::kClassID, nullptr, nullptr));
    source.SetPlayOnAwake(false);
    source.Play();
    manager->Update();
    ASSERT_TRUE(source.GetChannel());
    EXPECT_EQ(behaviour.GetAudioCustomFilter()->GetPlayingSource(), &source);
    std::vector<float> out = Render(1024);
    EXPECT_FLOAT_EQ(out[500], 0.25f);
    EXPECT_FLOAT_EQ(out[501], 0.25f);

    source.Stop(true);
    EXPECT_EQ(behaviour.GetAudioCustomFilter()->GetPlayingSource(), nullptr);
    out = Render(1024);
    EXPECT_EQ(out[500], 0.f);

    source.Play();
    manager->Update();
    ASSERT_TRUE(source.GetChannel());
    Vexel::DestroyObjectHighLevel(&behaviour, false);
    EXPECT_FALSE(source.GetChannel());
    out = Render(1024);
    EXPECT_EQ(out[500], 0.f);
}

// The source goes first: the script filter it played forgets it, and its
// own clean-up later calls nothing of the source.
TEST_F(ScriptFilterTest, SourceDestroyedWhilePlayingAScriptFilter)
{
    const vx::Ref<Tone> script = AddScript<Tone>();
    MonoBehaviour& behaviour = Engine(script);
    auto& source = *static_cast<::AudioSource*>(
        Vexel::AddComponent(behaviour.GetGameObject(), ::AudioSource::kClassID, nullptr, nullptr));
    source.SetPlayOnAwake(false);
    source.Play();
    manager->Update();
    ASSERT_EQ(behaviour.GetAudioCustomFilter()->GetPlayingSource(), &source);
    Vexel::DestroyObjectHighLevel(&source, false);
    EXPECT_EQ(behaviour.GetAudioCustomFilter()->GetPlayingSource(), nullptr);
    manager->CloseAudioKit();
    EXPECT_EQ(behaviour.GetAudioCustomFilter()->GetDSP(), nullptr);
}

// A source without a clip whose first filter is a script without the
// callback plays nothing and says nothing.
TEST_F(ScriptFilterTest, SourceWithoutAClipOrScriptFilterPlaysNothing)
{
    MonoBehaviour& behaviour = Engine(AddScript<Listener>());
    auto& source = *static_cast<::AudioSource*>(
        Vexel::AddComponent(behaviour.GetGameObject(), ::AudioSource::kClassID, nullptr, nullptr));
    source.SetPlayOnAwake(false);
    log.lines.clear();
    source.Play();
    EXPECT_FALSE(source.GetChannel());
    EXPECT_TRUE(log.lines.empty());
}

// On the update's thread (headless): the script destroys its game object
// at once from inside the mix; the block ends safely without the source's
// sound (its groups went with it), and later blocks are silent.
TEST_F(ScriptFilterTest, ScriptDestroyingItsGameObjectAtOnceInsideTheMix)
{
    Destroyer::immediate = true;
    vx::Ref<Destroyer> script;
    MonoBehaviour& behaviour = ScriptWithSource<Destroyer>(&script);
    const int id = behaviour.GetGameObject().GetInstanceID();
    const std::vector<float> first = Render(1024);
    EXPECT_EQ(Object::IDToPointerNoThreadCheck(id), nullptr);
    for (float sample : first)
        ASSERT_EQ(sample, 0.f);
    const std::vector<float> later = Render(2048);
    for (float sample : later)
        ASSERT_EQ(sample, 0.f);
    EXPECT_EQ(Observed().blocks, 1);
    Destroyer::immediate = false;
}

// The mixing thread's own: the kit renders on a thread of its own while
// the main thread enables and disables the filter script, makes and
// destroys other filtered sources and runs the audio update.
TEST_F(ScriptFilterTest, MixingThreadRunsScriptsWhileTheMainThreadChangesThem)
{
    MonoBehaviour& behaviour = ScriptWithSource<Doubler>();
    std::atomic<bool> stop{false};
    std::atomic<int> blocks{0};
    std::atomic<bool> finite{true};
    std::thread mixer([&] {
        std::vector<float> out(1024 * 2);
        while (!stop)
        {
            manager->GetSystem()->Render(out.data(), 1024);
            for (float sample : out)
                if (!std::isfinite(sample) || std::fabs(sample) > 2.f)
                    finite = false;
            ++blocks;
        }
    });
    for (int round = 0; round < 60; ++round)
    {
        behaviour.SetEnabled(round % 2 == 0);
        MonoBehaviour& other = ScriptWithSource<Doubler>();
        if (round % 3 == 0)
            other.SetEnabled(false);
        manager->Update();
        Vexel::DestroyObjectHighLevel(&other.GetGameObject(), false);
        // Let the mixer take a block between rounds.
        const int seen = blocks;
        while (blocks == seen)
            std::this_thread::yield();
    }
    stop = true;
    mixer.join();
    EXPECT_TRUE(finite);
    EXPECT_GT(Observed().blocks, 0);
}

// A script on the mixing thread destroys its game object (later, and at
// once): the requests wait for the main thread's audio update, and the
// mix goes on meanwhile.
TEST_F(ScriptFilterTest, ScriptOnTheMixingThreadDestroyingItsGameObject)
{
    for (bool immediate : {false, true})
    {
        SCOPED_TRACE(immediate ? "at once" : "later");
        ForgetObserved();
        Destroyer::immediate = immediate;
        MonoBehaviour& behaviour = ScriptWithSource<Destroyer>();
        const int id = behaviour.GetGameObject().GetInstanceID();
        std::vector<float> first;
        std::thread mixer([&] { first = Render(2 * 1024); });
        mixer.join();
        // Two blocks ran; the game object waits for the main thread.
        EXPECT_EQ(Observed().blocks, 2);
        ASSERT_NE(Object::IDToPointerNoThreadCheck(id), nullptr);
        EXPECT_FLOAT_EQ(first[1500], 0.125f);

        std::atomic<bool> stop{false};
        std::thread again([&] {
            while (!stop)
                Render(256);
        });
        manager->Update();
        delayedCalls->Update(DelayedCallManager::kRunDynamicFrameRate);
        stop = true;
        again.join();
        EXPECT_EQ(Object::IDToPointerNoThreadCheck(id), nullptr);
        const std::vector<float> later = Render(1024);
        EXPECT_EQ(later[100], 0.f);
    }
    Destroyer::immediate = false;
}
}  // namespace
