// Sprites without a device: bounds, texture coordinates, padding and UV
// queries, the stored form and its refusal, the tint sent to the device,
// batching runs, outlines through a recording outline generator, and 2D
// polygons.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/Graphics/SpriteOutline.h"
#include "Runtime/Graphics/SpriteRendering.h"
#include "Runtime/Math/ColorSpaceConversion.h"
#include "Runtime/Serialize/CachedReader.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Utilities/File.h"
#include "Tests/Runtime/Graphics/TextureTestSupport.h"
#include "Tests/Support/LogCapture.h"

namespace
{
// Builds sprites and textures in memory, fills their render data by hand and compares what the
// sprite code derives with numbers worked out from the inputs. The fixture takes its objects from
// the base class and turns sprites into stored bytes and back. Outline tests derive from it and
// install a fake generator through a process-wide factory; the fake leaves its input in static
// members, which the tests read after the call. The device capabilities are global too, so the
// test that changes them puts the old value back.
class SpriteTest : public TextureObjectTest
{
protected:
    // Other properties keep their defaults, and the numbers below rely on them: 100 pixels per
    // unit, and an offset of zero that puts the pivot in the middle of the rectangle.
    Sprite* NewSprite(float width, float height)
    {
        Sprite* sprite = objects.New<Sprite>();
        sprite->SetRect(Rectf(0, 0, width, height));
        return sprite;
    }

