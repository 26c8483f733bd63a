// Texture uploads through both devices, checked by sampling the uploaded
// texels onto the back buffer: byte orders, formats the driver lacks,
// skipped mip levels, sub-rectangles, cube faces and 3D textures.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "External/facetry/Library/TexEnv.h"
#include "Runtime/GfxDevice/opengles/GLESRecorder.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Tests/Support/GLES/GLESDeviceFixture.h"
#include "Tests/Support/LogCapture.h"

// In a namespace of its own: a using-directive at file scope would reach
// the files compiled after this one in the same batch.
namespace file_Runtime_GfxDevice_opengles_TextureUploadTests
{
namespace
{
using namespace Facetry::combiner;

// The alpha of one matters: where a test expects (0, 0, 0, 0), this background would not pass for
// the texture if the quad were never drawn.
const float kTextureUploadBlack[4] = {0.0f, 0.0f, 0.0f, 1.0f};
const float kTextureUploadWhite[4] = {1.0f, 1.0f, 1.0f, 1.0f};

// Runs on both device versions. Upload makes a texture from raw bytes, and Sampled draws it and
// reads one pixel back, so most checks judge what the shader sees and not what GL was told.
class TextureUploadTest : public InFrame<GLESDeviceTest>
{
protected:
    // The bytes hold all mip levels one after another, largest first. skip is the number of levels
    // at the top to leave out, although their bytes are still present.
    TextureID Upload(TextureFormat format, int width, int height, std::vector<uint8_t> bytes, int mips = 1,
                     int skip = 0)
    {
        const TextureID texture = Device().CreateTextureID();
        Device().UploadTexture2D(texture, kTexDim2D, bytes.data(), static_cast<int>(bytes.size()), width, height,
                                 format, mips, 0, skip, 0, 0);
        // Nearest filtering returns one stored texel unmixed, which makes exact comparison
        // possible. Mipmapping is turned on only when there is more than one level.
        Device().SetTextureParams(texture, kTexDim2D, kTexFilterNearest, kTexWrapClamp, 1, mips > 1, 0);
        return texture;
    }

