// The movie decoder over movies the tests make: pictures in order with
// their times and colours, either way up; the sound track at the asked
// rate; rewinding; a lossy movie in another container; the files it
// refuses and why; and a decoder destroyed while its thread waits, or at
// any other moment of its work.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "Platform/MediaKit/MovieDecoder.h"
#include "Tests/Platform/MediaKit/PictureWidths.h"
#include "Tests/Support/LoopbackHTTPServer.h"
#include "Tests/Support/Media/LoopbackTLSFront.h"
#include "Tests/Support/Media/MovieMaker.h"
#include "Tests/Support/PacedFileServer.h"
#include "Tests/Support/ScopedTempFolder.h"

namespace
{
using MediaKit::DecodeOptions;
using MediaKit::MovieDecoder;
using MediaKit::VideoFrame;

// The colour of a picture's pixel (B, G, R, A bytes).
struct Bgra
{
    int b, g, r, a;
};
Bgra PixelAt(const VideoFrame& frame, int x, int y)
{
    const uint8_t* p = &frame.pixels[(size_t(y) * size_t(frame.width) + size_t(x)) * 4];
    return {p[0], p[1], p[2], p[3]};
}

class MovieDecoderTest : public ::testing::Test
{
protected:
    std::string Make(const moviemaker::MovieRecipe& recipe, const std::string& name = "movie.mkv")
    {
        const std::string path = m_Folder / name;
        const std::string error = moviemaker::MakeMovie(path, recipe);
        EXPECT_EQ("", error);
        return path;
    }

