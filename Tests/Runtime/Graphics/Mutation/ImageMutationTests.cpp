// A bounded mutation run over PNG and JPEG bytes: valid files of every kind
// the decoders take, damaged by bit flips, byte changes, cuts, repeats and
// removals (for PNG half of them with the chunk checksums made right again,
// so the damage reaches the image data), each loaded into a texture. Every
// case must end in a decoded image or the question mark, never in a read or
// write outside a buffer (run under the sanitizers).
#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <string>

#include <zlib.h>

#include "Runtime/Graphics/ImageConversion.h"
#include "Runtime/Misc/CaptureScreenshot.h"
#include "Tests/Runtime/Graphics/ImageFileSupport.h"
#include "Tests/Runtime/Graphics/TextureTestSupport.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/ScopedTempFolder.h"

// In a namespace of its own: a using-directive at file scope would reach
// the files compiled after this one in the same batch.
namespace file_Runtime_Graphics_Mutation_ImageMutationTests
{
namespace
{
using namespace imagefiles;

constexpr int kCasesPerFile = 1000;

std::vector<std::vector<uint8_t>> Rows(int width, int height, int bytesPerPixel, uint32_t seed)
{
    std::mt19937 random(seed);
    std::vector<std::vector<uint8_t>> rows(height, std::vector<uint8_t>(static_cast<size_t>(width) * bytesPerPixel));
    for (auto& row : rows)
        for (uint8_t& byte : row)
            byte = static_cast<uint8_t>(random() % 7 * 40);
    return rows;
}

std::vector<std::vector<uint8_t>> BaseFiles()
{
    std::vector<std::vector<uint8_t>> files;
    files.push_back(WriteRgbaPng(16, 16, Gradient(16, 16)));
    PngOptions palette;
    palette.colorType = PNG_COLOR_TYPE_PALETTE;
    palette.palette = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {9, 9, 9}, {1, 2, 3}, {4, 5, 6}, {7, 8, 9}};
    palette.transparency = {0, 128};
    auto paletteRows = Rows(12, 9, 1, 3);
    for (auto& row : paletteRows)
        for (uint8_t& index : row)
            index %= 7;
    files.push_back(WritePng(12, 9, paletteRows, palette));
    PngOptions grey16;
    grey16.colorType = PNG_COLOR_TYPE_GRAY_ALPHA;
    grey16.bitDepth = 16;
    grey16.interlaced = true;
    grey16.gamma = 0.45455;
    files.push_back(WritePng(10, 7, Rows(10, 7, 4, 4), grey16));
    std::vector<uint8_t> samples;
    for (const auto& row : Rows(16, 16, 3, 5))
        samples.insert(samples.end(), row.begin(), row.end());
    files.push_back(WriteJpeg(16, 16, 3, samples, false, 80));
    std::vector<uint8_t> grey;
    for (const auto& row : Rows(16, 8, 1, 6))
        grey.insert(grey.end(), row.begin(), row.end());
    files.push_back(WriteJpeg(16, 8, 1, grey, true, 60));
    return files;
}

bool IsPng(const std::vector<uint8_t>& bytes)
{
    return bytes.size() >= 8 && png_sig_cmp(bytes.data(), 0, 8) == 0;
}

// Makes every whole chunk's checksum match its type and data again.
void FixPngChecksums(std::vector<uint8_t>& bytes)
{
    size_t at = 8;
    while (at + 12 <= bytes.size())
    {
        const uint32_t length = uint32_t(bytes[at]) << 24 | uint32_t(bytes[at + 1]) << 16 |
                                uint32_t(bytes[at + 2]) << 8 | bytes[at + 3];
        if (length > bytes.size() - at - 12)
            return;
        const uint32_t crc = static_cast<uint32_t>(crc32(0, bytes.data() + at + 4, length + 4));
        for (int i = 0; i < 4; ++i)
            bytes[at + 8 + length + i] = static_cast<uint8_t>(crc >> (24 - 8 * i));
        at += 12 + length;
    }
}

std::vector<uint8_t> Mutate(const std::vector<uint8_t>& original, std::mt19937& random)
{
    std::vector<uint8_t> bytes = original;
    const int edits = 1 + static_cast<int>(random() % 4);
    for (int edit = 0; edit < edits && !bytes.empty(); ++edit)
    {
        const size_t at = random() % bytes.size();
        switch (random() % 6)
        {
        case 0:
        case 1: bytes[at] ^= static_cast<uint8_t>(1u << (random() % 8)); break;
        case 2: bytes[at] = static_cast<uint8_t>(random()); break;
        case 3: bytes.resize(at); break;
        case 4:
        {
            const size_t length = std::min<size_t>(1 + random() % 64, bytes.size() - at);
            const std::vector<uint8_t> repeat(bytes.begin() + at, bytes.begin() + at + length);
            bytes.insert(bytes.begin() + at, repeat.begin(), repeat.end());
            break;
        }
        default:
        {
            const size_t length = std::min<size_t>(1 + random() % 16, bytes.size() - at);
            bytes.erase(bytes.begin() + at, bytes.begin() + at + length);
            break;
        }
        }
    }
    if (IsPng(original) && random() % 2 == 0)
        FixPngChecksums(bytes);
    return bytes;
}

class ImageMutationTest : public TextureObjectTest
{
};

void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

TEST_F(ImageMutationTest, DamagedFilesDecodeOrGiveTheQuestionMark)
{
    const std::vector<std::vector<uint8_t>> files = BaseFiles();
    int decoded = 0, refused = 0;
    ScopedLogCapture quiet;
    for (size_t file = 0; file < files.size(); ++file)
    {
        ASSERT_FALSE(files[file].empty()) << file;
        std::mt19937 random(static_cast<uint32_t>(1000 + file));
        for (int i = 0; i < kCasesPerFile; ++i)
        {
            // A buffer of exactly the damaged bytes: reads past it are caught.
            const std::vector<uint8_t> damaged = Mutate(files[file], random);
            std::unique_ptr<uint8_t[]> bytes(new uint8_t[std::max<size_t>(damaged.size(), 1)]);
            std::copy(damaged.begin(), damaged.end(), bytes.get());
            Texture2D* texture = objects.New<Texture2D>();
            const bool loaded = LoadMemoryBufferIntoTexture(*texture, bytes.get(), damaged.size(), 0);
            ASSERT_TRUE(texture->HasMemoryCopy()) << "file " << file << " case " << i;
            if (loaded)
            {
                ++decoded;
                ASSERT_GE(texture->GetDataWidth(), 1);
                ASSERT_LE(texture->GetDataWidth(), Texture2D::kMaxSide);
                ASSERT_TRUE(texture->GetTextureFormat() == kTexFormatARGB32 ||
                            texture->GetTextureFormat() == kTexFormatRGB24);
            }
            else
            {
                ++refused;
                ASSERT_EQ(texture->GetDataWidth(), 8) << "file " << file << " case " << i;
                ASSERT_EQ(texture->GetTextureFormat(), kTexFormatRGB24);
                ASSERT_EQ(0, std::memcmp(texture->GetRawImageData(), GetQuestionMarkPicture(), 8 * 8 * 3));
            }
            DestroySingleObject(texture);
        }
    }
    // The damage reaches both outcomes.
    EXPECT_GT(decoded, 100);
    EXPECT_GT(refused, 100);
}
// A PNG whose header claims another size than its pixels: the IHDR's
// width and height changed, and its checksum made right again.
std::vector<uint8_t> ForgedSize(std::vector<uint8_t> file, uint32_t width, uint32_t height)
{
    // Signature (8), IHDR length and type (8), then width and height.
    for (int i = 0; i < 4; ++i)
    {
        file[16 + i] = uint8_t(width >> (24 - 8 * i));
        file[20 + i] = uint8_t(height >> (24 - 8 * i));
    }
    const uint32_t crc = uint32_t(crc32(0, file.data() + 12, 17));
    for (int i = 0; i < 4; ++i)
        file[29 + i] = uint8_t(crc >> (24 - 8 * i));
    return file;
}

// A picture file (the launch image among them) is read into a buffer of
// its claimed size: a small file claiming a huge picture is refused with
// the reason before any buffer is made, and a damaged one keeps none.
TEST_F(ImageMutationTest, APictureFileLargerThanItsBytesCanHoldIsRefusedBeforeAnyBufferIsMade)
{
    ScopedTempFolder folder;
    const std::vector<uint8_t> tiny = WriteRgbaPng(1, 1, {10, 20, 30, 255});
    ASSERT_LT(tiny.size(), 80u);
    std::vector<uint8_t> cut = WriteRgbaPng(64, 64, Gradient(64, 64));
    cut.resize(cut.size() - 30);
    struct Case
    {
        const char* name;
        std::vector<uint8_t> bytes;
        std::string reason;
    };
    const std::string size = std::to_string(tiny.size());
    const Case cases[] = {
        {"32767 x 32767", ForgedSize(tiny, 32767, 32767), "claims 32767 x 32767 pixels, more than 16384 on a side"},
        {"16384 x 16384", ForgedSize(tiny, 16384, 16384),
         "claims 16384 x 16384 pixels, more than its " + size + " bytes can hold"},
        {"4000 x 4000", ForgedSize(tiny, 4000, 4000),
         "claims 4000 x 4000 pixels, more than its " + size + " bytes can hold"},
        {"cut short", cut, "cannot be read"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string path = folder / "LaunchImage.png";
        WriteBytes(path, c.bytes);
        std::vector<uint8_t> rgba;
        int width = -1, height = -1;
        std::string error;
        EXPECT_FALSE(ReadPNGFileAsRGBA(path, rgba, width, height, &error));
        EXPECT_NE(std::string::npos, error.find(c.reason)) << error;
        EXPECT_NE(std::string::npos, error.find(path)) << error;
        EXPECT_EQ(0u, rgba.capacity());
        EXPECT_EQ(-1, width);
    }
    // What a file holds is read, a large picture of one colour (which
    // compresses well) too.
    for (int side : {1, 300, 4096})
    {
        SCOPED_TRACE(side);
        const std::string path = folder / "Picture.png";
        std::vector<uint8_t> flat(size_t(side) * size_t(side) * 4, 200);
        WriteBytes(path, WriteRgbaPng(side, side, flat));
        std::vector<uint8_t> rgba;
        int width = 0, height = 0;
        std::string error;
        ASSERT_TRUE(ReadPNGFileAsRGBA(path, rgba, width, height, &error)) << error;
        EXPECT_EQ(side, width);
        EXPECT_EQ(side, height);
        EXPECT_EQ(flat, rgba);
    }
}
} // namespace
}  // namespace file_Runtime_Graphics_Mutation_ImageMutationTests
