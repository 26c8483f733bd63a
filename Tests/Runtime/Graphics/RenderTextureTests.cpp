// Render textures, the temporary-buffer pool and the built-in texture
// values without a device: descriptions and their refusals, awakening,
// the memory estimate, the stored form, the pool's reuse and collection,
// and the pixels of the generated textures.
#include <gtest/gtest.h>

#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Serialize/BlockMemoryCacheWriter.h"
#include "Runtime/Serialize/CachedWriter.h"
#include "Runtime/Serialize/MemoryCacherReadBlocks.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Tests/Runtime/Graphics/TextureTestSupport.h"
#include "Tests/Support/LogCapture.h"

namespace
{
// Adds to the object fixture a copy of the global caps, which tests change freely, and two helpers
// that turn a texture into stored words and back. The pool tests build on it as well.
class RenderTextureTest : public TextureObjectTest
{
protected:
    void SetUp() override
    {
        TextureObjectTest::SetUp();
        // Copied after the base set-up, so TearDown restores the caps as they stood when the test
        // body began.
        m_SavedCaps = gGraphicsCaps;
    }
    void TearDown() override
    {
        // The provider is static and would outlive the test. Left in place, it would give a camera
        // to the test that expects a request of -2 by -2 to return null.
        RenderBufferManager::SetCurrentCameraRectProvider(nullptr);
        gGraphicsCaps = m_SavedCaps;
        TextureObjectTest::TearDown();
    }

    // The stored form of a render texture as 32-bit words.
    static std::vector<int32_t> Words(RenderTexture& texture)
    {
        BlockMemoryCacheWriter memory(kMemTempAlloc);
        StreamedBinaryWrite<false> writer;
        writer.Init(kNoTransferInstructionFlags, BuildTargetSelection{});
        writer.GetCachedWriter().InitWrite(memory);
        texture.VirtualRedirectTransfer(writer);
        // Writing has to be completed before the length and the blocks are read, as the writer
        // works through a cache.
        writer.GetCachedWriter().CompleteWriting();
        std::vector<int32_t> words(memory.GetFileLength() / 4);
        MemoryCacherReadBlocks blocks(memory.GetCacheBlocks(), static_cast<int>(memory.GetFileLength()),
                                      BlockMemoryCacheWriter::kBlockSize);
        blocks.DirectRead(words.data(), 0, static_cast<uint32_t>(words.size() * 4));
        return words;
    }

    // The reverse of Words: puts the words into block memory and reads the texture from there. It
    // does not awaken the texture, so the caller still has to call AwakeFromLoad for the values to
    // be corrected.
    static void ReadWords(const std::vector<int32_t>& words, RenderTexture& texture)
    {
        BlockMemoryCacheWriter memory(kMemTempAlloc);
        CachedWriter writer;
        writer.InitWrite(memory);
        writer.Write(words.data(), static_cast<uint32_t>(words.size() * 4));
        writer.CompleteWriting();
        MemoryCacherReadBlocks blocks(memory.GetCacheBlocks(), static_cast<int>(memory.GetFileLength()),
                                      BlockMemoryCacheWriter::kBlockSize);
        StreamedBinaryRead<false> reader;
        reader.GetCachedReader().InitRead(blocks, 0, memory.GetFileLength(), kMemTempAlloc.label);
        texture.VirtualRedirectTransfer(reader);
        reader.GetCachedReader().End();
    }

