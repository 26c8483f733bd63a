// WinHorseF's schedule arrays, the registered-horse lookup, the class
// initialiser and the script registration.
#include "Game/WinHorseF.h"

#include <string>

#include "Game/HorseInfoF.h"
#include "Game/Messages/KnockoutMessages.h"
#include "Game/PubF.h"
#include "Game/ScreenKit.h"

// Keeps the tournament schedule in parallel arrays and turns its rows into text for the screen.
// ClassInit runs while the program's statics are set up and leaves the arrays at length 0;
// NewSchedule later puts fresh arrays in their place, sized for a given number of tournaments.
// Because element k of each array describes tournament k, the arrays are always replaced together.
// getRegisterHorseName joins a schedule row to the horse list by tournament number, and
// RunPlaceText words a finishing place. The registration block at the end names the methods and
// fields given to the script runtime.
void WinHorseF::NewSchedule(int32_t count)
{
    // Element 0 is spare, so a count of 3 gives length 4 with rows 1 to 3. A negative count is
    // treated as none and gives length 1.
    const int32_t length = count < 0 ? 1 : count + 1;
#define VX_WINHORSEF_NEW_NUMBER(name) name = vx::New<vx::Array<int32_t>>(length);
#define VX_WINHORSEF_NEW_WIDE(name) name = vx::New<vx::Array<int64_t>>(length);
// Text elements are set to an empty string one by one, while the number arrays are left as they
// are created. This macro expands to two statements, so it must not be used as the body of an
// unbraced if.
#define VX_WINHORSEF_NEW_TEXT(name)                     \
    name = vx::New<vx::Array<vx::String>>(length);      \
    for (vx::String & text : *name)                     \
        text = "";
    VX_WINHORSEF_SCHEDULE(VX_WINHORSEF_NEW_NUMBER, VX_WINHORSEF_NEW_WIDE, VX_WINHORSEF_NEW_TEXT,
                          VX_WINHORSEF_NEW_TEXT, VX_WINHORSEF_NEW_TEXT)
    VX_WINHORSEF_NEW_TEXT(gWHRegisterName)
}

vx::String WinHorseF::getRegisterHorseName(int32_t n)
{
    // Index 0 passes this test once a schedule exists, but its number is 0, so the check below
    // turns it away. Before that the length is 0 and any n stops here.
    if (n < 0 || n >= gWHSNo->Length())
        return "";
    const int32_t number = (*gWHSNo)[n];
    // Unregistered horses hold 0: a row without a number names no horse.
    if (number <= 0)
        return "";
    const auto& tournaments = HorseInfoF::gHORWHSNo;
    // The two horse arrays are separate, so h is held within both lengths. With tournament numbers
    // 0, 0, 7, 7 and a wanted number of 7, the horse at index 2 is returned and the one at 3 is
    // not reached.
    for (int32_t h = 1; h < tournaments->Length() && h < HorseInfoF::gHORName->Length(); ++h)
        if ((*tournaments)[h] == number)
            return (*HorseInfoF::gHORName)[h];
    return "";
}

vx::String WinHorseF::RunPlaceText(int32_t lRaceType, int32_t lPlace)
{
    // English ordinals: 1st, 2nd, 3rd, 4th ... 11th, 12th, 13th, 21st.
    const int32_t tens = lPlace % 100, units = lPlace % 10;
    // The teens are tested before the last digit: 112 has tens 12 and gets "th" although it ends
    // in 2, while 22 gets "nd".
    const char* suffix = tens >= 11 && tens <= 13 ? "th"
                         : units == 1             ? "st"
                         : units == 2             ? "nd"
                         : units == 3             ? "rd"
                                                  : "th";
    const std::string n = std::to_string(lPlace);
    const std::string english = n + suffix, chinese = "第" + n + "名", japanese = n + "着";
    // These pointers borrow from the named strings above, which must stay alive until InLanguage
    // has been called. Both Chinese slots share one string because the place is written the same
    // in either script.
    const char* const place[4] = {english.c_str(), chinese.c_str(), japanese.c_str(), chinese.c_str()};
    // The words after the place: a stage's qualifiers go on and the rest
    // are out; in the final the winner wins and the others keep a place.
    static const char* const kThrough[4] = {"through", "晉級", "勝ち抜け", "晋级"};
    static const char* const kOut[4] = {"out", "出局", "敗退", "出局"};
    static const char* const kWinner[4] = {"winner", "冠軍", "優勝", "冠军"};
    const vx::String shown = ScreenKit::InLanguage(place);
    // The final returns here, so place 1 reads "1st - winner" in English and place 2 just "2nd".
    if (lRaceType == 4)
        return lPlace == 1 ? shown + vx::String(" - ") + ScreenKit::InLanguage(kWinner) : shown;
    // The range test guards the table index. A stage outside 1 to 3 has 0 qualifiers, so a place
    // of 1 or more reads as out.
    const int32_t qualifiers = lRaceType >= 1 && lRaceType <= 3 ? messages::KnockoutRace::kQualifiers[lRaceType] : 0;
    return shown + vx::String(" - ") + ScreenKit::InLanguage(lPlace <= qualifiers ? kThrough : kOut);
}

