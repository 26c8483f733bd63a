// The game's configuration and shared state, the platform set-up with a
// fake engine, and the script registration of the common classes.
#include <cstdlib>
#include <map>
#include <vector>

#include "Game/LangF.h"
#include "GameTestSupport.h"

namespace
{
TEST(LangFConfiguration, DefaultsOfTheDeployment)
{
    EXPECT_TRUE(LangF::gDefaultVersion);
    EXPECT_EQ(LangF::gDefaultLang, 2);
    EXPECT_TRUE(LangF::gOpenJockey);
    EXPECT_EQ(LangF::gSpecialLOCID, 0);
    EXPECT_EQ(U8(LangF::gFBDspName), "Stalwind Racing");
    EXPECT_EQ(LangF::gDefaultLoginPort, 18001);
    EXPECT_EQ(LangF::gDefaultBuyHorsePort, 16001);
    EXPECT_EQ(LangF::gDefaultRecordPort, 18011);
    EXPECT_EQ(LangF::gDefaultOtherPort, 12001);
    EXPECT_EQ(LangF::gDefaultRacingPort, 6001);
    // The ID is checked by form alone: fifteen characters, and npos means the search met nothing
    // but digits.
    const std::string appId = U8(LangF::gFBAppID);
    EXPECT_EQ(appId.size(), 15u);
    EXPECT_EQ(appId.find_first_not_of("0123456789"), std::string::npos);
}

TEST(LangFConfiguration, ServerAddressComesFromTheSetting)
{
    // A value inherited from the shell would hide the fallback, so the variable is removed before
    // the first read. It is removed again at the end so that later tests in this process don't see
    // 10.1.2.3.
    unsetenv(LangF::kServerAddressVariable);
    EXPECT_EQ(U8(LangF::ServerAddressSetting()), "127.0.0.1");
    setenv(LangF::kServerAddressVariable, "10.1.2.3", 1);
    EXPECT_EQ(U8(LangF::ServerAddressSetting()), "10.1.2.3");
    unsetenv(LangF::kServerAddressVariable);
}

// The port setting lays the five services out from one base as the local
// game server does with --port; a value that names no base leaves the
// game's own ports.
TEST(LangFConfiguration, ServerPortsFollowTheBasePortSetting)
{
    struct Case
    {
        const char* value;  // null: unset
        // The base the setting must yield, where 0 stands for no usable base.
        int32_t base;
    };
    // The accepted range is pinned at both ends: 1 and 65506 pass, 0 and 65507 do not. With the
    // largest offset checked here, 25, a base of 65506 still gives a valid port, 65531. The whole
    // text must be a number, so "25000x" is refused despite its leading digits, and a number too
    // long for an integer is refused rather than cut down.
    const Case cases[] = {
        {nullptr, 0}, {"", 0},        {"25000", 25000}, {"1", 1},     {"65506", 65506}, {"65507", 0},
        {"0", 0},     {"-25000", 0},  {"25000x", 0},    {"x", 0},     {"99999999999999999999", 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.value != nullptr ? c.value : "unset");
        if (c.value != nullptr)
            setenv(LangF::kServerPortVariable, c.value, 1);
        else
            unsetenv(LangF::kServerPortVariable);
        EXPECT_EQ(c.base, LangF::ServerBasePortSetting());
        const int32_t b = c.base;
        // The second argument is the port handed back when there is no base. A base of 25000 gives
        // 25000, 25010, 25015, 25020 and 25025; a base of 0 gives the five fallbacks unchanged.
        EXPECT_EQ(b != 0 ? b : 18001, LangF::ServerPortSetting(LangF::kLoginPortOffset, 18001));
        EXPECT_EQ(b != 0 ? b + 10 : 18011, LangF::ServerPortSetting(LangF::kRecordPortOffset, 18011));
        EXPECT_EQ(b != 0 ? b + 15 : 16001, LangF::ServerPortSetting(LangF::kBuyHorsePortOffset, 16001));
        EXPECT_EQ(b != 0 ? b + 20 : 12001, LangF::ServerPortSetting(LangF::kOtherPortOffset, 12001));
        EXPECT_EQ(b != 0 ? b + 25 : 6001, LangF::ServerPortSetting(LangF::kRacingPortOffset, 6001));
    }
    unsetenv(LangF::kServerPortVariable);
    // UseServerBasePort overwrites these globals, which other tests read, so they are saved first.
    // The order here must match the indices used to restore them below.
    const int32_t ports[] = {LangF::gDefaultLoginPort, LangF::gDefaultRecordPort, LangF::gDefaultBuyHorsePort,
                             LangF::gDefaultOtherPort, LangF::gDefaultRacingPort};
    // The base is passed in directly; the environment variable is already unset at this point.
    LangF::UseServerBasePort(30000);
    EXPECT_EQ(30000, LangF::gDefaultLoginPort);
    EXPECT_EQ(30010, LangF::gDefaultRecordPort);
    EXPECT_EQ(30015, LangF::gDefaultBuyHorsePort);
    EXPECT_EQ(30020, LangF::gDefaultOtherPort);
    EXPECT_EQ(30025, LangF::gDefaultRacingPort);
    // The checks above are EXPECTs, which do not leave the test on failure, so the ports are
    // restored either way.
    LangF::gDefaultLoginPort = ports[0];
    LangF::gDefaultRecordPort = ports[1];
    LangF::gDefaultBuyHorsePort = ports[2];
    LangF::gDefaultOtherPort = ports[3];
    LangF::gDefaultRacingPort = ports[4];
}

// The shared state as the program starts, before any test's calls change
// it: checked in a process of its own that runs nothing else first.
void ExpectInitialPubFState()
{
    EXPECT_EQ(U8(PubF::gVersion), "2.09");
    EXPECT_EQ(PubF::gSep.View(), std::u16string_view(u"\x1f"));
    EXPECT_EQ(PubF::gInd.View(), std::u16string_view(u"\x04"));
    EXPECT_EQ(PubF::gUTF8.View(), std::u16string_view(u"\x1d"));
    // Slot 0 plus one slot for each of the five language skins, which go into 1 to 5.
    EXPECT_EQ(PubF::MainSkin->Length(), 6);
    EXPECT_EQ(PubF::gGDArr->Length(), 2);
    EXPECT_EQ(PubF::gArr->Count(), 0);
    EXPECT_EQ(PubF::gStopIOSZera, 1);
    EXPECT_EQ(PubF::gStopAndroidZera, 1);
    EXPECT_EQ(PubF::gControlMode, 0);
    EXPECT_FALSE(PubF::gNewSave);
    // A braced list in a range-for must deduce a single pointer type, so one loop can only cover
    // arrays of the same type.
    for (const auto* slots : {PubF::gDATTop.Get(), PubF::gDATLeft.Get(), PubF::gDATTexNo.Get(), PubF::gDATUpDown.Get(),
                              PubF::gDTSTop.Get(), PubF::gDTSLeft.Get()})
        EXPECT_EQ(slots->Length(), 11);
    for (const auto* slots : {PubF::gDATInterval.Get(), PubF::gDTSInterval.Get(), PubF::gDTSUpDown.Get()})
        EXPECT_EQ(slots->Length(), 11);
    // The separators lie inside the scrambler's alphabet; the end marker does not.
    EXPECT_GE(PubF::Asc(PubF::gSep), 28);
    EXPECT_GE(PubF::Asc(PubF::gUTF8), 28);
    // By the characters checked above, gSep is 31 and gUTF8 is 29, both at or over the limit of
    // 28, while gInd is 4.
    EXPECT_LT(PubF::Asc(PubF::gInd), 28);
}

TEST(PubFStateDeathTest, InitialValues)
{
    // The threadsafe style starts the test program again for the child instead of only forking, so
    // the child's statics are freshly initialised and not inherited from tests that already ran.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // A failed EXPECT in the child is not counted by the parent, so it is carried over as exit
    // code 1. The explicit exit is needed because a statement that merely runs to its end fails
    // EXPECT_EXIT.
    EXPECT_EXIT(
        {
            ExpectInitialPubFState();
            std::exit(::testing::Test::HasFailure() ? 1 : 0);
        },
        ::testing::ExitedWithCode(0), "");
}

// A fake engine that records the platform set-up's calls.
class PubFPlatformSetup : public GameTest
{
protected:
    // The hooks capture this and read the members when called, so a test can change platform,
    // width or generation after SetUp and the next set-up call sees the new value.
    void SetUp() override
    {
        GameTest::SetUp();
        GameEngine& engine = GetGameEngine();
        engine.setSleepTimeout = [this](int32_t value) { sleepTimeout = value; };
        engine.setMultiTouchEnabled = [this](bool value) { multiTouch = value; };
        engine.applicationPlatform = [this] { return platform; };
        engine.setRunInBackground = [this](bool value) { runInBackground = value; };
        engine.screenWidth = [this] { return width; };
        engine.screenHeight = [this] { return height; };
        engine.setQualityLevel = [this](int32_t level, bool expensive) {
            qualityLevels.push_back(level);
            EXPECT_TRUE(expensive);
        };
        engine.iPhoneGeneration = [this] { return generation; };
        // Any non-null object will do as a skin here; the names are kept in call order.
        engine.resourcesLoad = [this](const vx::String& name) {
            loaded.push_back(U8(name));
            return vx::Ref<vx::ScriptObject>(vx::New<GameArray>());
        };
    }