    // The texture's colour (alpha as it is) over the whole back buffer.
    PixelRGBA Sampled(TextureID texture, int x = 32, int y = 32)
    {
        Device().Clear(kGfxClearColor, kTextureUploadBlack, 1.0f, 0);
        // Both colour and alpha are replaced by the texture's, so neither the white vertex colour
        // nor the constant colour enters the result.
        SetTextureStage(texture, CombinerDescriptor(kOpReplace, kSrcTexture, kSrcTexture),
                        CombinerDescriptor(kOpReplace, kSrcTexture, kSrcTexture), kTextureUploadBlack);
        DrawTexturedQuad(0.0f, 0.0f, 1.0f, 1.0f, kTextureUploadWhite);
        return ReadBackBuffer(x, y);
    }
};

// The texel is given as bytes in memory order, and the tolerance applies to the comparison with
// the sampled pixel.
struct FormatCase
{
    const char* name;
    TextureFormat format;
    std::vector<uint8_t> texel;
    PixelRGBA expected;
    int tolerance;
};

TEST_P(TextureUploadTest, EachPlainFormatSamplesAsItsColour)
{
    // The three four-byte formats store the same colour (10, 20, 30, 40) in different orders, so a
    // missed reordering shows as exchanged channels. Formats without alpha read as 255, and Alpha8
    // reads as black. Four-bit channels widen by 17, so 8 becomes 136. The float row has no bytes
    // here, as they are filled in by the loop; its tolerance of 1 covers 0.5 * 255 = 127.5, which
    // may round either way.
    const FormatCase cases[] = {
        {"RGBA32", kTexFormatRGBA32, {10, 20, 30, 40}, Pixel(10, 20, 30, 40), 0},
        {"ARGB32", kTexFormatARGB32, {40, 10, 20, 30}, Pixel(10, 20, 30, 40), 0},
        {"BGRA32", kTexFormatBGRA32, {30, 20, 10, 40}, Pixel(10, 20, 30, 40), 0},
        {"RGB24", kTexFormatRGB24, {200, 100, 50}, Pixel(200, 100, 50, 255), 0},
        {"BGR24", kTexFormatBGR24, {50, 100, 200}, Pixel(200, 100, 50, 255), 0},
        {"Alpha8", kTexFormatAlpha8, {77}, Pixel(0, 0, 0, 77), 0},
        // 5-6-5: red 31, green 0, blue 31 as one little-endian word.
        {"RGB565", kTexFormatRGB565, {0x1F, 0xF8}, Pixel(255, 0, 255, 255), 0},
        // 4-4-4-4 RGBA: 0x8F0F is red 8, green 15, blue 0, alpha 15.
        {"RGBA4444", kTexFormatRGBA4444, {0x0F, 0x8F}, Pixel(136, 255, 0, 255), 0},
        {"ARGB float", kTexFormatARGBFloat, {}, Pixel(64, 128, 191, 255), 1},
    };
    for (const FormatCase& test : cases)
    {
        SCOPED_TRACE(test.name);
        std::vector<uint8_t> bytes = test.texel;
        if (test.format == kTexFormatARGBFloat)
        {
            // One texel of four floats, 16 bytes, with alpha first: red 0.25 becomes 64, green 0.5
            // becomes 128 and blue 0.75 becomes 191.
            const float argb[4] = {1.0f, 0.25f, 0.5f, 0.75f};
            bytes.resize(sizeof(argb));
            std::memcpy(bytes.data(), argb, sizeof(argb));
        }
        const TextureID texture = Upload(test.format, 1, 1, bytes);
        const PixelRGBA sampled = Sampled(texture);
        EXPECT_TRUE(sampled.Near(test.expected, test.tolerance)) << sampled << " expected " << test.expected;
        Device().DeleteTexture(texture);
    }
}

TEST_P(TextureUploadTest, SkippedMipLevelsAreNotUploaded)
{
    // 8x8 with four levels, each level one colour: red, green, blue, white.
    const uint8_t colours[4][4] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 255, 255}};
    std::vector<uint8_t> bytes;
    // The edges 8, 4, 2 and 1 give 64 + 16 + 4 + 1 = 85 texels, 340 bytes, packed without gaps.
    for (int level = 0, size = 8; level < 4; ++level, size /= 2)
        for (int i = 0; i < size * size; ++i)
            bytes.insert(bytes.end(), colours[level], colours[level] + 4);
    GLESRecorder recorder;
    const TextureID texture = Upload(kTexFormatRGBA32, 8, 8, bytes, 4, 1);
    std::vector<int> widths;
    // Argument 3 of glTexImage2D is the width, counting from zero.
    for (const GLESCall& call : recorder.Calls("glTexImage2D"))
        widths.push_back(static_cast<int>(call.Int(3)));
    // Skipping one level removes the 8x8 image, and the 4x4 one takes its place as the base level.
    EXPECT_EQ(widths, (std::vector<int>{4, 2, 1}));
    // Green is the colour of the second level. Red would mean that the skipped level was uploaded,
    // or that its bytes were not stepped over.
    EXPECT_EQ(Sampled(texture), Pixel(0, 255, 0, 255));
    Device().DeleteTexture(texture);
}

// OpenGL ES 2 drops levels above the size limit and moves the rest down;
// OpenGL ES 3 applies no limit.
TEST_P(TextureUploadTest, LevelsAboveTheSizeLimitAreDroppedOnTheFirstVersion)
{
    std::vector<uint8_t> bytes((64 + 16 + 4 + 1) * 4, 255);
    const int savedLimit = gGraphicsCaps.maxTextureSize;
    // The limit is lowered for the upload alone and put back before the checks, so it cannot
    // affect later textures.
    gGraphicsCaps.maxTextureSize = 4;
    GLESRecorder recorder;
    const TextureID texture = Upload(kTexFormatRGBA32, 8, 8, bytes, 4, 0);
    gGraphicsCaps.maxTextureSize = savedLimit;
    std::vector<std::pair<int, int>> levels;  // (GL level, width)
    for (const GLESCall& call : recorder.Calls("glTexImage2D"))
        levels.emplace_back(static_cast<int>(call.Int(1)), static_cast<int>(call.Int(3)));
    // On version 2 the 8x8 level goes and the 4x4 level becomes GL level 0. Without the
    // renumbering, level 0 would be missing and the texture incomplete. On version 3 all four
    // levels arrive in spite of the limit.
    if (Version() == 2)
        EXPECT_EQ(levels, (std::vector<std::pair<int, int>>{{0, 4}, {1, 2}, {2, 1}}));
    else
        EXPECT_EQ(levels, (std::vector<std::pair<int, int>>{{0, 8}, {1, 4}, {2, 2}, {3, 1}}));
    Device().DeleteTexture(texture);
}