void WinHorseF::ClassInit()
{
    // The class creates the arrays empty; a schedule reply sizes them.
#define VX_WINHORSEF_EMPTY_NUMBER(name) name = vx::New<vx::Array<int32_t>>(0);
#define VX_WINHORSEF_EMPTY_WIDE(name) name = vx::New<vx::Array<int64_t>>(0);
#define VX_WINHORSEF_EMPTY_TEXT(name) name = vx::New<vx::Array<vx::String>>(0);
    VX_WINHORSEF_SCHEDULE(VX_WINHORSEF_EMPTY_NUMBER, VX_WINHORSEF_EMPTY_WIDE, VX_WINHORSEF_EMPTY_TEXT,
                          VX_WINHORSEF_EMPTY_TEXT, VX_WINHORSEF_EMPTY_TEXT)
    VX_WINHORSEF_EMPTY_TEXT(gWHRegisterName)
    gSelectWinHorse = 0;
    gSelectRaceType = 0;
    gSelectRaceGroup = 0;
    gSemi1Group = 0;
    gSemi2Group = 0;
    gSemi1LastSelect = 0;
    gSemi2LastSelect = 0;
    gWinHorseScreen = 1;
    gRegisterCredits = 200;
    gRegisterError = false;
    gWinHorseRun = false;
    gWinHorseRaceCard = false;
    gRunPlaces.clear();
}

namespace
{
// The header's static inline fields are defined earlier in this translation unit, so they are
// initialised before this constant and do not overwrite what ClassInit sets.
const bool kWinHorseClassInitialised = (WinHorseF::ClassInit(), true);
}

VX_REGISTER_CLASS(WinHorseF, "", "Assembly-CSharp.dll")
{
    (void)kWinHorseClassInitialised;
    VX_METHOD(getRegisterHorseName);
    VX_METHOD(Start);
    VX_METHOD(Update);
    VX_METHOD(OnGUI);
    VX_METHOD(getWinHorseSch);
    VX_METHOD(getWinHorseStatus);
    VX_METHOD(WinHorseRace);
    VX_METHOD(WinHorseSemi1Group);
    VX_METHOD(WinHorseSemi2Group);
    VX_METHOD(WinHorseRegister);
// One macro serves all five kinds of schedule field, since registering takes just the name and not
// the element type.
#define VX_WINHORSEF_REGISTER(name) VX_FIELD(name);
    VX_WINHORSEF_SCHEDULE(VX_WINHORSEF_REGISTER, VX_WINHORSEF_REGISTER, VX_WINHORSEF_REGISTER,
                          VX_WINHORSEF_REGISTER, VX_WINHORSEF_REGISTER)
    VX_FIELD(gWHRegisterName);
    VX_FIELD(gSelectWinHorse);
    VX_FIELD(gSelectRaceType);
    VX_FIELD(gSelectRaceGroup);
    VX_FIELD(gSemi1Group);
    VX_FIELD(gSemi2Group);
    VX_FIELD(gSemi1LastSelect);
    VX_FIELD(gSemi2LastSelect);
    VX_FIELD(gWinHorseScreen);
    VX_FIELD(gRegisterCredits);
    VX_FIELD(gRegisterError);
    VX_FIELD(gWinHorseRun);
    VX_FIELD(gWinHorseRaceCard);
    // The screen's frame, buttons and pages.
    VX_METHOD(Init);
    VX_METHOD(LoadPrivateTexture);
    VX_METHOD(Init_Button);
    VX_METHOD(MouseDown);
    VX_METHOD(MouseUp);
    VX_METHOD(Draw_ButtonShrink);
    VX_METHOD(Draw_Main);
    VX_FIELD(lButtonUp);
    VX_FIELD(lPressPos);
    VX_FIELD(isPress);
    VX_FIELD(lPressHold);
    VX_FIELD(lConfirmRegister);
    VX_FIELD(ButBack);
    VX_FIELD(ButQuestion);
    VX_FIELD(ButGift);
    VX_FIELD(ButWinHorseGo);
    VX_FIELD(ButWinHorseStatus);
    VX_FIELD(ButWinHorseSemi1);
    VX_FIELD(ButWinHorseSemi2);
    VX_FIELD(lPosSemi1);
    VX_FIELD(lPosSemi2);
    VX_FIELD(lSHKBack);
    VX_FIELD(lSHKQuestion);
    VX_FIELD(lSHKWinHorseGo);
    VX_FIELD(lSHKWinHorseStatus);
#define VX_WINHORSEF_REGISTER_TEXTURE(name) VX_FIELD(Tex##name);
    VX_WINHORSEF_TEXTURES(VX_WINHORSEF_REGISTER_TEXTURE)
}
