// Clips whose samples script code makes: the creation mode and info, the
// kit's reads reaching the clip's script reader (on the main thread and on
// a mixing thread of its own), a reader that throws, seeks reaching the
// script's position callback, a clip read whole when it is made, and the
// clip after an audio restart.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "Runtime/Audio/AudioCustomFilter.h"
#include "Runtime/Scripting/ScriptingObjectWrapper.h"
#include "Runtime/Threads/Thread.h"
#include "ScriptAPI/VexelEngine/Audio.h"
#include "Tests/Runtime/Audio/AudioTestSupport.h"
#include "Tests/Runtime/Audio/ScriptFilter/ScriptAudioFixture.h"
#include "Tests/Support/LogCapture.h"

namespace
{
namespace VE = VexelEngine;

// The value of the n-th sample the reader makes.
float RampValue(int n)
{
    return static_cast<float>(n % 4096) / 4096.f;
}

// What the readers saw, readable from any thread.
struct ReaderLog
{
    std::atomic<int> reads{0};
    std::atomic<int> nextSample{0};
    std::atomic<int> lastLength{0};
    std::atomic<bool> offMainThread{false};
    std::mutex mutex;
    std::vector<int> positions;
};
ReaderLog& Seen()
{
    static ReaderLog log;
    return log;
}
void ForgetSeen()
{
    ReaderLog& seen = Seen();
    seen.reads = 0;
    seen.nextSample = 0;
    seen.lastLength = 0;
    seen.offMainThread = false;
    std::lock_guard<std::mutex> lock(seen.mutex);
    seen.positions.clear();
}
}  // namespace

namespace sampleclip
{
// Fills every read with the next stretch of a ramp, and notes every seek.
class RampReader : public vx::ScriptObject
{
    VX_SCRIPT_CLASS(RampReader, vx::ScriptObject)
    RampReader() = default;

    void Read(vx::Ref<vx::Array<float>> data)
    {
        ReaderLog& seen = Seen();
        ++seen.reads;
        seen.lastLength = data->Length();
        if (!Thread::CurrentThreadIsMainThread())
            seen.offMainThread = true;
        for (float& sample : *data)
            sample = RampValue(seen.nextSample++);
    }
    void Seek(int32_t position)
    {
        std::lock_guard<std::mutex> lock(Seen().mutex);
        Seen().positions.push_back(position);
    }
    // Scribbles on the array, then fails.
    void ReadAndThrow(vx::Ref<vx::Array<float>> data)
    {
        ++Seen().reads;
        for (float& sample : *data)
            sample = 0.75f;
        vx::ArgumentException(vx::String("the reader tripped")).Throw();
    }
    // Reads, then destroys the clip it reads for (once).
    void ReadAndDestroyClip(vx::Ref<vx::Array<float>> data)
    {
        Read(data);
        if (vx::Ref<VE::AudioClip> clip = std::exchange(doomed, nullptr))
            VE::Object::DestroyImmediate(clip, true);
    }
    static inline vx::Ref<VE::AudioClip> doomed;
};

VX_REGISTER_CLASS(RampReader, "Tests", "ScriptAPITests.dll")
{
    VX_METHOD(Read);
    VX_METHOD(Seek);
    VX_METHOD(ReadAndThrow);
    VX_METHOD(ReadAndDestroyClip);
}
}  // namespace sampleclip

namespace
{
using sampleclip::RampReader;

// The installed bridge, every call passed on, with the thread attaches and
// the instance ids of the script calls noted.
class WatchingBridge final : public IAudioScriptFilterBridge
{
public:
    explicit WatchingBridge(IAudioScriptFilterBridge& bridge) : m_Bridge(bridge) {}

