// Player settings: the stored layout, the fixes applied to old data when it
// is read, the renames of old field names, the consistency clamps, the
// orientation and colour-space queries and the cursor set-up.
#include <gtest/gtest.h>

#include <cstring>
#include <set>

#include "Runtime/BaseClasses/Cursor.h"
#include "Runtime/BaseClasses/EditorExtension.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Math/ColorSpaceConversion.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Serialize/TransferFunctions/RemapPPtrTransfer.h"
#include "Runtime/Serialize/TransferFunctions/TypeTree.h"
#include "Tests/Runtime/Misc/RecordingSettingsServices.h"
#include "Tests/Support/FakeNeighbours/MemoryTransferStreams.h"
#include "Tests/Support/FakeNeighbours/ObjectModelTest.h"
#include "Tests/Support/LogCapture.h"

namespace
{
// Registers one settings object in the manager context, where GetPlayerSettings and
// GetActiveColorSpace look for it, and adds helpers that send settings through the binary transfer
// and back.
class PlayerSettingsTest : public ObjectModelTest
{
protected:
    void SetUp() override
    {
        ObjectModelTest::SetUp();
        settings = NewObject<PlayerSettings>();
        SetManagerPtrInContext(ManagerContext::kPlayerSettings, settings);
    }
    void TearDown() override
    {
        // The cursor manager is global and would outlive the test. Removing it lets the next test
        // start with Exists() false.
        Cursors::CleanupCursors();
        ObjectModelTest::TearDown();
    }

    // The source can't be const because the same Transfer function serves reading too, where it
    // assigns to the fields.
    static std::vector<uint8_t> Write(PlayerSettings& source)
    {
        MemoryBinaryWrite write;
        source.Transfer(write);
        return write.buffer;
    }
    // Reads the bytes into a new settings object, checking that it used
    // them all.
    PlayerSettings& Read(const std::vector<uint8_t>& bytes)
    {
        // A new object starts from the defaults, so values found in it afterwards come from the
        // bytes and not from the object that was written.
        PlayerSettings* target = NewObject<PlayerSettings>();
        MemoryBinaryRead read(bytes);
        target->Transfer(read);
        EXPECT_EQ(bytes.size(), read.GetPosition());
        return *target;
    }
    // Copies four bytes in the machine's own byte order; memcpy works at any offset, aligned or
    // not. There is no bounds check, so offset + 4 must not pass the end of the buffer.
    static int32_t IntAt(const std::vector<uint8_t>& bytes, size_t offset)
    {
        int32_t value = 0;
        std::memcpy(&value, bytes.data() + offset, sizeof(value));
        return value;
    }