    GraphicsCaps m_SavedCaps;
};

// Checks a new texture's defaults, then feeds edited stored words through loading to see which
// values AwakeFromLoad corrects.
TEST_F(RenderTextureTest, DefaultsAndAwakening)
{
    RenderTexture* texture = objects.New<RenderTexture>();
    EXPECT_EQ(texture->GetWidth(), 256);
    EXPECT_EQ(texture->GetDepthFormat(), kDepthFormat24);
    EXPECT_EQ(texture->GetWrapMode(), kTexWrapClamp);
    EXPECT_EQ(texture->CountMipmaps(), 1);
    EXPECT_FALSE(texture->ExtractImage(nullptr));
    // With mip maps supported, a false in the expectedMipmap column comes from the description
    // itself and not from the caps.
    gGraphicsCaps.renderTextureMipFlag = true;
    // Stored descriptions, as a file may hold them, then awoken.
    struct Case
    {
        int width, height, antiAliasing;
        RenderTextureFormat format;
        bool cube, mipmap;
        int wrap;
        int expectedWidth, expectedHeight, expectedAntiAliasing, expectedWrap;
        bool expectedMipmap;
    };
    // Row by row: sizes of 0 and -3 become 1; a sample count of 3 survives loading, although the
    // setter refuses it; 12 samples drop to 8, and the depth format also forces clamping and loses
    // its mip maps; a width of 100, not a power of two, forces clamping; a cube takes its height
    // from its width, so 32 by 8 becomes 32 by 32.
    const Case cases[] = {
        {0, -3, 0, kRTFormatARGB32, false, false, kTexWrapRepeat, 1, 1, 1, kTexWrapRepeat, false},
        {64, 64, 3, kRTFormatARGB32, false, true, kTexWrapRepeat, 64, 64, 3, kTexWrapRepeat, true},
        {64, 64, 12, kRTFormatDepth, false, true, kTexWrapRepeat, 64, 64, 8, kTexWrapClamp, false},
        {100, 64, 1, kRTFormatARGB32, false, false, kTexWrapRepeat, 100, 64, 1, kTexWrapClamp, false},
        {32, 8, 1, kRTFormatARGB32, true, false, kTexWrapRepeat, 32, 32, 1, kTexWrapRepeat, false},
    };
    for (const Case& test : cases)
    {
        RenderTexture* source = objects.New<RenderTexture>();
        // The dimension is not among the stored words, so the source and the texture read back are
        // each told it separately.
        source->SetDimension(test.cube ? kTexDimCUBE : kTexDim2D);
        // A new texture clamps, so the wrap mode is set here to let the rows show when awakening
        // changes it.
        source->GetSettings().m_WrapMode = test.wrap;
        std::vector<int32_t> words = Words(*source);
        // Editing the words goes round the setters, which is how values such as a sample count of
        // 3 or a negative height reach the loading code. Word 4, the depth format, keeps its
        // default.
        words[1] = test.width;
        words[2] = test.height;
        words[3] = test.antiAliasing;
        words[5] = test.format;
        // The flags are single bytes packed from the lowest up: mip map, generate mips, sRGB.
        // 0x0101 sets the first two, 0x0100 only generate mips.
        words[6] = test.mipmap ? 0x0101 : 0x0100;
        RenderTexture* read = objects.New<RenderTexture>();
        read->SetDimension(test.cube ? kTexDimCUBE : kTexDim2D);
        ReadWords(words, *read);
        read->AwakeFromLoad(kDidLoadFromDisk);
        EXPECT_EQ(read->GetWidth(), test.expectedWidth) << test.width;
        EXPECT_EQ(read->GetHeight(), test.expectedHeight) << test.width;
        EXPECT_EQ(read->GetAntiAliasing(), test.expectedAntiAliasing) << test.width;
        EXPECT_EQ(read->GetWrapMode(), test.expectedWrap) << test.width;
        EXPECT_EQ(read->GetMipMap(), test.expectedMipmap) << test.width;
        // The texel size has to follow the corrected width: a stored width of 0 gives 1, not a
        // division by zero.
        EXPECT_FLOAT_EQ(read->GetTexelSizeX(), 1.0f / test.expectedWidth);
    }
}

// A refused count is logged and leaves the old value of 1 in place, while 4 is accepted.
TEST_F(RenderTextureTest, AntiAliasingSetterRefusesOtherSampleCounts)
{
    RenderTexture* texture = objects.New<RenderTexture>();
    ScopedLogCapture log;
    texture->SetAntiAliasing(3);
    EXPECT_EQ(log.Count("Invalid antiAliasing value (must be 1, 2, 4 or 8)"), 1);
    EXPECT_EQ(texture->GetAntiAliasing(), 1);
    texture->SetAntiAliasing(4);
    EXPECT_EQ(texture->GetAntiAliasing(), 4);
}

// The same setter call is made three times: refused outside linear space, accepted inside it, and
// refused again once the format is half float.
TEST_F(RenderTextureTest, SRGBNeedsLinearSpaceAndAnLDRFormat)
{
    RenderTexture* texture = objects.New<RenderTexture>();
    texture->SetSRGBReadWrite(true);
    EXPECT_FALSE(texture->GetSRGBReadWrite());
    // Linear space lasts until the end of the test, so the last refusal can only come from the
    // format.
    ScopedLinearColorSpace linear(objects);
    texture->SetSRGBReadWrite(true);
    EXPECT_TRUE(texture->GetSRGBReadWrite());
    texture->SetColorFormat(kRTFormatARGBHalf);
    texture->SetSRGBReadWrite(true);
    EXPECT_FALSE(texture->GetSRGBReadWrite());
}

TEST_F(RenderTextureTest, ColorFormatDefaultsAndDepthFormatsTurnOffAnisotropy)
{
    RenderTexture* texture = objects.New<RenderTexture>();
    // Moving to half floats first shows that the default format is turned into ARGB32, rather than
    // being stored as it is or ignored.
    texture->SetColorFormat(kRTFormatARGBHalf);
    texture->SetColorFormat(kRTFormatDefault);
    EXPECT_EQ(texture->GetColorFormat(), kRTFormatARGB32);
    texture->SetColorFormat(kRTFormatShadowMap);
    EXPECT_EQ(texture->GetAnisoLevel(), 0);
    // Two separate refusals: first the caps lack mip maps, then the caps allow them but the
    // texture is a cube.
    gGraphicsCaps.renderTextureMipFlag = false;
    texture->SetMipMap(true);
    EXPECT_FALSE(texture->GetMipMap());
    gGraphicsCaps.renderTextureMipFlag = true;
    texture->SetDimension(kTexDimCUBE);
    texture->SetMipMap(true);
    EXPECT_FALSE(texture->GetMipMap());
}

TEST_F(RenderTextureTest, MemoryEstimates)
{
    gGraphicsCaps.renderTextureMipFlag = true;
    gGraphicsCaps.hasDepthTexture = true;
    gGraphicsCaps.hasNativeShadowMap = false;
    // 256 * 256 pixels at 4 bytes of colour and 4 bytes of 24-bit depth: 262144 + 262144.
    EXPECT_EQ(EstimateRenderTextureSize(256, 256, 1, kRTFormatARGB32, kDepthFormat24, kTexDim2D, false), 524288);
    // A full mip chain adds a third: 262144 * 4 / 3 is 349525 after rounding down.
    EXPECT_EQ(EstimateRenderTextureSize(256, 256, 1, kRTFormatARGB32, kDepthFormatNone, kTexDim2D, true), 349525);
    // The colour is counted for six faces but the depth buffer once: 12288 + 512 = 12800 bytes.
    EXPECT_EQ(EstimateRenderTextureSize(16, 16, 1, kRTFormatARGBHalf, kDepthFormat16, kTexDimCUBE, false),
              16 * 16 * 8 * 6 + 16 * 16 * 2);
    // One byte a pixel, multiplied by the third argument: 256 * 4 = 1024 bytes.
    EXPECT_EQ(EstimateRenderTextureSize(16, 16, 4, kRTFormatR8, kDepthFormatNone, kTexDim3D, false), 16 * 16 * 4);
    // Native depth targets count their depth buffer only.
    EXPECT_EQ(EstimateRenderTextureSize(16, 16, 1, kRTFormatDepth, kDepthFormat16, kTexDim2D, false), 512);
    // hasNativeShadowMap is off above, so a shadow map counts four bytes of colour a pixel on top
    // of its depth buffer: 1024 + 512.
    EXPECT_EQ(EstimateRenderTextureSize(16, 16, 1, kRTFormatShadowMap, kDepthFormat16, kTexDim2D, false),
              16 * 16 * 4 + 512);
    EXPECT_EQ(EstimateRenderTextureSize(16, 16, 1, 99, kDepthFormatNone, kTexDim2D, false), 0);
    RenderTexture* texture = objects.New<RenderTexture>();
    texture->SetDepthFormat(kDepthFormat24);
    texture->SetAntiAliasing(4);
    // The sample count multiplies colour and depth alike. The texture still has its default size
    // of 256 by 256, hence the 524288 from the first estimate.
    EXPECT_EQ(texture->GetRuntimeMemorySize(), 4 * 524288);
}

// Pins the word positions that the loading test overwrites by index. A field added or moved in the
// transfer has to be matched in both tests.
TEST_F(RenderTextureTest, StoredFormPutsTheDepthFormatBeforeTheColourFormat)
{
    RenderTexture* texture = objects.New<RenderTexture>();
    texture->SetWidth(64);
    texture->SetHeight(32);
    texture->SetAntiAliasing(2);
    texture->SetDepthFormat(kDepthFormat16);
    texture->SetColorFormat(kRTFormatRGB565);
    const std::vector<int32_t> words = Words(*texture);
    // Empty name, width, height, anti-aliasing, depth, colour, three flags
    // and padding, then the four sampler settings.
    ASSERT_EQ(words.size(), 1u + 5u + 1u + 4u);
    EXPECT_EQ(words[1], 64);
    EXPECT_EQ(words[2], 32);
    EXPECT_EQ(words[3], 2);
    EXPECT_EQ(words[4], kDepthFormat16);
    EXPECT_EQ(words[5], kRTFormatRGB565);
    EXPECT_EQ(words[6], 0x000100);  // no mip maps, generate mips, no sRGB
    // The sampler settings fill words 7 to 10, and the wrap mode is the last of them.
    EXPECT_EQ(words[10], kTexWrapClamp);
}

// Positions are relative to the count at the start, so textures that already exist do not matter.
// Awakening a again moves it behind b without adding a second entry, and destroying b closes the
// gap.
TEST_F(RenderTextureTest, TheListOfAwokenTexturesKeepsTheirOrder)
{
    const int before = RenderTexture::GetRenderTextureCount();
    RenderTexture* a = objects.New<RenderTexture>();
    RenderTexture* b = objects.New<RenderTexture>();
    EXPECT_EQ(RenderTexture::GetRenderTextureCount(), before + 2);
    a->AwakeFromLoad(kDefaultAwakeFromLoad);
    EXPECT_EQ(RenderTexture::GetRenderTextureAt(before + 1), a);
    EXPECT_EQ(RenderTexture::GetRenderTextureAt(before), b);
    DestroySingleObject(b);
    EXPECT_EQ(RenderTexture::GetRenderTextureCount(), before + 1);
    EXPECT_EQ(RenderTexture::GetRenderTextureAt(before), a);
}

class RenderBufferPoolTest : public RenderTextureTest
{
protected:
    // The pool is one global object. The tests expect names starting at TempBuffer 1, exact counts
    // and an exact frame number, so they hold only if it starts fresh each time.
    RenderBufferManager& Pool() { return GetRenderBufferManager(); }
    // Fixes the depth format to none and the colour space to linear, so a test spells out just the
    // parts of the request it varies.
    RenderTexture* Get(int width, int height, int antiAliasing = 1, uint32_t flags = 0,
                       RenderTextureFormat format = kRTFormatARGB32)
    {
        return Pool().GetTempBuffer(width, height, kDepthFormatNone, format, flags, kRTReadWriteLinear, antiAliasing);
    }
    static bool CameraRect(int rect[4])
    {
        rect[0] = rect[1] = 0;
        rect[2] = 960;
        rect[3] = 640;
        return true;
    }
};

TEST_F(RenderBufferPoolTest, ReleasedTexturesAreReusedForTheSameRequest)
{
    RenderTexture* first = Get(256, 256);
    ASSERT_NE(first, nullptr);
    EXPECT_STREQ(first->GetName(), "TempBuffer 1");
    EXPECT_EQ(first->GetHideFlags(), 4);
    Pool().ReleaseTempBuffer(first);
    // Changed while the texture lies in the free list, to show that the pool resets the sampler
    // settings when it hands the texture out again.
    first->SetFilterMode(kTexFilterTrilinear);
    EXPECT_EQ(Get(256, 256), first);
    EXPECT_EQ(first->GetFilterMode(), kTexFilterBilinear);
    EXPECT_EQ(first->GetAnisoLevel(), 0);
    // Another sample count is another request, so a new texture is made and the number in the name
    // goes up. The first was taken again above, which makes two taken and none free.
    RenderTexture* second = Get(256, 256, 2);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);
    EXPECT_STREQ(second->GetName(), "TempBuffer 2");
    EXPECT_EQ(Pool().GetTakenCount(), 2u);
    EXPECT_EQ(Pool().GetFreeCount(), 0u);
}