    ScriptingArrayPtr NewFloatArray(int count) override { return m_Bridge.NewFloatArray(count); }
    float* GetFloats(const ScriptingArrayPtr& array) override { return m_Bridge.GetFloats(array); }
    void KeepAlive(const ScriptingArrayPtr& array) override { m_Bridge.KeepAlive(array); }
    ScriptingDomainPtr GetDomain() override { return m_Bridge.GetDomain(); }
    AudioKit::DSP* GetOrCreateFilterUnit(MonoBehaviour& behaviour) override
    {
        return m_Bridge.GetOrCreateFilterUnit(behaviour);
    }
    bool GetFilterCall(const MonoBehaviour& owner, AudioScriptFilterCall& call) override
    {
        return m_Bridge.GetFilterCall(owner, call);
    }
    bool AttachThread(ScriptingDomainPtr domain, bool& tookSlot) override
    {
        const bool attached = m_Bridge.AttachThread(domain, tookSlot);
        if (tookSlot)
            ++slotsTaken;
        return attached;
    }
    void DetachThread() override
    {
        ++detaches;
        m_Bridge.DetachThread();
    }
    bool InvokeFilterRead(const AudioScriptFilterCall& call, const ScriptingArrayPtr& samples, int channels) override
    {
        return m_Bridge.InvokeFilterRead(call, samples, channels);
    }
    void ProcessDestroyRequestsFromOtherThreads() override { m_Bridge.ProcessDestroyRequestsFromOtherThreads(); }
    MonoBehaviour* AsScriptComponent(Object& object) override { return m_Bridge.AsScriptComponent(object); }
    void FindScriptComponents(std::vector<MonoBehaviour*>& found) override { m_Bridge.FindScriptComponents(found); }
    AudioCustomFilter* GetCustomFilter(const MonoBehaviour& behaviour) override
    {
        return m_Bridge.GetCustomFilter(behaviour);
    }
    bool IsEnabled(const MonoBehaviour& behaviour) override { return m_Bridge.IsEnabled(behaviour); }
    ScriptingObjectPtr GetScriptObject(Object& object) override { return m_Bridge.GetScriptObject(object); }
    ScriptingMethodPtr FindMethod(const ScriptingObjectPtr& instance, const char* name, int argumentCount) override
    {
        return m_Bridge.FindMethod(instance, name, argumentCount);
    }
    bool InvokeWithArray(const AudioScriptFilterCall& call, const ScriptingArrayPtr& array) override
    {
        Note(call);
        return m_Bridge.InvokeWithArray(call, array);
    }
    bool InvokeWithInt(const AudioScriptFilterCall& call, int32_t value) override
    {
        Note(call);
        return m_Bridge.InvokeWithInt(call, value);
    }

    std::atomic<int> slotsTaken{0};
    std::atomic<int> detaches{0};
    std::mutex mutex;
    std::vector<int> invokedFor;

private:
    void Note(const AudioScriptFilterCall& call)
    {
        std::lock_guard<std::mutex> lock(mutex);
        invokedFor.push_back(call.ownerInstanceID);
    }
    IAudioScriptFilterBridge& m_Bridge;
};

// Calls a clip's kit callback the way the kit does: from inside a kit
// callback (the read of a stream of its own), holding the kit's lock.
struct KitCall
{
    AudioKit::Sound* target = nullptr;
    void* buffer = nullptr;
    unsigned int bytes = 0;
    bool seek = false;
    bool done = true;
    AudioKit::Result result = AudioKit::kErrNotReady;
};
KitCall& PendingKitCall()
{
    static KitCall call;
    return call;
}
AudioKit::Result RelayRead(AudioKit::Sound*, void* data, unsigned int length)
{
    KitCall& call = PendingKitCall();
    if (!call.done)
    {
        call.done = true;
        call.result =
            call.seek ? ::AudioClip::ScriptPCMSetPositionCallback(call.target, 0, call.bytes, AudioKit::kTimeUnitPCM)
                      : ::AudioClip::ScriptPCMReadCallback(call.target, call.buffer, call.bytes);
    }
    std::memset(data, 0, length);
    return AudioKit::kOK;
}

class ScriptSampleClipTest : public ScriptAudioFixture
{
protected:
    void SetUp() override
    {
        ForgetSeen();
        ScriptAudioFixture::SetUp();
        installed = GetIAudioScriptFilterBridge();
        ASSERT_NE(installed, nullptr);
        watching = std::make_unique<WatchingBridge>(*installed);
        SetIAudioScriptFilterBridge(watching.get());
    }
    void TearDown() override
    {
        ScriptAudioFixture::TearDown();
        SetIAudioScriptFilterBridge(installed);
    }