TEST_P(TextureUploadTest, SubRectangleReplacesOnlyItsTexels)
{
    std::vector<uint8_t> red;
    for (int i = 0; i < 4 * 4; ++i)
        red.insert(red.end(), {255, 0, 0, 255});
    const TextureID texture = Upload(kTexFormatRGBA32, 4, 4, red);
    std::vector<uint8_t> blue;
    for (int i = 0; i < 2 * 2; ++i)
        blue.insert(blue.end(), {0, 0, 255, 255});
    // Level 0, corner (2, 2), size 2x2: the quarter of the texture with the highest coordinates.
    Device().UploadTextureSubData2D(texture, blue.data(), static_cast<int>(blue.size()), 0, 2, 2, 2, 2,
                                    kTexFormatRGBA32, 0);
    // The back buffer is 64 pixels wide, so each texel covers 16: pixel 48 falls on texel 3,
    // inside the rectangle, and pixel 10 on texel 0, outside it.
    EXPECT_EQ(Sampled(texture, 48, 48), Pixel(0, 0, 255, 255));
    // This read and the next use the picture Sampled has just drawn. They check one texel in the
    // same row and one in the same column, which an update with a wrong width or height could have
    // touched.
    EXPECT_EQ(ReadBackBuffer(10, 48), Pixel(255, 0, 0, 255));
    EXPECT_EQ(ReadBackBuffer(48, 10), Pixel(255, 0, 0, 255));
    Device().DeleteTexture(texture);
}

TEST_P(TextureUploadTest, CubeFacesAreSampledByDirection)
{
    // The faces follow the order +x, -x, +y, -y, +z, -z, and no two share a colour, so an
    // exchanged pair cannot go unnoticed.
    const uint8_t faces[6][4] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255},
                                 {255, 255, 0, 255}, {0, 255, 255, 255}, {255, 0, 255, 255}};
    std::vector<uint8_t> bytes;
    // One texel for each face, 24 bytes in all.
    for (const auto& face : faces)
        bytes.insert(bytes.end(), face, face + 4);
    const TextureID texture = Device().CreateTextureID();
    Device().UploadTextureCube(texture, bytes.data(), static_cast<int>(bytes.size()), 4, 1, kTexFormatRGBA32, 1, 0, 0);
    Device().SetTextureParams(texture, kTexDimCUBE, kTexFilterNearest, kTexWrapClamp, 1, false, 0);
    SetTextureStage(texture, CombinerDescriptor(kOpReplace, kSrcTexture, kSrcTexture),
                    CombinerDescriptor(kOpReplace, kSrcTexture, kSrcTexture), kTextureUploadBlack, kTexDimCUBE);
    const struct
    {
        float direction[3];
        int face;
    } directions[] = {{{1, 0, 0}, 0}, {{-1, 0, 0}, 1}, {{0, 1, 0}, 2}, {{0, -1, 0}, 3}, {{0, 0, 1}, 4}, {{0, 0, -1}, 5}};
    for (const auto& test : directions)
    {
        GfxDevice& device = Device();
        // The quad is emitted by hand because the lookup needs a coordinate with three components.
        // All four corners carry the same direction, so every pixel samples the same face and the
        // position read does not matter. No clear is needed between faces, since a quad that
        // failed to draw would leave the colour of the previous face.
        device.ImmediateBegin(kPrimitiveQuads);
        device.ImmediateColor(1, 1, 1, 1);
        device.ImmediateTexCoordAll(test.direction[0], test.direction[1], test.direction[2]);
        device.ImmediateVertex(0.0f, 0.0f, 0.0f);
        device.ImmediateVertex(0.0f, 1.0f, 0.0f);
        device.ImmediateVertex(1.0f, 1.0f, 0.0f);
        device.ImmediateVertex(1.0f, 0.0f, 0.0f);
        device.ImmediateEnd();
        const uint8_t* face = faces[test.face];
        EXPECT_EQ(ReadBackBuffer(20, 20), Pixel(face[0], face[1], face[2], face[3])) << "face " << test.face;
    }
    Device().DeleteTexture(texture);
}