// The base texture stays free while each request differs from it in one part: height, depth
// surface flag, colour format, cube flag or depth format.
TEST_F(RenderBufferPoolTest, EveryPartOfTheKeyDecidesReuse)
{
    RenderTexture* base = Get(64, 64);
    Pool().ReleaseTempBuffer(base);
    EXPECT_NE(Get(64, 32), base);
    EXPECT_NE(Get(64, 64, 1, RenderBufferManager::kRBDepthSurfaceFlag), base);
    EXPECT_NE(Get(64, 64, 1, 0, kRTFormatARGBHalf), base);
    EXPECT_NE(Get(64, 64, 1, RenderBufferManager::kRBCubemap), base);
    EXPECT_NE(Pool().GetTempBuffer(64, 64, kDepthFormat16, kRTFormatARGB32, 0, kRTReadWriteLinear, 1), base);
    // Discarding contents is not part of the key: the base is reused and the flag becomes its
    // surface hint. This comes last because it takes the base out of the free list.
    EXPECT_EQ(Get(64, 64, 1, RenderBufferManager::kRBDiscardContents), base);
    EXPECT_TRUE(base->GetSurfaceHint());
}

TEST_F(RenderBufferPoolTest, ImpossibleRequestsGiveNull)
{
    // The cube refusals are, in turn, sides that differ, a side of 48 that is not a power of two,
    // and, further down, a size relative to the camera.
    EXPECT_EQ(Get(64, 32, 1, RenderBufferManager::kRBCubemap), nullptr);
    EXPECT_EQ(Get(48, 48, 1, RenderBufferManager::kRBCubemap), nullptr);
    EXPECT_EQ(Get(64, 64, 3), nullptr);
    EXPECT_EQ(Get(-2, -2), nullptr);  // no current camera
    EXPECT_EQ(Get(-2, 64, 1, RenderBufferManager::kRBCubemap), nullptr);
    // A valid cube request succeeds, so the nulls above are not a refusal of cubes as such.
    RenderTexture* cube = Get(64, 64, 1, RenderBufferManager::kRBCubemap);
    ASSERT_NE(cube, nullptr);
    EXPECT_EQ(cube->GetDimension(), kTexDimCUBE);
}