    // A stereo clip at 44.1 kHz whose script reader is the given method of
    // a ramp reader (and whose position callback is its Seek).
    ::AudioClip& ScriptClip(bool stream, unsigned int samples = 44100, const char* readMethod = "Read")
    {
        ::AudioClip& clip = *ProduceForAudioTest<::AudioClip>();
        clip.SetName("Voice");
        const vx::Ref<VE::AudioClip> wrapper = vx::RefCast<VE::AudioClip>(Scripting::ScriptingWrapperFor(&clip));
        EXPECT_TRUE(wrapper);
        const vx::Ref<RampReader> reader = vx::New<RampReader>();
        const vx::ScriptClass& klass = RampReader::StaticScriptClass();
        wrapper->m_PCMReaderCallback = vx::New<VE::PCMReaderCallback>(reader, klass.FindMethod(readMethod, 1));
        wrapper->m_PCMSetPositionCallback = vx::New<VE::PCMSetPositionCallback>(reader, klass.FindMethod("Seek", 1));
        EXPECT_TRUE(clip.SetUserSound(2, 44100, samples, stream));
        return clip;
    }

    // A playing channel of the clip, its stream started.
    AudioKit::Channel Play(::AudioClip& clip)
    {
        AudioKit::Channel channel = clip.CreateChannel(nullptr);
        EXPECT_TRUE(channel);
        channel.setPaused(false);
        return channel;
    }

    // The clip's read of bytes into buffer (or its seek to bytes), made
    // in the mix as the kit makes it; what the callback answered.
    AudioKit::Result AsTheKit(::AudioClip& clip, void* buffer, unsigned int bytes, bool seek = false)
    {
        AudioKit::CreateSoundExInfo info;
        info.numchannels = 1;
        info.defaultfrequency = 44100;
        info.format = AudioKit::kFormatPCMFloat;
        info.pcmreadcallback = &RelayRead;
        AudioKit::Sound* relay = nullptr;
        EXPECT_EQ(manager->GetSystem()->createSound(
                      nullptr, AudioKit::kOpenUser | AudioKit::kCreateStream | AudioKit::kMode2D, &info, &relay),
                  AudioKit::kOK);
        AudioKit::Channel channel;
        EXPECT_EQ(manager->GetSystem()->playSound(-1, relay, false, &channel), AudioKit::kOK);
        PendingKitCall() = KitCall{clip.GetSound(), buffer, bytes, seek, false};
        Render(1024);
        EXPECT_TRUE(PendingKitCall().done);
        relay->release();
        return PendingKitCall().result;
    }