TEST_P(TextureUploadTest, FormatsWithoutADecoderUploadADefinedValue)
{
    // A compressed format the driver lacks and the engine has no decoder
    // for (ATC): decompressed, and the level holds zeros.
    std::vector<uint8_t> block(32, 0x5A);
    // The 32 bytes above cover 8x8 texels at four bits each. The capture has to start before the
    // upload to catch its message.
    ScopedLogCapture log;
    const TextureID texture = Upload(kTexFormatATC_RGB4, 8, 8, block);
    // Alpha is zero too, although the format has none, because the whole decoded level is zeros.
    EXPECT_EQ(Sampled(texture), Pixel(0, 0, 0, 0));
    EXPECT_GE(log.Count("ATC"), 1);
    Device().DeleteTexture(texture);
}

// An unknown format: OpenGL ES 2 falls back to RGBA32 (from a source it
// cannot read: zeros); OpenGL ES 3 refuses it with a message.
TEST_P(TextureUploadTest, AFormatWithoutAGLFormUploadsNothingReadable)
{
    std::vector<uint8_t> bytes(64, 0x77);
    ScopedLogCapture log;
    const TextureID texture = Device().CreateTextureID();
    // The bytes would be enough for 2x2 texels of RGBA32, which need 16, so it is the format value
    // 15 and not the size that is put to the test.
    Device().UploadTexture2D(texture, kTexDim2D, bytes.data(), static_cast<int>(bytes.size()), 2, 2, 15, 1, 0, 0, 0, 0);
    if (Version() == 3)
        EXPECT_EQ(log.Count("Format not supported: 15!"), 1);
    else
    {
        // The source bytes are 0x77, so data that had been read after all would show up as 119
        // instead of zero.
        Device().SetTextureParams(texture, kTexDim2D, kTexFilterNearest, kTexWrapClamp, 1, false, 0);
        EXPECT_EQ(Sampled(texture), Pixel(0, 0, 0, 0));
    }
    Device().DeleteTexture(texture);
}

TEST_P(TextureUploadTest, ThreeDimensionalTexturesOnlyOnTheSecondVersion)
{
    std::vector<uint8_t> voxels(2 * 2 * 2 * 4, 128);
    const TextureID texture = Device().CreateTextureID();
    ScopedLogCapture log;
    // Recording begins after the texture ID is created, so a count of zero on version 2 means that
    // the upload itself made no GL call.
    GLESRecorder recorder;
    Device().UploadTexture3D(texture, voxels.data(), static_cast<int>(voxels.size()), 2, 2, 2, kTexFormatRGBA32, 1, 0);
    if (Version() == 3)
    {
        const std::vector<GLESCall> uploads = recorder.Calls("glTexImage3D");
        // Fatal on failure, because the next check reads the first element.
        ASSERT_EQ(uploads.size(), 1u);
        EXPECT_EQ(uploads[0].Int(5), 2);  // depth
        EXPECT_EQ(log.Count("3D textures are not supported"), 0);
    }
    else
    {
        // Version 2 has to turn the request away before it touches GL, and says so exactly once.
        EXPECT_EQ(recorder.Count(), 0);
        EXPECT_EQ(log.Count("3D textures are not supported by OpenGLES!"), 1);
    }
    Device().DeleteTexture(texture);
}

TEST_P(TextureUploadTest, DeletedTexturesLeaveTheirUnits)
{
    const TextureID texture = CreateTexture(1, 1, {Pixel(9, 9, 9, 9)});
    // Makes the device remember this texture on unit 3. Deleting it has to clear that memory as
    // well.
    Device().SetTexture(kShaderFragment, 3, 3, texture, kTexDim2D, 0.0f);
    Device().DeleteTexture(texture);
    EXPECT_EQ(Device().GetNativeTexturePointer(texture), 0);
    // Created only after the deletion, so GL is free to hand out the same name again.
    const TextureID other = CreateTexture(1, 1, {Pixel(1, 2, 3, 4)});
    // A new texture that may reuse the GL name is bound again, not skipped.
    GLESRecorder recorder;
    Device().SetTexture(kShaderFragment, 3, 3, other, kTexDim2D, 0.0f);
    EXPECT_EQ(recorder.Count("glBindTexture"), 1);
    Device().DeleteTexture(other);
}

