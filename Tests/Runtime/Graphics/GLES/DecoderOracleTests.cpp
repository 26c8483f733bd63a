// Each software decoder the driver also has (the ETC2 family) against the
// driver's own decoding of the same blocks: the blocks are uploaded in
// their compressed format (the device takes them natively, which the test
// checks), drawn nearest over an RGBA8 back buffer texel for texel and
// read back; the decoder's output of the same bytes must be equal, byte for
// byte.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "Runtime/Graphics/TextureDecompression.h"
#include "Tests/Runtime/Graphics/GLES/TextureDeviceFixture.h"
#include "Tests/Support/LogCapture.h"

namespace
{
constexpr int kSide = GLESDeviceFixture::kBackBufferSize;

struct OracleCase
{
    const char* name;
    TextureFormat format;
    // Blocks that reach each mode of the format; random blocks follow.
    std::vector<std::vector<uint8_t>> crafted;
};

std::vector<uint8_t> Bytes(std::initializer_list<int> values)
{
    std::vector<uint8_t> bytes;
    for (int value : values)
        bytes.push_back(static_cast<uint8_t>(value));
    return bytes;
}

// ETC colour blocks, big-endian words: individual (diff bit 0),
// differential, then T, H and planar (a channel's sum leaving 0..31).
const std::vector<std::vector<uint8_t>> kETCColourBlocks = {
    Bytes({0x8C, 0x3E, 0xA1, 0x5C, 0x12, 0x34, 0x56, 0x78}),  // individual, table 2 and 7
    Bytes({0x81, 0x56, 0xA0, 0x77, 0xF0, 0x0F, 0xA5, 0x5A}),  // differential, flipped
    Bytes({0x07, 0x45, 0x1B, 0x03, 0xFF, 0x00, 0xC3, 0x3C}),  // red 0 + delta -1: T mode
    Bytes({0x3A, 0x05, 0x7B, 0x0A, 0x0F, 0xF0, 0x99, 0x66}),  // green 0 + delta -3: H mode
    Bytes({0x5D, 0x65, 0x07, 0x1E, 0x13, 0x57, 0x9B, 0xDF}),  // blue 0 + delta -1: planar
};

// EAC alpha blocks: base, multiplier and table, sixteen 3-bit indices; the
// last with multiplier 0.
const std::vector<std::vector<uint8_t>> kEACBlocks = {
    Bytes({0x80, 0x3A, 0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC}),
    Bytes({0x05, 0xF0, 0xFF, 0x00, 0xFF, 0x00, 0xFF, 0x00}),
    Bytes({0xFC, 0x1E, 0x24, 0x92, 0x49, 0x24, 0x92, 0x49}),
    Bytes({0x40, 0x07, 0xDB, 0x6D, 0xB6, 0xDB, 0x6D, 0xB6}),
};

std::vector<std::vector<uint8_t>> Concatenate(const std::vector<std::vector<uint8_t>>& first,
                                              const std::vector<std::vector<uint8_t>>& second)
{
    std::vector<std::vector<uint8_t>> blocks;
    for (const auto& a : first)
        for (const auto& b : second)
        {
            std::vector<uint8_t> block = a;
            block.insert(block.end(), b.begin(), b.end());
            blocks.push_back(block);
        }
    return blocks;
}

const OracleCase kCases[] = {
    {"ETC2 RGB", kTexFormatETC2_RGB, kETCColourBlocks},
    // Punch-through: the differential bit says opaque; both settings.
    {"ETC2 RGB A1",
     kTexFormatETC2_RGBA1,
     {kETCColourBlocks[1], Bytes({0x81, 0x56, 0xA0, 0x76, 0xF0, 0x0F, 0xA5, 0x5A}), kETCColourBlocks[2],
      Bytes({0x07, 0x45, 0x1B, 0x01, 0xFF, 0x00, 0xC3, 0x3C}), kETCColourBlocks[3],
      Bytes({0x3A, 0x05, 0x7B, 0x08, 0x0F, 0xF0, 0x99, 0x66}), kETCColourBlocks[4]}},
    {"ETC2 RGBA8", kTexFormatETC2_RGBA8, Concatenate(kEACBlocks, kETCColourBlocks)},
};

class DecoderOracleTest : public TextureES3Test
{
protected:
    // A kSide x kSide level: the crafted blocks, then random ones.
    static std::vector<uint8_t> Level(const OracleCase& test, uint32_t seed)
    {
        const int blockBytes = GetBlockBytesFromTextureFormat(test.format);
        std::vector<uint8_t> bytes;
        for (const auto& block : test.crafted)
            bytes.insert(bytes.end(), block.begin(), block.end());
        std::mt19937 random(seed);
        const size_t size = static_cast<size_t>(kSide / 4) * (kSide / 4) * blockBytes;
        while (bytes.size() < size)
            bytes.push_back(static_cast<uint8_t>(random()));
        EXPECT_EQ(static_cast<int>(size), CalculateImageSize(kSide, kSide, test.format));
        return bytes;
    }
};

TEST_F(DecoderOracleTest, EachDecoderAgreesWithTheDriver)
{
    for (const OracleCase& test : kCases)
        for (uint32_t seed : {1u, 2u, 3u})
        {
            SCOPED_TRACE(std::string(test.name) + " seed " + std::to_string(seed));
            std::vector<uint8_t> level = Level(test, seed);
            ScopedLogCapture log;
            const TextureID texture = Device().CreateTextureID();
            Device().UploadTexture2D(texture, kTexDim2D, level.data(), static_cast<int>(level.size()), kSide, kSide,
                                     test.format, 1, 1, 0, 0, 0);
            // The driver decodes only when the device did not.
            ASSERT_EQ(0, log.Count("decompressing")) << "the device decoded the blocks itself";
            Device().SetTextureParams(texture, kTexDim2D, kTexFilterNearest, kTexWrapClamp, 1, false, 0);
            const std::vector<PixelRGBA> driver = DrawAndRead(texture);
            ASSERT_TRUE(CheckNoGLErrors());
            Device().DeleteTexture(texture);

            std::vector<PixelRGBA> decoded(static_cast<size_t>(kSide) * kSide);
            ASSERT_TRUE(DecompressNativeTextureFormat(test.format, kSide, kSide, level.data(), kSide, kSide,
                                                      decoded.data()));
            int mismatches = 0;
            for (int i = 0; i < kSide * kSide && mismatches < 5; ++i)
                if (decoded[i] != driver[i])
                {
                    ++mismatches;
                    ADD_FAILURE() << "pixel (" << i % kSide << ", " << i / kSide << ") of block "
                                  << (i / kSide / 4) * (kSide / 4) + (i % kSide) / 4 << ": decoder " << decoded[i]
                                  << ", driver " << driver[i];
                }
        }
}
} // namespace
