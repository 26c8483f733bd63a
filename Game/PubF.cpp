// PubF platform set-up (device description, graphics level, language
// skins) and the class's script registration.
#include "Game/PubF.h"

#include "Game/GameEngine.h"

namespace
{
// Sorts the running device into a name, a device type and a graphics level, and loads the language
// skins. The platform number picks a branch, iOS goes on to a table of generations, and each
// branch ends in SetDevice, which writes the shared device fields. The engine is reached through
// optional hooks, so an unset one is skipped or replaced by a default. A screen's start reruns the
// same set-up but keeps the graphics level already in force.
constexpr int32_t kPlatformIOS = 8;
constexpr int32_t kPlatformAndroid = 11;
constexpr int32_t kPlatformWP8 = 21;
constexpr int32_t kGenerationIPhoneUnknown = 10001;

template <class Function, class... Args>
void CallIfSet(const Function& function, Args... args)
{
    if (function)
        function(args...);
}

// The graphics level stays in the game's own field while the quality level goes to the engine.
// They are separate arguments because they can differ: generation 10003 gets 1 and 0.
void SetDevice(const char* device, int32_t deviceType, int32_t displayLevel, int32_t qualityLevel)
{
    PubF::gDevice = device;
    PubF::gDeviceType = deviceType;
    PubF::gDisplayLevel = displayLevel;
    CallIfSet(GetGameEngine().setQualityLevel, qualityLevel, true);
}
}

namespace
{
// Set by PlatformSetup itself, so a direct call to that counts as the first set-up too.
bool gPlatformSetUp = false;
}

void PubF::PlatformSetupForScreen()
{
    // Must be read before PlatformSetup, which sets the flag: read afterwards it would be true on
    // the first run as well, and the level just detected would be lost to the old one.
    const bool again = gPlatformSetUp;
    const int32_t level = gDisplayLevel;
    PlatformSetup();
    if (again)
        gDisplayLevel = level;
}

void PubF::PlatformSetup()
{
    gPlatformSetUp = true;
    GameEngine& engine = GetGameEngine();
    CallIfSet(engine.setSleepTimeout, 0);
    CallIfSet(engine.setMultiTouchEnabled, false);
    // The player is the iOS player (the host emulates the device) until
    // the engine says otherwise.
    const int32_t platform = engine.applicationPlatform ? engine.applicationPlatform() : kPlatformIOS;
    // Stays false on the three mobile platforms; only the fallback branch turns it on.
    bool runInBackground = false;
    if (platform == kPlatformIOS)
        getiPhoneGenName();
    else if (platform == kPlatformAndroid)
    {
        // Either side may reach the limit, so turning the device does not change the answer: 600
        // by 1024 is a tablet, 480 by 800 a phone. An unset size hook counts as 0.
        const bool tablet = (engine.screenWidth ? engine.screenWidth() : 0) >= 1024 ||
                            (engine.screenHeight ? engine.screenHeight() : 0) >= 1024;
        if (tablet)
            SetDevice("AndroidTablet", 4, 1, 1);
        else
            SetDevice("AndroidPhone", 3, 0, 0);
    }
    else if (platform == kPlatformWP8)
        SetDevice("WP8", 6, 1, 1);
    else
    {
        SetDevice("PC", 5, 1, 1);
        runInBackground = true;
    }
    CallIfSet(engine.setRunInBackground, runInBackground);

    static const char* const kSkins[] = {"EnglishSkin", "ChineseSkin", "JapaneseSkin", "SimChineseSkin", "OtherSkin"};
    // Slot 1 takes kSkins[0], and slot 0 is left untouched. MainSkin has six elements, so 5 is the
    // last valid slot. Without a loader the slots become null.
    for (int32_t slot = 1; slot <= 5; ++slot)
        (*MainSkin)[slot] = engine.resourcesLoad ? engine.resourcesLoad(kSkins[slot - 1]) : nullptr;
}

// Scripts can call this directly; it then replaces the current graphics level with the table's and
// leaves gPlatformSetUp as it was.
void PubF::getiPhoneGenName()
{
    struct Row
    {
        int32_t generation;
        const char* device;
        int32_t deviceType, displayLevel, qualityLevel;
    };
    // Each generation appears once, so the order of the rows does not affect the result.
    static const Row kRows[] = {
        {1, "iPhone", 1, 0, 0},          {2, "iPhone3G", 1, 0, 0},        {3, "iPhone3GS", 1, 0, 0},
        {8, "iPhone4", 1, 0, 0},         {11, "iPhone4S", 1, 0, 0},       {13, "iPhone5", 1, 1, 1},
        {10001, "iPhoneUnknown", 1, 1, 1}, {7, "iPad1Gen", 2, 0, 0},      {10, "iPad2Gen", 2, 1, 1},
        {12, "iPad3Gen", 2, 1, 1},       {16, "iPad4Gen", 2, 1, 1},       {15, "iPadMini1Gen", 2, 1, 1},
        {10002, "iPadUnknown", 2, 1, 1}, {4, "iPodTouch1Gen", 1, 0, 0},   {5, "iPodTouch2Gen", 1, 0, 0},
        {6, "iPodTouch3Gen", 1, 0, 0},   {9, "iPodTouch4Gen", 1, 0, 0},   {14, "iPodTouch5Gen", 1, 0, 0},
        {10003, "iPodUnknown", 1, 1, 0},
    };
    const GameEngine& engine = GetGameEngine();
    // Without the hook the number is 10001, which has a row, so the device becomes "iPhoneUnknown"
    // and not the fallback below.
    const int32_t generation = engine.iPhoneGeneration ? engine.iPhoneGeneration() : kGenerationIPhoneUnknown;
    for (const Row& row : kRows)
        if (row.generation == generation)
            return SetDevice(row.device, row.deviceType, row.displayLevel, row.qualityLevel);
    // Reached only for a number without a row, such as 17.
    SetDevice("IOSUnknown", 1, 1, 1);
}