// Uploads, settings and grabs bind their texture on unit 0 and then call
// GL on whatever the active unit holds. With the texture already cached on
// unit 0 and another texture on the active unit 1, the work must still reach
// the named texture and leave the other one as it was.
class TwoUnitTest : public TextureUploadTest
{
protected:
    // A 2x2 texture whose left column is left and right column right.
    TextureID TwoColumns(const std::vector<uint8_t>& left, const std::vector<uint8_t>& right)
    {
        std::vector<uint8_t> bytes;
        for (int row = 0; row < 2; ++row)
        {
            bytes.insert(bytes.end(), left.begin(), left.end());
            bytes.insert(bytes.end(), right.begin(), right.end());
        }
        return Upload(kTexFormatRGBA32, 2, 2, bytes);
    }
    // Unit 1 is set last and so stays active, while unit 0 still holds the named texture. In the
    // opposite order a call on the active unit would hit the right texture by chance and the tests
    // would prove nothing.
    void BindBoth(TextureID onZero, TextureID onOne)
    {
        Device().SetTexture(kShaderFragment, 0, 0, onZero, kTexDim2D, INFINITY);
        Device().SetTexture(kShaderFragment, 1, 1, onOne, kTexDim2D, INFINITY);
    }
    // The texture drawn with u from 0 to 2, read at x 40 (u 1.25): the
    // right column when clamped, the left one when repeated.
    PixelRGBA SampledPastTheEdge(TextureID texture)
    {
        Device().Clear(kGfxClearColor, kTextureUploadBlack, 1.0f, 0);
        SetTextureStage(texture, CombinerDescriptor(kOpReplace, kSrcTexture, kSrcTexture),
                        CombinerDescriptor(kOpReplace, kSrcTexture, kSrcTexture), kTextureUploadBlack);
        // The last four arguments are the texture coordinates of two opposite corners, (0, 0) and
        // (2, 1), so the right half of the quad lies past the edge.
        DrawTexturedQuad(0.0f, 0.0f, 1.0f, 1.0f, kTextureUploadWhite, 0.0f, 0.0f, 2.0f, 1.0f);
        return ReadBackBuffer(40, 32);
    }
};

// Four colours that differ in at least one full channel, so each result tells which upload or
// which column it came from.
const std::vector<uint8_t> kRedTexel = {255, 0, 0, 255}, kGreenTexel = {0, 255, 0, 255},
                           kBlueTexel = {0, 0, 255, 255}, kYellowTexel = {255, 255, 0, 255};

TEST_P(TwoUnitTest, UploadsReachTheNamedTextureNotTheActiveUnits)
{
    const TextureID first = TwoColumns(kRedTexel, kRedTexel);
    const TextureID second = TwoColumns(kGreenTexel, kGreenTexel);
    // First is now cached on unit 0 and unit 1 is active, so an upload that skipped the bind
    // without switching units would change second.
    BindBoth(first, second);
    std::vector<uint8_t> blue;
    for (int i = 0; i < 4; ++i)
        blue.insert(blue.end(), kBlueTexel.begin(), kBlueTexel.end());
    Device().UploadTexture2D(first, kTexDim2D, blue.data(), static_cast<int>(blue.size()), 2, 2, kTexFormatRGBA32, 1,
                             0, 0, 0, 0);
    // If the upload had gone astray, first would still be red and second would be blue.
    EXPECT_EQ(Sampled(first), Pixel(0, 0, 255, 255));
    EXPECT_EQ(Sampled(second), Pixel(0, 255, 0, 255));

    // Sampled has bound both textures anew for drawing, so the starting position must be set up
    // again.
    BindBoth(first, second);
    // Replaces the single texel (1, 1) with four bytes. Each texel of the 2x2 texture covers 32
    // pixels, so pixel 48 shows the new one and pixel 10 an old one.
    Device().UploadTextureSubData2D(first, const_cast<uint8_t*>(kYellowTexel.data()), 4, 0, 1, 1, 1, 1,
                                    kTexFormatRGBA32, 0);
    EXPECT_EQ(Sampled(first, 48, 48), Pixel(255, 255, 0, 255));
    EXPECT_EQ(Sampled(first, 10, 10), Pixel(0, 0, 255, 255));
    EXPECT_EQ(Sampled(second, 48, 48), Pixel(0, 255, 0, 255));

    // A texture that never got a GL name has nothing to take a sub-image.
    BindBoth(first, second);
    // Only an ID is created here, with no upload behind it. If the sub-image were sent anyway, it
    // would turn texel (0, 0) of whichever texture is bound yellow, and that is the texel both
    // checks below read.
    const TextureID unnamed = Device().CreateTextureID();
    Device().UploadTextureSubData2D(unnamed, const_cast<uint8_t*>(kYellowTexel.data()), 4, 0, 0, 0, 1, 1,
                                    kTexFormatRGBA32, 0);
    EXPECT_EQ(Sampled(second, 10, 10), Pixel(0, 255, 0, 255));
    EXPECT_EQ(Sampled(first, 10, 10), Pixel(0, 0, 255, 255));
    Device().DeleteTexture(first);
    Device().DeleteTexture(second);
}

