// Audio clips made from web requests: the kit's reader over a download
// (sizes estimated from the progress, reads and seeks within what has
// arrived), the URLs whose audio cannot be a clip, a clip that waits for
// its whole download, one that plays while it downloads from a loopback
// server, and a render on another thread while the download grows.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>

#include "Platform/AudioKit/AudioKitDecode.h"
#include "Platform/Host/WebTransport.h"
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioModule.h"
#include "Runtime/Export/WWW.h"
#include "Runtime/Interfaces/IAudio.h"
#include "Tests/Platform/AudioKit/EncodedSounds.h"
#include "Tests/Runtime/Audio/AudioSceneFixture.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/LoopbackHTTPServer.h"
#include "Tests/Support/PacedFileServer.h"

namespace
{
using namespace AudioKit;

// A request whose bytes, progress and end the test sets.
class FakeWWW final : public WWW
{
public:
    explicit FakeWWW(std::string url) : WWW(false, 0, 0), m_Url(std::move(url)) {}

    std::vector<uint8_t> bytes;
    float progress = 0.0f;
    bool done = false;
    int locks = 0, unlocks = 0;

    const uint8_t* GetData() override { return bytes.data(); }
    const uint8_t* GetPartialData() const override { return bytes.data(); }
    int GetSize() override { return static_cast<int>(bytes.size()); }
    int GetPartialSize() const override { return static_cast<int>(bytes.size()); }
    double GetETA() const override { return 0.0; }
    void LockPartialData() override { ++locks; }
    void UnlockPartialData() override { ++unlocks; }
    void Cancel() override {}
    float GetProgress() const override { return progress; }
    float GetUploadProgress() const override { return 1.0f; }
    const char* GetUrl() const override { return m_Url.c_str(); }
    bool HasDownloadedOrMayBlock() override { return done; }
    void BlockUntilDone() override {}
    int GetType() const override { return 1; }
    bool IsDownloadingDone() const override { return done; }
    void FeedVexelWebStream(bool) override {}
    int GetEstimatedDownloadSize() const override { return 0; }

private:
    std::string m_Url;
};

const char* AsName(WWW& www) { return reinterpret_cast<const char*>(&www); }

// A mono ramp of 16-bit values, never 0, exact through the mix (a 2D
// source at volume 1 and no pan gives each sample to both sides whole);
// it rises again every 8000 frames.
std::vector<float> PCMRamp(int frames)
{
    std::vector<float> samples(static_cast<size_t>(frames));
    for (int f = 0; f < frames; ++f)
        samples[f] = static_cast<float>(2 * (f % 8000 + 1)) / 32768.f;
    return samples;
}

std::vector<uint8_t> WAVOf(const std::vector<float>& samples)
{
    const std::vector<unsigned char> wav = EncodeWAV(samples.data(), samples.size(), 1, 44100, false);
    return std::vector<uint8_t>(wav.begin(), wav.end());
}

class WebClipTest : public AudioSceneTest
{
protected:
    IAudio& Audio()
    {
        IAudio* audio = GetIAudio();
        if (audio == nullptr)
        {
            RegisterModule_Audio();
            audio = GetIAudio();
        }
        return *audio;
    }
    // Plays the clip on a 2D source from the next update.
    AudioSource& PlayOnSource(AudioClip& clip)
    {
        AudioSource& source = MakeSource(Vector3f(0, 0, 0));
        source.SetAudioClip(&clip);
        source.Play();
        manager->Update();
        return source;
    }
    ScopedLogCapture log;
};
}  // namespace