TEST_F(RenderBufferPoolTest, SizesRelativeToTheCurrentCamera)
{
    RenderBufferManager::SetCurrentCameraRectProvider(&CameraRect);
    // A negative size divides the camera's: 960 / 2 = 480 and 640 / 2 = 320.
    RenderTexture* half = Get(-2, -2);
    ASSERT_NE(half, nullptr);
    EXPECT_EQ(half->GetWidth(), 480);
    EXPECT_EQ(half->GetHeight(), 320);
    // A width of 0 takes the whole camera rectangle for both sides, and the height of 100 is
    // ignored.
    RenderTexture* whole = Get(0, 100);
    ASSERT_NE(whole, nullptr);
    EXPECT_EQ(whole->GetWidth(), 960);
    EXPECT_EQ(whole->GetHeight(), 640);
}

TEST_F(RenderBufferPoolTest, AFreeTextureLivesFifteenCollections)
{
    // Moves the frame counter to 10 first, so the test shows that age is counted from the release
    // and not from frame 0.
    for (int frame = 1; frame <= 10; ++frame)
        Pool().GarbageCollect(15);
    RenderTexture* texture = Get(32, 32);
    // The id is kept because the pointer must not be used once the pool has destroyed the texture.
    // Looking the id up gives null from then on.
    const int id = texture->GetInstanceID();
    Pool().ReleaseTempBuffer(texture);
    // Frames 11 to 25 are the fifteen collections the texture outlives. The next one, frame 26,
    // destroys it.
    for (int frame = 11; frame <= 25; ++frame)
    {
        Pool().GarbageCollect(15);
        ASSERT_NE(Object::IDToPointerNoThreadCheck(id), nullptr) << frame;
    }
    Pool().GarbageCollect(15);
    EXPECT_EQ(Object::IDToPointerNoThreadCheck(id), nullptr);
    EXPECT_EQ(Pool().GetCurrentFrame(), 26);
    EXPECT_EQ(Pool().GetFreeCount(), 0u);
}

