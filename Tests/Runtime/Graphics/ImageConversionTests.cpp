// PNG and JPEG bytes decoded into textures, the fallback picture for bytes
// that are neither, and image views encoded into PNG and JPEG.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Runtime/Graphics/ImageConversion.h"
#include "Tests/Runtime/Graphics/ImageFileSupport.h"
#include "Tests/Runtime/Graphics/TextureTestSupport.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/ScopedTempFolder.h"

// In a namespace of its own: a using-directive at file scope would reach
// the files compiled after this one in the same batch.
namespace file_Runtime_Graphics_ImageConversionTests
{
namespace
{
using namespace imagefiles;

// The helpers here load encoded bytes into a fresh texture and read colours back from its memory
// copy, so the tests can compare RGBA values whatever channel order the texture stores. A picture
// that is refused still fills the texture, with the 8x8 question mark, so the failure tests check
// both the returned flag and that picture.
class ImageConversionTest : public TextureObjectTest
{
protected:
    // The texture comes back even when the load fails, because the callers then inspect the
    // fallback picture. Pass result to learn which of the two happened; without it a failure shows
    // only in the texture.
    Texture2D* Load(const std::vector<uint8_t>& bytes, bool* result = nullptr)
    {
        Texture2D* texture = objects.New<Texture2D>();
        // The capture lasts until Load returns, so a test that wants to count the messages of a
        // load has to call LoadMemoryBufferIntoTexture itself under its own capture.
        ScopedLogCapture quiet;
        const bool loaded = LoadMemoryBufferIntoTexture(*texture, bytes.data(), bytes.size(), 0);
        if (result != nullptr)
            *result = loaded;
        return texture;
    }

    // Texture pixel (x, y) (rows bottom first) as RGBA.
    static std::vector<uint8_t> TexturePixel(const Texture2D& texture, int x, int y)
    {
        // GetImagePixel converts from the texture's own format, so an RGB24 texel comes back with
        // alpha 255 and an ARGB32 one with its bytes reordered.
        const ColorRGBA32 c = GetImagePixel(texture.GetRawImageData(), texture.GetDataWidth(),
                                            texture.GetDataHeight(), texture.GetTextureFormat(), kTexWrapClamp, x, y);
        return {c.r, c.g, c.b, c.a};
    }