TEST_F(WebClipTest, TheReaderOverADownloadEstimatesItsSizeAndReadsOnlyWhatHasArrived)
{
    FakeWWW www("http://127.0.0.1/song.wav");
    unsigned int size = 0;
    void* handle = nullptr;
    void* cursor = nullptr;
    EXPECT_EQ(kErrInvalidParam, AudioClip::WWWOpen(nullptr, 0, &size, &handle, &cursor));
    // Nothing has arrived.
    EXPECT_EQ(kErrNotReady, AudioClip::WWWOpen(AsName(www), 0, &size, &handle, &cursor));
    EXPECT_EQ(www.locks, www.unlocks);

    // A quarter of it: the size is four times what arrived.
    for (int i = 0; i < 100; ++i)
        www.bytes.push_back(uint8_t(i));
    www.progress = 0.25f;
    ASSERT_EQ(kOK, AudioClip::WWWOpen(AsName(www), 0, &size, &handle, &cursor));
    EXPECT_EQ(400u, size);
    EXPECT_EQ(&www, handle);
    uint8_t buffer[64];
    unsigned int read = 0;
    ASSERT_EQ(kOK, AudioClip::WWWRead(handle, buffer, 60, &read, cursor));
    EXPECT_EQ(60u, read);
    EXPECT_EQ(59, buffer[59]);
    // Fewer than asked while the download goes on: what there is, and the
    // rest is not ready yet (not the end: a download may give no length).
    EXPECT_EQ(kErrNotReady, AudioClip::WWWRead(handle, buffer, 64, &read, cursor));
    EXPECT_EQ(40u, read);
    EXPECT_EQ(99, buffer[39]);
    EXPECT_EQ(kErrNotReady, AudioClip::WWWRead(handle, buffer, 8, &read, cursor));
    EXPECT_EQ(0u, read);
    // At the exact end of what arrived once the download is done: nothing,
    // and the end of the file.
    www.done = true;
    EXPECT_EQ(kErrFileEOF, AudioClip::WWWRead(handle, buffer, 8, &read, cursor));
    EXPECT_EQ(0u, read);
    www.done = false;
    // Seeks within the bytes received; not past them nor past the size.
    EXPECT_EQ(kOK, AudioClip::WWWSeek(handle, 10, cursor));
    ASSERT_EQ(kOK, AudioClip::WWWRead(handle, buffer, 1, &read, cursor));
    EXPECT_EQ(10, buffer[0]);
    EXPECT_EQ(kOK, AudioClip::WWWSeek(handle, 100, cursor));
    EXPECT_EQ(kErrFileCouldNotSeek, AudioClip::WWWSeek(handle, 101, cursor));
    // Bytes that arrive later are read on from where the reader stood.
    www.bytes.push_back(200);
    ASSERT_EQ(kErrNotReady, AudioClip::WWWRead(handle, buffer, 4, &read, cursor));
    EXPECT_EQ(1u, read);
    EXPECT_EQ(200, buffer[0]);
    EXPECT_EQ(kErrInvalidParam, AudioClip::WWWClose(nullptr, cursor));
    EXPECT_EQ(kOK, AudioClip::WWWClose(handle, cursor));
    EXPECT_EQ(www.locks, www.unlocks);

    // No length given (progress 0), and a size past what 32 bits hold.
    www.progress = 0.0f;
    ASSERT_EQ(kOK, AudioClip::WWWOpen(AsName(www), 0, &size, &handle, &cursor));
    EXPECT_EQ(4294967295u, size);
    AudioClip::WWWClose(handle, cursor);
    www.progress = 1e-9f;
    ASSERT_EQ(kOK, AudioClip::WWWOpen(AsName(www), 0, &size, &handle, &cursor));
    EXPECT_EQ(4294967295u, size);
    AudioClip::WWWClose(handle, cursor);
    www.progress = 1.0f;
    ASSERT_EQ(kOK, AudioClip::WWWOpen(AsName(www), 0, &size, &handle, &cursor));
    EXPECT_EQ(101u, size);
    EXPECT_EQ(kErrFileCouldNotSeek, AudioClip::WWWSeek(handle, 102, cursor));
    AudioClip::WWWClose(handle, cursor);
}