TEST_P(TwoUnitTest, SettingsReachTheNamedTextureNotTheActiveUnits)
{
    const TextureID first = TwoColumns(kRedTexel, kBlueTexel);
    const TextureID second = TwoColumns(kGreenTexel, kYellowTexel);
    // Establishes that clamping shows the right column, blue, before the change. Without it, the
    // red found later would not prove that the setting took effect.
    ASSERT_EQ(SampledPastTheEdge(first), Pixel(0, 0, 255, 255));
    BindBoth(first, second);
    Device().SetTextureParams(first, kTexDim2D, kTexFilterNearest, kTexWrapRepeat, 1, false, 0);
    // With repeat, 1.25 wraps to 0.25 and falls in the left column, red.
    EXPECT_EQ(SampledPastTheEdge(first), Pixel(255, 0, 0, 255));
    // Second was created clamped and must still show its right column, yellow; green would mean
    // that the new wrap mode had reached it.
    EXPECT_EQ(SampledPastTheEdge(second), Pixel(255, 255, 0, 255));
    Device().DeleteTexture(first);
    Device().DeleteTexture(second);
}

TEST_P(TwoUnitTest, GrabsReachTheNamedTextureNotTheActiveUnits)
{
    GfxDevice& device = Device();
    const TextureID grabbed = device.CreateTextureID();
    // The texture gets its 16x16 storage from the render surface and not from an upload, which
    // makes it a valid target for the grab.
    RenderSurfaceHandle color = device.CreateRenderColorSurface(grabbed, 16, 16, 1, 0, kTexDim2D, kRTFormatARGB32, 0);
    ASSERT_TRUE(color.IsValid());
    device.SetTextureParams(grabbed, kTexDim2D, kTexFilterNearest, kTexWrapClamp, 1, false, 0);
    const TextureID second = TwoColumns(kGreenTexel, kGreenTexel);
    const float red[4] = {1.0f, 0.0f, 0.0f, 1.0f};
    // Fills the back buffer with red, a colour that second does not contain, as the source of the
    // grab.
    DrawQuad(0.0f, 0.0f, 1.0f, 1.0f, red);
    BindBoth(grabbed, second);
    // Copies a 16x16 corner of the back buffer. Had the copy gone to the active unit, second would
    // now be red instead of green.
    device.GrabIntoRenderTexture(color, RenderSurfaceHandle(), 0, 0, 16, 16);
    EXPECT_EQ(Sampled(grabbed), Pixel(255, 0, 0, 255));
    EXPECT_EQ(Sampled(second), Pixel(0, 255, 0, 255));
    device.DestroyRenderSurface(color);
    device.DeleteTexture(second);
}

// Deriving from TextureUploadTest passes on its helpers but not its tests, so each of the two
// suites is instantiated separately, for versions 2 and 3.
INSTANTIATE_TEST_SUITE_P(Versions, TwoUnitTest, ::testing::Values(2, 3), GLESVersionName);

INSTANTIATE_TEST_SUITE_P(Versions, TextureUploadTest, ::testing::Values(2, 3), GLESVersionName);
} // namespace
}  // namespace file_Runtime_GfxDevice_opengles_TextureUploadTests
