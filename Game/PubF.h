// PubF: the game's common script services, all class-level. Text helpers
// (one-based, forgiving), number conversions, the random source and random
// keys, the payload scrambler, UTF-8 digit strings and reply fields, dates,
// input checks, the platform set-up, and the state every screen shares.
//
// Sections of the sources:
//   PubFText.cpp     text helpers and number conversions
//   PubFRandom.cpp   random source and random keys
//   PubFScramble.cpp payload scrambler and key lookup
//   PubFFields.cpp   UTF-8 digit strings and reply fields
//   PubFDate.cpp     dates and race times
//   PubFCheck.cpp    input checks
//   PubFLayout.cpp   layout in design units and hit tests
//   PubFDraw.cpp     texture and text drawing and entry helpers
//   PubFCompose.cpp  pixel composition and point movers
//   PubF.cpp         platform set-up and the class's script registration
#pragma once

#include <cstdint>
#include <vector>

#include "Game/DateTime.h"
#include "Platform/ScriptRuntime/ScriptArray.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/ScriptRuntime/Variant.h"
#include "ScriptAPI/VexelEngine/Color.h"
#include "ScriptAPI/VexelEngine/Rect.h"
#include "ScriptAPI/VexelEngine/Texture.h"
#include "ScriptAPI/VexelEngine/Vector.h"

// The game's dynamic array: an ordered, growable list of dynamically
// typed values (boxed numbers and booleans, strings, objects).
using GameArray = vx::List<vx::Ref<vx::ScriptObject>>;

class PubF : public vx::ScriptObject
{
    VX_SCRIPT_CLASS(PubF, vx::ScriptObject)

    // --- Text helpers and number conversions ---------------------------
    static vx::String Left(const vx::String& lStr, int32_t lPos);
    static vx::String Right(const vx::String& lStr, int32_t lPos);
    static vx::String Mid(const vx::String& lStr, int32_t lStart, int32_t lNoofChar);
    static int32_t Len(const vx::String& lStr);
    static int32_t inStr(const vx::String& lStr, const vx::String& lDelimitor);
    static double Val(const vx::String& lStr);
    static vx::String CStr(const vx::Variant& lVal);
    static float Int(const vx::Variant& lValue);
    static float Round(float lValue, int32_t lDigit);
    static vx::String Chr(int32_t lAscii);
    static int32_t Asc(const vx::String& lStr);
    static int64_t StrToAsc(const vx::String& lStr);
    static int32_t InArray(const vx::Ref<GameArray>& lArr, const vx::Variant& lValue);
    // The game code's comparison of dynamically typed values (its ==).
    static bool ValuesEqual(const vx::Variant& a, const vx::Variant& b);
    // The point on the line from b toward a at distance d from b:
    // a + (b - a) * (L - d) / L with L = |b - a|; a when the points meet.
    // In line: the race camera stands on that line every frame.
    static VexelEngine::Vector3 MovePointBetweenVector(VexelEngine::Vector3 a, VexelEngine::Vector3 b, int64_t d)
    {
        const VexelEngine::Vector3 along = b - a;
        const float length = VexelEngine::Vector3::Magnitude(along);
        // Meeting points have no line between them; the camera stays on a.
        if (!(length > 0.0f))
            return a;
        return a + along * ((length - float(d)) / length);
    }

    // --- Texture composition (readable textures; each call uploads once) -
    // lTex1's pixels become lTex2's; a source of another size is sampled
    // (nearest pixel) to lTex1's size, the source itself left as it is.
    static vx::Ref<VexelEngine::Texture2D> CopyTex(vx::Ref<VexelEngine::Texture2D> lTex1,
                                                   vx::Ref<VexelEngine::Texture2D> lTex2);
    // lColor's red, green and blue subtracted from every pixel, floored at 0.
    static vx::Ref<VexelEngine::Texture2D> TexAddcolor(vx::Ref<VexelEngine::Texture2D> lTex1, VexelEngine::Color lColor);
    // lTex2 laid over lTex1 by its alpha with its lower-left pixel on
    // (lLeft, lBottom), rows running on into the next row of the base; an
    // overlay reaching outside the base's pixels leaves the base unchanged.
    static vx::Ref<VexelEngine::Texture2D> CombineTex(vx::Ref<VexelEngine::Texture2D> lTex1,
                                                      vx::Ref<VexelEngine::Texture2D> lTex2, int32_t lLeft,
                                                      int32_t lBottom);