    PlayerSettings* settings = nullptr;
};

TEST_F(PlayerSettingsTest, StoredLayoutPlacesFieldsAtTheirOffsets)
{
    // Each number is used once, so a field that moves to another offset shows up as the wrong
    // value instead of matching by chance.
    settings->defaultScreenOrientation = 11;
    settings->targetIOSGraphics = 12;
    settings->accelerometerFrequency = 13;
    settings->defaultScreenWidth = 14;
    settings->iosShowActivityIndicatorOnLoading = 15;
    settings->allowedAutorotateToPortrait = false;
    settings->use24BitDepthBuffer = false;
    settings->defaultIsFullScreen = false;
    settings->visibleInBackground = true;
    settings->macFullscreenMode = 16;
    settings->xboxSpeechDB = 17;
    settings->videoMemoryForVertexBuffers = 18;
    settings->m_SupportedAspectRatios.m_Others = false;
    settings->metroEnableLowLatencyPresentationAPI = true;
    const std::vector<uint8_t> bytes = Write(*settings);

    // Empty company and product names; the default bundle identifier has
    // 23 characters.
    ASSERT_EQ(188u, bytes.size());
    struct IntCase
    {
        size_t offset;
        int32_t value;
    };
    // The entry {156, 23} is the length stored in front of the bundle identifier. Its characters
    // fill 160 to 182, padding brings the position to 184, and the two flags there plus padding
    // give the total of 188.
    const IntCase ints[] = {{4, 11},   {16, 12},  {24, 13},  {52, 14}, {84, 15},
                            {124, 16}, {136, 17}, {144, 18}, {156, 23}};
    for (const IntCase& c : ints)
        EXPECT_EQ(c.value, IntAt(bytes, c.offset)) << "offset " << c.offset;
    struct ByteCase
    {
        size_t offset;
        uint8_t value;
    };
    // Neighbouring offsets expect different values in several places, such as 96 and 97 or 184 and
    // 185, so a flag that slips by one byte is noticed.
    const ByteCase flags[] = {{96, 0}, {97, 1}, {102, 0}, {103, 0}, {104, 0}, {105, 1},
                              {122, 1}, {123, 0}, {152, 0}, {151, 1}, {184, 0}, {185, 1}};
    for (const ByteCase& c : flags)
        EXPECT_EQ(c.value, bytes[c.offset]) << "offset " << c.offset;
}

TEST_F(PlayerSettingsTest, ReadingFixesOldInterfaceAndResolutionCodes)
{
    struct Case
    {
        int stored;
        int read;
    };
    // Only the exact code 9000 is replaced; 8999 and 9001 pass through. The replacement 4 is
    // itself left alone, so reading data that was already fixed changes nothing.
    const Case graphics[] = {{9000, 4}, {4, 4}, {-1, -1}, {3, 3}, {8999, 8999}, {9001, 9001}};
    for (const Case& c : graphics)
    {
        settings->targetIOSGraphics = c.stored;
        EXPECT_EQ(c.read, Read(Write(*settings)).targetIOSGraphics) << c.stored;
    }
    // Here 1 becomes 6 and 2 becomes 0, and both results map to themselves, so repeated reads are
    // stable.
    const Case resolutions[] = {{1, 6}, {2, 0}, {0, 0}, {3, 3}, {6, 6}, {-1, -1}};
    for (const Case& c : resolutions)
    {
        settings->targetResolution = c.stored;
        EXPECT_EQ(c.read, Read(Write(*settings)).targetResolution) << c.stored;
    }
}

// The pointer remapping pass counts as a reading transfer: it fixes the
// codes of the settings it walks as well.
TEST_F(PlayerSettingsTest, PointerRemapPassFixesOldInterfaceAndResolutionCodes)
{
    settings->targetIOSGraphics = 9000;
    settings->targetResolution = 1;
    std::set<int> referenced;
    // Unlike Read, this walks the existing object, so the fix changes the settings in place
    // instead of filling a copy.
    CollectPPtrs(*settings, &referenced);
    EXPECT_EQ(4, settings->targetIOSGraphics);
    EXPECT_EQ(6, settings->targetResolution);
    // One object holds one resolution code at a time, so the second old code needs a second pass.
    settings->targetResolution = 2;
    std::set<int> again;
    CollectPPtrs(*settings, &again);
    EXPECT_EQ(0, settings->targetResolution);
}

TEST_F(PlayerSettingsTest, WritingKeepsTheStoredCodes)
{
    settings->targetIOSGraphics = 9000;
    settings->targetResolution = 1;
    const std::vector<uint8_t> bytes = Write(*settings);
    // The raw codes must reach the bytes unchanged, because the conversion belongs to reading; the
    // object being written keeps its 9000 too.
    EXPECT_EQ(9000, IntAt(bytes, 16));
    EXPECT_EQ(1, IntAt(bytes, 20));
    EXPECT_EQ(9000, settings->targetIOSGraphics);
}

TEST_F(PlayerSettingsTest, ClassInitialisationAllowsTheOldScreenSizeNames)
{
    // The renames go to the transfer system's registry, which lives from
    // start-up to shut-down.
    InitializeGlobalNameConversion();
    // Class initialisation registers the renames, so the registry has to exist before this call.
    Object::CallInitializeClass();
    const AllowNameConversions& registry = *GetAllowNameConversions();
    // The registry is looked up by type and new name and yields the old names accepted for it.
    // Find gives null where nothing is registered, which is tested before the set is used.
    auto allowed = [&](const char* type, const char* oldName, const char* newName) {
        const AllowNameConversions::OldNames* names = registry.Find(type, newName);
        return names != nullptr && names->count(oldName) != 0;
    };
    EXPECT_TRUE(allowed("PlayerSettings", "defaultWebScreenWidth", "defaultScreenWidthWeb"));
    EXPECT_TRUE(allowed("PlayerSettings", "defaultWebScreenHeight", "defaultScreenHeightWeb"));
    // A rename holds for one pair of names on one type: the old width must not feed the new
    // height, and another class gets nothing.
    EXPECT_FALSE(allowed("PlayerSettings", "defaultWebScreenWidth", "defaultScreenHeightWeb"));
    EXPECT_FALSE(allowed("QualitySettings", "defaultWebScreenWidth", "defaultScreenWidthWeb"));
    CleanupGlobalNameConversion();
}

TEST_F(PlayerSettingsTest, ConsistencyClampsRenderingPathAndColorSpace)
{
    struct Case
    {
        int path, expectedPath, colorSpace, expectedColorSpace;
    };
    // The rendering path is held to 0..2 and the colour space to 0..1: 5 becomes 2, -3 becomes 0,
    // 7 becomes 1 and -1 becomes 0, while values in range stay.
    const Case cases[] = {{5, 2, 2, 1}, {-3, 0, -1, 0}, {1, 1, 1, 1}, {0, 0, 0, 0}, {2, 2, 7, 1}};
    for (const Case& c : cases)
    {
        settings->m_RenderingPath = c.path;
        settings->m_ActiveColorSpace = c.colorSpace;
        settings->CheckConsistency();
        EXPECT_EQ(c.expectedPath, settings->m_RenderingPath) << c.path;
        EXPECT_EQ(c.expectedColorSpace, settings->m_ActiveColorSpace) << c.colorSpace;
    }
}

TEST_F(PlayerSettingsTest, AutoRotationFollowsEachOrientationsFlag)
{
    // The position in this array is the orientation code passed to the query, with landscape right
    // at 2 before landscape left at 3. Reordering the array breaks the pairing.
    bool* flags[] = {&settings->allowedAutorotateToPortrait, &settings->allowedAutorotateToPortraitUpsideDown,
                     &settings->allowedAutorotateToLandscapeRight, &settings->allowedAutorotateToLandscapeLeft};
    // One flag is off per round, so a query that reads a neighbour's flag gives a wrong answer in
    // some round.
    for (int denied = 0; denied < 4; ++denied)
    {
        for (int i = 0; i < 4; ++i)
            *flags[i] = i != denied;
        for (int orientation = 0; orientation < 4; ++orientation)
            EXPECT_EQ(orientation != denied, settings->GetAutoRotationAllowed(orientation)) << orientation;
    }
}

TEST_F(PlayerSettingsTest, AutoRotationOutOfRangeLogsAndRefuses)
{
    for (int orientation : {4, -1, 100})
    {
        // Created anew for each value, so the single line expected below belongs to this call.
        // Both sides of the range are covered: -1 below it, 4 just past the last code.
        ScopedLogCapture log;
        EXPECT_FALSE(settings->GetAutoRotationAllowed(orientation));
        ASSERT_EQ(1u, log.lines.size());
        EXPECT_EQ(LogType_Error, log.lines[0].type);
        EXPECT_EQ(1, log.CountAt("orientation out of range", 199, LogType_Error));
    }
}

TEST_F(PlayerSettingsTest, ColorSpaceNeedsSRGBSupport)
{
    settings->m_ActiveColorSpace = 1;
    EXPECT_EQ(0, settings->GetValidatedColorSpace());  // no graphics layer
    // Constructing the object is enough to make it answer the settings' graphics questions; before
    // this line there is nothing to ask, and colour space 1 falls back to 0.
    RecordingSettingsServices services;
    services.sRGB = false;  // an OpenGL ES 3 device
    EXPECT_EQ(0, settings->GetValidatedColorSpace());
    EXPECT_EQ(0, GetActiveColorSpace());
    services.sRGB = true;
    EXPECT_EQ(1, settings->GetValidatedColorSpace());
    EXPECT_EQ(1, GetActiveColorSpace());
    // Support for sRGB permits colour space 1 but doesn't impose it: a stored 0 stays 0.
    settings->m_ActiveColorSpace = 0;
    EXPECT_EQ(0, GetActiveColorSpace());
}

TEST_F(PlayerSettingsTest, ActiveColorSpaceIsUnknownWithoutSettings)
{
    SetManagerPtrInContext(ManagerContext::kPlayerSettings, nullptr);
    EXPECT_EQ(nullptr, GetPlayerSettingsPtr());
    // -1 keeps "no settings" apart from 0, which is a valid colour space.
    EXPECT_EQ(-1, GetActiveColorSpace());
}

TEST_F(PlayerSettingsTest, RenderingPathAtRunTimeIsTheMobileOne)
{
    // The two paths differ, so the result shows which of them was used.
    settings->m_RenderingPath = 2;
    settings->m_MobileRenderingPath = 0;
    EXPECT_EQ(0, settings->GetRenderingPathRuntime());
}

TEST_F(PlayerSettingsTest, AwakeSetsTheCursorOnlyWithAGraphicsDevice)
{
    EditorExtension* texture = NewObject<EditorExtension>();
    settings->defaultCursor.SetInstanceID(texture->GetInstanceID());
    settings->cursorHotspot = Vector2f(3.0f, 4.0f);
    RecordingSettingsServices services;

    struct Case
    {
        bool device;
        int mode;
        bool cursorSet;
    };
    // Modes 1 and 2 set the cursor and modes 0 and 3 do not; with mode 1 the device alone decides.
    const Case cases[] = {{true, 1, true}, {true, 2, true}, {false, 1, false}, {true, 0, false}, {true, 3, false}};
    for (const Case& c : cases)
    {
        // Drops the cursor set by the previous case, which would otherwise make the negative cases
        // look as if they had set one.
        Cursors::CleanupCursors();
        services.gfxDevice = c.device;
        settings->AwakeFromLoad(static_cast<AwakeFromLoadMode>(c.mode));
        // Exists() is asked first because a case that sets no cursor may leave no manager to look
        // at.
        const bool set = Cursors::DefaultCursorManager::Exists() &&
                         Cursors::DefaultCursorManager::Instance().defaultCursorSet;
        EXPECT_EQ(c.cursorSet, set) << "device " << c.device << " mode " << c.mode;
        if (set)
        {
            const Cursors::VexelCursor<int>& cursor = Cursors::DefaultCursorManager::Instance().defaultCursor;
            EXPECT_EQ(texture->GetInstanceID(), cursor.textureInstanceID);
            EXPECT_EQ(3.0f, cursor.hotspotX);
            EXPECT_EQ(4.0f, cursor.hotspotY);
        }
    }
}

TEST_F(PlayerSettingsTest, PostInitialiseSetsTheCursorWhenSettingsExist)
{
    EditorExtension* texture = NewObject<EditorExtension>();
    settings->defaultCursor.SetInstanceID(texture->GetInstanceID());
    // No graphics services are set up in this test, so this route sets the cursor without the
    // device that AwakeFromLoad requires.
    PlayerSettings::PostInitializeClass();
    ASSERT_TRUE(Cursors::DefaultCursorManager::Exists());
    EXPECT_EQ(texture->GetInstanceID(), Cursors::DefaultCursorManager::Instance().defaultCursor.textureInstanceID);

    Cursors::CleanupCursors();
    SetManagerPtrInContext(ManagerContext::kPlayerSettings, nullptr);
    // Without settings the call must return quietly and not create a cursor manager.
    PlayerSettings::PostInitializeClass();
    EXPECT_FALSE(Cursors::DefaultCursorManager::Exists());
}

TEST_F(PlayerSettingsTest, MissingCursorTextureSetsNoCursor)
{
    settings->defaultCursor.SetInstanceID(4242);  // nothing can supply it
    settings->InitializeCursor();
    EXPECT_FALSE(Cursors::DefaultCursorManager::Instance().defaultCursorSet);
}

TEST_F(PlayerSettingsTest, DefaultsMadeFromCode)
{
    EXPECT_EQ(4, settings->defaultScreenOrientation);
    EXPECT_EQ(-1, settings->targetIOSGraphics);
    EXPECT_EQ(60, settings->accelerometerFrequency);
    EXPECT_EQ(960, settings->defaultScreenWidthWeb);
    EXPECT_EQ(600, settings->defaultScreenHeightWeb);
    EXPECT_TRUE(settings->enableHWStatistics);
    EXPECT_EQ("com.Company.ProductName", settings->iPhoneBundleIdentifier);
    // The accessor returns the registered object itself, not a copy, so changes made through it
    // reach the settings in use.
    EXPECT_EQ(settings, &GetPlayerSettings());
}

TEST_F(PlayerSettingsTest, WriteThenReadRoundTrip)
{
    settings->companyName = "Stable & Co";
    settings->productName = "Derby";
    settings->defaultScreenOrientation = 3;
    // This and the resolution code below avoid the values that reading replaces (9000 here, 1 and
    // 2 there). With one of those, the copy would write different bytes and the comparison would
    // fail.
    settings->targetIOSGraphics = 2;
    settings->targetResolution = 5;
    settings->cursorHotspot = Vector2f(1.5f, -2.0f);
    settings->defaultCursor.SetInstanceID(88);
    settings->m_MobileRenderingPath = 0;
    settings->m_ActiveColorSpace = 1;
    settings->allowedAutorotateToPortraitUpsideDown = false;
    settings->runInBackground = true;
    settings->overrideIPodMusic = true;
    settings->reserved = true;
    settings->gpuSkinning = true;
    settings->d3d11ForceExclusiveMode = true;
    // The top bit is set, so the value would not survive a detour through a narrower or saturating
    // signed type.
    settings->xboxSpeechDB = 0xDEADBEEFu;
    settings->xboxEnableGuest = true;
    settings->m_SupportedAspectRatios.m_5_4 = false;
    settings->iPhoneBundleIdentifier = "com.vexel.race";
    settings->metroEnableIndependentInputSource = true;
    const std::vector<uint8_t> bytes = Write(*settings);

    PlayerSettings& copy = Read(bytes);
    // Comparing the bytes covers the stored fields that are not named below. It can't notice a
    // field that Transfer leaves out altogether, which is what the separate checks are for.
    EXPECT_EQ(bytes, Write(copy));
    EXPECT_EQ("Stable & Co", copy.companyName);
    EXPECT_EQ("Derby", copy.productName);
    EXPECT_EQ(3, copy.defaultScreenOrientation);
    EXPECT_EQ(5, copy.targetResolution);
    EXPECT_EQ(Vector2f(1.5f, -2.0f), copy.cursorHotspot);
    EXPECT_EQ(88, copy.defaultCursor.GetInstanceID());
    EXPECT_EQ(0, copy.m_MobileRenderingPath);
    EXPECT_FALSE(copy.allowedAutorotateToPortraitUpsideDown);
    EXPECT_TRUE(copy.runInBackground);
    EXPECT_TRUE(copy.overrideIPodMusic);
    EXPECT_TRUE(copy.gpuSkinning);
    EXPECT_EQ(0xDEADBEEFu, copy.xboxSpeechDB);
    EXPECT_TRUE(copy.xboxEnableGuest);
    EXPECT_FALSE(copy.m_SupportedAspectRatios.m_5_4);
    // The neighbour of the cleared 5:4 flag must still be true, so the flags have not been shifted
    // or merged.
    EXPECT_TRUE(copy.m_SupportedAspectRatios.m_16_9);
    EXPECT_EQ("com.vexel.race", copy.iPhoneBundleIdentifier);
    EXPECT_TRUE(copy.metroEnableIndependentInputSource);
}
}  // namespace