    static std::vector<uint8_t> Write(Sprite& sprite) { return WriteStoredObject(sprite); }
    static void Read(const std::vector<uint8_t>& bytes, Sprite& sprite) { ReadStoredObject(bytes, sprite); }
};

// Bounds are in units. At 100 pixels per unit the 200 x 100 rectangle has half sizes 1 and 0.5,
// and the offset of (10, 20) pixels moves the centre the opposite way, to (-0.1, -0.2).
TEST_F(SpriteTest, BoundsAroundThePivot)
{
    Sprite* sprite = NewSprite(200, 100);
    sprite->SetOffset(Vector2f(10, 20));
    const AABB bounds = sprite->GetBounds();
    EXPECT_FLOAT_EQ(bounds.m_Center.x, -0.1f);
    EXPECT_FLOAT_EQ(bounds.m_Center.y, -0.2f);
    EXPECT_FLOAT_EQ(bounds.m_Center.z, 0.0f);
    EXPECT_FLOAT_EQ(bounds.m_Extent.x, 1.0f);
    EXPECT_FLOAT_EQ(bounds.m_Extent.y, 0.5f);
    EXPECT_FLOAT_EQ(bounds.m_Extent.z, 0.1f);
    EXPECT_FLOAT_EQ(sprite->GetBounds(Vector2f(1, 0)).m_Center.x, 0.9f);
}

// The transform holds scale and offset in texture pixels, first across and then up. Position times
// scale plus offset, divided by the texture size, gives the coordinate: (0.5 * 100 + 64) / 256 =
// 0.4453125 and (-0.25 * 100 + 32) / 128 = 0.0546875.
TEST_F(SpriteTest, TextureCoordinatesFromTheStoredTransform)
{
    Texture2D* texture = NewTexture(256, 128, kTexFormatRGBA32);
    Sprite* sprite = NewSprite(10, 10);
    SpriteRenderData& data = sprite->GetRenderDataForPlayMode();
    data.texture = texture;
    data.uvTransform = Vector4f(100, 64, 100, 32);
    data.settingsRaw = SpriteRenderData::kUVsFromTransform;
    SpriteVertex vertex = {{0.5f, -0.25f, 0.0f}, {0.0f, 0.0f}};
    data.vertices = {vertex};
    data.uvsDirty = true;
    sprite->AwakeFromLoad(kDidLoadFromDisk);
    EXPECT_FLOAT_EQ(data.vertices[0].uv[0], 0.4453125f);
    EXPECT_FLOAT_EQ(data.vertices[0].uv[1], 0.0546875f);
    EXPECT_FALSE(data.uvsDirty);
}

// The dirty flag may go only when the coordinates are final. With the transform bit and no texture
// there is no size to divide by, so old coordinates and flag both stay; without the bit the
// existing coordinates are final and just the flag is cleared.
TEST_F(SpriteTest, CoordinatesWaitForTheTextureAndStayWithoutTheTransformBit)
{
    Sprite* sprite = NewSprite(10, 10);
    SpriteRenderData& data = sprite->GetRenderDataForPlayMode();
    data.settingsRaw = SpriteRenderData::kUVsFromTransform;
    data.vertices = {SpriteVertex{{1, 1, 0}, {0.25f, 0.75f}}};
    data.uvsDirty = true;
    data.CalculateUVs();
    EXPECT_TRUE(data.uvsDirty);
    EXPECT_FLOAT_EQ(data.vertices[0].uv[0], 0.25f);
    data.settingsRaw = 0;
    data.CalculateUVs();
    EXPECT_FALSE(data.uvsDirty);
    EXPECT_FLOAT_EQ(data.vertices[0].uv[1], 0.75f);
    // A reference to something that is not a texture resolves to nothing.
    data.texture = PPtr<Texture2D>(sprite->GetInstanceID());
    data.settingsRaw = SpriteRenderData::kUVsFromTransform;
    data.uvsDirty = true;
    data.CalculateUVs();
    EXPECT_TRUE(data.uvsDirty);
    Sprite::ReloadAll();
    EXPECT_TRUE(data.uvsDirty);
}

// The 100 x 50 texture takes up 128 x 64 on such a device, and the coordinates must be relative to
// that: 64 / 128 and 32 / 64 are both 0.5, while the original size would give 0.64.
TEST_F(SpriteTest, NonPowerOfTwoTexturesTheDeviceRefusesUseTheirDeviceSize)
{
    const int saved = gGraphicsCaps.npotSupport;
    // The global is lowered twice, for creating the texture and for the calculation, and is put
    // back each time before the checks, so later tests do not inherit the lowered value.
    gGraphicsCaps.npotSupport = 0;
    Texture2D* texture = NewTexture(100, 50, kTexFormatRGBA32);
    gGraphicsCaps.npotSupport = saved;
    Sprite* sprite = NewSprite(10, 10);
    SpriteRenderData& data = sprite->GetRenderDataForPlayMode();
    data.texture = texture;
    data.settingsRaw = SpriteRenderData::kUVsFromTransform;
    data.vertices = {SpriteVertex{{1, 1, 0}, {0, 0}}};
    data.uvTransform = Vector4f(64, 0, 32, 0);
    data.uvsDirty = true;
    gGraphicsCaps.npotSupport = 0;
    data.CalculateUVs();
    gGraphicsCaps.npotSupport = saved;
    EXPECT_FLOAT_EQ(data.vertices[0].uv[0], 0.5f);
    EXPECT_FLOAT_EQ(data.vertices[0].uv[1], 0.5f);
}

// Padding is what the trimmed texture rectangle leaves out of the sprite rectangle, as left,
// bottom, right and top: 40 - 30 - 2 = 8 on the right and 50 - 40 - 3 = 7 on top.
TEST_F(SpriteTest, PaddingAndUVRectangles)
{
    Texture2D* texture = NewTexture(128, 256, kTexFormatRGBA32);
    Sprite* sprite = NewSprite(40, 50);
    SpriteRenderData& data = sprite->GetRenderDataForPlayMode();
    // With no texture to divide by, the queries fall back to the range from 0 to 1.
    EXPECT_FLOAT_EQ(sprite->GetOuterUVs().z, 1.0f);
    EXPECT_FLOAT_EQ(sprite->GetInnerUVs().x, 0.0f);
    data.textureRect = Rectf(10, 20, 30, 40);
    data.textureRectOffset = Vector2f(2, 3);
    const Vector4f padding = sprite->GetPadding();
    EXPECT_FLOAT_EQ(padding.x, 2);
    EXPECT_FLOAT_EQ(padding.y, 3);
    EXPECT_FLOAT_EQ(padding.z, 8);
    EXPECT_FLOAT_EQ(padding.w, 7);
    data.texture = texture;
    const Vector4f outer = sprite->GetOuterUVs();
    EXPECT_FLOAT_EQ(outer.x, 10 / 128.0f);
    EXPECT_FLOAT_EQ(outer.y, 20 / 256.0f);
    EXPECT_FLOAT_EQ(outer.z, 40 / 128.0f);
    EXPECT_FLOAT_EQ(outer.w, 60 / 256.0f);
    // The border counts from the untrimmed sprite edge, so the padding on that side comes off
    // first: the left border of 5 lies 5 - 2 = 3 pixels inside the trimmed rectangle, at 13, and
    // the right one 9 - 8 = 1 pixel inside, at 39.
    sprite->SetBorder(Vector4f(5, 6, 9, 10));
    const Vector4f inner = sprite->GetInnerUVs();
    EXPECT_FLOAT_EQ(inner.x, (10 + 5 - 2) / 128.0f);
    EXPECT_FLOAT_EQ(inner.y, (20 + 6 - 3) / 256.0f);
    EXPECT_FLOAT_EQ(inner.z, (40 - (9 - 8)) / 128.0f);
    EXPECT_FLOAT_EQ(inner.w, (60 - (10 - 7)) / 256.0f);
    EXPECT_FLOAT_EQ(sprite->GetMinSize().x, 14);
    Rectf rect;
    ASSERT_TRUE(sprite->GetTextureRect(rect));
    EXPECT_EQ(rect, Rectf(10, 20, 30, 40));
    // A packed sprite has a texture rectangle to give only if it was packed as a rectangle, so
    // callers have to check the result before they use rect.
    data.settingsRaw = SpriteRenderData::kPacked;
    EXPECT_FALSE(sprite->GetTextureRect(rect));
    data.settingsRaw = SpriteRenderData::kPacked | SpriteRenderData::kPackingRectangle;
    EXPECT_TRUE(sprite->GetTextureRect(rect));
}

// Comparing a second write with the first covers the fields that are not checked one by one. The
// refused load goes into a target that already holds good data, so the empty arrays at the end
// show that a refusal clears the old geometry.
TEST_F(SpriteTest, StoredSpriteRoundTripsAndBadIndicesAreRefused)
{
    Texture2D* texture = NewTexture(4, 4, kTexFormatRGBA32);
    Sprite* source = NewSprite(32, 16);
    source->SetName("Horse");
    source->SetOffset(Vector2f(1.5f, -2));
    source->SetBorder(Vector4f(1, 2, 3, 4));
    source->SetPixelsToUnits(64);
    source->SetExtrude(3);
    SpriteRenderData& data = source->GetRenderDataForPlayMode();
    data.texture = texture;
    // The coordinates of 9 are not stored: a vertex in the file is its three position floats, 12
    // bytes. That is why the loaded sprite must come back with its dirty flag set.
    data.vertices = {SpriteVertex{{0, 0, 0}, {9, 9}}, SpriteVertex{{1, 0, 0}, {9, 9}}, SpriteVertex{{0, 1, 0.5f}, {9, 9}}};
    data.indices = {0, 1, 2};
    data.textureRect = Rectf(1, 2, 3, 4);
    data.textureRectOffset = Vector2f(5, 6);
    data.settingsRaw = 0x41;
    data.uvTransform = Vector4f(7, 8, 9, 10);
    const std::vector<uint8_t> bytes = Write(*source);
    Sprite* target = objects.New<Sprite>();
    Read(bytes, *target);
    const SpriteRenderData& read = target->GetRenderDataForPlayMode();
    EXPECT_STREQ(target->GetName(), "Horse");
    EXPECT_EQ(target->GetRect(), Rectf(0, 0, 32, 16));
    EXPECT_FLOAT_EQ(target->GetOffset().x, 1.5f);
    EXPECT_FLOAT_EQ(target->GetBorder().w, 4);
    EXPECT_FLOAT_EQ(target->GetPixelsToUnits(), 64);
    EXPECT_EQ(target->GetExtrude(), 3u);
    EXPECT_EQ(read.texture.GetInstanceID(), texture->GetInstanceID());
    ASSERT_EQ(read.vertices.size(), 3u);
    EXPECT_FLOAT_EQ(read.vertices[2].pos[2], 0.5f);
    EXPECT_EQ(read.indices, (std::vector<uint16_t>{0, 1, 2}));
    EXPECT_EQ(read.textureRect, Rectf(1, 2, 3, 4));
    EXPECT_FLOAT_EQ(read.textureRectOffset.y, 6);
    EXPECT_EQ(read.settingsRaw, 0x41u);
    EXPECT_FLOAT_EQ(read.uvTransform.w, 10);
    EXPECT_TRUE(read.uvsDirty);
    EXPECT_EQ(Write(*target), bytes);

    data.indices = {0, 1, 3};
    const std::vector<uint8_t> bad = Write(*source);
    ScopedLogCapture log;
    Read(bad, *target);
    EXPECT_EQ(log.Count("Sprite 'Horse' is refused: its triangles name vertex 3 of 3"), 1);
    EXPECT_TRUE(target->GetRenderDataForPlayMode().vertices.empty());
    EXPECT_TRUE(target->GetRenderDataForPlayMode().indices.empty());
}

// A file whose sprite vertices lie in its resource image: the image holds
// whole in-memory vertices, and a sprite without the transform bit keeps
// the texture coordinates it finds there.
TEST_F(SpriteTest, VerticesFromAResourceImageKeepTheirTextureCoordinates)
{
    // Three vertices of five floats each, position first and then coordinates.
    const float image[15] = {1234.5f, 2, 3, 0.25f, 0.75f, 4, 5, 6, 0.5f, 0.125f, 7, 8, 9, 1, 0};
    const std::string path = ::testing::TempDir() + "sprite_resource_image_" + std::to_string(getpid());
    ASSERT_TRUE(WriteBytesToFile(image, sizeof(image), path));
    ResourceImage resource(path, false);
    unlink(path.c_str());
    ResourceImageGroup group;
    group.resourceImages[0] = &resource;

    Sprite* source = NewSprite(8, 8);
    SpriteRenderData& data = source->GetRenderDataForPlayMode();
    // The x of the first vertex is an unusual number so that it can be found in the stored bytes.
    // The coordinates are zero here, so the values checked at the end must come from the image.
    data.vertices = {SpriteVertex{{1234.5f, 0, 0}, {0, 0}}, SpriteVertex{{0, 0, 0}, {0, 0}},
                     SpriteVertex{{0, 0, 0}, {0, 0}}};
    data.indices = {0, 1, 2};
    std::vector<uint8_t> bytes = Write(*source);
    // In the file the vertex array becomes its count and its offset in
    // the image.
    const int32_t count = 3;
    const float marker = 1234.5f;
    // The pattern is the count followed by the first position. The count alone could also match
    // the index array, which has three entries too.
    std::vector<uint8_t> stored(8);
    std::memcpy(stored.data(), &count, 4);
    std::memcpy(stored.data() + 4, &marker, 4);
    const auto at = std::search(bytes.begin(), bytes.end(), stored.begin(), stored.end());
    ASSERT_NE(at, bytes.end());
    const int32_t offset = 0;
    // Turns the inline array into a reference: the first float becomes offset 0, and the other 32
    // of the 36 inline bytes are removed so that the next field follows directly.
    std::memcpy(&*at + 4, &offset, 4);
    bytes.erase(at + 8, at + 4 + 3 * 12);

    Sprite* target = objects.New<Sprite>();
    ReadStoredObject(bytes, *target, &group);
    target->AwakeFromLoad(kDidLoadFromDisk);

    const SpriteRenderData& read = target->GetRenderDataForPlayMode();
    ASSERT_EQ(read.vertices.size(), 3u);
    EXPECT_EQ(read.indices, (std::vector<uint16_t>{0, 1, 2}));
    EXPECT_FLOAT_EQ(read.vertices[1].pos[1], 5);
    EXPECT_FLOAT_EQ(read.vertices[0].uv[0], 0.25f);
    EXPECT_FLOAT_EQ(read.vertices[0].uv[1], 0.75f);
    EXPECT_FLOAT_EQ(read.vertices[1].uv[1], 0.125f);
    EXPECT_FLOAT_EQ(read.vertices[2].uv[0], 1);
    EXPECT_FALSE(read.uvsDirty);
}

// One-frame renderers drawing a sprite are told when it is destroyed, in
// the order they joined; one that left is not.
TEST_F(SpriteTest, ADestroyedSpriteTellsItsIntermediateUsers)
{
    struct User
    {
        std::vector<std::string>* log;
        const char* name;
    };
    std::vector<std::string> log;
    User first{&log, "first"}, left{&log, "left"}, second{&log, "second"};
    // The lambda captures nothing, so it reaches the log through the user pointer. The users must
    // outlive the sprite, which calls back while it is being destroyed.
    const auto callback = [](void* user, int kind) {
        User& self = *static_cast<User*>(user);
        self.log->push_back(std::string(self.name) + " " + std::to_string(kind));
    };
    Sprite* sprite = NewSprite(10, 10);
    sprite->AddIntermediateUser(&first, callback);
    sprite->AddIntermediateUser(&left, callback);
    sprite->AddIntermediateUser(&second, callback);
    sprite->RemoveIntermediateUser(&left);
    DestroySingleObject(sprite);
    EXPECT_EQ(log, (std::vector<std::string>{"first 0", "second 0"}));
}

// In linear space the colour channels are converted from sRGB before they become bytes, and alpha
// is not: 0.5 becomes about 0.214, which times 255 is 55, while alpha stays 128.
TEST_F(SpriteTest, TintReachesTheDeviceLinearisedInLinearSpace)
{
    const ColorRGBAf half(0.5f, 0.5f, 0.5f, 0.5f);
    EXPECT_EQ(SpriteTintToDevice(half), ColorRGBA32(128, 128, 128, 128));
    ScopedLinearColorSpace linear(objects);
    ASSERT_EQ(GetActiveColorSpace(), 1);
    EXPECT_EQ(SpriteTintToDevice(half), ColorRGBA32(55, 55, 55, 128));
    // Input above 1 is held at 255. Near black the curve is a division by 12.92 and the byte is
    // rounded: 0.02 gives 0.39 and so 0, 0.04 gives 0.79 and so 1.
    EXPECT_EQ(SpriteTintToDevice(ColorRGBAf(1.5f, 0.02f, 0, 1)), ColorRGBA32(255, 0, 0, 255));
    EXPECT_EQ(SpriteTintToDevice(ColorRGBAf(0.04f, 0, 0, 1)).r, 1);
}

// Bits 0, 2 and 3 are set even without bindings. A bound normal adds bit 1 and a bound tangent bit
// 5, here although the tangent goes to a texture coordinate component; binding the second texture
// coordinate adds nothing.
TEST_F(SpriteTest, OnlyNormalAndTangentFollowThePass)
{
    ChannelAssigns channels;
    EXPECT_EQ(CalculateSpriteChannelMask(channels), 0b001101u);
    channels.Bind(kShaderChannelNormal, kVertexCompNormal);
    channels.Bind(kShaderChannelTexCoord1, kVertexCompTexCoord1);
    EXPECT_EQ(CalculateSpriteChannelMask(channels), 0b001111u);
    channels.Bind(kShaderChannelTangent, kVertexCompTexCoord2);
    EXPECT_EQ(CalculateSpriteChannelMask(channels), 0b101111u);
}

// An outline generator that records what it is given and returns a square
// path, a triangle and bounds.
class RecordingOutlineGenerator : public SpriteOutlineGenerator
{
public:
    // Static, because the outline code makes its own generator through the factory and the tests
    // never hold that instance. The values are those of the latest MakeShape call and are not
    // reset between tests.
    static inline std::vector<ColorRGBA32> pixels;
    static inline int width = 0, height = 0;
    static inline float hullTolerance = 0;
    static inline unsigned extrude = 0;
    static inline int mode = 0;