    // Expects exactly one quality call since the list was last cleared, so a test that runs the
    // set-up again must clear qualityLevels in between. The ASSERT guards the index after it and
    // leaves only this helper, not the calling test.
    void ExpectDevice(const char* device, int32_t type, int32_t displayLevel, int32_t qualityLevel)
    {
        EXPECT_EQ(U8(PubF::gDevice), device);
        EXPECT_EQ(PubF::gDeviceType, type);
        EXPECT_EQ(PubF::gDisplayLevel, displayLevel);
        ASSERT_EQ(qualityLevels.size(), 1u);
        EXPECT_EQ(qualityLevels[0], qualityLevel);
    }

    // Together these describe an iPhone5: platform 8 takes the iOS path and generation 13 picks
    // the model.
    int32_t platform = 8, width = 960, height = 640, generation = 13;
    // The recorders start at values the tests do not expect, so a call that never came shows up as
    // a failure.
    int32_t sleepTimeout = -99;
    bool multiTouch = true;
    // An int rather than a bool, so that -1 can mean not called, beside 0 and 1.
    int runInBackground = -1;
    std::vector<int32_t> qualityLevels;
    std::vector<std::string> loaded;
};

TEST_F(PubFPlatformSetup, OnAnIPhone5)
{
    PubF::PlatformSetup();
    ExpectDevice("iPhone5", 1, 1, 1);
    EXPECT_EQ(sleepTimeout, 0);
    EXPECT_FALSE(multiTouch);
    EXPECT_EQ(runInBackground, 0);
}

TEST_F(PubFPlatformSetup, TheIOSDeviceTable)
{
    // Display level and quality agree in every row but 10003, which has 1 and 0, so neither can be
    // derived from the other. Generations 17 and 0 show unlisted numbers ending as IOSUnknown.
    struct Row
    {
        int32_t generation;
        const char* device;
        int32_t type, level, quality;
    } rows[] = {
        {1, "iPhone", 1, 0, 0},          {2, "iPhone3G", 1, 0, 0},         {3, "iPhone3GS", 1, 0, 0},
        {8, "iPhone4", 1, 0, 0},         {11, "iPhone4S", 1, 0, 0},        {13, "iPhone5", 1, 1, 1},
        {10001, "iPhoneUnknown", 1, 1, 1}, {7, "iPad1Gen", 2, 0, 0},       {10, "iPad2Gen", 2, 1, 1},
        {12, "iPad3Gen", 2, 1, 1},       {16, "iPad4Gen", 2, 1, 1},        {15, "iPadMini1Gen", 2, 1, 1},
        {10002, "iPadUnknown", 2, 1, 1}, {4, "iPodTouch1Gen", 1, 0, 0},    {5, "iPodTouch2Gen", 1, 0, 0},
        {6, "iPodTouch3Gen", 1, 0, 0},   {9, "iPodTouch4Gen", 1, 0, 0},    {14, "iPodTouch5Gen", 1, 0, 0},
        {10003, "iPodUnknown", 1, 1, 0}, {17, "IOSUnknown", 1, 1, 1},      {0, "IOSUnknown", 1, 1, 1},
    };
    for (const Row& row : rows)
    {
        qualityLevels.clear();
        generation = row.generation;
        // Called directly, without PlatformSetup, so the result depends on the generation and not
        // on the platform number.
        PubF::getiPhoneGenName();
        SCOPED_TRACE(row.generation);
        ExpectDevice(row.device, row.type, row.level, row.quality);
    }
}

TEST_F(PubFPlatformSetup, AndroidTabletOrPhoneByScreenSize)
{
    platform = 11;
    // A side of 1024 makes a tablet whichever way the screen is turned, as the swapped sizes below
    // confirm; 1000 by 600 is still a phone.
    width = 1024, height = 600;
    PubF::PlatformSetup();
    ExpectDevice("AndroidTablet", 4, 1, 1);
    qualityLevels.clear();
    width = 600, height = 1024;
    PubF::PlatformSetup();
    ExpectDevice("AndroidTablet", 4, 1, 1);
    qualityLevels.clear();
    width = 1000, height = 600;
    PubF::PlatformSetup();
    ExpectDevice("AndroidPhone", 3, 0, 0);
    EXPECT_EQ(runInBackground, 0);
}

TEST_F(PubFPlatformSetup, WindowsPhoneAndOtherPlatforms)
{
    platform = 21;
    PubF::PlatformSetup();
    ExpectDevice("WP8", 6, 1, 1);
    EXPECT_EQ(runInBackground, 0);
    qualityLevels.clear();
    // Platform 2 stands for the fallback branch, the one case in these tests where running in the
    // background is switched on.
    platform = 2;
    PubF::PlatformSetup();
    ExpectDevice("PC", 5, 1, 1);
    EXPECT_EQ(runInBackground, 1);
}

TEST_F(PubFPlatformSetup, LoadsTheFiveLanguageSkins)
{
    (*PubF::MainSkin)[0] = nullptr;
    PubF::PlatformSetup();
    EXPECT_EQ(loaded, (std::vector<std::string>{"EnglishSkin", "ChineseSkin", "JapaneseSkin", "SimChineseSkin", "OtherSkin"}));
    // Slot 0 was nulled before the set-up, so a skin written there by an index off by one would be
    // caught.
    EXPECT_TRUE((*PubF::MainSkin)[0].IsNull());
    for (int slot = 1; slot <= 5; ++slot)
        EXPECT_FALSE((*PubF::MainSkin)[slot].IsNull()) << slot;
    // The slot of language 2 holds what "ChineseSkin" loaded.
    std::map<std::string, vx::ScriptObject*> byName;
    // This hook remembers which object each name produced, which the fixture's own hook does not.
    GetGameEngine().resourcesLoad = [&byName](const vx::String& name) {
        vx::Ref<vx::ScriptObject> skin = vx::New<GameArray>();
        byName[U8(name)] = skin.Get();
        return skin;
    };
    PubF::PlatformSetup();
    // Comparing addresses also shows that a second set-up replaces the skins loaded by the first.
    EXPECT_EQ((*PubF::MainSkin)[2].Get(), byName["ChineseSkin"]);
}

TEST(GameRegistration, ClassesAreFoundByNameWithTheirMembers)
{
    const vx::ScriptClass* pubF = vx::ClassRegistry::FindClassByFullName("", "PubF");
    ASSERT_NE(pubF, nullptr);
    EXPECT_EQ(pubF->AssemblyName(), "Assembly-CSharp.dll");
    for (const char* method : {"Left", "Mid", "Val", "CStr", "Int", "InArray", "Rnd", "EncodeStr", "DecodeStr",
                               "getEncodeRndNo", "gUTF8ToStr", "getData2", "StrToDate", "CheckisEnglish",
                               "PlatformSetup", "getiPhoneGenName"})
        EXPECT_NE(pubF->FindMethod(method, -1, vx::kMethodStaticOnly), nullptr) << method;
    // An ASSERT, because the next lines index the list. The fields are checked by position, so the
    // order of registration matters as well as the names.
    ASSERT_GE(pubF->fields.size(), 3u);
    EXPECT_EQ(pubF->fields[0].name, "gVersion");
    EXPECT_EQ(pubF->fields[1].name, "MainSkin");
    EXPECT_NE(pubF->FindField("gRndSeed"), nullptr);

    const vx::ScriptClass* langF = vx::ClassRegistry::FindClassByFullName("", "LangF");
    ASSERT_NE(langF, nullptr);
    EXPECT_EQ(langF->fields.front().name, "gDefaultVersion");
    // A field registered after this one would fail the check.
    EXPECT_EQ(langF->fields.back().name, "gDefaultRacingPort");
}

TEST(GameRegistration, ScriptsPassAnyValueToCStrAsAnObject)
{
    const vx::MethodInfo* cstr = PubF::StaticScriptClass().FindMethod("CStr", 1);
    ASSERT_NE(cstr, nullptr);
    // The argument array below holds a bare pointer, so this reference must keep the boxed value
    // alive until the call returns.
    vx::Ref<vx::ScriptObject> boxed = vx::Variant(0.5f).ToObject();
    void* pointers[] = {boxed.Get()};
    const int32_t tags[] = {vx::kArgumentObject};
    // CStr is static, hence the null receiver. Pointers and tags run in parallel, one entry per
    // argument, and the count of 1 must match both.
    const vx::Ref<vx::ScriptObject> result = cstr->invoke(*cstr, nullptr, {pointers, tags, 1, false});
    // 0.5 is exact in binary, so its text carries no rounding digits.
    EXPECT_EQ(U8(vx::Variant(result).GetString()), "0.5");
}
}
