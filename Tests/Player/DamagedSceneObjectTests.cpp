// The player on the generated data folder with one object of a scene
// damaged as a hostile folder would damage it (its class in the object
// table changed, a stored value out of range): the scene plays on, what
// did not load is passed over or repaired with a message, and the rest of
// the scene draws as it does undamaged.
#include "Tests/Player/PlayerTestSupport.h"

#include <cstring>
#include <string>

#include "Platform/ScriptRuntime/CycleCollector.h"
#include "PlatformDependent/rEvudoVaveri/PlayerRun.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/StoredDataFile.h"
#include "Tools/DataBuilder/GameScenes.h"

#include <limits>

namespace file_Tests_Player_DamagedSceneObjectTests
{
namespace
{
// Class ids as the object table stores them.
constexpr int kTransformClass = 4;
constexpr int kTexture2DClass = 28;
constexpr int kAnimationClipClass = 74;
constexpr int kMonoBehaviourClass = 114;
constexpr int kTerrainDataClass = 156;
constexpr int kCanvasRendererClass = 222;
constexpr int kRectTransformClass = 224;

uint32_t FloatBits(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    return bits;
}

class DamagedSceneObjectTest : public ScreenshotTest
{
protected:
    void SetUp() override
    {
        ScreenshotTest::SetUp();
        WriteFullDataFolder();
    }

    StoredDataFile ReadFile(const char* name) { return StoredDataFile::Read(m_Data.Path(), name); }
    void WriteFile(const StoredDataFile& file) { ASSERT_TRUE(file.Write(m_Data.Path())); }

    // Plays the level for a few frames headless and reads the last frame
    // back; returns the player's exit status.
    int Play(const char* level, long frames, int width = 568, int height = 320)
    {
        PlayerRunOptions options;
        options.dataFolder = m_Data.Path();
        options.batchMode = true;
        options.frames = frames;
        options.level = level;
        options.screenshot = m_Files / "frame.png";
        options.screenWidth = width;
        options.screenHeight = height;
        PlayerRunResult result;
        const int status = RunPlayer(options, m_Data.Path(), &result);
        EXPECT_TRUE(result.screenshotWritten);
        EXPECT_TRUE(ReadScreenshot(options.screenshot));
        return status;
    }

    static bool Near(const Rgb& c, int r, int g, int b)
    {
        return std::abs(c.r - r) <= 12 && std::abs(c.g - g) <= 12 && std::abs(c.b - b) <= 12;
    }