TEST_F(WebClipTest, RequestsWhoseAudioCannotBeAClipAreRefusedWithTheirMessage)
{
    struct Case
    {
        const char* url;
        bool stream;
        int type;
        const char* message;
    };
    const Case cases[] = {
        {"http://127.0.0.1/music/SONG.OGG", true, 0, "Streaming of 'ogg' on this platform is not supported"},
        {"http://127.0.0.1/music/song.ogg", false, 0, "Streaming of 'ogg' on this platform is not supported"},
        {"http://127.0.0.1/music/song.mp3", false, kTypeOggVorbis,
         "Streaming of 'mp3' on this platform is not supported"},
        {"http://127.0.0.1/music/tune.xm", true, 0,
         "Tracker files (XM/IT/MOD/S3M) cannot be streamed in realtime but must be fully downloaded before they can "
         "play."},
        {"http://127.0.0.1/music/noextension", true, 0,
         "Unable to determine the audio type from the URL (http://127.0.0.1/music/noextension) . Please specify the "
         "type."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.url);
        FakeWWW www(c.url);
        log.lines.clear();
        EXPECT_EQ(nullptr, Audio().CreateAudioClipFromWWW(www, false, c.stream, false, c.type));
        ASSERT_EQ(1u, log.lines.size());
        EXPECT_EQ(0u, log.lines[0].text.find(c.message)) << log.lines[0].text;
        EXPECT_EQ(LogType_Error, log.lines[0].type);
        // The half-made clip went and holds nothing of the request.
        EXPECT_EQ(1, www.GetRefCount());
        EXPECT_EQ(nullptr, www.GetAudioClip());
    }
    // A tracker file that waits for its whole download, and a URL whose
    // query follows the extension, are clips.
    for (const char* url : {"http://127.0.0.1/music/tune.xm", "http://127.0.0.1/music/song.wav?version=2"})
    {
        FakeWWW www(url);
        log.lines.clear();
        AudioClip* clip = Audio().CreateAudioClipFromWWW(www, false, false, false, 0);
        ASSERT_NE(nullptr, clip) << url;
        EXPECT_TRUE(log.lines.empty()) << url;
        EXPECT_EQ(clip, www.GetAudioClip());
        EXPECT_EQ(2, www.GetRefCount());
        DestroySingleObject(clip);
        EXPECT_EQ(nullptr, www.GetAudioClip());
        EXPECT_EQ(1, www.GetRefCount());
    }
}

TEST_F(WebClipTest, AClipThatWaitsForItsDownloadPlaysOnceItIsDone)
{
    const std::vector<float> ramp = PCMRamp(2000);
    FakeWWW www("http://127.0.0.1/clips/ramp.wav");
    www.bytes = WAVOf(ramp);
    www.progress = 0.9f;
    AudioClip* clip = Audio().CreateAudioClipFromWWW(www, false, false, false, 0);
    ASSERT_NE(nullptr, clip);
    EXPECT_TRUE(clip->HasExternalData());
    EXPECT_EQ(kTypeWAV, clip->GetType());
    EXPECT_EQ(0.0f, clip->GetLengthSec());
    // Not done: asked to play, it does not.
    AudioSource& early = PlayOnSource(*clip);
    EXPECT_FALSE(early.IsPlaying());
    EXPECT_EQ(0.f, Render(256)[0]);
    // Done: asked again, it loads and plays the whole file.
    www.done = true;
    www.progress = 1.0f;
    AudioSource& later = PlayOnSource(*clip);
    EXPECT_TRUE(later.IsPlaying());
    EXPECT_NEAR(2000.0f / 44100.0f, clip->GetLengthSec(), 1e-3f);
    std::vector<float> out = Render(2048);
    for (int f = 0; f < 2000; ++f)
        ASSERT_EQ(ramp[f], out[f * 2]) << f;
    // A restart of the kit makes its sound again from the request: it is on
    // no disk to be read again from.
    manager->ReloadKitSounds();
    if (manager->GetSystem() != nullptr)
        manager->GetSystem()->SetPumpClock([] { return 0.0; });
    AudioSource& again = PlayOnSource(*clip);
    EXPECT_TRUE(again.IsPlaying());
    out = Render(256);
    EXPECT_EQ(ramp[100], out[100 * 2]);
    EXPECT_TRUE(log.lines.empty()) << log.lines[0].text;
    DestroySingleObject(clip);
    EXPECT_EQ(1, www.GetRefCount());
    EXPECT_EQ(www.locks, www.unlocks);
}

