// Damaged sound files: mutated and truncated copies of valid files of
// every kind the decoder reads (WAV 16-bit and float, FLAC, Ogg Vorbis;
// mono and stereo) go through the decoder and the kit's sound creation.
// For Ogg files half the damaged pages get their checksums made right
// again, so the damage reaches the stream's headers and packets instead of
// being dropped with the page. Each file is either refused with a code or
// decoded into finite samples of the sizes it claims; none may crash, read
// out of bounds or leak (this program runs under the sanitizers in their
// build).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <random>

#include "Platform/AudioKit/AudioKit.h"
#include "Platform/AudioKit/AudioKitDecode.h"
#include "Tests/Platform/AudioKit/EncodedSounds.h"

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
    return count > 0 ? count : 600;
}

// The checksum of an Ogg page: CRC-32 with the polynomial 0x04C11DB7, not
// reflected, over the page with its checksum field taken as zero.
uint32_t OggChecksum(const unsigned char* page, size_t size)
{
    uint32_t crc = 0;
    for (size_t i = 0; i < size; ++i)
    {
        crc ^= uint32_t(i >= 22 && i < 26 ? 0 : page[i]) << 24;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 0x80000000u) != 0 ? (crc << 1) ^ 0x04C11DB7u : crc << 1;
    }
    return crc;
}

// Gives every whole Ogg page of the bytes its right checksum.
void RepairOggChecksums(std::vector<unsigned char>& bytes)
{
    for (size_t at = 0; at + 27 <= bytes.size(); ++at)
    {
        if (std::memcmp(&bytes[at], "OggS", 4) != 0)
            continue;
        const size_t segments = bytes[at + 26];
        if (at + 27 + segments > bytes.size())
            break;
        size_t size = 27 + segments;
        for (size_t i = 0; i < segments; ++i)
            size += bytes[at + 27 + i];
        if (at + size > bytes.size())
            break;
        const uint32_t crc = OggChecksum(&bytes[at], size);
        for (int i = 0; i < 4; ++i)
            bytes[at + 22 + i] = static_cast<unsigned char>(crc >> (8 * i));
        at += size - 1;
    }
}

float Tone(sf_count_t frame, int channel) { return std::sin(0.05f * float(frame) + float(channel)) * 0.8f; }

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
    std::vector<bool> ogg;
    for (int channels = 1; channels <= 2; ++channels)
    {
        for (bool floats : {false, true})
        {
            std::vector<float> samples(700 * channels);
            for (size_t i = 0; i < samples.size(); ++i)
                samples[i] = std::sin(0.05f * static_cast<float>(i)) * 0.8f;
            originals.push_back(EncodeWAV(samples.data(), 700, channels, 22050, floats));
            ogg.push_back(false);
        }
        for (int format : {SF_FORMAT_FLAC | SF_FORMAT_PCM_16, SF_FORMAT_OGG | SF_FORMAT_VORBIS})
        {
            originals.push_back(encodedsounds::Encode(format, channels, 22050, 3000, &Tone));
            ASSERT_FALSE(originals.back().empty());
            ogg.push_back((format & SF_FORMAT_TYPEMASK) == SF_FORMAT_OGG);
        }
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
        std::vector<unsigned char> bytes = Mutate(original, random);
        if (ogg[c % originals.size()] && random() % 2 == 0)
            RepairOggChecksums(bytes);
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