    ScopedTempFolder m_Files;
};

// A label of the UI form whose canvas renderer is stored as a texture: the
// entry of its game object's list reads as null. The
// canvas passes over it when it orders its renderers, and the form's
// other controls draw.
TEST_F(DamagedSceneObjectTest, ACanvasRendererStoredWithAnotherClassIsPassedOverByTheCanvas)
{
    StoredDataFile form = ReadFile("level13");
    const StoredObject* renderer = form.FindComponent("Heading", kCanvasRendererClass);
    ASSERT_NE(nullptr, renderer);
    form.Retype(*renderer, kTexture2DClass);
    WriteFile(form);

    ScopedLogCapture log;
    EXPECT_EQ(0, Play(kUIFormSceneName, 6));
    EXPECT_EQ(1, log.Count("of class Texture2D where a Component is expected; it reads as null"))
        << testing::PrintToString(log.Lines());
    // The green and the red button in the last row, the panel between them.
    EXPECT_TRUE(Near(At(m_Width / 4, m_Height * 84 / 100), 0x3D, 0xAE, 0x5C));
    EXPECT_TRUE(Near(At(m_Width * 3 / 4, m_Height * 84 / 100), 0xC9, 0x50, 0x3F));
    EXPECT_TRUE(Near(At(m_Width / 2, m_Height * 84 / 100), 0x23, 0x2A, 0x38));
}

// The terrain scene's camera whose transform is stored as a texture: the
// camera has no transform. Culling and drawing the terrain, its trees and
// its details take the camera where no transform puts it (the origin), as
// the camera itself does.
TEST_F(DamagedSceneObjectTest, ACameraWithoutTransformDrawsTheTerrainFromTheOrigin)
{
    StoredDataFile terrain = ReadFile("level12");
    const StoredObject* transform = terrain.FindComponent("Main Camera", kTransformClass);
    ASSERT_NE(nullptr, transform);
    terrain.Retype(*transform, kTexture2DClass);
    WriteFile(terrain);

    ScopedLogCapture log;
    EXPECT_EQ(0, Play(kTerrainSceneName, 4, 320, 180));
    EXPECT_EQ(1, log.Count("of class Texture2D where a Component is expected; it reads as null"))
        << testing::PrintToString(log.Lines());
    // From the origin the valley's near corner shows: grass below the sky.
    const auto grass = [](const Rgb& c) { return c.g > c.r + 15 && c.g > c.b + 10; };
    const auto sky = [](const Rgb& c) { return c.b > c.r + 25 && c.b > 120; };
    EXPECT_GT(Count(m_Height / 3, m_Height, grass), 300);
    EXPECT_GT(Count(0, m_Height / 4, sky), m_Width * m_Height / 8);
}
// A label of the form whose rect transform names itself as its parent,
// while its parent still lists it: the parents' and children's links of the
// loaded transforms are mended before any of them is awoken, so the
// ancestors' awakes that lay out their descendants do not go round in a
// circle.
TEST_F(DamagedSceneObjectTest, ARectTransformThatIsItsOwnParentIsDetachedBeforeTheFormLaysOut)
{
    StoredDataFile form = ReadFile("level13");
    const StoredObject* parent = form.FindComponent("Normal", kRectTransformClass);
    ASSERT_NE(nullptr, parent);
    // After the game object, the local rotation, position and scale: the
    // children, then the parent.
    auto fatherOf = [&](const StoredObject& transform) {
        const size_t children = transform.start + 8 + 16 + 12 + 12;
        return children + 4 + 8 * form.Word(children) + 4;
    };
    const StoredObject* label = nullptr;
    for (const StoredObject* transform : form.OfClass(kRectTransformClass))
        if (form.Word(fatherOf(*transform)) == static_cast<uint32_t>(parent->fileID) && label == nullptr)
            label = transform;
    ASSERT_NE(nullptr, label);
    form.PutWord(fatherOf(*label), static_cast<uint32_t>(label->fileID));
    WriteFile(form);

    ScopedLogCapture log;
    EXPECT_EQ(0, Play(kUIFormSceneName, 3));
    EXPECT_EQ(1, log.Count("The parents of a transform form a loop; it is detached from its parent"))
        << testing::PrintToString(log.Lines());
    EXPECT_TRUE(Near(At(m_Width / 4, m_Height * 84 / 100), 0x3D, 0xAE, 0x5C));
}

// A toggle of the form whose rect transform is stored as a plain transform:
// its game object lists a rect transform, which reads as null, so the
// toggle's game object outlives the hierarchy it belonged to and goes after
// its group. The toggle then still leaves the group (whose engine object is
// gone), and a group that goes lets go of its toggles: no toggle and group
// keep each other alive once both are destroyed, so a run leaves no more
// script objects behind than an undamaged one.
TEST_F(DamagedSceneObjectTest, AToggleThatOutlivesItsGroupLeavesNoScriptObjectsBehind)
{
    EXPECT_EQ(0, Play(kUIFormSceneName, 3));
    const size_t undamaged = vx::LiveScriptObjectCount();
    StoredDataFile form = ReadFile("level13");
    const StoredObject* transform = form.FindComponent("Normal", kRectTransformClass);
    ASSERT_NE(nullptr, transform);
    form.Retype(*transform, kTransformClass);
    WriteFile(form);
    ScopedLogCapture log;
    EXPECT_EQ(0, Play(kUIFormSceneName, 3));
    EXPECT_EQ(1, log.Count("The component list of game object Normal names class RectTransform for a component "
                           "of class Transform; the entry reads as null"))
        << testing::PrintToString(log.Lines());
    EXPECT_EQ(undamaged, vx::LiveScriptObjectCount());
}

// The terrain's game object stored in layer 49 (layer masks are shifted by
// the layer): it is put in layer 0 with a message, and the terrain is culled
// and drawn as in layer 0.
TEST_F(DamagedSceneObjectTest, AGameObjectStoredInALayerPastTheLastIsPutInLayerZero)
{
    StoredDataFile terrain = ReadFile("level12");
    const StoredObject* gameObject = terrain.FindGameObject("Terrain");
    ASSERT_NE(nullptr, gameObject);
    // The layer follows the component list (a count, then class and
    // reference pairs).
    const size_t layer = gameObject->start + 4 + 12 * terrain.Word(gameObject->start);
    ASSERT_EQ(0u, terrain.Word(layer));
    terrain.PutWord(layer, 49);
    WriteFile(terrain);

    ScopedLogCapture log;
    EXPECT_EQ(0, Play(kTerrainSceneName, 2, 320, 180));
    EXPECT_EQ(1, log.Count("The game object Terrain is stored in layer 49; layers are 0 to 31, layer 0 is used"))
        << testing::PrintToString(log.Lines());
    const auto grass = [](const Rgb& c) { return c.g > c.r + 15 && c.g > c.b + 10; };
    EXPECT_GT(Count(m_Height / 3, m_Height, grass), 1000);
}

// Damaged terrain data: a height map whose scale is 0 across (the terrain
// is left without heights, so of no size) and a layer whose tile is of no
// size. The base map is baked across the terrain without dividing by
// either, and the layer gets the default tile with a message.
TEST_F(DamagedSceneObjectTest, TerrainDataOfNoSizeOrWithATileOfNoSizeBakesItsBaseMap)
{
    StoredDataFile terrain = ReadFile("level12");
    const std::vector<const StoredObject*> data = terrain.OfClass(kTerrainDataClass);
    ASSERT_EQ(1u, data.size());
    // The height map's scale ends the data: x and z are one cell's size.
    const size_t scale = data[0]->start + data[0]->size - 12;
    float cell;
    std::memcpy(&cell, &terrain.bytes[scale], 4);
    ASSERT_GT(cell, 0.0f);
    ASSERT_EQ(terrain.Word(scale), terrain.Word(scale + 8));
    terrain.PutWord(scale, FloatBits(0.0f));
    // The layers come first: their count, then each layer's texture and
    // normal map references before its tile size.
    const size_t layers = terrain.AfterAssetName(*data[0]);
    ASSERT_GT(terrain.Word(layers), 0u);
    terrain.PutWord(layers + 4 + 16, FloatBits(0.0f));
    WriteFile(terrain);

    ScopedLogCapture log;
    EXPECT_EQ(0, Play(kTerrainSceneName, 2, 320, 180));
    EXPECT_EQ(1, log.Count("the height map has a scale that is not finite and positive"))
        << testing::PrintToString(log.Lines());
    EXPECT_EQ(1, log.Count("the tile size of layer 0 is not a finite positive number; the default is used"))
        << testing::PrintToString(log.Lines());
}

// Stored numbers that name no value of their enumeration: a texture's
// dimension and wrap mode, and a text's horizontal overflow. Each is
// replaced by its default with a message before it reaches the device or
// the text generator, and the form draws.
TEST_F(DamagedSceneObjectTest, StoredModesOutsideTheirEnumerationsAreReplacedBeforeUse)
{
    StoredDataFile form = ReadFile("level13");
    const StoredObject* box = form.FindAsset(kTexture2DClass, "FormBox");
    ASSERT_NE(nullptr, box);
    // After the name: width, height, image size, format, three flags
    // (aligned), the image count, the dimension, then the sampler
    // settings: filter, anisotropy, mip bias and wrap mode.
    const size_t dimension = form.AfterAssetName(*box) + 24;
    ASSERT_EQ(2u, form.Word(dimension));
    form.PutWord(dimension, 66);
    form.PutWord(dimension + 16, 7);
    // The heading's text component holds its words; its layout settings
    // end with both overflows and the line spacing, right before them.
    size_t words = 0;
    const StoredObject* heading = form.FindGameObject("Heading");
    ASSERT_NE(nullptr, heading);
    for (const auto& [componentClass, fileID] : form.ComponentsOf(*heading))
        if (componentClass == kMonoBehaviourClass && words == 0)
            words = form.FindString(*form.Find(fileID), "Settings");
    ASSERT_NE(0u, words);
    ASSERT_EQ(0u, form.Word(words - 12));
    form.PutWord(words - 12, 128);
    WriteFile(form);

    ScopedLogCapture log;
    EXPECT_EQ(0, Play(kUIFormSceneName, 4));
    for (const char* message : {"Texture dimension 66 is out of range (0 to 2); 2 is used",
                                "Texture wrap mode 7 is out of range (0 to 1); 0 is used",
                                "Horizontal overflow 128 is out of range (0 to 1); 0 is used"})
        EXPECT_EQ(1, log.Count(message)) << message << "\n" << testing::PrintToString(log.Lines());
    EXPECT_TRUE(Near(At(m_Width / 4, m_Height * 84 / 100), 0x3D, 0xAE, 0x5C));
}
// A texture of the form stored with no images, its sizes kept (what any
// object read as a texture may hold): it passes as an empty texture, and
// there is nothing to upload; its sizes alone made the device read an
// image that was never allocated.
TEST_F(DamagedSceneObjectTest, ATextureStoredWithNoImagesIsNotUploaded)
{
    ASSERT_EQ(0, Play(kUIFormSceneName, 4));
    const std::vector<uint8_t> undamaged = m_Pixels;
    StoredDataFile form = ReadFile("level13");
    const StoredObject* box = form.FindAsset(kTexture2DClass, "FormBox");
    ASSERT_NE(nullptr, box);
    // After the name: width, height, image size, format, three flags
    // (aligned), the image count, the dimension, the sampler settings
    // (four words), the lightmap format, the colour space, then the image
    // data's size and the data.
    const size_t images = form.AfterAssetName(*box) + 20;
    const size_t dataSize = images + 32;
    ASSERT_EQ(1u, form.Word(images));
    ASSERT_GT(form.Word(form.AfterAssetName(*box)), 0u);
    ASSERT_EQ(form.Word(form.AfterAssetName(*box) + 8), form.Word(dataSize));
    form.PutWord(images, 0);
    form.PutWord(dataSize, 0);
    form.Resize(*box, static_cast<uint32_t>(dataSize + 4 - box->start));
    WriteFile(form);

    ScopedLogCapture log;
    EXPECT_EQ(0, Play(kUIFormSceneName, 4));
    EXPECT_EQ(0, log.Count("Mismatched serialization")) << testing::PrintToString(log.Lines());
    // The rest of the form draws as undamaged: the box's picture covers
    // most of the screen, the rest (over a third) is as it was.
    ASSERT_EQ(undamaged.size(), m_Pixels.size());
    size_t same = 0;
    for (size_t i = 0; i < undamaged.size(); i += 4)
        same += std::memcmp(&undamaged[i], &m_Pixels[i], 3) == 0 ? 1 : 0;
    EXPECT_GT(same, undamaged.size() / 4 / 3);
    EXPECT_LT(same, undamaged.size() / 4);
}

// The stable's horse with every clip damaged: every key of its rotation and
// position curves is not a number (every other clip's: infinite). The
// clips are loaded without curves, and the horse stands at its rest pose
// in front of the building, drawn as when its clips play, never at a pose
// that is not a number (which would draw nothing, or shreds across the
// picture).
TEST_F(DamagedSceneObjectTest, AHorseWhoseClipsHoldValuesThatAreNoNumbersStandsAtItsRestPose)
{
    const auto coat = [](const Rgb& c) { return c.r > c.g + 20 && c.g > c.b && c.r > 60 && c.r < 230; };
    // By the tenth frame the horse plays its idle clips.
    ASSERT_EQ(0, Play(kStableSceneName, 10, 480, 320));
    const int animated = Count(m_Height / 4, m_Height * 3 / 4, coat);
    const int animatedOutside = Count(0, m_Height / 4, coat) + Count(m_Height * 3 / 4, m_Height, coat);
    ASSERT_GT(animated, m_Width * m_Height / 20);

    StoredDataFile stable = ReadFile("level3");
    int damaged = 0;
    for (const StoredObject* clip : stable.OfClass(kAnimationClipClass))
    {
        const float damage =
            damaged % 2 == 0 ? std::numeric_limits<float>::quiet_NaN() : std::numeric_limits<float>::infinity();
        // After the name: the animation type and two flags (aligned), the
        // rotation curves, the compressed ones (none), then the position
        // curves. A curve is its keys (a count, then each key's time,
        // value and two slopes), its two wrap modes and its path. Every
        // key's value is damaged.
        size_t at = stable.AfterAssetName(*clip) + 8;
        int keys = 0;
        const auto damageCurves = [&](uint32_t components) {
            const size_t keyBytes = 4 + 3 * 4 * components;
            for (uint32_t n = stable.Word(at), i = (at += 4, 0u); i < n; ++i)
            {
                for (uint32_t k = 0, count = stable.Word(at); k < count; ++k, ++keys)
                    for (uint32_t c = 0; c < components; ++c)
                        stable.PutWord(at + 4 + k * keyBytes + 4 + 4 * c, FloatBits(damage));
                at += 4 + keyBytes * stable.Word(at) + 8;
                at += 4 + ((stable.Word(at) + 3) & ~3u);
            }
        };
        damageCurves(4);
        if (stable.Word(at) != 0)
            continue;
        at += 4;
        damageCurves(3);
        damaged += keys > 0 ? 1 : 0;
    }
    ASSERT_GT(damaged, 20);
    WriteFile(stable);
    ScopedLogCapture log;
    EXPECT_EQ(0, Play(kStableSceneName, 10, 480, 320));
    EXPECT_EQ(damaged, log.Count("is damaged (a rotation curve whose keys are not numbers, too large to evaluate or "
                                 "not in time order); it is loaded without curves and events"))
        << testing::PrintToString(log.Lines());
    // The rest pose shows about as much of the coat as the idle clip's pose
    // (a tenth more, from this camera); a pose that is not a number shows
    // none of it, or scatters it over the picture.
    const int resting = Count(m_Height / 4, m_Height * 3 / 4, coat);
    EXPECT_GT(resting, animated / 2);
    EXPECT_LT(resting, animated * 4 / 3);
    // No more of the coat above or below the horse than the scenery's.
    EXPECT_LT(Count(0, m_Height / 4, coat) + Count(m_Height * 3 / 4, m_Height, coat),
              animatedOutside + m_Width * m_Height / 100);
}
}  // namespace
}  // namespace file_Tests_Player_DamagedSceneObjectTests