TEST_F(WebClipTest, TheOggFormOfADownloadIsAClipOfItsBytesNamedAfterTheURL)
{
    FakeWWW empty("http://127.0.0.1/clips/nothing.ogg");
    empty.done = true;
    EXPECT_EQ(nullptr, Audio().CreateAudioClipOGGFromWWW(empty));
    FakeWWW www("http://127.0.0.1/clips/bells.ogg");
    www.bytes = WAVOf(PCMRamp(500));
    www.done = true;
    AudioClip* clip = Audio().CreateAudioClipOGGFromWWW(www);
    ASSERT_NE(nullptr, clip);
    EXPECT_STREQ("bells.ogg", clip->GetName());
    EXPECT_FALSE(clip->HasExternalData());
    EXPECT_FALSE(clip->Is3D());
    EXPECT_EQ(AudioClip::kCompressedInMemory, clip->GetStreamMode());
    EXPECT_EQ(kTypeOggVorbis, clip->GetType());
    EXPECT_NEAR(500.0f / 44100.0f, clip->GetLengthSec(), 1e-3f);
    DestroySingleObject(clip);
}

namespace
{
// Serves a WAV in two parts: the header and the first frames at once, the
// rest when the test lets it (within a bounded wait).
class TwoPartServer
{
public:
    explicit TwoPartServer(std::vector<uint8_t> file, size_t firstPart)
        : m_File(std::move(file)), m_FirstPart(firstPart),
          m_Server([this](const LoopbackRequest&, const LoopbackHTTPServer::Writer& write) { Serve(write); })
    {
    }
    ~TwoPartServer() { Release(); }

    std::string URL() const { return m_Server.URL("/race/commentary.wav"); }
    void Release()
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Released = true;
        m_Changed.notify_all();
    }

private:
    void Serve(const LoopbackHTTPServer::Writer& write)
    {
        const std::string file(m_File.begin(), m_File.end());
        write("HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(file.size()) +
              "\r\nConnection: close\r\n\r\n" + file.substr(0, m_FirstPart));
        std::unique_lock<std::mutex> lock(m_Mutex);
        m_Changed.wait_for(lock, std::chrono::seconds(10), [this] { return m_Released; });
        lock.unlock();
        write(file.substr(m_FirstPart));
    }

    std::vector<uint8_t> m_File;
    size_t m_FirstPart;
    std::mutex m_Mutex;
    std::condition_variable m_Changed;
    bool m_Released = false;
    LoopbackHTTPServer m_Server;
};

// Pumps the transport until the test holds, within a bound.
template <class Test>
bool PumpUntil(Test test)
{
    for (int turn = 0; turn < 500 && !test(); ++turn)
        PumpWebTransportWaiting(10);
    return test();
}
}  // namespace

TEST_F(WebClipTest, AClipStreamedFromADownloadPlaysWhileItDownloads)
{
    const int frames = 6000;
    const std::vector<float> ramp = PCMRamp(frames);
    const std::vector<uint8_t> file = WAVOf(ramp);
    const size_t header = file.size() - size_t(frames) * 2;
    TwoPartServer server(file, header + 2000 * 2);
    WWW* www = WWW::Create(server.URL().c_str(), nullptr, 0, {}, true);
    ASSERT_TRUE(PumpUntil([&] { return www->GetPartialSize() >= int(header + 4000); }));
    EXPECT_FALSE(www->IsDone());

    AudioClip* clip = Audio().CreateAudioClipFromWWW(*www, false, true, false, 0);
    ASSERT_NE(nullptr, clip);
    EXPECT_TRUE(clip->IsStreamingWhileDownloading());
    // The server's length gives the whole clip's length before it is here.
    EXPECT_NEAR(float(frames) / 44100.0f, clip->GetLengthSec(), 1e-3f);
    AudioSource& source = PlayOnSource(*clip);
    ASSERT_TRUE(source.IsPlaying());
    std::vector<float> out = Render(2560);
    for (int f = 0; f < 2000; ++f)
        ASSERT_EQ(ramp[f], out[f * 2]) << f;
    // It waits at the end of what has arrived.
    for (int f = 2000; f < 2560; ++f)
        ASSERT_EQ(0.f, out[f * 2]) << f;
    EXPECT_TRUE(source.IsPlaying());

    server.Release();
    ASSERT_TRUE(PumpUntil([&] { return www->IsDone(); }));
    out = Render(4096);
    for (int f = 0; f < frames - 2000; ++f)
        ASSERT_EQ(ramp[2000 + f], out[f * 2]) << f;
    manager->Update();
    EXPECT_FALSE(source.IsPlaying());

    // A second play reads the download from its start again.
    source.Play();
    manager->Update();
    out = Render(256);
    EXPECT_EQ(ramp[0], out[0]);
    EXPECT_EQ(ramp[255], out[255 * 2]);

    // The creator lets go first; the clip keeps the request alive.
    www->Release();
    EXPECT_EQ(1, www->GetRefCount());
    DestroySingleObject(clip);
    EXPECT_TRUE(log.lines.empty()) << log.lines[0].text;
}