    IAudioScriptFilterBridge* installed = nullptr;
    std::unique_ptr<WatchingBridge> watching;
};

// The mode and creation info of a user sound, streamed and not.
TEST_F(ScriptSampleClipTest, ModeAndCreationInfoOfAUserSound)
{
    struct Case
    {
        bool stream;
        bool expectStream;
    };
    for (const Case& c : {Case{true, true}, Case{false, false}})
    {
        SCOPED_TRACE(c.stream ? "stream" : "read whole");
        ::AudioClip& clip = ScriptClip(c.stream, 1000);
        const uint32_t mode = clip.GetMode();
        EXPECT_NE(mode & AudioKit::kOpenUser, 0u);
        EXPECT_EQ((mode & AudioKit::kCreateStream) != 0, c.expectStream);
        EXPECT_EQ(mode & AudioKit::kOpenMemory, 0u);
        const AudioKit::CreateSoundExInfo info = clip.GetExInfo();
        EXPECT_EQ(info.length, 2u * 1000u * 4u);
        EXPECT_EQ(info.numchannels, 2);
        EXPECT_EQ(info.defaultfrequency, 44100);
        EXPECT_EQ(info.format, AudioKit::kFormatPCMFloat);
        EXPECT_EQ(info.pcmreadcallback, &::AudioClip::ScriptPCMReadCallback);
        EXPECT_EQ(info.pcmsetposcallback, &::AudioClip::ScriptPCMSetPositionCallback);
        EXPECT_EQ(info.userdata, &clip);
        ASSERT_NE(clip.GetSound(), nullptr);
        EXPECT_EQ(clip.GetSound()->IsStream(), c.expectStream);
        EXPECT_EQ(clip.GetStreamInstanceCount(), c.expectStream ? 1u : 0u);
        EXPECT_TRUE(clip.IsLoaded());
        EXPECT_EQ(clip.GetChannelCount(), 2);
        EXPECT_EQ(clip.GetFrequency(), 44100);
    }
}

// The kit's read of a stream gets exactly the bytes the script wrote, and
// the sound is heard as the script made it.
TEST_F(ScriptSampleClipTest, TheKitsReadGetsTheSamplesTheScriptWrote)
{
    ::AudioClip& clip = ScriptClip(true);
    std::vector<float> buffer(512, -1.f);
    EXPECT_EQ(AsTheKit(clip, buffer.data(), 512 * sizeof(float)), AudioKit::kOK);
    EXPECT_EQ(Seen().lastLength, 512);
    for (int i = 0; i < 512; ++i)
        ASSERT_EQ(buffer[i], RampValue(i)) << i;
    {
        std::lock_guard<std::mutex> lock(watching->mutex);
        EXPECT_EQ(watching->invokedFor, std::vector<int>{clip.GetInstanceID()});
    }

    ForgetSeen();
    Play(clip);
    const std::vector<float> out = Render(2048);
    EXPECT_GT(Seen().reads, 0);
    // Interleaved: frame f, channel c is the script's sample 2f + c.
    for (int i : {0, 1, 2, 3, 1001, 4095})
        EXPECT_FLOAT_EQ(out[i], RampValue(i)) << i;
}

// A reader that raises: the kit's buffer keeps its bytes, one line logs
// the exception, and it is logged for the clip; the kit hears kOK.
TEST_F(ScriptSampleClipTest, AThrowingReaderLeavesTheBufferAndLogsOnce)
{
    ::AudioClip& clip = ScriptClip(true, 44100, "ReadAndThrow");
    std::vector<unsigned char> buffer(256 * sizeof(float), 0xAB);
    const std::vector<unsigned char> before = buffer;
    ScopedLogCapture log;
    EXPECT_EQ(AsTheKit(clip, buffer.data(), buffer.size()), AudioKit::kOK);
    EXPECT_EQ(Seen().reads, 1);
    EXPECT_EQ(buffer, before);
    EXPECT_EQ(log.Count("the reader tripped"), 1);
    std::lock_guard<std::mutex> lock(watching->mutex);
    EXPECT_EQ(watching->invokedFor, std::vector<int>{clip.GetInstanceID()});
}

// A byte count that is no whole number of samples: the whole samples are
// copied, the rest of the buffer is left alone.
TEST_F(ScriptSampleClipTest, AReadOfPartSamplesCopiesOnlyWholeOnes)
{
    ::AudioClip& clip = ScriptClip(true);
    std::vector<unsigned char> buffer(4 * sizeof(float) + 3, 0xCD);
    EXPECT_EQ(AsTheKit(clip, buffer.data(), buffer.size()), AudioKit::kOK);
    EXPECT_EQ(Seen().lastLength, 4);
    float third = 0;
    std::memcpy(&third, buffer.data() + 3 * sizeof(float), sizeof(float));
    EXPECT_EQ(third, RampValue(3));
    for (size_t i = 4 * sizeof(float); i < buffer.size(); ++i)
        EXPECT_EQ(buffer[i], 0xCD) << i;
    // Less than one sample reaches no script.
    EXPECT_EQ(AsTheKit(clip, buffer.data(), 3), AudioKit::kOK);
    EXPECT_EQ(Seen().reads, 1);
}

// A seek on a channel of the stream reaches the script's position callback
// with the position, and the sound goes on from what the script reads next.
TEST_F(ScriptSampleClipTest, ASeekPassesThePositionToTheScript)
{
    ::AudioClip& clip = ScriptClip(true);
    AudioKit::Channel channel = Play(clip);
    EXPECT_EQ(AsTheKit(clip, nullptr, 77, true), AudioKit::kOK);
    EXPECT_EQ(channel.setPosition(12345, AudioKit::kTimeUnitPCM), AudioKit::kOK);
    {
        std::lock_guard<std::mutex> lock(Seen().mutex);
        EXPECT_EQ(Seen().positions, (std::vector<int>{77, 12345}));
    }
    const int next = Seen().nextSample;
    const std::vector<float> out = Render(1024);
    // Nothing read before the seek is heard after it.
    EXPECT_FLOAT_EQ(out[0], RampValue(next));
    EXPECT_FLOAT_EQ(out[1], RampValue(next + 1));
}

// Without the stream flag the kit reads the whole sound when it is made,
// through the script, on the creating thread.
TEST_F(ScriptSampleClipTest, AClipThatDoesNotStreamIsReadWholeWhenItIsMade)
{
    ::AudioClip& clip = ScriptClip(false, 3000);
    ASSERT_NE(clip.GetSound(), nullptr);
    EXPECT_EQ(Seen().nextSample, 2 * 3000);
    EXPECT_FALSE(Seen().offMainThread);
    EXPECT_EQ(clip.GetSound()->GetFrameCount(), 3000u);
    const float* samples = clip.GetSound()->GetSamples();
    for (int i : {0, 1, 2047, 2048, 5999})
        EXPECT_FLOAT_EQ(samples[i], RampValue(i)) << i;
    EXPECT_NEAR(clip.GetLengthSec(), 3000.f / 44100.f, 1e-3f);
    EXPECT_EQ(watching->slotsTaken, 0);
}

// A reader that throws while the sound is read whole: the kit's buffer is
// not written, so the sound is made of the kit's own silence; the log has
// the script's exception.
TEST_F(ScriptSampleClipTest, AThrowingReaderOfAWholeSoundGivesSilence)
{
    ScopedLogCapture log;
    ::AudioClip& clip = *ProduceForAudioTest<::AudioClip>();
    clip.SetName("Voice");
    const vx::Ref<VE::AudioClip> wrapper = vx::RefCast<VE::AudioClip>(Scripting::ScriptingWrapperFor(&clip));
    const vx::Ref<RampReader> reader = vx::New<RampReader>();
    wrapper->m_PCMReaderCallback =
        vx::New<VE::PCMReaderCallback>(reader, RampReader::StaticScriptClass().FindMethod("ReadAndThrow", 1));
    EXPECT_TRUE(clip.SetUserSound(1, 22050, 100, false));
    EXPECT_GE(log.Count("the reader tripped"), 1);
    ASSERT_NE(clip.GetSound(), nullptr);
    EXPECT_FLOAT_EQ(clip.GetSound()->GetSamples()[0], 0.f);
}

// The kit's own mixing thread reads the stream: the thread is attached to
// the script runtime for each read and detached after it; the main thread
// takes no slot.
TEST_F(ScriptSampleClipTest, AReadOnAnotherThreadAttachesAndDetachesIt)
{
    ::AudioClip& clip = ScriptClip(true);
    Play(clip);
    Render(1024);
    EXPECT_EQ(watching->slotsTaken, 0);
    EXPECT_EQ(watching->detaches, 0);
    const int mainReads = Seen().reads;
    ASSERT_GT(mainReads, 0);

    std::thread mixer([&] {
        std::vector<float> out(1024 * 2);
        for (int block = 0; block < 4; ++block)
            manager->GetSystem()->Render(out.data(), 1024);
    });
    mixer.join();
    EXPECT_TRUE(Seen().offMainThread);
    const int threadReads = Seen().reads - mainReads;
    EXPECT_GT(threadReads, 0);
    EXPECT_EQ(watching->slotsTaken, threadReads);
    EXPECT_EQ(watching->detaches, threadReads);
}

// A reader that destroys its clip inside the kit's read: the read ends
// quietly, the clip's sound with it, and the mix goes on.
TEST_F(ScriptSampleClipTest, AReaderDestroyingItsClipInsideTheMix)
{
    ::AudioClip& clip = ScriptClip(true, 44100, "ReadAndDestroyClip");
    const int id = clip.GetInstanceID();
    RampReader::doomed = vx::RefCast<VE::AudioClip>(Scripting::ScriptingWrapperFor(&clip));
    AudioKit::Channel channel = Play(clip);
    Render(1024);
    EXPECT_EQ(Object::IDToPointerNoThreadCheck(id), nullptr);
    bool playing = true;
    EXPECT_NE(channel.isPlaying(&playing), AudioKit::kOK);
    const int reads = Seen().reads;
    const std::vector<float> out = Render(1024);
    EXPECT_EQ(Seen().reads, reads);
    EXPECT_FLOAT_EQ(out[100], 0.f);
}

// Sizes the creation info cannot give, and a clip with no script side.
TEST_F(ScriptSampleClipTest, ImpossibleSizesAndAMissingScriptSideAreRefused)
{
    ScopedLogCapture log;
    ::AudioClip& clip = *ProduceForAudioTest<::AudioClip>();
    clip.SetName("Voice");
    EXPECT_FALSE(clip.SetUserSound(0, 44100, 100));
    EXPECT_FALSE(clip.SetUserSound(-2, 44100, 100));
    EXPECT_FALSE(clip.SetUserSound(8, 44100, 0x40000000u));
    EXPECT_FALSE(clip.IsUserSound());
    EXPECT_EQ(clip.GetSound(), nullptr);
    EXPECT_EQ(log.Count("cannot hold"), 3);
    // A rate the kit cannot play: no sound, and the clip says why.
    EXPECT_FALSE(clip.SetUserSound(2, 0, 100));
    EXPECT_EQ(clip.GetSound(), nullptr);
    EXPECT_EQ(log.Count("could not be loaded"), 1);

    SetIAudioScriptFilterBridge(nullptr);
    ::AudioClip& other = *ProduceForAudioTest<::AudioClip>();
    EXPECT_FALSE(other.SetUserSound(2, 44100, 100));
    EXPECT_EQ(log.Count("has no script reader"), 1);
    EXPECT_FALSE(other.IsUserSound());
    EXPECT_EQ(other.GetSound(), nullptr);
    SetIAudioScriptFilterBridge(watching.get());
}

// After the kit restarts, the clip's sound is made again from the script:
// it is on no disk.
TEST_F(ScriptSampleClipTest, TheSoundIsMadeAgainAfterAnAudioRestart)
{
    ::AudioClip& clip = ScriptClip(false, 500);
    ASSERT_NE(clip.GetSound(), nullptr);
    manager->ReloadKitSounds();
    ASSERT_NE(clip.GetSound(), nullptr);
    EXPECT_EQ(clip.GetSound()->GetFrameCount(), 500u);
    // Read a second time, on from where the script had come.
    EXPECT_EQ(Seen().nextSample, 2 * 2 * 500);
    EXPECT_FLOAT_EQ(clip.GetSound()->GetSamples()[0], RampValue(2 * 500));
}
}  // namespace