    // --- Random source and random keys ---------------------------------
    static float Rnd();
    // While one is alive, seeded draws read the seed at the turn they have
    // reached, and the seed in force is turned once, when the outermost
    // ends, instead of being made anew at every draw: the values and the
    // seed left are the same. Another text set as the seed meanwhile is a
    // new seed; the seed in force is not yet turned, so it must not be
    // read, or set back, while one is alive: for code that reads and sets
    // gRndSeed only through Rnd.
    class HeldSeedTurns
    {
    public:
        HeldSeedTurns();
        ~HeldSeedTurns();
        HeldSeedTurns(const HeldSeedTurns&) = delete;
        HeldSeedTurns& operator=(const HeldSeedTurns&) = delete;
    };
    static vx::String RndKey(int32_t lLen);
    static vx::String RndStrNo();
    static vx::String RndShortStrNo();

    // --- Payload scrambler ---------------------------------------------
    static vx::String EncodeStr(const vx::String& lOldStr);
    // EncodeStr with the key number (1 to 50) and the start (1 to 60)
    // given instead of drawn: touches no shared state, so the game server
    // scrambles its replies with it from any thread. The empty text for
    // an empty text or a number out of range.
    static vx::String EncodeWith(const vx::String& lOldStr, int32_t lKeyNumber, int32_t lStart);
    static vx::String DecodeStr(const vx::String& lEncodeStr);
    // DecodeStr without its log line for a code sum that does not match:
    // the game server, which reads texts from anyone, logs its refusals
    // itself within a bound per address.
    static vx::String DecodeStrQuietly(const vx::String& lEncodeStr);
    static vx::String getEncodeRndNo(int32_t lRndNo);

    // --- UTF-8 digit strings and reply fields --------------------------
    static vx::String gStrToUTF8(const vx::String& lStr);
    static vx::String gUTF8ToStr(const vx::String& lUTF8Str);
    static vx::Ref<vx::Array<vx::String>> getData(const vx::String& lData, const vx::String& lDelimitor);
    static vx::Ref<GameArray> getData2(const vx::String& lData, const vx::String& lDelimitor);
    static vx::String ArrayStr(const vx::Ref<GameArray>& lArr, int32_t lIndex, bool lDecodeUTF8);
    static double ArrayNum(const vx::Ref<GameArray>& lArr, int32_t lIndex);

    // --- Dates and race times ------------------------------------------
    static vx::String DateToStr(DateTime lDate);
    static DateTime StrToDate(const vx::String& lDateStr);
    static int32_t DateBetweenToSecond(DateTime lFromDate, DateTime lToDate);
    static int64_t TimeToNumber(const vx::String& lTime);
    static vx::String getMonthStr(int32_t lMonth);

    // --- Input checks ---------------------------------------------------
    static bool CheckMemberID(const vx::String& lMemberID);
    static bool CheckKeyCode(const vx::String& lKeyCode);
    static bool CheckEmail(const vx::String& lEmail);
    static bool CheckPassword(const vx::String& lPWD);
    static bool CheckisEnglish(const vx::String& lStr);
    static void CheckisJapanese(const vx::String& lStr);

    // --- Platform set-up ------------------------------------------------
    static void PlatformSetup();
    // A screen's start: the skins again (they are this run's objects) and,
    // the first time only, the whole set-up. After that the graphics level
    // stays what the stored settings or the settings screen made it.
    static void PlatformSetupForScreen();
    static void getiPhoneGenName();

    // --- Layout in 960 x 640 design units and hit tests -------------------
    // Each reads the screen size again: x scales by width / 960 and y by
    // height / 640, each on its own, with nothing snapped.
    static float ALeft(float lValue);
    static float ATop(float lValue);
    static float AWidth(float lValue);
    static float AHeight(float lValue);
    static VexelEngine::Rect ARect(int32_t lLeft, int32_t lTop, int32_t lWidth, int32_t lHeight);
    // Strictly inside on all four sides: a point on an edge is outside.
    static bool isButtonDown(VexelEngine::Rect lRect, float lMX, float lMY);
    static bool isMouseOver(VexelEngine::Rect lRect, float lMX, float lMY);
    // Fires once per name until another name fires or a screen clears
    // gButUpLastStr.
    static bool isButtonUp(VexelEngine::Rect lRect, float lMX, float lMY, const vx::String& lButUpCurStr,
                           float lTimeElapsed);
    // Press and hold: fires at once, after 800, 1600 and 2400 ms of
    // holding, then on every call.
    static bool isButton(VexelEngine::Rect lRect, float lMX, float lMY, const vx::String& lButCurStr,
                         float lTimeElapsed);