// Names the members scripts can reach through this table. PlatformSetupForScreen, EncodeWith and
// gDefaultColor are not among them.
VX_REGISTER_CLASS(PubF, "", "Assembly-CSharp.dll")
{
    VX_METHOD(MovePointBetweenVector);
    VX_METHOD(CopyTex);
    VX_METHOD(TexAddcolor);
    VX_METHOD(CombineTex);
    VX_METHOD(Left);
    VX_METHOD(Right);
    VX_METHOD(Mid);
    VX_METHOD(Len);
    VX_METHOD(inStr);
    VX_METHOD(Val);
    // The object-taking wrapper is registered under the plain name, since CStr itself takes a
    // Variant. Int and InArray are handled the same way.
    VX_METHOD_NAMED(CStrObject, "CStr");
    VX_METHOD_NAMED(IntObject, "Int");
    VX_METHOD(Round);
    VX_METHOD(Chr);
    VX_METHOD(Asc);
    VX_METHOD(StrToAsc);
    VX_METHOD_NAMED(InArrayObject, "InArray");
    VX_METHOD(Rnd);
    VX_METHOD(RndKey);
    VX_METHOD(RndStrNo);
    VX_METHOD(RndShortStrNo);
    VX_METHOD(EncodeStr);
    VX_METHOD(DecodeStr);
    VX_METHOD(getEncodeRndNo);
    VX_METHOD(gStrToUTF8);
    VX_METHOD(gUTF8ToStr);
    VX_METHOD(getData);
    VX_METHOD(getData2);
    VX_METHOD(ArrayStr);
    VX_METHOD(ArrayNum);
    VX_METHOD(DateToStr);
    VX_METHOD(StrToDate);
    VX_METHOD(DateBetweenToSecond);
    VX_METHOD(TimeToNumber);
    VX_METHOD(getMonthStr);
    VX_METHOD(CheckMemberID);
    VX_METHOD(CheckKeyCode);
    VX_METHOD(CheckEmail);
    VX_METHOD(CheckPassword);
    VX_METHOD(CheckisEnglish);
    VX_METHOD(CheckisJapanese);
    VX_METHOD(PlatformSetup);
    VX_METHOD(getiPhoneGenName);
    VX_METHOD(ALeft);
    VX_METHOD(ATop);
    VX_METHOD(AWidth);
    VX_METHOD(AHeight);
    VX_METHOD(ARect);
    VX_METHOD(isButtonDown);
    VX_METHOD(isMouseOver);
    VX_METHOD(isButtonUp);
    VX_METHOD(isButton);
    VX_METHOD(DrawSimpleTexture);
    VX_METHOD(DrawSimpleTexture2);
    VX_METHOD(CalBarRatio);
    VX_METHOD(DrawSimpleTexturePartial);
    VX_METHOD(DrawTextureShrink);
    VX_METHOD(DrawTextureRotate);
    VX_METHOD(DrawAnimationTex);
    VX_METHOD(DrawText);
    VX_METHOD(DrawTextWrap);
    VX_METHOD(DrawText2);
    VX_METHOD(DrawName);
    VX_METHOD(InputText);
    VX_METHOD(InputName);
    VX_METHOD(VectorMove);
    VX_FIELD(gVersion);
    VX_FIELD(MainSkin);
    VX_FIELD(gDevice);
    VX_FIELD(gDeviceID);
    VX_FIELD(gDeviceType);
    VX_FIELD(gLang);
    VX_FIELD(gDisplayLevel);
    VX_FIELD(gHorseArrID);
    VX_FIELD(gJockeyArrID);
    VX_FIELD(gRaceListArrID);
    VX_FIELD(gControlMode);
    VX_FIELD(gNewSave);
    VX_FIELD(gRndSeed);
    VX_FIELD(gInfoLink);
    VX_FIELD(gInfoUpdateDate);
    VX_FIELD(gEventUpdateDate);
    VX_FIELD(gNewInfoUpdateDate);
    VX_FIELD(gNewEventUpdateDate);
    VX_FIELD(gStopIOSZera);
    VX_FIELD(gStopAndroidZera);
    VX_FIELD(gZeraLink);
    VX_FIELD(gAdmobID);
    VX_FIELD(gButLastStr);
    VX_FIELD(gButInterval);
    VX_FIELD(gButStatus);
    VX_FIELD(gButUpLastStr);
    VX_FIELD(gSep);
    VX_FIELD(gInd);
    VX_FIELD(gUTF8);
    VX_FIELD(gGDArr);
    VX_FIELD(gArr);
    // This array and the eight after it are created with eleven elements each, so valid indexes
    // run from 0 to 10.
    VX_FIELD(gDATTop);
    VX_FIELD(gDATLeft);
    VX_FIELD(gDATTexNo);
    VX_FIELD(gDATInterval);
    VX_FIELD(gDATUpDown);
    VX_FIELD(gDTSTop);
    VX_FIELD(gDTSLeft);
    VX_FIELD(gDTSInterval);
    VX_FIELD(gDTSUpDown);
}