TEST_F(RenderBufferPoolTest, CollectingWithZeroFramesDestroysEveryFreeTexture)
{
    RenderTexture* a = Get(32, 32);
    RenderTexture* b = Get(16, 16);
    RenderTexture* kept = Get(8, 8);
    const int idA = a->GetInstanceID(), idB = b->GetInstanceID();
    Pool().ReleaseTempBuffer(a);
    Pool().ReleaseTempBuffer(b);
    // Zero frames spares nothing in the free list, even textures released in the current frame.
    // The one still taken is left alone.
    Pool().GarbageCollect(0);
    EXPECT_EQ(Object::IDToPointerNoThreadCheck(idA), nullptr);
    EXPECT_EQ(Object::IDToPointerNoThreadCheck(idB), nullptr);
    EXPECT_EQ(Object::IDToPointerNoThreadCheck(kept->GetInstanceID()), kept);
    // A free texture destroyed from elsewhere is skipped and dropped.
    Pool().ReleaseTempBuffer(kept);
    // The pool still lists this texture as free when it is destroyed, so the next request of the
    // same size has to pass over the dead entry and make a new one.
    DestroySingleObject(kept);
    EXPECT_NE(Get(8, 8), nullptr);
    // The 8 by 8 texture from the last request is still taken here, so Cleanup has to empty the
    // taken list as well as the free one.
    Pool().Cleanup();
    EXPECT_EQ(Pool().GetTakenCount(), 0u);
    EXPECT_EQ(Pool().GetFreeCount(), 0u);
}

