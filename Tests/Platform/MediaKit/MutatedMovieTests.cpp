// Damaged movie files: 300 copies of one small movie, each cut short or
// with bytes of its pictures or sound changed, are played to their end.
// None may crash or hang the decoder, and each must end with exactly one
// error that names the file and says it is damaged or cannot be played;
// no picture may come after it. The movie codes every packet with a
// checksum its decoder checks, so every change is one the decoder can see.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "Platform/MediaKit/MovieDecoder.h"
#include "Tests/Support/Media/MovieMaker.h"
#include "Tests/Support/ScopedTempFolder.h"

namespace
{
std::vector<char> ReadFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

void WriteFile(const std::string& path, const std::vector<char>& bytes)
{
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(bytes.data(), std::streamsize(bytes.size()));
}

struct Outcome
{
    int pictures = 0;
    bool picturesInOrder = true;
    std::string error;
};

// Plays the file as a movie texture with sound would: every picture and
// all the sound, until the decoder says it is done.
Outcome Play(const std::string& path)
{
    Outcome outcome;
    MediaKit::MovieDecoder decoder;
    MediaKit::DecodeOptions options;
    options.audioRate = 22050;
    if (!decoder.Open(path, options))
    {
        outcome.error = decoder.Error();
        return outcome;
    }
    decoder.Start();
    MediaKit::VideoFrame frame;
    double last = -1;
    int16_t sound[2048];
    while (decoder.NextFrame(frame, 20.0))
    {
        ++outcome.pictures;
        outcome.picturesInOrder = outcome.picturesInOrder && frame.time > last;
        last = frame.time;
        while (decoder.ReadAudio(sound, 2048) > 0)
        {
        }
    }
    outcome.error = decoder.Error();
    // After the error nothing more comes.
    if (decoder.NextFrame(frame, 0.1) || !decoder.Finished() || decoder.Error() != outcome.error)
        outcome.error += " (and the decoder went on)";
    return outcome;
}

TEST(MutatedMovieTest, EveryDamagedCopyEndsWithOneClearErrorAndNothingHangs)
{
    ScopedTempFolder folder;
    moviemaker::MovieRecipe recipe = moviemaker::LosslessMovie();
    recipe.width = 32;
    recipe.height = 24;
    recipe.frames = 10;
    recipe.audioRate = 8000;
    const std::string original = folder / "original.mkv";
    ASSERT_EQ("", moviemaker::MakeMovie(original, recipe));
    ASSERT_EQ("", Play(original).error);
    ASSERT_EQ(10, Play(original).pictures);

    const std::vector<char> bytes = ReadFile(original);
    const std::vector<moviemaker::ByteRange> payloads = moviemaker::PacketPayloads(original);
    ASSERT_GE(payloads.size(), 20u);
    std::vector<int64_t> payloadBytes;  // every byte of every packet's payload
    for (const moviemaker::ByteRange& range : payloads)
        for (int64_t at = range.begin; at < range.end; ++at)
            payloadBytes.push_back(at);
    const int64_t lastPayloadEnd = payloads.back().end;

    std::mt19937 random(99);
    const std::string damaged = folder / "damaged.mkv";
    const auto started = std::chrono::steady_clock::now();
    int cut = 0, overwritten = 0, flipped = 0;
    for (int i = 0; i < 300; ++i)
    {
        std::vector<char> copy = bytes;
        std::string what;
        switch (i % 3)
        {
        case 0:
        {
            // Cut anywhere before the end of the last packet.
            const size_t length = size_t(random() % uint32_t(lastPayloadEnd));
            copy.resize(length);
            what = "cut to " + std::to_string(length) + " bytes";
            ++cut;
            break;
        }
        case 1:
        {
            const size_t at = size_t(payloadBytes[random() % payloadBytes.size()]);
            const size_t count = 1 + random() % 16;
            for (size_t k = at; k < std::min(copy.size(), at + count); ++k)
                copy[k] = char(copy[k] ^ char(1 + random() % 255));
            what = std::to_string(count) + " bytes changed at " + std::to_string(at);
            ++overwritten;
            break;
        }
        default:
        {
            const size_t at = size_t(payloadBytes[random() % payloadBytes.size()]);
            copy[at] = char(copy[at] ^ char(1 << (random() % 8)));
            what = "one bit flipped at " + std::to_string(at);
            ++flipped;
            break;
        }
        }
        WriteFile(damaged, copy);
        const Outcome outcome = Play(damaged);
        SCOPED_TRACE(what);
        ASSERT_FALSE(outcome.error.empty()) << outcome.pictures << " pictures and no error";
        const std::string named = "The movie file '" + damaged + "' ";
        EXPECT_EQ(0u, outcome.error.find(named)) << outcome.error;
        const bool says = outcome.error.find(named + "is damaged: ") == 0 ||
                          outcome.error.find(named + "cannot be played: ") == 0;
        EXPECT_TRUE(says) << outcome.error;
        EXPECT_EQ(std::string::npos, outcome.error.find("went on")) << outcome.error;
        EXPECT_LE(outcome.pictures, 10);
        EXPECT_TRUE(outcome.picturesInOrder);
    }
    EXPECT_EQ(100, cut);
    EXPECT_EQ(100, overwritten);
    EXPECT_EQ(100, flipped);
    // No copy made the decoder wait out its limit.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(120));
}
}  // namespace