    // --- Texture drawing helpers ---------------------------------------
    // A texture at its own pixel size read as design units; a missing or
    // destroyed texture draws nothing.
    static void DrawSimpleTexture(const vx::Ref<vx::ScriptObject>& lTexture, int32_t lLeft, int32_t lTop);
    static void DrawSimpleTexture2(const vx::Ref<vx::ScriptObject>& lTexture, int32_t lLeft, int32_t lTop);
    static float CalBarRatio(float lFlag1, float lFlag2);
    static void DrawSimpleTexturePartial(const vx::Ref<vx::ScriptObject>& lTexture, int32_t lLeft, int32_t lTop,
                                         float lWRatio, float lHRatio);
    static void DrawTextureShrink(const vx::Ref<vx::ScriptObject>& lTexture, float lTimeElapsed, int32_t lLeft,
                                  int32_t lTop, int32_t lSpeed, int32_t lChannel);
    static float DrawTextureRotate(const vx::Ref<vx::ScriptObject>& lTexture, int32_t lLeft, int32_t lTop,
                                   float lAngle);
    static void DrawAnimationTex(const vx::Ref<GameArray>& lTexture, const vx::Ref<GameArray>& lTimeFrame,
                                 float lTimeElapsed, bool lOneWay, int32_t lLeft, int32_t lTop, int32_t lChannel);
    // A texture's pixel size (0 by 0 for none); whether it is a live object.
    static bool TextureSize(const vx::Ref<vx::ScriptObject>& lTexture, int32_t& width, int32_t& height);
    static bool IsLive(const vx::Ref<vx::ScriptObject>& lObject);

    // --- Text drawing and entry helpers ---------------------------------
    static void DrawText(const vx::String& lText, int32_t lLeft, int32_t lTop, int32_t lWidth, int32_t lHeight,
                         VexelEngine::Vector3 lFont, VexelEngine::Color lColor, VexelEngine::Color lDefaultColor,
                         int32_t lAlignment);
    static void DrawTextWrap(const vx::String& lText, int32_t lLeft, int32_t lTop, int32_t lWidth, int32_t lHeight,
                             VexelEngine::Vector3 lFont, VexelEngine::Color lColor, VexelEngine::Color lDefaultColor,
                             int32_t lAlignment);
    static void DrawText2(const vx::String& lText, int32_t lLeft, int32_t lTop, int32_t lWidth, int32_t lHeight,
                          VexelEngine::Vector3 lFont, VexelEngine::Color lColor, VexelEngine::Color lDefaultColor,
                          int32_t lAlignment);
    static void DrawName(const vx::String& lName, int32_t lLeft, int32_t lTop, int32_t lWidth, int32_t lHeight,
                         int32_t lFontSize, VexelEngine::Color lColor, VexelEngine::Color lDefaultColor,
                         int32_t lAlignment);
    static vx::String InputText(const vx::String& lTextField, int32_t lLeft, int32_t lTop, int32_t lWidth,
                                int32_t lHeight, VexelEngine::Vector3 lFont, VexelEngine::Color lColor,
                                VexelEngine::Color lDefaultColor, int32_t lAlignment);
    static vx::String InputName(const vx::String& lName, int32_t lLeft, int32_t lTop, int32_t lWidth,
                                int32_t lHeight, VexelEngine::Vector3 lFont, VexelEngine::Color lColor,
                                VexelEngine::Color lDefaultColor, int32_t lAlignment);

    // --- Point movers ----------------------------------------------------
    static VexelEngine::Vector2 VectorMove(VexelEngine::Vector2 lStartVec, VexelEngine::Vector2 lEndVec,
                                           VexelEngine::Vector2 lCurVec, float lMSec, float lTimeElapsed);

