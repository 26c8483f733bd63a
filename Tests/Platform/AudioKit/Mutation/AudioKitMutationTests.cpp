// Damaged sound files: mutated and truncated copies of valid WAV files
// (16-bit and float, mono and stereo) go through the decoder and the
// kit's sound creation. Each is either refused with a code or decoded
// into finite samples of the sizes it claims; none may crash or read out
// of bounds (this program runs under the sanitizers in their build).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <random>

#include "Platform/AudioKit/AudioKit.h"
#include "Platform/AudioKit/AudioKitDecode.h"

// In a namespace of its own: a using-directive at file scope would reach
// the files compiled after this one in the same batch.
namespace file_Platform_AudioKit_Mutation_AudioKitMutationTests
{
using namespace AudioKit;

namespace
{
int CaseCount()
{
    const char* env = std::getenv("VEXEL_MUTATION_CASES");
    const int count = env != nullptr ? std::atoi(env) : 0;
    return count > 0 ? count : 400;
}

std::vector<unsigned char> Mutate(const std::vector<unsigned char>& original, std::mt19937& random)
{
    std::vector<unsigned char> bytes = original;
    switch (random() % 4)
    {
    case 0:  // truncated anywhere, header included
        bytes.resize(random() % bytes.size());
        break;
    case 1:  // a few bytes of the header changed
        for (int i = 0, n = 1 + random() % 4; i < n; ++i)
            bytes[random() % std::min<size_t>(bytes.size(), 64)] = static_cast<unsigned char>(random());
        break;
    case 2:  // a size field made huge or zero
    {
        const size_t at = (random() % 2 == 0 ? 4 : 40);
        const unsigned char fill = random() % 2 == 0 ? 0xFF : 0x00;
        for (size_t i = at; i < at + 4 && i < bytes.size(); ++i)
            bytes[i] = fill;
        break;
    }
    default:  // bytes anywhere
        for (int i = 0, n = 1 + random() % 16; i < n; ++i)
            bytes[random() % bytes.size()] = static_cast<unsigned char>(random());
        break;
    }
    return bytes;
}

TEST(AudioKitMutationTest, DamagedFilesAreRefusedOrDecodedSoundlyNeverACrash)
{
    std::vector<std::vector<unsigned char>> originals;
    for (int channels = 1; channels <= 2; ++channels)
        for (bool floats : {false, true})
        {
            std::vector<float> samples(700 * channels);
            for (size_t i = 0; i < samples.size(); ++i)
                samples[i] = std::sin(0.05f * static_cast<float>(i)) * 0.8f;
            originals.push_back(EncodeWAV(samples.data(), 700, channels, 22050, floats));
        }
    System* system = nullptr;
    ASSERT_EQ(System_Create(&system), kOK);
    ASSERT_EQ(system->init(8, 0, nullptr), kOK);
    const int cases = CaseCount();
    const char* only = std::getenv("VEXEL_MUTATION_CASE");
    int refused = 0;
    for (int c = 0; c < cases; ++c)
    {
        if (only != nullptr && std::atoi(only) != c)
            continue;
        std::mt19937 random(static_cast<unsigned>(4600 + c));
        const std::vector<unsigned char>& original = originals[c % originals.size()];
        const std::vector<unsigned char> bytes = Mutate(original, random);
        DecodedSound decoded;
        const Result result = DecodeMemory(bytes.data(), bytes.size(), false, 0, 0, 0, decoded);
        if (result != kOK)
        {
            ++refused;
            EXPECT_STRNE(ResultText(result), "Unknown error.") << "case " << c;
            continue;
        }
        ASSERT_GE(decoded.channels, 1) << "case " << c;
        ASSERT_EQ(decoded.samples.size(), decoded.frames * decoded.channels) << "case " << c;
        for (float s : decoded.samples)
            ASSERT_TRUE(std::isfinite(s)) << "case " << c;
        // What decodes also plays: one block through the mixer.
        CreateSoundExInfo info;
        info.length = static_cast<unsigned int>(bytes.size());
        Sound* sound = nullptr;
        if (bytes.empty() ||
            system->createSound(reinterpret_cast<const char*>(bytes.data()), kOpenMemory, &info, &sound) != kOK)
            continue;
        Channel channel;
        system->playSound(-1, sound, false, &channel);
        std::vector<float> out(512 * 2);
        system->Render(out.data(), 512);
        sound->release();
    }
    if (only == nullptr)
    {
        EXPECT_GT(refused, 0);
        EXPECT_LT(refused, cases);
    }
    system->release();
}
}  // namespace
}  // namespace file_Platform_AudioKit_Mutation_AudioKitMutationTests