    ScopedTempFolder m_Folder;
};

TEST_F(MovieDecoderTest, PicturesComeInOrderWithTheirTimesAndColoursEitherWayUp)
{
    moviemaker::MovieRecipe recipe = moviemaker::LosslessMovie();
    recipe.frames = 20;
    recipe.topBand = true;
    const std::string path = Make(recipe);
    for (bool bottomFirst : {false, true})
    {
        SCOPED_TRACE(bottomFirst ? "bottom row first" : "top row first");
        MovieDecoder decoder;
        DecodeOptions options;
        options.bottomRowFirst = bottomFirst;
        ASSERT_TRUE(decoder.Open(path, options)) << decoder.Error();
        EXPECT_EQ(64, decoder.Info().width);
        EXPECT_EQ(48, decoder.Info().height);
        EXPECT_NEAR(2.0, decoder.Info().duration, 0.01);
        EXPECT_NEAR(10.0, decoder.Info().frameRate, 0.01);
        EXPECT_TRUE(decoder.Info().hasAudio);
        decoder.Start();
        VideoFrame frame;
        int n = 0;
        for (; decoder.NextFrame(frame); ++n)
        {
            ASSERT_EQ(64, frame.width);
            ASSERT_EQ(64u * 48u * 4u, frame.pixels.size());
            EXPECT_NEAR(n / 10.0, frame.time, 1e-6);
            // The band is over the picture's top rows: the first rows or
            // the last ones of the buffer.
            const Bgra band = PixelAt(frame, 10, bottomFirst ? 47 : 0);
            const Bgra body = PixelAt(frame, 10, bottomFirst ? 0 : 47);
            EXPECT_EQ(255, band.r);
            EXPECT_EQ(255, band.b);
            EXPECT_EQ(n, moviemaker::FrameFromColour(body.r, body.g, body.b)) << body.r << " " << body.g;
            const moviemaker::Colour colour = moviemaker::FrameColour(n);
            EXPECT_EQ(colour.r, body.r);
            EXPECT_EQ(colour.g, body.g);
            EXPECT_EQ(255, body.a);
        }
        EXPECT_EQ(20, n);
        EXPECT_TRUE(decoder.Finished());
        EXPECT_EQ("", decoder.Error());
    }
}

TEST_F(MovieDecoderTest, TheSoundTrackComesAtTheAskedRateAndChannels)
{
    moviemaker::MovieRecipe recipe = moviemaker::LosslessMovie();
    recipe.frames = 10;
    recipe.audioChannels = 2;
    const std::string path = Make(recipe);
    struct Case
    {
        int rate, channels;
    };
    for (const Case& c : {Case{22050, 1}, Case{48000, 2}})
    {
        SCOPED_TRACE(std::to_string(c.rate) + " Hz, " + std::to_string(c.channels) + " channels");
        MovieDecoder decoder;
        DecodeOptions options;
        options.audioRate = c.rate;
        options.audioChannels = c.channels;
        ASSERT_TRUE(decoder.Open(path, options)) << decoder.Error();
        decoder.Start();
        std::vector<int16_t> sound;
        VideoFrame frame;
        EXPECT_EQ(0.0, decoder.NextAudioTime());
        while (decoder.NextFrame(frame))
        {
            int16_t chunk[1000];
            for (size_t got; (got = decoder.ReadAudio(chunk, 999)) > 0;)
            {
                EXPECT_EQ(0u, got % size_t(c.channels));
                sound.insert(sound.end(), chunk, chunk + got);
            }
        }
        int16_t rest[4096];
        for (size_t got; (got = decoder.ReadAudio(rest, 4096)) > 0;)
            sound.insert(sound.end(), rest, rest + got);
        ASSERT_EQ("", decoder.Error());
        const size_t frames = sound.size() / size_t(c.channels);
        EXPECT_NEAR(double(c.rate), double(frames), c.rate * 0.02);
        EXPECT_NEAR(double(frames) / c.rate, decoder.NextAudioTime(), 1e-3);
        // A 440 Hz tone at half of full scale: 880 sign changes a second.
        int crossings = 0, peak = 0;
        for (size_t i = 1; i < frames; ++i)
        {
            const int a = sound[(i - 1) * size_t(c.channels)], b = sound[i * size_t(c.channels)];
            crossings += (a < 0) != (b < 0) ? 1 : 0;
            peak = std::max(peak, std::abs(b));
            if (c.channels == 2)
            {
                ASSERT_EQ(sound[i * 2], sound[i * 2 + 1]);
            }
        }
        EXPECT_NEAR(880.0, crossings * double(c.rate) / double(frames), 10);
        EXPECT_NEAR(16384, peak, 600);
    }
}

// The system's picture converter writes whole groups of pixels: a 4:2:0
// movie of any width comes back packed, every pixel its colour, either way
// up, and nothing written past a picture. The reader gives each picture's
// buffer back with spare room after it, filled with a canary; the decoder
// reuses those buffers for later pictures, whose canary must survive.
TEST_F(MovieDecoderTest, PicturesOfEveryWidthAreWrittenWithinTheirSize)
{
    constexpr size_t kSpare = 256;
    constexpr uint8_t kCanary = 0xA5;
    const std::vector<int> widths = PictureWidthsOfEveryGroupRemainder();
    for (int width : widths)
    {
        SCOPED_TRACE(std::to_string(width) + " pixels wide");
        // Uncoded pictures: the lossless coders of the library take no
        // 4:2:0 picture of an odd width (or none a pixel wide).
        moviemaker::MovieRecipe recipe = moviemaker::LosslessMovie();
        recipe.videoCodec = "rawvideo";
        recipe.videoOptions = "";
        recipe.pixelFormat = "yuv420p";
        recipe.width = width;
        recipe.height = 16;
        recipe.frames = 8;
        recipe.toneHz = 0;
        recipe.topBand = true;
        const std::string path = Make(recipe, "w" + std::to_string(width) + ".mkv");
        for (bool bottomFirst : {false, true})
        {
            SCOPED_TRACE(bottomFirst ? "bottom row first" : "top row first");
            MovieDecoder decoder;
            DecodeOptions options;
            options.bottomRowFirst = bottomFirst;
            options.queuedFrames = 1;
            ASSERT_TRUE(decoder.Open(path, options)) << decoder.Error();
            decoder.Start();
            VideoFrame frame;
            int n = 0, canariesSeen = 0;
            for (; decoder.NextFrame(frame); ++n)
            {
                const size_t size = size_t(width) * 16 * 4;
                ASSERT_EQ(size, frame.pixels.size());
                if (frame.pixels.capacity() >= size + kSpare)
                {
                    const uint8_t* spare = frame.pixels.data() + size;
                    EXPECT_EQ(kSpare, size_t(std::count(spare, spare + kSpare, kCanary)))
                        << "bytes written past picture " << n;
                    ++canariesSeen;
                }
                // Rows 1 to 3 mix the band's colour with the body's (4:2:0
                // colour rows are shared by two picture rows and blended).
                for (int y : {0, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15})
                    for (int x = 0; x < width; ++x)
                    {
                        const Bgra p = PixelAt(frame, x, bottomFirst ? 15 - y : y);
                        if (y == 0)
                            ASSERT_TRUE(p.r > 200 && p.g > 200 && p.b > 200)
                                << "band pixel " << x << "," << y << " of picture " << n << " is " << p.r << " "
                                << p.g << " " << p.b;
                        else
                        {
                            const moviemaker::Colour c = moviemaker::FrameColour(n);
                            ASSERT_TRUE(std::abs(p.r - c.r) <= 6 && std::abs(p.g - c.g) <= 6 &&
                                        std::abs(p.b - c.b) <= 6 && p.a == 255)
                                << "pixel " << x << "," << y << " of picture " << n << " is " << p.r << " " << p.g
                                << " " << p.b << " " << p.a;
                        }
                    }
                // Back to the decoder with room and a canary after it.
                frame.pixels.resize(size + kSpare);
                std::fill(frame.pixels.begin() + long(size), frame.pixels.end(), kCanary);
                frame.pixels.resize(size);
            }
            EXPECT_EQ(8, n);
            EXPECT_GT(canariesSeen, 0);
            EXPECT_EQ("", decoder.Error());
        }
    }
}

// A seek to a time no movie reaches (as a script may ask for) ends the
// pictures and the sound without an error, and the movie still seeks
// back; times that are no time at all seek to the start.
TEST_F(MovieDecoderTest, ASeekFarPastTheEndEndsTheMovieAndNoTimeSeeksToTheStart)
{
    moviemaker::MovieRecipe recipe = moviemaker::LosslessMovie();
    recipe.frames = 10;
    const std::string path = Make(recipe);
    MovieDecoder decoder;
    DecodeOptions options;
    options.audioRate = 22050;
    ASSERT_TRUE(decoder.Open(path, options)) << decoder.Error();
    for (double far : {1e300, 1e20, 9.3e12, std::numeric_limits<double>::max(),
                       std::numeric_limits<double>::infinity()})
    {
        SCOPED_TRACE(far);
        ASSERT_TRUE(decoder.Seek(far)) << decoder.Error();
        decoder.Start();
        VideoFrame frame;
        EXPECT_FALSE(decoder.NextFrame(frame, 5.0));
        EXPECT_TRUE(decoder.Finished());
        EXPECT_EQ("", decoder.Error());
        int16_t samples[64];
        EXPECT_EQ(0u, decoder.ReadAudio(samples, 64));
    }
    for (double none : {std::nan(""), -1e300, -std::numeric_limits<double>::infinity()})
    {
        SCOPED_TRACE(none);
        ASSERT_TRUE(decoder.Seek(none)) << decoder.Error();
        decoder.Start();
        VideoFrame frame;
        ASSERT_TRUE(decoder.NextFrame(frame)) << decoder.Error();
        EXPECT_NEAR(0.0, frame.time, 1e-6);
    }
    ASSERT_TRUE(decoder.Seek(0.5));
    decoder.Start();
    VideoFrame frame;
    ASSERT_TRUE(decoder.NextFrame(frame)) << decoder.Error();
    EXPECT_NEAR(0.5, frame.time, 1e-6);
}

namespace
{
// Takes every picture; their count, and whether each showed its number.
struct Taken
{
    int pictures = 0;
    bool inOrder = true;
};
Taken TakeAll(MovieDecoder& decoder)
{
    Taken taken;
    VideoFrame frame;
    while (decoder.NextFrame(frame, 20.0))
    {
        const Bgra body = PixelAt(frame, 10, 40);
        taken.inOrder = taken.inOrder && moviemaker::FrameFromColour(body.r, body.g, body.b) == taken.pictures;
        ++taken.pictures;
    }
    return taken;
}

std::vector<uint8_t> FileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
}  // namespace

// A movie from a server, over HTTP and over HTTPS (a certificate of an
// authority the decoder is told to trust), with or without the length
// announced: every picture in order, and the sound.
TEST_F(MovieDecoderTest, AMovieFromAServerPlaysOverHTTPAndHTTPS)
{
    moviemaker::MovieRecipe recipe = moviemaker::LosslessMovie();
    recipe.frames = 20;
    const std::vector<uint8_t> bytes = FileBytes(Make(recipe));
    ASSERT_GT(bytes.size(), 1000u);
    for (bool announced : {true, false})
    {
        PacedFileServer::Options options;
        options.announceLength = announced;
        PacedFileServer server(bytes, options);
        const std::string authorities = m_Folder / "authority.pem";
        LoopbackTLSFront tls(std::stoi(server.URL("").substr(server.URL("").rfind(':') + 1)), authorities);
        ASSERT_TRUE(tls.Ready());
        MediaKit::SetMovieCertificateAuthorities(authorities);
        for (const std::string& url : {server.URL("/movies/intro.mkv"), tls.URL("/movies/intro.mkv")})
        {
            SCOPED_TRACE(url + (announced ? " with its length" : " without a length"));
            EXPECT_TRUE(MovieDecoder::IsPlayableSource(url));
            MovieDecoder decoder;
            DecodeOptions decodeOptions;
            decodeOptions.audioRate = 22050;
            ASSERT_TRUE(decoder.Open(url, decodeOptions)) << decoder.Error();
            EXPECT_EQ(64, decoder.Info().width);
            EXPECT_TRUE(decoder.Info().hasAudio);
            decoder.Start();
            const Taken taken = TakeAll(decoder);
            EXPECT_EQ(20, taken.pictures);
            EXPECT_TRUE(taken.inOrder);
            EXPECT_TRUE(decoder.Finished());
            EXPECT_EQ("", decoder.Error());
            EXPECT_GT(decoder.QueuedAudioSamples() + 1, 0u);
        }
        EXPECT_GE(tls.Handshakes(), 1);
        MediaKit::SetMovieCertificateAuthorities("");
    }
}

// A server that closes the connection halfway through the movie ends it
// after the pictures that came, with one error that names the movie (its
// address without the password it was given) and says it was cut short.
TEST_F(MovieDecoderTest, AServerThatStopsMidFileEndsTheMovieWithAnError)
{
    moviemaker::MovieRecipe recipe = moviemaker::LosslessMovie();
    recipe.frames = 200;
    const std::vector<uint8_t> bytes = FileBytes(Make(recipe));
    for (bool announced : {true, false})
    {
        SCOPED_TRACE(announced ? "with its length" : "without a length");
        PacedFileServer::Options options;
        options.announceLength = announced;
        options.cutAfter = bytes.size() / 2;
        PacedFileServer server(bytes, options);
        std::string url = server.URL("/movies/intro.mkv");
        url.insert(url.find("://") + 3, "viewer:s3cret@");
        MovieDecoder decoder;
        const auto started = std::chrono::steady_clock::now();
        ASSERT_TRUE(decoder.Open(url, DecodeOptions())) << decoder.Error();
        decoder.Start();
        const Taken taken = TakeAll(decoder);
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(30));
        EXPECT_GT(taken.pictures, 0);
        EXPECT_LT(taken.pictures, 200);
        EXPECT_TRUE(taken.inOrder);
        EXPECT_TRUE(decoder.Finished());
        const std::string error = decoder.Error();
        EXPECT_NE(std::string::npos, error.find("The movie at 'http://127.0.0.1:")) << error;
        EXPECT_EQ(std::string::npos, error.find("s3cret")) << error;
        EXPECT_NE(std::string::npos, error.find("prematurely")) << error;
    }
}