TEST_F(RenderBufferPoolTest, ReleasingAForeignTextureIsReported)
{
    RenderTexture* foreign = objects.New<RenderTexture>();
    ScopedLogCapture log;
    Pool().ReleaseTempBuffer(foreign);
    // Releasing null is silent: two releases leave one message in the log.
    Pool().ReleaseTempBuffer(nullptr);
    EXPECT_EQ(log.Count("Attempting to release RenderTexture that were not gotten as a temp buffer"), 1);
    // The foreign texture is not adopted, so a later request cannot be handed it.
    EXPECT_EQ(Pool().GetFreeCount(), 0u);
}

// Full at the centre, zero at a corner and in the middle of an edge. Halfway out the expected 191
// matches 1 - 0.5 * 0.5 = 0.75, times 255 and rounded down.
TEST(BuiltinTexturePixelsTest, HaloFallsOffFromTheCentre)
{
    EXPECT_EQ(builtintex::HaloValue(32, 32, 64, 64), 255);
    EXPECT_EQ(builtintex::HaloValue(0, 0, 64, 64), 0);
    EXPECT_EQ(builtintex::HaloValue(32, 0, 64, 64), 0);
    EXPECT_EQ(builtintex::HaloValue(48, 32, 64, 64), 191);
}

// The samples fit 1 / (1 + 25x): x = 0.5 gives 1 / 13.5, which is 4854 of 65535 or 19 of 255, and
// 0.64 gives 1 / 17. At 1023 / 1024 that formula alone would give about 0.038, yet 7 of 65535 is
// expected, so the curve also has to fade to zero towards the end. Past 1 it stays at zero.
TEST(BuiltinTexturePixelsTest, AttenuationCurve)
{
    const struct
    {
        int x;
        int sixteenBit, eightBit;
    } cases[] = {{0, 65535, 255}, {512, 4854, 19}, {1023, 7, 0}};
    for (const auto& test : cases)
    {
        const float a = builtintex::AttenuateNormalized(test.x / 1024.0f);
        EXPECT_EQ(static_cast<int>(a * 65535.0f + 0.5f), test.sixteenBit) << test.x;
        EXPECT_EQ(static_cast<int>(a * 255.0f + 0.5f), test.eightBit) << test.x;
    }
    EXPECT_FLOAT_EQ(builtintex::AttenuateNormalized(1.5f), 0.0f);
    EXPECT_NEAR(builtintex::AttenuateNormalized(0.64f), 1.0f / 17.0f, 1e-6f);
}

TEST(BuiltinTexturePixelsTest, RandomRotationStartsFromTheGeneratorsFirstStep)
{
    uint8_t pixels[16 * 16 * 4];
    builtintex::RandomRotationPixels(pixels);
    // First step from (0, 1, 1812433254, 1900727103): t = 0, the new word
    // is w ^ (w >> 19).
    const uint32_t w = 1900727103u;
    // In a xorshift generator the first state word feeds t. As that word is 0 here, t drops out
    // and the last word alone gives the result.
    const uint32_t first = w ^ (w >> 19);
    // The low 23 bits are scaled to the range 0 to 1 and then to a full turn in radians.
    const float angle = static_cast<float>(first & 0x7FFFFF) * 1.1920930376163597e-07f * 6.2831855f;
    // Rounds to the nearest byte. Sines and cosines are first moved from -1..1 to 0..1, so a value
    // of 0 is stored as 128.
    const auto byte = [](float v) { return static_cast<uint8_t>(std::max(0.0f, v) * 255.0f + 0.5f); };
    EXPECT_EQ(pixels[0], byte(std::cos(angle) * 0.5f + 0.5f));
    EXPECT_EQ(pixels[1], byte(-std::sin(angle) * 0.5f + 0.5f));
    EXPECT_EQ(pixels[2], byte(std::sin(angle) * 0.5f + 0.5f));
    EXPECT_EQ(pixels[3], pixels[0]);
    // Every pixel is a rotation: the first and last bytes agree.
    for (int i = 0; i < 256; ++i)
        EXPECT_EQ(pixels[i * 4], pixels[i * 4 + 3]);
}