TEST_F(WebClipTest, AMixOnAnotherThreadReadsTheDownloadWhileItGrows)
{
    // The renders of a sound device run on its own thread while the main
    // thread receives the download: the reads hold the request's lock.
    const int frames = 44100;
    const std::vector<float> ramp = PCMRamp(frames);
    const std::vector<uint8_t> file = WAVOf(ramp);
    const size_t header = file.size() - size_t(frames) * 2;
    TwoPartServer server(file, header + 1000 * 2);
    WWW* www = WWW::Create(server.URL().c_str(), nullptr, 0, {}, true);
    ASSERT_TRUE(PumpUntil([&] { return www->GetPartialSize() >= int(header + 2000); }));
    AudioClip* clip = Audio().CreateAudioClipFromWWW(*www, false, true, false, 0);
    ASSERT_NE(nullptr, clip);
    AudioSource& source = PlayOnSource(*clip);
    ASSERT_TRUE(source.IsPlaying());

    std::vector<float> heard;
    std::atomic<size_t> heardCount{0};
    std::atomic<bool> stop{false};
    System& system = *manager->GetSystem();
    std::thread mixer([&] {
        std::vector<float> block(256 * 2);
        for (int i = 0; i < 4000 && !stop; ++i)
        {
            system.Render(block.data(), 256);
            for (int f = 0; f < 256; ++f)
                if (block[f * 2] != 0.f)
                    heard.push_back(block[f * 2]);
            heardCount = heard.size();
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    });
    server.Release();
    const bool done = PumpUntil([&] { return www->IsDone(); });
    // Until everything arrived has been mixed, within a bound.
    for (int wait = 0; wait < 5000 && heardCount < size_t(frames); ++wait)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    stop = true;
    mixer.join();
    ASSERT_TRUE(done);
    // What was heard is the clip from its start, in order, nothing lost.
    ASSERT_EQ(size_t(frames), heard.size());
    for (int f = 0; f < frames; ++f)
        ASSERT_EQ(ramp[f], heard[f]) << f;
    www->Release();
    DestroySingleObject(clip);
}

namespace
{
struct CompressedKind
{
    const char* name;
    int format;
    const char* path;
};
const CompressedKind kCompressedKinds[] = {
    {"MP3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, "/radio/commentary.mp3"},
    {"Ogg Vorbis", SF_FORMAT_OGG | SF_FORMAT_VORBIS, "/radio/commentary.ogg"},
};

// A compressed sound of 20 seconds, and what its decoder makes of it whole.
struct CompressedFile
{
    std::vector<uint8_t> bytes;
    std::vector<float> decoded;  // without exact zeros
};
CompressedFile MakeCompressed(int format)
{
    CompressedFile file;
    const std::vector<unsigned char> encoded =
        encodedsounds::Encode(format, 1, 44100, 20 * 44100, &encodedsounds::NoisyChord);
    file.bytes.assign(encoded.begin(), encoded.end());
    DecodedSound whole;
    if (DecodeMemory(encoded.data(), encoded.size(), false, 0, 0, 0, whole) == kOK)
        file.decoded = encodedsounds::WithoutSilence(
            std::vector<float>(whole.samples.begin(), whole.samples.begin() + long(whole.frames)));
    return file;
}
}  // namespace

// A compressed clip streamed from a server that gives no length, its
// bytes coming slower than it plays: every read that finds them not there
// yet waits, so the whole sound plays, in order, to its end, and the
// voice ends there. MP3 is a streamed clip of the request; Ogg Vorbis,
// which no web clip streams, is the audio manager's stream of the request
// read through the same reader.
TEST_F(WebClipTest, ACompressedStreamFromAServerThatGivesNoLengthPlaysToItsEnd)
{
    for (const CompressedKind& kind : kCompressedKinds)
    {
        SCOPED_TRACE(kind.name);
        const CompressedFile file = MakeCompressed(kind.format);
        ASSERT_GT(file.bytes.size(), 100000u);
        ASSERT_GT(file.decoded.size(), size_t(19 * 44100));
        PacedFileServer::Options options;
        options.announceLength = false;
        options.partBytes = file.bytes.size() / 200 + 1;
        PacedFileServer server(file.bytes, options);
        WWW* www = WWW::Create(server.URL(kind.path).c_str(), nullptr, 0, {}, true);
        // The first tenth, then the stream starts.
        for (size_t part = 0; part < server.Parts() / 10; ++part)
            server.ReleasePart();
        ASSERT_TRUE(PumpUntil([&] { return size_t(www->GetPartialSize()) >= server.Parts() / 10 * options.partBytes; }));
        EXPECT_EQ(0.0f, www->GetProgress());

        AudioClip* clip = nullptr;
        Sound* sound = nullptr;
        Channel channel;
        AudioSource* source = nullptr;
        if (kind.format == (SF_FORMAT_OGG | SF_FORMAT_VORBIS))
        {
            sound = manager->CreateKitSoundFromWWW(www, false, kTypeOggVorbis, 0, 0, 0, true, false);
            ASSERT_NE(nullptr, sound);
            ASSERT_EQ(kOK, manager->GetSystem()->playSound(-1, sound, false, &channel));
            channel.setMode(kLoopOff);
        }
        else
        {
            clip = Audio().CreateAudioClipFromWWW(*www, false, true, false, 0);
            ASSERT_NE(nullptr, clip);
            source = &PlayOnSource(*clip);
            ASSERT_TRUE(source->IsPlaying());
        }
        auto playing = [&] {
            if (source != nullptr)
            {
                manager->Update();
                return source->IsPlaying();
            }
            bool on = false;
            return channel.isPlaying(&on) == kOK && on;
        };
        std::vector<float> heard;
        size_t sounding = 0;
        auto listen = [&](unsigned int frames) {
            const std::vector<float> out = Render(frames);
            for (unsigned int f = 0; f < frames; ++f)
            {
                heard.push_back(out[f * 2]);
                sounding += out[f * 2] != 0.f ? 1 : 0;
            }
        };
        // Each part is a tenth of a second of sound; each turn plays a
        // fifth: the sound keeps reaching the end of what has arrived.
        size_t heardWhileDownloading = 0;
        for (size_t part = server.Parts() / 10; part < server.Parts(); ++part)
        {
            server.ReleasePart();
            ASSERT_TRUE(PumpUntil([&] { return server.Sent() >= std::min(file.bytes.size(), (part + 1) * options.partBytes); }));
            PumpWebTransportWaiting(1);
            listen(8820);
            ASSERT_TRUE(playing());
            heardWhileDownloading = sounding;
        }
        ASSERT_TRUE(PumpUntil([&] { return www->IsDone(); }));
        EXPECT_EQ("", std::string(www->GetError() != nullptr ? www->GetError() : ""));
        for (int turn = 0; turn < 200 && playing(); ++turn)
            listen(8192);
        EXPECT_FALSE(playing());
        EXPECT_GT(heardWhileDownloading, file.decoded.size() / 2);
        const std::vector<float> played = encodedsounds::WithoutSilence(heard);
        ASSERT_EQ(file.decoded.size(), played.size());
        for (size_t i = 0; i < played.size(); ++i)
            ASSERT_EQ(file.decoded[i], played[i]) << i;
        if (sound != nullptr)
            sound->release();
        if (clip != nullptr)
            DestroySingleObject(clip);
        www->Release();
    }
    EXPECT_TRUE(log.lines.empty()) << log.lines[0].text;
}