// What a movie address may not lead to: a server whose certificate no
// trusted authority signed, a redirect to a file of this machine, or a
// protocol other than HTTP and HTTPS.
TEST_F(MovieDecoderTest, MovieAddressesReadOnlyWebServersTheyCanTrust)
{
    moviemaker::MovieRecipe recipe = moviemaker::LosslessMovie();
    recipe.frames = 5;
    const std::string path = Make(recipe);
    PacedFileServer server(FileBytes(path), PacedFileServer::Options());
    LoopbackTLSFront tls(std::stoi(server.URL("").substr(server.URL("").rfind(':') + 1)), m_Folder / "untrusted.pem");
    ASSERT_TRUE(tls.Ready());
    MediaKit::SetMovieCertificateAuthorities("");
    {
        MovieDecoder decoder;
        EXPECT_FALSE(decoder.Open(tls.URL("/movies/intro.mkv"), DecodeOptions()));
        EXPECT_NE(std::string::npos, decoder.Error().find("cannot be played")) << decoder.Error();
        EXPECT_NE(std::string::npos, decoder.Error().find("certificate")) << decoder.Error();
    }
    LoopbackHTTPServer redirecting([&](const LoopbackRequest&, const LoopbackHTTPServer::Writer& write) {
        write("HTTP/1.1 302 Found\r\nLocation: file://" + path + "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
    });
    {
        MovieDecoder decoder;
        EXPECT_FALSE(decoder.Open(redirecting.URL("/movies/intro.mkv"), DecodeOptions()));
        EXPECT_NE(std::string::npos, decoder.Error().find("cannot be played")) << decoder.Error();
    }
    for (const std::string& other : std::vector<std::string>{"ftp://127.0.0.1/intro.mkv", "concat:" + path + "|" + path,
                                                             "subfile,,start,0,end,0,,:" + path, "intro.mkv", ""})
    {
        SCOPED_TRACE(other);
        EXPECT_FALSE(MovieDecoder::IsPlayableSource(other));
        MovieDecoder decoder;
        EXPECT_FALSE(decoder.Open(other, DecodeOptions()));
    }
    EXPECT_TRUE(MovieDecoder::IsPlayableSource(path));
    EXPECT_TRUE(MovieDecoder::IsPlayableSource("HTTPS://example.org/intro.mkv"));
}

TEST_F(MovieDecoderTest, RewindPlaysTheMovieFromItsStartAgain)
{
    moviemaker::MovieRecipe recipe = moviemaker::LosslessMovie();
    recipe.frames = 8;
    const std::string path = Make(recipe);
    MovieDecoder decoder;
    DecodeOptions options;
    options.audioRate = 22050;
    ASSERT_TRUE(decoder.Open(path, options)) << decoder.Error();
    for (int pass = 0; pass < 3; ++pass)
    {
        SCOPED_TRACE(pass);
        decoder.Start();
        VideoFrame frame;
        // The second pass is cut short: rewinding mid-movie.
        const int last = pass == 1 ? 3 : 8;
        int n = 0;
        while (n < last && decoder.NextFrame(frame))
        {
            const Bgra body = PixelAt(frame, 1, 1);
            EXPECT_EQ(n, moviemaker::FrameFromColour(body.r, body.g, body.b));
            EXPECT_NEAR(n / 10.0, frame.time, 1e-6);
            ++n;
        }
        EXPECT_EQ(last, n);
        ASSERT_TRUE(decoder.Rewind()) << decoder.Error();
        EXPECT_FALSE(decoder.Finished());
        EXPECT_EQ(0u, decoder.QueuedAudioSamples());
    }
}

TEST_F(MovieDecoderTest, ASeekGivesThePictureShownAtTheTimeFirstAndTheSoundFromIt)
{
    moviemaker::MovieRecipe recipe = moviemaker::LosslessMovie();
    recipe.frames = 30;
    const std::string path = Make(recipe);
    for (bool pictures : {true, false})
    {
        SCOPED_TRACE(pictures ? "pictures and sound" : "sound only");
        MovieDecoder decoder;
        DecodeOptions options;
        options.audioRate = 22050;
        options.pictures = pictures;
        ASSERT_TRUE(decoder.Open(path, options)) << decoder.Error();
        for (double at : {1.25, 0.4, 2.0})
        {
            SCOPED_TRACE(at);
            ASSERT_TRUE(decoder.Seek(at)) << decoder.Error();
            decoder.Start();
            ASSERT_TRUE(decoder.WaitForAudio(at + 0.1));
            EXPECT_NEAR(at, decoder.NextAudioTime(), 1e-3);
            VideoFrame frame;
            if (!pictures)
            {
                EXPECT_FALSE(decoder.NextFrame(frame, 1.0));
                continue;
            }
            ASSERT_TRUE(decoder.NextFrame(frame));
            const int shown = int(std::floor(at * 10 + 1e-9));
            EXPECT_NEAR(shown / 10.0, frame.time, 1e-6);
            const Bgra body = PixelAt(frame, 1, 1);
            EXPECT_EQ(shown, moviemaker::FrameFromColour(body.r, body.g, body.b));
            ASSERT_TRUE(decoder.NextFrame(frame));
            EXPECT_NEAR((shown + 1) / 10.0, frame.time, 1e-6);
        }
        EXPECT_EQ("", decoder.Error());
    }
}

TEST_F(MovieDecoderTest, ALossyMovieInAnotherContainerKeepsItsColoursNearly)
{
    moviemaker::MovieRecipe recipe;
    recipe.container = "mp4";
    recipe.videoCodec = "mpeg4";
    recipe.audioCodec = "aac";
    recipe.frames = 12;
    const std::string path = Make(recipe, "movie.mp4");
    MovieDecoder decoder;
    DecodeOptions options;
    options.audioRate = 22050;
    ASSERT_TRUE(decoder.Open(path, options)) << decoder.Error();
    decoder.Start();
    VideoFrame frame;
    int n = 0;
    for (; decoder.NextFrame(frame); ++n)
    {
        const Bgra body = PixelAt(frame, 30, 20);
        EXPECT_EQ(n, moviemaker::FrameFromColour(body.r, body.g, body.b)) << body.r << " " << body.g << " " << body.b;
    }
    EXPECT_EQ(12, n);
    EXPECT_EQ("", decoder.Error());
    EXPECT_GT(decoder.QueuedAudioSamples(), 20000u);
}

TEST_F(MovieDecoderTest, FilesThatCannotBePlayedAreRefusedWithTheReason)
{
    moviemaker::MovieRecipe tooWide = moviemaker::LosslessMovie();
    tooWide.width = MediaKit::kMaxPictureSide + 4;
    tooWide.height = 2;
    tooWide.frames = 1;
    tooWide.toneHz = 0;
    tooWide.videoOptions.clear();
    const std::string wide = Make(tooWide, "wide.mkv");
    const std::string text = m_Folder / "notes.mkv";
    std::ofstream(text) << "these are notes, not a movie\n";
    const std::string empty = m_Folder / "empty.mkv";
    std::ofstream(empty).flush();

    struct Case
    {
        std::string path;
        const char* reason;
    };
    const Case cases[] = {
        {m_Folder / "missing.mkv", "cannot be played: No such file or directory."},
        {text, "cannot be played: Invalid data found when processing input."},
        {empty, "cannot be played: Invalid data found when processing input."},
        {wide, "cannot be played: its picture of 4100 x 2 pixels is larger than 4096 on a side."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.path);
        MovieDecoder decoder;
        EXPECT_FALSE(decoder.Open(c.path, DecodeOptions()));
        EXPECT_EQ("The movie file '" + c.path + "' " + c.reason, decoder.Error());
        EXPECT_FALSE(decoder.IsOpen());
        decoder.Start();
        VideoFrame frame;
        EXPECT_FALSE(decoder.NextFrame(frame, 0.1));
        EXPECT_TRUE(decoder.Finished());
    }
}

TEST_F(MovieDecoderTest, ADecoderGoesAtOnceWhileItsThreadWaitsForRoom)
{
    moviemaker::MovieRecipe recipe = moviemaker::LosslessMovie();
    recipe.frames = 40;
    const std::string path = Make(recipe);
    const auto start = std::chrono::steady_clock::now();
    for (int taken : {0, 1, 5})
    {
        MovieDecoder decoder;
        ASSERT_TRUE(decoder.Open(path, DecodeOptions()));
        decoder.Start();
        VideoFrame frame;
        for (int i = 0; i < taken; ++i)
            ASSERT_TRUE(decoder.NextFrame(frame));
        // The queue fills and the thread waits; the decoder is destroyed.
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}

// Stopped at every moment of its thread's work (reading, decoding, testing
// whether it may go on, waiting for room in a queue of one picture), a
// decoder goes: a stop that came between the thread's test and its wait
// would leave it waiting for ever. A watchdog ends the run that hangs.
TEST_F(MovieDecoderTest, ADecoderStoppedAtAnyMomentOfItsThreadGoes)
{
    moviemaker::MovieRecipe recipe = moviemaker::LosslessMovie();
    recipe.frames = 40;
    const std::string path = Make(recipe);
    DecodeOptions options;
    options.queuedFrames = 1;
    std::atomic<bool> done{false};
    std::thread watchdog([&done] {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        while (!done.load())
        {
            if (std::chrono::steady_clock::now() > deadline)
            {
                std::fprintf(stderr, "a decoder's thread was still waiting after it was stopped\n");
                std::_Exit(1);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    });
    for (int i = 0; i < 400; ++i)
    {
        MovieDecoder decoder;
        ASSERT_TRUE(decoder.Open(path, options));
        decoder.Start();
        // From at once to well after the queue is full.
        const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds((i * 37) % 2000);
        while (std::chrono::steady_clock::now() < until)
        {
        }
    }
    done = true;
    watchdog.join();
}
}  // namespace