// Slice 0 is all clear and slice 15 all set. Slices 1 and 3 set one and three pixels, but slice 14
// already sets fifteen, so the number of set pixels is not always the slice index.
TEST(BuiltinTexturePixelsTest, DitherSlicesFillInMaskOrder)
{
    uint8_t slice[16];
    builtintex::DitherMaskSlice(0, slice);
    EXPECT_TRUE(std::all_of(slice, slice + 16, [](uint8_t v) { return v == 0; }));
    builtintex::DitherMaskSlice(15, slice);
    EXPECT_TRUE(std::all_of(slice, slice + 16, [](uint8_t v) { return v == 255; }));
    builtintex::DitherMaskSlice(1, slice);
    EXPECT_EQ(std::count(slice, slice + 16, 255), 1);  // mask value 0 only
    EXPECT_EQ(slice[0], 255);
    builtintex::DitherMaskSlice(14, slice);
    EXPECT_EQ(slice[0], 0);
    EXPECT_EQ(std::count(slice, slice + 16, 0), 1);
    builtintex::DitherMaskSlice(3, slice);
    EXPECT_EQ(std::count(slice, slice + 16, 255), 3);  // values 0, 1, 2
}

// Adds nothing to the object fixture but a suite name of its own. The pixel tests above need no
// objects and use plain TEST.
class BuiltinTextureTest : public TextureObjectTest
{
};

TEST_F(BuiltinTextureTest, GeneratedOnceWithTheirPixels)
{
    builtintex::GenerateBuiltinTextures();
    Texture2D* white = builtintex::GetWhiteTexture();
    ASSERT_NE(white, nullptr);
    EXPECT_EQ(white->GetHideFlags(), 13);
    EXPECT_EQ(white->GetAnisoLevel(), 0);
    EXPECT_EQ(white->GetRawImageData()[0], 255);
    Texture2D* halo = builtintex::GetHaloTexture();
    EXPECT_EQ(halo->GetTextureFormat(), kTexFormatAlpha8);
    // Row 32, column 32 of a 64 wide texture with one byte a pixel: the centre, where HaloValue
    // gives 255.
    EXPECT_EQ(halo->GetRawImageData()[32 * 64 + 32], 255);
    EXPECT_EQ(halo->GetWrapMode(), kTexWrapClamp);
    Texture2D* attenuation = builtintex::GetAttenuationTexture();
    EXPECT_EQ(attenuation->GetDataWidth(), 1024);
    std::vector<Object*> textures;
    // The number of textures is taken before and after a second call, which must create nothing.
    Object::FindObjectsOfType(Texture::kClassID, &textures, false);
    builtintex::GenerateBuiltinTextures();
    std::vector<Object*> again;
    Object::FindObjectsOfType(Texture::kClassID, &again, false);
    EXPECT_EQ(again.size(), textures.size());
    // The grayscale ramp's pixel (200, 1) holds 200 in every byte.
    std::vector<Object*> all;
    Object::FindObjectsOfType(Texture2D::kClassID, &all, false);
    // The ramp is looked up by its size of 256 by 2. Without this flag the test would pass
    // unnoticed if no such texture existed.
    bool foundRamp = false;
    for (Object* object : all)
    {
        Texture2D* texture = static_cast<Texture2D*>(object);
        if (texture->GetDataWidth() == 256 && texture->GetDataHeight() == 2)
        {
            foundRamp = true;
            // Row 1, column 200 at four bytes a pixel: byte offset 456 * 4 = 1824.
            const uint8_t* p = texture->GetRawImageData() + (1 * 256 + 200) * 4;
            EXPECT_EQ(p[0], 200);
            EXPECT_EQ(p[3], 200);
        }
    }
    EXPECT_TRUE(foundRamp);
    // After the release the getter must give null rather than a pointer to a destroyed texture.
    builtintex::ReleaseBuiltinTextures();
    EXPECT_EQ(builtintex::GetWhiteTexture(), nullptr);
}
} // namespace
