// A 640 x 360 movie of three seconds (90 pictures, MPEG-4 in MP4) played
// through a movie texture on the OpenGL ES 3 device: every picture decoded
// on the media kit's thread, copied into the texture's buffer and uploaded
// as it comes due; against, as the reference, decoding the same movie
// alone with the media libraries (the same decoder on one thread, each
// picture converted to 32-bit pixels as the kit converts it) and uploading
// nothing.
// Before timing both paths play the movie once and must show each of its
// 90 pictures (their colours encode their numbers); the program prints the
// ratio of the medians (decode and upload / decode alone).
#include <benchmark/benchmark.h>

#include "Benchmarks/Support/MedianRatio.h"

extern "C"
{
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/opengles/GLESDispatch.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Video/MovieTexture.h"
#include "Tests/Support/FakeNeighbours/ObjectModelTest.h"
#include "Tests/Support/GLES/GLESBackBuffer.h"
#include "Tests/Support/GLES/GLESTestContext.h"
#include "Tests/Support/GLESShell/TestShellGLES.h"
#include "Tests/Support/Media/MovieMaker.h"

namespace
{
constexpr int kWidth = 640, kHeight = 360, kFrames = 90, kRate = 30;

std::string MoviePath()
{
    static const std::string path = [] {
        char pattern[] = "/tmp/vexel-movie-benchmark-XXXXXX";
        const int fd = mkstemp(pattern);
        if (fd >= 0)
            close(fd);
        std::remove(pattern);
        const std::string made = std::string(pattern) + ".mp4";
        moviemaker::MovieRecipe recipe;
        recipe.width = kWidth;
        recipe.height = kHeight;
        recipe.framesPerSecond = kRate;
        recipe.frames = kFrames;
        recipe.toneHz = 0;
        recipe.container = "mp4";
        recipe.videoCodec = "mpeg4";
        const std::string error = moviemaker::MakeMovie(made, recipe);
        if (!error.empty())
            std::fprintf(stderr, "the movie cannot be made: %s\n", error.c_str());
        return made;
    }();
    return path;
}

// The picture number the middle of a picture shows (RGBA or BGRA bytes).
int FrameOf(const uint8_t* pixels, int width, int height, bool rgba)
{
    const uint8_t* p = pixels + (size_t(height / 2) * size_t(width) + size_t(width / 2)) * 4;
    return rgba ? moviemaker::FrameFromColour(p[0], p[1], p[2]) : moviemaker::FrameFromColour(p[2], p[1], p[0]);
}

// The engine side: a device over a headless context, the object model, a
// movie texture over the movie on a clock the benchmark sets.
struct Player
{
    Player()
    {
        if (!context.IsValid() || !backBuffer.Create(64))
        {
            error = context.IsValid() ? "the back buffer is not complete" : context.Error();
            return;
        }
        testshell::Reset();
        testshell::SetSelectedGLESVersion(3);
        gGraphicsCaps = GraphicsCaps();
        device = CreateRealGfxDevice(kGfxRendererOpenGLES30, true);
        SetGfxDevice(device);
        backBuffer.Report(3);
        gGraphicsCaps.SharedCapsPostInitialize();
        StartObjectModel(loader, scripting, &RegisterClass_MovieTexture);
        texture = static_cast<MovieTexture*>(
            Object::Produce(MovieTexture::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        texture->GetMovie().SetClock([this] { return now; });
        if (!texture->LoadMovie(MoviePath()))
            error = texture->GetMovie().GetError();
    }
    ~Player()
    {
        if (device == nullptr)
            return;
        StopObjectModel();
        delete device;
        SetGfxDevice(nullptr);
        backBuffer.Destroy(3);
    }

    // The whole movie: each picture due in turn, uploaded; the numbers of
    // the pictures the texture showed.
    std::vector<int> Play(bool check)
    {
        std::vector<int> shown;
        texture->Stop();
        now = 0;
        texture->Play();
        for (int n = 0; n < kFrames; ++n)
        {
            now = double(n) / kRate;
            if (n > 0)
                BaseVideoTexture::UpdateVideoTextures();
            if (check)
                shown.push_back(FrameOf(reinterpret_cast<const uint8_t*>(texture->GetImageBuffer()),
                                        texture->GetPaddedWidth(), kHeight, true));
        }
        gGL.glFinish();
        return shown;
    }

    GLESTestContext context{3};
    GLESBackBuffer backBuffer;
    GfxDevice* device = nullptr;
    FakePersistentManager loader;
    FakeScriptingWrappers scripting;
    MovieTexture* texture = nullptr;
    double now = 0;
    std::string error;
};

// The reference: the libraries' own decode loop, one thread, BGRA out.
std::vector<int> DecodeAlone(bool check)
{
    std::vector<int> shown;
    AVFormatContext* format = nullptr;
    if (avformat_open_input(&format, MoviePath().c_str(), nullptr, nullptr) < 0)
        return shown;
    avformat_find_stream_info(format, nullptr);
    const int stream = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    const AVCodec* codec = avcodec_find_decoder(format->streams[stream]->codecpar->codec_id);
    AVCodecContext* decoder = avcodec_alloc_context3(codec);
    avcodec_parameters_to_context(decoder, format->streams[stream]->codecpar);
    decoder->thread_count = 1;
    avcodec_open2(decoder, codec, nullptr);
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    SwsContext* scaler = nullptr;
    std::vector<uint8_t> bgra(size_t(kWidth) * kHeight * 4);
    auto take = [&] {
        while (avcodec_receive_frame(decoder, frame) == 0)
        {
            scaler = sws_getCachedContext(scaler, frame->width, frame->height, AVPixelFormat(frame->format), kWidth,
                                          kHeight, AV_PIX_FMT_BGRA, SWS_BILINEAR, nullptr, nullptr, nullptr);
            uint8_t* rows[4] = {bgra.data(), nullptr, nullptr, nullptr};
            int strides[4] = {kWidth * 4, 0, 0, 0};
            sws_scale(scaler, frame->data, frame->linesize, 0, frame->height, rows, strides);
            if (check)
                shown.push_back(FrameOf(bgra.data(), kWidth, kHeight, false));
            av_frame_unref(frame);
        }
    };
    while (av_read_frame(format, packet) >= 0)
    {
        if (packet->stream_index == stream && avcodec_send_packet(decoder, packet) == 0)
            take();
        av_packet_unref(packet);
    }
    avcodec_send_packet(decoder, nullptr);
    take();
    sws_freeContext(scaler);
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&decoder);
    avformat_close_input(&format);
    return shown;
}

bool ShowsEveryPicture(const char* path, const std::vector<int>& shown)
{
    if (int(shown.size()) != kFrames)
    {
        std::fprintf(stderr, "%s showed %zu pictures, not %d\n", path, shown.size(), kFrames);
        return false;
    }
    for (int n = 0; n < kFrames; ++n)
        if (shown[size_t(n)] != n)
        {
            std::fprintf(stderr, "%s showed picture %d where %d was due\n", path, shown[size_t(n)], n);
            return false;
        }
    return true;
}

Player* gPlayer = nullptr;

double Seconds(const std::function<void()>& work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Each iteration plays the movie through the texture and decodes it alone
// back to back, so that both see the same state of the machine.
void BM_DecodeAndUploadOverDecodeAlone(benchmark::State& state)
{
    if (gPlayer == nullptr || !gPlayer->error.empty())
    {
        state.SkipWithError(gPlayer == nullptr ? "no player" : gPlayer->error.c_str());
        return;
    }
    double tested = 0, reference = 0;
    for (auto _ : state)
    {
        const double played = Seconds([] { gPlayer->Play(false); });
        const double decoded = Seconds([] { DecodeAlone(false); });
        tested += played;
        reference += decoded;
        state.SetIterationTime(played);
    }
    state.counters["decode_and_upload_ms"] = tested * 1000.0 / double(state.iterations());
    state.counters["decode_alone_ms"] = reference * 1000.0 / double(state.iterations());
}
}  // namespace

BENCHMARK(BM_DecodeAndUploadOverDecodeAlone)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    Player player;
    gPlayer = &player;
    const std::string name = "BM_DecodeAndUploadOverDecodeAlone/iterations:5/manual_time";
    const int status = vexel::bench::RunBenchmarks(
        argc, argv,
        {{"640 x 360 movie, 90 pictures: decode and upload / decode alone", {name, "decode_and_upload_ms"},
          {name, "decode_alone_ms"}}},
        [&] {
            if (!player.error.empty())
            {
                std::fprintf(stderr, "%s\n", player.error.c_str());
                return false;
            }
            return ShowsEveryPicture("the movie texture", player.Play(true)) &&
                   ShowsEveryPicture("the libraries' decode", DecodeAlone(true));
        });
    gPlayer = nullptr;
    std::remove(MoviePath().c_str());
    return status;
}