    // Script-facing forms of the functions that take any value: scripts
    // pass dynamically typed values as objects.
    static vx::String CStrObject(vx::Ref<vx::ScriptObject> lVal) { return CStr(vx::Variant(std::move(lVal))); }
    static float IntObject(vx::Ref<vx::ScriptObject> lValue) { return Int(vx::Variant(std::move(lValue))); }
    static int32_t InArrayObject(vx::Ref<GameArray> lArr, vx::Ref<vx::ScriptObject> lValue)
    {
        return InArray(lArr, vx::Variant(std::move(lValue)));
    }

    // --- Shared state ---------------------------------------------------
    static inline vx::String gVersion = "2.09";
    static inline vx::Ref<vx::Array<vx::Ref<vx::ScriptObject>>> MainSkin = vx::New<vx::Array<vx::Ref<vx::ScriptObject>>>(6);
    static inline vx::String gDevice = "";
    static inline vx::String gDeviceID = "";
    static inline int32_t gDeviceType = 0;
    static inline int32_t gLang = 0;
    static inline int32_t gDisplayLevel = 0;
    static inline int32_t gHorseArrID = 0;
    static inline int32_t gJockeyArrID = 0;
    static inline int32_t gRaceListArrID = 0;
    static inline int32_t gControlMode = 0;
    static inline bool gNewSave = false;
    static inline vx::String gRndSeed = "";
    static inline vx::String gInfoLink = "";
    static inline vx::String gInfoUpdateDate = "";
    static inline vx::String gEventUpdateDate = "";
    static inline vx::String gNewInfoUpdateDate = "";
    static inline vx::String gNewEventUpdateDate = "";
    static inline int32_t gStopIOSZera = 1;
    static inline int32_t gStopAndroidZera = 1;
    static inline vx::String gZeraLink = "";
    static inline vx::String gAdmobID = "";
    static inline VexelEngine::Color gDefaultColor = VexelEngine::Color(0, 0, 0, 0);
    static inline vx::String gButLastStr = "";
    static inline float gButInterval = 0;
    static inline int32_t gButStatus = 0;
    static inline vx::String gButUpLastStr = "";
    static inline vx::String gSep = vx::String(std::u16string(1, char16_t(31)));
    static inline vx::String gInd = vx::String(std::u16string(1, char16_t(4)));
    static inline vx::String gUTF8 = vx::String(std::u16string(1, char16_t(29)));
    static inline vx::Ref<vx::Array<vx::String>> gGDArr = vx::New<vx::Array<vx::String>>(2);
    static inline vx::Ref<GameArray> gArr = vx::New<GameArray>();
    static inline vx::Ref<vx::Array<int32_t>> gDATTop = vx::New<vx::Array<int32_t>>(11);
    static inline vx::Ref<vx::Array<int32_t>> gDATLeft = vx::New<vx::Array<int32_t>>(11);
    static inline vx::Ref<vx::Array<int32_t>> gDATTexNo = vx::New<vx::Array<int32_t>>(11);
    static inline vx::Ref<vx::Array<float>> gDATInterval = vx::New<vx::Array<float>>(11);
    static inline vx::Ref<vx::Array<int32_t>> gDATUpDown = vx::New<vx::Array<int32_t>>(11);
    static inline vx::Ref<vx::Array<int32_t>> gDTSTop = vx::New<vx::Array<int32_t>>(11);
    static inline vx::Ref<vx::Array<int32_t>> gDTSLeft = vx::New<vx::Array<int32_t>>(11);
    static inline vx::Ref<vx::Array<float>> gDTSInterval = vx::New<vx::Array<float>>(11);
    static inline vx::Ref<vx::Array<float>> gDTSUpDown = vx::New<vx::Array<float>>(11);

    // Reads the whole text as a number of Val's grammar; false when it is
    // not one or lies beyond the double range.
    static bool TryVal(const vx::String& lStr, double& value);

private:
    // The last two digits of n, zero-padded.
    static vx::String TwoDigits(int32_t n);
    // A whole number from 1 to n drawn the game's way: Int(Rnd() * n) + 1.
    static int32_t RndPick(int32_t n);
    // Appends count characters drawn from the first setSize of charset.
    static vx::String RndChars(const char* charset, int32_t setSize, int32_t count);
    // Whether every character of text is in charset.
    static bool AllIn(const vx::String& text, const vx::String& charset);
    // DecodeStr, with or without its log line for a code sum that does not
    // match.
    static vx::String Decode(const vx::String& lEncodeStr, bool lLogSumError);
};