    void MakeShape(const ColorRGBA32* block, int w, int h, float tolerance, uint8_t, bool, unsigned e, float,
                   int m) override
    {
        pixels.assign(block, block + static_cast<size_t>(w) * h);
        width = w;
        height = h;
        hullTolerance = tolerance;
        extrude = e;
        mode = m;
    }
    int GetPathCount() const override { return 1; }
    // The points are in block pixels. (32, 32) is the centre of a 64 x 64 block, so there it has
    // to come out as the pivot, (0, 0).
    std::vector<Vector2f> GetOptimizedPath(int) const override
    {
        return {Vector2f(32, 32), Vector2f(64, 32), Vector2f(64, 64)};
    }
    bool Decompose(std::vector<Vector2f>& points, std::vector<int>& indices) override
    {
        points = {Vector2f(32, 32), Vector2f(64, 32), Vector2f(64, 64)};
        indices = {0, 1, 2};
        return true;
    }
    bool FindBounds(Rectf& bounds) const override
    {
        bounds = Rectf(1, 2, 3, 4);
        return true;
    }
    static std::unique_ptr<SpriteOutlineGenerator> Make() { return std::make_unique<RecordingOutlineGenerator>(); }
};

// The factory is global, so it is taken out again after each test; the plain sprite tests must not
// find the fake installed.
class SpriteOutlineTest : public SpriteTest
{
protected:
    void SetUp() override
    {
        SpriteTest::SetUp();
        SetSpriteOutlineGeneratorFactory(&RecordingOutlineGenerator::Make);
    }
    void TearDown() override
    {
        SetSpriteOutlineGeneratorFactory(nullptr);
        SpriteTest::TearDown();
    }
};

// The block is the rectangle grown to whole pixels: 10.5 to 40.5 becomes 10 to 41, with the upper
// bound exclusive. In the second call the top edge at 70 is cut to the texture height, while the
// left edge stays at -2.
TEST_F(SpriteOutlineTest, PixelBlockOfARectangle)
{
    int minX, minY, maxX, maxY;
    EXPECT_FALSE(GetSpriteMeshRectPixelBounds(64, 64, Rectf(10.5f, 20, 30, 40), minX, minY, maxX, maxY));
    EXPECT_EQ(minX, 10);
    EXPECT_EQ(minY, 20);
    EXPECT_EQ(maxX, 41);
    EXPECT_EQ(maxY, 60);
    EXPECT_TRUE(GetSpriteMeshRectPixelBounds(64, 64, Rectf(-2, 0, 10, 70), minX, minY, maxX, maxY));
    EXPECT_EQ(minX, -2);
    EXPECT_EQ(maxY, 64);
}

// Tolerance is 1 minus the detail, so 0.25 gives 0.75, and 2 is held at 1 and gives 0. A detail of
// -1 comes back unchanged instead of becoming 2. Extrude is held between 1 and 32.
TEST_F(SpriteOutlineTest, DetailAndExtrudeAsTheGeneratorTakesThem)
{
    EXPECT_FLOAT_EQ(HullToleranceForDetail(0.25f), 0.75f);
    EXPECT_FLOAT_EQ(HullToleranceForDetail(2.0f), 0.0f);
    EXPECT_FLOAT_EQ(HullToleranceForDetail(-1.0f), -1.0f);
    EXPECT_EQ(ClampOutlineExtrude(0), 1u);
    EXPECT_EQ(ClampOutlineExtrude(40), 32u);
    EXPECT_EQ(ClampOutlineExtrude(7), 7u);
}

TEST_F(SpriteOutlineTest, PathsAreInUnitsAroundThePivot)
{
    // A 64x64 texture whose pixel (x, y) has alpha x; the sprite is the
    // whole texture at 100 pixels per unit.
    std::vector<uint8_t> bytes;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            bytes.insert(bytes.end(), {0, 0, 0, static_cast<uint8_t>(x)});
    Texture2D* texture = NewTexture(64, 64, kTexFormatRGBA32, false, bytes);
    Sprite* sprite = NewSprite(64, 64);
    sprite->GetRenderDataForPlayMode().texture = texture;
    std::vector<std::vector<Vector2f>> paths;
    GenerateSpriteOutline(*sprite, 0.25f, 0, true, paths, -1);
    EXPECT_EQ(RecordingOutlineGenerator::width, 64);
    EXPECT_FLOAT_EQ(RecordingOutlineGenerator::hullTolerance, 0.75f);
    EXPECT_EQ(RecordingOutlineGenerator::extrude, 1u);
    EXPECT_EQ(RecordingOutlineGenerator::mode, 1);
    // Row 5, column 9. Alpha follows x, so a block with rows and columns swapped would show 5.
    EXPECT_EQ(RecordingOutlineGenerator::pixels[5 * 64 + 9].a, 9);
    ASSERT_EQ(paths.size(), 1u);
    // Points become units by taking off the pivot and dividing by 100: the second one is (64 - 32)
    // / 100 = 0.32 across.
    EXPECT_FLOAT_EQ(paths[0][0].x, 0.0f);
    EXPECT_FLOAT_EQ(paths[0][0].y, 0.0f);
    EXPECT_FLOAT_EQ(paths[0][1].x, 0.32f);
    EXPECT_FLOAT_EQ(paths[0][1].y, 0.0f);
}

// Red holds x and green holds y, so each block pixel names its place in the texture. The rectangle
// starts at half a pixel to show how the pivot is corrected when the block is rounded outwards.
TEST_F(SpriteOutlineTest, ABlockCutOutOfTheTextureAndEveryOutput)
{
    std::vector<uint8_t> bytes;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            bytes.insert(bytes.end(), {static_cast<uint8_t>(x), static_cast<uint8_t>(y), 0, 255});
    Texture2D* texture = NewTexture(64, 64, kTexFormatRGBA32, false, bytes);
    SpriteOutlineRequest request;
    request.texture = texture;
    request.rect = Rectf(10.5f, 20, 30, 40);
    request.extrude = 50;
    std::vector<SpriteVertex> vertices;
    std::vector<uint16_t> indices;
    Rectf bounds;
    Vector4f uvTransform;
    request.vertices = &vertices;
    request.indices = &indices;
    request.bounds = &bounds;
    request.uvTransform = &uvTransform;
    GenerateSpriteOutline(request);
    // The block covers 10 to 41 and 20 to 60, which is 31 x 40. Its last pixel, row 39 and column
    // 30, is therefore (40, 59) in the texture.
    EXPECT_EQ(RecordingOutlineGenerator::width, 31);
    EXPECT_EQ(RecordingOutlineGenerator::height, 40);
    EXPECT_EQ(RecordingOutlineGenerator::extrude, 32u);
    EXPECT_EQ(RecordingOutlineGenerator::pixels[0], ColorRGBA32(10, 20, 0, 255));
    EXPECT_EQ(RecordingOutlineGenerator::pixels[39 * 31 + 30], ColorRGBA32(40, 59, 0, 255));
    // Pivot in block pixels: 15.5 + 0 - 0.5 = 15 across, 20 up.
    EXPECT_FLOAT_EQ(uvTransform.y, 15.0f + 10.5f);
    EXPECT_FLOAT_EQ(uvTransform.w, 20.0f + 20.0f);
    // The winding is reversed on the way out: the generator gave 0, 1, 2.
    EXPECT_EQ(indices, (std::vector<uint16_t>{2, 1, 0}));
    ASSERT_EQ(vertices.size(), 3u);
    EXPECT_FLOAT_EQ(vertices[0].pos[0], (32 - 15) / 100.0f);
    EXPECT_EQ(bounds, Rectf(1, 2, 3, 4));
}

// The three failures differ in what they log, and a sprite without a texture logs nothing. None of
// them touches the output, as the preset path with the value 9 shows.
TEST_F(SpriteOutlineTest, UnreadableAndMissingTexturesChangeNothing)
{
    Texture2D* texture = NewTexture(8, 8, kTexFormatRGBA32);
    Sprite* sprite = NewSprite(8, 8);
    std::vector<std::vector<Vector2f>> paths = {{Vector2f(9, 9)}};
    Texture2D* unreadable = objects.New<Texture2D>();
    sprite->GetRenderDataForPlayMode().texture = unreadable;
    ScopedLogCapture log;
    GenerateSpriteOutline(*sprite, 0, 0, true, paths, 0);
    EXPECT_EQ(log.Count("Sprite outline generation failed - could not read texture pixel data."), 1);
    EXPECT_EQ(paths.size(), 1u);
    sprite->GetRenderDataForPlayMode().texture = nullptr;
    GenerateSpriteOutline(*sprite, 0, 0, true, paths, 0);
    EXPECT_EQ(log.lines.size(), 1u);
    SetSpriteOutlineGeneratorFactory(nullptr);
    sprite->GetRenderDataForPlayMode().texture = texture;
    GenerateSpriteOutline(*sprite, 0, 0, true, paths, 0);
    EXPECT_EQ(log.Count("Sprite outline generation is not available"), 1);
    EXPECT_EQ(paths[0][0].x, 9);
}

// A polygon starts as one path of four points. SetPath replaces an existing path and reports other
// indices, with one exception: when there are no paths, index 0 creates the first.
TEST_F(SpriteOutlineTest, PolygonPaths)
{
    Polygon2D polygon;
    ASSERT_EQ(polygon.GetPathCount(), 1);
    EXPECT_EQ(polygon.GetPath(0).size(), 4u);
    EXPECT_FLOAT_EQ(polygon.GetPath(0)[1].y, 1.0f);
    EXPECT_FLOAT_EQ(polygon.GetPath(0)[3].x, 1.0f);
    ScopedLogCapture log;
    polygon.SetPath(1, {Vector2f(0, 0)});
    EXPECT_EQ(log.Count("Failed setting path. Index is out of bounds."), 1);
    polygon.SetPath(-1, {Vector2f(0, 0)});
    EXPECT_EQ(log.Count("Failed setting path. Index is out of bounds."), 2);
    polygon.SetPathCount(0);
    polygon.SetPath(0, {Vector2f(2, 3)});
    ASSERT_EQ(polygon.GetPathCount(), 1);
    EXPECT_FLOAT_EQ(polygon.GetPath(0)[0].y, 3.0f);
    polygon.SetPathCount(3);
    EXPECT_TRUE(polygon.GetPath(2).empty());

    Texture2D* texture = NewTexture(64, 64, kTexFormatRGBA32);
    Sprite* sprite = NewSprite(64, 64);
    sprite->GetRenderDataForPlayMode().texture = texture;
    // The generated path replaces the three paths set before, and the offset is added in units:
    // 0.32 + 0.5 = 0.82.
    polygon.GenerateFrom(*sprite, Vector2f(0.5f, 0), 0, 0, true);
    ASSERT_EQ(polygon.GetPathCount(), 1);
    EXPECT_FLOAT_EQ(polygon.GetPath(0)[1].x, 0.82f);
    EXPECT_FLOAT_EQ(polygon.GetPath(0)[1].y, 0.0f);
}
} // namespace