    // The ASSERT lines leave only this helper, not the test that called it. They come first so
    // that the pixel loop never runs on a texture of another size or format.
    static void ExpectQuestionMark(const Texture2D& texture)
    {
        ASSERT_EQ(texture.GetDataWidth(), 8);
        ASSERT_EQ(texture.GetDataHeight(), 8);
        ASSERT_EQ(texture.GetTextureFormat(), kTexFormatRGB24);
        // Rows are listed bottom first, as the texture stores them, so the question mark reads
        // upside down here: rows 0 and 1 are its dot and row 7 is the top of its curve.
        const char* const rows[8] = {"...RR...", "...RR...", "........", "...RR...",
                                     "....RR..", ".RR..RR.", ".RR..RR.", "..RRRR.."};
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
            {
                const std::vector<uint8_t> expected =
                    rows[y][x] == 'R' ? std::vector<uint8_t>{255, 0, 0, 255} : std::vector<uint8_t>{255, 255, 255, 255};
                EXPECT_EQ(TexturePixel(texture, x, y), expected) << x << "," << y;
            }
    }
};

TEST_F(ImageConversionTest, BytesThatAreNeitherGiveTheQuestionMark)
{
    const std::vector<uint8_t> garbage = {1, 2, 3, 4, 5};
    // The flag starts at the opposite of the expected value, so a Load that left it untouched
    // would fail the check. The other tests do the same.
    bool loaded = true;
    Texture2D* texture = Load(garbage, &loaded);
    EXPECT_FALSE(loaded);
    ExpectQuestionMark(*texture);
    EXPECT_FALSE(texture->HasMipMap());
}

TEST_F(ImageConversionTest, RgbaPngBecomesAnARGB32TextureBottomRowFirst)
{
    const std::vector<uint8_t> rgba = Gradient(5, 3);
    bool loaded = false;
    Texture2D* texture = Load(WriteRgbaPng(5, 3, rgba), &loaded);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(texture->GetTextureFormat(), kTexFormatARGB32);
    EXPECT_EQ(texture->GetDataWidth(), 5);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
        {
            // PNG rows run top first and texture rows bottom first. With 3 rows, texture row 0 is
            // file row 2, which starts at byte 2 * 5 * 4 = 40.
            const uint8_t* p = rgba.data() + ((2 - y) * 5 + x) * 4;
            EXPECT_EQ(TexturePixel(*texture, x, y), std::vector<uint8_t>(p, p + 4)) << x << "," << y;
        }
}

TEST_F(ImageConversionTest, EveryPngKindDecodesToItsColours)
{
    struct Case
    {
        const char* name;
        PngOptions options;
        std::vector<uint8_t> row;  // one row of two pixels in the file's layout
        std::vector<uint8_t> first, second;
    };
    // Each variant is copied from a simpler one and changes one setting, so a change to grey, rgb
    // or palette also reaches grey2, rgb16 or palette4.
    PngOptions grey;
    grey.colorType = PNG_COLOR_TYPE_GRAY;
    PngOptions grey2 = grey;
    grey2.bitDepth = 2;
    PngOptions greyAlpha;
    greyAlpha.colorType = PNG_COLOR_TYPE_GRAY_ALPHA;
    PngOptions rgb;
    rgb.colorType = PNG_COLOR_TYPE_RGB;
    PngOptions rgb16 = rgb;
    rgb16.bitDepth = 16;
    PngOptions palette;
    palette.colorType = PNG_COLOR_TYPE_PALETTE;
    palette.palette = {{10, 20, 30}, {200, 100, 50}};
    // One alpha per palette entry: index 0 is fully transparent and index 1 opaque. The colour of
    // the transparent entry must still survive decoding.
    palette.transparency = {0, 255};
    PngOptions palette4 = palette;
    palette4.bitDepth = 4;
    // Samples below 8 bits are packed from the high bits down. In 0x30 the first two bits are 0
    // and the next two are 3, the 2-bit maximum, which widens to 255; in 0x10 the first pixel has
    // palette index 1 and the second index 0. Of 16-bit samples the high byte remains, so 0x1234
    // becomes 0x12. Kinds without alpha decode to alpha 255.
    const Case cases[] = {
        {"grey", grey, {0, 200}, {0, 0, 0, 255}, {200, 200, 200, 255}},
        {"grey 2-bit", grey2, {0x30}, {0, 0, 0, 255}, {255, 255, 255, 255}},
        {"grey alpha", greyAlpha, {50, 128, 250, 0}, {50, 50, 50, 128}, {250, 250, 250, 0}},
        {"rgb", rgb, {1, 2, 3, 4, 5, 6}, {1, 2, 3, 255}, {4, 5, 6, 255}},
        {"rgb 16-bit", rgb16, {0x12, 0x34, 0xAB, 0xCD, 0xFF, 0xFF, 0x00, 0x10, 0x80, 0x00, 0x7F, 0xFF},
         {0x12, 0xAB, 0xFF, 255}, {0x00, 0x80, 0x7F, 255}},
        {"palette with transparency", palette, {0, 1}, {10, 20, 30, 0}, {200, 100, 50, 255}},
        {"palette 4-bit", palette4, {0x10}, {200, 100, 50, 255}, {10, 20, 30, 0}},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        bool loaded = false;
        // A single row keeps the row flip out of these cases: file pixels 0 and 1 are texture
        // pixels (0, 0) and (1, 0).
        Texture2D* texture = Load(WritePng(2, 1, {test.row}, test.options), &loaded);
        ASSERT_TRUE(loaded);
        EXPECT_EQ(texture->GetTextureFormat(), kTexFormatARGB32);
        EXPECT_EQ(TexturePixel(*texture, 0, 0), test.first);
        EXPECT_EQ(TexturePixel(*texture, 1, 0), test.second);
    }
}

TEST_F(ImageConversionTest, InterlacedPngEqualsThePlainOne)
{
    // Neither 13 nor 11 is a multiple of 8, so the 8x8 interlace pattern is cut off at the right
    // and top or bottom edges and the passes have uneven sizes.
    const std::vector<uint8_t> rgba = Gradient(13, 11);
    std::vector<std::vector<uint8_t>> rows;
    for (int y = 0; y < 11; ++y)
        rows.emplace_back(rgba.begin() + y * 13 * 4, rgba.begin() + (y + 1) * 13 * 4);
    PngOptions interlaced;
    interlaced.interlaced = true;
    Texture2D* plain = Load(WritePng(13, 11, rows, PngOptions()));
    Texture2D* adam7 = Load(WritePng(13, 11, rows, interlaced));
    // A refused picture would be 8 pixels wide, so this stops the test before the comparison reads
    // 13 * 11 * 4 = 572 bytes from a smaller buffer.
    ASSERT_EQ(adam7->GetDataWidth(), 13);
    EXPECT_EQ(0, std::memcmp(plain->GetRawImageData(), adam7->GetRawImageData(), 13 * 11 * 4));
}

TEST_F(ImageConversionTest, GammaChunkCorrectsTowardsAScreenGammaOfTwo)
{
    PngOptions options;
    options.colorType = PNG_COLOR_TYPE_GRAY;
    options.gamma = 1.0;  // linear samples shown on a screen of gamma 2: v^(1/2)
    Texture2D* texture = Load(WritePng(2, 1, {{64, 255}}, options));
    // 64 / 255 is about 0.251, its square root about 0.501, and 0.501 * 255 rounds to 128. Full
    // white is unchanged by the curve, so the next check is exact.
    EXPECT_NEAR(TexturePixel(*texture, 0, 0)[0], 128, 1);
    EXPECT_EQ(TexturePixel(*texture, 1, 0)[0], 255);
}

TEST_F(ImageConversionTest, APngOfTheSameSizeAndFormatReusesTheBuffer)
{
    const std::vector<uint8_t> png = WriteRgbaPng(4, 4, Gradient(4, 4));
    Texture2D* texture = Load(png);
    // Only the address is kept, to be compared after the second load. A pointer from
    // GetRawImageData must not be read after a load that changes the size, such as the 5x4 one
    // below.
    const uint8_t* buffer = texture->GetRawImageData();
    ScopedLogCapture quiet;
    ASSERT_TRUE(LoadMemoryBufferIntoTexture(*texture, png.data(), png.size(), 0));
    EXPECT_EQ(texture->GetRawImageData(), buffer);
    const std::vector<uint8_t> other = WriteRgbaPng(5, 4, Gradient(5, 4));
    ASSERT_TRUE(LoadMemoryBufferIntoTexture(*texture, other.data(), other.size(), 0));
    EXPECT_EQ(texture->GetDataWidth(), 5);
}

TEST_F(ImageConversionTest, TruncatedAndOversizedPngsGiveTheQuestionMark)
{
    const std::vector<uint8_t> png = WriteRgbaPng(16, 16, Gradient(16, 16));
    // The cuts fall at different depths: the last byte of the file, the middle, byte 40, just
    // after the 8-byte signature and 25-byte header chunk, and byte 9, one byte into the header
    // chunk. Even one missing byte refuses a PNG, while a JPEG may lack its end marker.
    for (size_t cut : {png.size() - 1, png.size() / 2, size_t(40), size_t(9)})
    {
        SCOPED_TRACE(cut);
        bool loaded = true;
        Texture2D* texture = Load(std::vector<uint8_t>(png.begin(), png.begin() + cut), &loaded);
        EXPECT_FALSE(loaded);
        ExpectQuestionMark(*texture);
    }
    // A header larger than a texture may be.
    PngOptions options;
    options.colorType = PNG_COLOR_TYPE_GRAY;
    std::vector<std::vector<uint8_t>> rows(1, std::vector<uint8_t>(10001, 7));
    bool loaded = true;
    ExpectQuestionMark(*Load(WritePng(10001, 1, rows, options), &loaded));
    EXPECT_FALSE(loaded);
}

TEST_F(ImageConversionTest, GreyJpegBecomesAnRGB24TextureOfEqualChannels)
{
    // 3x2 grey into a 4x4 ARGB32 texture.
    const std::vector<uint8_t> samples = {0, 60, 120, 180, 240, 255};
    const std::vector<uint8_t> jpeg = WriteJpeg(3, 2, 1, samples, false);
    // The target starts with another size and format, so the checks below show that the load
    // replaces both.
    Texture2D* texture = NewTexture(4, 4, kTexFormatARGB32);
    ScopedLogCapture quiet;
    ASSERT_TRUE(LoadMemoryBufferIntoTexture(*texture, jpeg.data(), jpeg.size(), 0));
    EXPECT_EQ(texture->GetDataWidth(), 3);
    EXPECT_EQ(texture->GetDataHeight(), 2);
    EXPECT_EQ(texture->GetTextureFormat(), kTexFormatRGB24);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
        {
            const std::vector<uint8_t> pixel = TexturePixel(*texture, x, y);
            EXPECT_EQ(pixel[0], pixel[1]);
            EXPECT_EQ(pixel[1], pixel[2]);
            // JPEG is lossy, hence the tolerance. The source index flips the rows: texture row 0
            // is compared with samples 3 to 5.
            EXPECT_NEAR(pixel[0], samples[(1 - y) * 3 + x], 8) << x << "," << y;
        }
}

TEST_F(ImageConversionTest, BaselineAndProgressiveJpegsDecodeAlike)
{
    std::vector<uint8_t> rgb;
    for (uint8_t value : Gradient(16, 16))
        rgb.push_back(value);
    std::vector<uint8_t> samples;
    // Gradient yields four bytes per pixel; the encoder is given three, so the alpha is dropped.
    for (size_t i = 0; i < rgb.size(); i += 4)
        samples.insert(samples.end(), {rgb[i], rgb[i + 1], rgb[i + 2]});
    Texture2D* baseline = Load(WriteJpeg(16, 16, 3, samples, false));
    Texture2D* progressive = Load(WriteJpeg(16, 16, 3, samples, true));
    // The question mark is RGB24 as well, so these two checks do not tell a decoded picture from a
    // refused one; the colour comparison below does.
    ASSERT_EQ(baseline->GetTextureFormat(), kTexFormatRGB24);
    ASSERT_EQ(progressive->GetTextureFormat(), kTexFormatRGB24);
    // Steps of 5 visit 0, 5, 10 and 15, which includes the corners.
    for (int y = 0; y < 16; y += 5)
        for (int x = 0; x < 16; x += 5)
        {
            const std::vector<uint8_t> a = TexturePixel(*baseline, x, y), b = TexturePixel(*progressive, x, y);
            const uint8_t* source = samples.data() + ((15 - y) * 16 + x) * 3;
            for (int c = 0; c < 3; ++c)
            {
                EXPECT_NEAR(a[c], source[c], 12) << x << "," << y;
                // Progressive mode changes the order in which the coefficients are stored, not the
                // picture, so the two decodes must lie closer to each other than to the source.
                EXPECT_NEAR(a[c], b[c], 6) << x << "," << y;
            }
        }
}

TEST_F(ImageConversionTest, JpegsTheTextureCannotHoldFail)
{
    bool loaded = true;
    const std::vector<uint8_t> cmyk = WriteCmykJpeg(4, 4);
    ASSERT_FALSE(cmyk.empty());
    ExpectQuestionMark(*Load(cmyk, &loaded));
    EXPECT_FALSE(loaded);
    const std::vector<uint8_t> jpeg = WriteJpeg(8, 8, 3, std::vector<uint8_t>(8 * 8 * 3, 90), false);
    // Twenty bytes cannot hold the 2-byte start marker and the 19-byte frame header of a
    // three-component picture, so the size is never known.
    ExpectQuestionMark(*Load(std::vector<uint8_t>(jpeg.begin(), jpeg.begin() + 20), &loaded));
    EXPECT_FALSE(loaded);
    // A header wider than a texture may be is refused before decoding.
    std::vector<uint8_t> wide = jpeg;
    // FF C0 opens a baseline frame header: two marker bytes, two of length, one of precision, two
    // of height, then the width at offsets 7 and 8, high byte first. The loop bound keeps i + 8
    // inside the file. This works because the JPEG was written as baseline; a progressive one uses
    // another marker.
    for (size_t i = 0; i + 8 < wide.size(); ++i)
        if (wide[i] == 0xFF && wide[i + 1] == 0xC0)
        {
            wide[i + 7] = 0x4E;  // width 0x4E20 = 20000
            wide[i + 8] = 0x20;
        }
    ExpectQuestionMark(*Load(wide, &loaded));
    EXPECT_FALSE(loaded);
}

TEST_F(ImageConversionTest, AJpegWhoseLastBytesAreMissingStillDecodes)
{
    // Cut before the end marker: the source supplies a fake one.
    const std::vector<uint8_t> jpeg = WriteJpeg(8, 8, 1, std::vector<uint8_t>(64, 90), false);
    bool loaded = false;
    // The end marker is two bytes long, so the scan data itself is complete and the flat grey of
    // 90 must come out nearly unchanged.
    Texture2D* texture = Load(std::vector<uint8_t>(jpeg.begin(), jpeg.end() - 2), &loaded);
    EXPECT_TRUE(loaded);
    EXPECT_EQ(texture->GetDataWidth(), 8);
    EXPECT_NEAR(TexturePixel(*texture, 3, 3)[0], 90, 4);
}

TEST_F(ImageConversionTest, AJpegWhoseScanDataEndsEarlyFails)
{
    // Noise, so the scan data is long and every row needs its own bytes.
    std::vector<uint8_t> samples(64 * 64 * 3);
    // A fixed seed gives the same noise on each run. The unsigned multiplication wraps by
    // definition, and the sample is taken from bits 16 to 23 because the low bits of such a
    // generator repeat quickly.
    uint32_t seed = 12345;
    for (uint8_t& sample : samples)
    {
        seed = seed * 1103515245u + 12345u;
        sample = static_cast<uint8_t>(seed >> 16);
    }
    for (bool progressive : {false, true})
    {
        const std::vector<uint8_t> jpeg = WriteJpeg(64, 64, 3, samples, progressive);
        // One cut loses two fifths of the file, the other just the last 40 bytes, which reach past
        // the end marker into the data before it. Both must be refused, unlike a file that lacks
        // the marker alone.
        for (size_t keep : {jpeg.size() * 3 / 5, jpeg.size() - 40})
        {
            SCOPED_TRACE(std::to_string(progressive) + " " + std::to_string(keep));
            bool loaded = true;
            ExpectQuestionMark(*Load(std::vector<uint8_t>(jpeg.begin(), jpeg.begin() + keep), &loaded));
            EXPECT_FALSE(loaded);
        }
        // The uncut file must load, which shows that the failures above come from the cut and not
        // from the noise or the encoding mode.
        bool loaded = false;
        Load(jpeg, &loaded);
        EXPECT_TRUE(loaded) << progressive;
    }
}

TEST_F(ImageConversionTest, ImagesLargerThanAPhoneTextureAreRefusedWithAMessage)
{
    PngOptions options;
    options.colorType = PNG_COLOR_TYPE_GRAY;
    // The limit is inclusive: 4096 loads, while 4097 is the first width refused. A refused picture
    // logs one message and leaves the question mark, whose width of 8 is checked below.
    for (int width : {4096, 4097, 9000})
    {
        SCOPED_TRACE(width);
        const std::vector<uint8_t> png = WritePng(width, 1, {std::vector<uint8_t>(width, 7)}, options);
        Texture2D* texture = objects.New<Texture2D>();
        ScopedLogCapture log;
        const bool loaded = LoadMemoryBufferIntoTexture(*texture, png.data(), png.size(), 0);
        EXPECT_EQ(loaded, width == 4096);
        EXPECT_EQ(log.Count("larger than 4096 pixels on a side"), width == 4096 ? 0 : 1);
        EXPECT_EQ(texture->GetDataWidth(), width == 4096 ? 4096 : 8);
    }
    // A JPEG header of 5000 x 8 pixels.
    std::vector<uint8_t> jpeg = WriteJpeg(8, 8, 3, std::vector<uint8_t>(8 * 8 * 3, 90), false);
    // Only the width in the baseline frame header is changed, to 0x13 * 256 + 0x88 = 5000. The
    // height stays 8, which is why the message names 5000 x 8.
    for (size_t i = 0; i + 8 < jpeg.size(); ++i)
        if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xC0)
        {
            jpeg[i + 7] = 0x13;  // width 0x1388 = 5000
            jpeg[i + 8] = 0x88;
        }
    Texture2D* texture = objects.New<Texture2D>();
    ScopedLogCapture log;
    EXPECT_FALSE(LoadMemoryBufferIntoTexture(*texture, jpeg.data(), jpeg.size(), 0));
    EXPECT_EQ(log.Count("Image of 5000 x 8 pixels is larger than 4096 pixels on a side"), 1);
    ExpectQuestionMark(*texture);
}

TEST_F(ImageConversionTest, PngEncodingKeepsTrueColoursAndPutsTheLastRowFirst)
{
    // A 2x2 BGR24 image, rows bottom first: bottom row blue, red; top row
    // green, white.
    const uint8_t bgr[12] = {255, 0, 0, 0, 0, 255, 0, 255, 0, 255, 255, 255};
    std::vector<uint8_t> png;
    // The third argument is the row size in bytes, here 2 pixels of 3 bytes. The output has no
    // alpha channel because BGR24 has none.
    ASSERT_TRUE(ConvertImageToPNGBuffer(ImageReference(2, 2, 6, kTexFormatBGR24, const_cast<uint8_t*>(bgr)), png));
    int width = 0, height = 0, colorType = 0;
    std::vector<uint8_t> rgba;
    ASSERT_TRUE(ReadPngRgba(png, width, height, colorType, rgba));
    EXPECT_EQ(colorType, PNG_COLOR_TYPE_RGB);
    // The file begins with the top row, so green and white precede blue and red, each with its
    // channels turned from BGR to RGB. The alpha of 255 is supplied when reading back.
    EXPECT_EQ(rgba, (std::vector<uint8_t>{0, 255, 0, 255, 255, 255, 255, 255, 0, 0, 255, 255, 255, 0, 0, 255}));

    const uint8_t argb[4] = {77, 10, 20, 30};
    png.clear();
    ASSERT_TRUE(ConvertImageToPNGBuffer(ImageReference(1, 1, 4, kTexFormatARGB32, const_cast<uint8_t*>(argb)), png));
    ASSERT_TRUE(ReadPngRgba(png, width, height, colorType, rgba));
    EXPECT_EQ(colorType, PNG_COLOR_TYPE_RGB_ALPHA);
    // ARGB32 keeps alpha in the first byte, so 77 moves from the front to the end.
    EXPECT_EQ(rgba, (std::vector<uint8_t>{10, 20, 30, 77}));
    EXPECT_FALSE(ConvertImageToPNGBuffer(ImageReference(), png));
}

TEST_F(ImageConversionTest, PngFileHoldsTheEncodedBytes)
{
    ScopedTempFolder folder;
    const uint8_t alpha[4] = {1, 2, 3, 4};
    const ImageReference image(2, 2, 2, kTexFormatAlpha8, const_cast<uint8_t*>(alpha));
    const std::string path = folder.Path() + "/shot.png";
    ASSERT_TRUE(ConvertImageToPNGFile(image, path));
    std::vector<uint8_t> expected;
    ASSERT_TRUE(ConvertImageToPNGBuffer(image, expected));
    FILE* file = fopen(path.c_str(), "rb");
    ASSERT_NE(file, nullptr);
    // The spare byte lets fread pick up one byte more than expected. A file that is too long then
    // gives a vector of another size and fails the comparison, as a short one does.
    std::vector<uint8_t> written(expected.size() + 1);
    written.resize(fread(written.data(), 1, written.size(), file));
    fclose(file);
    EXPECT_EQ(written, expected);
    ScopedLogCapture log;
    // The folder "missing" was not created, and the writer must report failure for it.
    EXPECT_FALSE(ConvertImageToPNGFile(image, folder.Path() + "/missing/shot.png"));
}

TEST_F(ImageConversionTest, JpegEncodingRoundTripsThroughTheDecoder)
{
    std::vector<uint8_t> rgb(8 * 8 * 3);
    for (size_t i = 0; i < rgb.size(); i += 3)
    {
        rgb[i] = 200;
        // i / 3 is the pixel index, so green climbs by 3 per pixel from 0 to 63 * 3 = 189 and
        // stays within a byte.
        rgb[i + 1] = static_cast<uint8_t>(i / 3 * 3);
        rgb[i + 2] = 40;
    }
    std::vector<uint8_t> jpeg;
    ASSERT_TRUE(
        ConvertImageToJPGBuffer(ImageReference(8, 8, 24, kTexFormatRGB24, rgb.data()), jpeg, 95));
    Texture2D* texture = Load(jpeg);
    ASSERT_EQ(texture->GetTextureFormat(), kTexFormatRGB24);
    for (int y = 0; y < 8; y += 3)
        for (int x = 0; x < 8; x += 3)
        {
            const std::vector<uint8_t> pixel = TexturePixel(*texture, x, y);
            // No flip is needed here: encoding puts the last row first and loading turns the rows
            // back, so source and texture both count from the bottom.
            const uint8_t* source = rgb.data() + (y * 8 + x) * 3;
            for (int c = 0; c < 3; ++c)
                EXPECT_NEAR(pixel[c], source[c], 10) << x << "," << y;
        }
    EXPECT_FALSE(ConvertImageToJPGBuffer(ImageReference(), jpeg, 50));
}

TEST_F(ImageConversionTest, TextureEncodingRefusesCompressedFormats)
{
    Texture2D* compressed = NewTexture(4, 4, kTexFormatDXT1);
    std::vector<uint8_t> out;
    ScopedLogCapture log;
    EXPECT_FALSE(compressed->EncodeToPNG(out));
    // Encoding reports a compressed format with the same message constant that pixel edits use,
    // and logs it once.
    EXPECT_EQ(log.Count(kUnsupportedSetPixelOpFormatMessage), 1);
    // Twelve bytes are 2 * 2 pixels of 3 bytes, all of value 9, so the first decoded byte is 9
    // whichever row comes first.
    Texture2D* plain = NewTexture(2, 2, kTexFormatRGB24, false, std::vector<uint8_t>(12, 9));
    ASSERT_TRUE(plain->EncodeToPNG(out));
    std::vector<uint8_t> rgba;
    int width = 0, height = 0, colorType = 0;
    ASSERT_TRUE(ReadPngRgba(out, width, height, colorType, rgba));
    EXPECT_EQ(rgba[0], 9);
    EXPECT_EQ(colorType, PNG_COLOR_TYPE_RGB);
    std::vector<uint8_t> jpeg;
    EXPECT_TRUE(plain->EncodeToJPG(jpeg, 75));
}
} // namespace
}  // namespace file_Runtime_Graphics_ImageConversionTests
