// SysInfoF: the system information screen (see SysInfoF.h).
#include "Game/SysInfoF.h"

#include <string>
#include <tuple>

#include "Game/DataProcF.h"
#include "Game/DateTime.h"
#include "Game/HorseInfoF.h"
#include "Game/MsgBoxF.h"
#include "Game/PubF.h"
#include "Game/RunV.h"
#include "Game/ScreenKit.h"
#include "Game/SoundF.h"
#include "Game/TxtF.h"
#include "Platform/Host/WebPagePlugin.h"
#include "ScriptAPI/VexelEngine/GUI.h"
#include "ScriptAPI/VexelEngine/TimeInput.h"

namespace
{
// Shows the table of events with a light for each one running now, and a column of buttons for
// leaving, refreshing and opening two web pages. Update adds to the frame clock; OnGUI draws,
// counts the refresh wait down, then handles input, and sets the clock to zero at its end so that
// a second pass in the same frame counts no time twice. Releases become button names, which Act
// carries out at once or, when tapped during a server exchange, after it. The refresh wait, the
// lights and the kept tap are all fields shared between these steps.
const VexelEngine::Color kSysInfoWhite(1, 1, 1, 1);
const VexelEngine::Color kSysInfoRed(1, 0, 0, 1);
const VexelEngine::Color kSysInfoYellow(1, 0.9215686f, 0.01568628f, 1);
// The wait a refresh makes before its request, in milliseconds.
constexpr float kSysInfoRefreshWait = 8000;
// Alignments of PubF.DrawText: upper left, middle left, middle centre.
constexpr int32_t kSysInfoUpperLeft = 0, kSysInfoMiddleLeft = 3, kSysInfoMiddleCentre = 4;

// A countdown has run out unless it still holds time: one spoiled by a
// frame time that is not a number ends instead of holding the screen
// dimmed and deaf for good.
bool SysInfoRunOut(float milliseconds) { return !(milliseconds > 0); }

// A null array counts as length 0, so the loops and range tests that use this need no null check
// of their own.
template <class T>
int32_t SysInfoLength(const vx::Ref<vx::Array<T>>& field)
{
    return field ? field->Length() : 0;
}
}  // namespace

// Both ends count as running: with a start of 100 and an end of 200, the ticks 100 and 200 give
// true and 201 gives false. An event without both dates is not running.
bool SysInfoF::EventRunning(int32_t n, int64_t nowTicks)
{
    const auto& starts = HorseInfoF::gEventActualStartDate;
    const auto& ends = HorseInfoF::gEventActualEndDate;
    if (n < 0 || n >= SysInfoLength(starts) || n >= SysInfoLength(ends))
        return false;
    return (*starts)[n].ticks <= nowTicks && nowTicks <= (*ends)[n].ticks;
}

void SysInfoF::Start() { Init(); }

void SysInfoF::Init()
{
    ScreenKit::StartScreen(1);
    Init_Button();
    LoadPrivateTexture();
    MsgBoxF::gShowLoadingBar = false;
    // The events count as seen: the stable's information button stops
    // calling for attention.
    PubF::gEventUpdateDate = PubF::gNewEventUpdateDate;
}

void SysInfoF::Init_Button()
{
    ScreenKit::StartButtonLayout();
    ButBack = PubF::ARect(866, 13, 90, 54);
    // The column steps by 66 from the back button at 13: 79, 145 and 211. The lights in
    // Draw_ButtonShrink sit one unit lower and must move with it.
    ButRefresh = PubF::ARect(866, 79, 90, 54);
    ButQuestion = PubF::ARect(866, 145, 90, 54);
    ButNews = PubF::ARect(866, 211, 90, 54);
}

void SysInfoF::LoadPrivateTexture()
{
// One list entry gives both names: SI_event_bg1 becomes TexSI_event_bg1 =
// ScreenKit::Picture("SI_event_bg1"). The field and the picture therefore cannot be named
// differently.
#define VX_SYSINFOF_LOAD_TEXTURE(name) Tex##name = ScreenKit::Picture(#name);
    VX_SYSINFOF_TEXTURES(VX_SYSINFOF_LOAD_TEXTURE)
}

void SysInfoF::Update() { ScreenKit::AdvanceClock(); }

void SysInfoF::OnGUI()
{
    if (ScreenKit::ScreenSizeChanged(lLayoutSize))
        Init_Button();
    // Worked out here rather than by ScreenKit::BeginGUI because this screen also dims during its
    // refresh wait, which BeginGUI does not know of.
    const bool idle = !DataProcF::gShowConnectBar && !MsgBoxF::gShowLoadingBar && SysInfoRunOut(lRefreshTime);
    PubF::gDefaultColor = idle ? kSysInfoWhite : VexelEngine::Color(0.3f, 0.3f, 0.3f, 1);
    VexelEngine::GUI::set_color(PubF::gDefaultColor);
    Draw_Main();
    HorseInfoF::Draw_Credits();
    Draw_ButtonShrink();
    ScreenKit::DrawSharedLayer();
    VexelEngine::GUI::set_color(PubF::gDefaultColor);
    if (lRefreshTime > 0)
    {
        // A wait of 8000 at 16 milliseconds a frame ends after 500 frames. The request goes out
        // once, since the outer test fails from the next pass on.
        lRefreshTime -= RunV::gTimeElapsed;
        DataProcF::Draw_ConnectBar2(RunV::gTimeElapsed);
        if (SysInfoRunOut(lRefreshTime))
            ScreenKit::StartRequest("E01");
    }
    // The refresh wait sends nothing yet: the player may still leave or
    // open a page. A tap made while the exchange itself runs is kept and
    // carried out once it is over, never lost.
    if (DataProcF::gShowConnectBar)
    {
        const vx::String tapped = ReleasedButton();
        // A later tap replaces an earlier one, so only the last button tapped during the exchange
        // is carried out.
        if (PubF::Len(tapped) > 0)
            lAskedButton = tapped;
    }
    else if (!MsgBoxF::gShowLoadingBar && MsgBoxF::gMessageMode == 0)
    {
        if (PubF::Len(lAskedButton) > 0)
        {
            // Copied because Act takes its name by reference, and clearing the field would empty
            // the name passed. Clearing it before the call makes the tap act only once.
            const vx::String asked = lAskedButton;
            lAskedButton = "";
            Act(asked);
        }
        else if (SysInfoRunOut(lPressHold))
        {
            // Input is still taken during the refresh wait, when the base colour is dim, so the
            // tint is set to white for the handlers and put back after them.
            VexelEngine::GUI::set_color(kSysInfoWhite);
            if (!MouseDown())
                MouseUp();
            VexelEngine::GUI::set_color(PubF::gDefaultColor);
        }
        else
            lPressHold -= RunV::gTimeElapsed;
    }
    // Comes last because the countdowns, the connect bar, the lights and the button tests all read
    // this time during the pass.
    if (RunV::gTimeElapsed > 0)
        RunV::gTimeElapsed = 0;
}

void SysInfoF::Draw_Main()
{
    PubF::DrawSimpleTexture(TexSI_event_bg1, 0, 0);
    // Nine strips fill the table from y 174 to 510, at the same step of 42 as the event rows.
    for (int32_t k = 1; k <= 9; ++k)
        PubF::DrawSimpleTexture(TexSI_event_bg2, 0, 174 + 42 * (k - 1));
    PubF::DrawSimpleTexture(TexSI_event_bg3, 0, 549);
    HorseInfoF::DrawLogoBar();
    HorseInfoF::DrawButtonBar();
    PubF::DrawSimpleTexture(TexUD_btn_REFRESH, 860, 75);
    // ReleasedButton and Draw_ButtonShrink make the same test, so a button that is not drawn
    // neither acts nor lights up. Keep the three in step.
    if (PubF::gStopIOSZera == 0)
    {
        PubF::DrawSimpleTexture(TexSI_btn_QUESTION, 860, 141);
        PubF::DrawSimpleTexture(TexUD_btn_NOTICE, 860, 207);
    }
    const VexelEngine::Color dim = PubF::gDefaultColor;
    PubF::DrawText("HKT=GMT+8", 40, 89, 833, 37, TxtF::gFont_08_1_2, kSysInfoWhite, dim, kSysInfoUpperLeft);
    PubF::DrawText(TxtF::TXT_Events, 8, 8, 833, 37, TxtF::gFont_14_14, kSysInfoRed, dim, kSysInfoMiddleCentre);
    const auto& starts = HorseInfoF::gEventStartDate;
    const int32_t names = SysInfoLength(TxtF::EVE_Event);
    // Entry 0 is passed over; events count from 1. The row comes from the index, so event 1 is at
    // y 135 and event 2 at 177, and an event with an empty start date leaves a gap.
    for (int32_t i = 1; i < SysInfoLength(starts); ++i)
    {
        if (PubF::Len((*starts)[i]) == 0)
            continue;
        const int32_t y = 93 + 42 * i;
        // The event arrays come from one reply; one cut short leaves its
        // cells of the row empty rather than reading past its end.
        const vx::String end = i < SysInfoLength(HorseInfoF::gEventEndDate) ? (*HorseInfoF::gEventEndDate)[i] : vx::String("");
        // The fallback 0 is below the first valid event number, so the test before drawing leaves
        // the name out.
        const int32_t e = i < SysInfoLength(HorseInfoF::gEventEvent) ? (*HorseInfoF::gEventEvent)[i] : 0;
        PubF::DrawText((*starts)[i], 20, y, 191, 37, TxtF::gFont_08_1_2, kSysInfoWhite, dim, kSysInfoMiddleCentre);
        PubF::DrawText(end, 219, y, 191, 37, TxtF::gFont_08_1_2, kSysInfoWhite, dim, kSysInfoMiddleCentre);
        if (e >= 1 && e < names)
            PubF::DrawText((*TxtF::EVE_Event)[e], 421, y, 340, 37, TxtF::gFont_08_08, kSysInfoYellow, dim,
                           kSysInfoMiddleLeft);
        // The light goes by the actual dates, not by the date texts shown in the row, and is red
        // when either actual date is missing.
        const bool running = EventRunning(i, DateTime::Now().ticks);
        PubF::DrawSimpleTexture(running ? TexSI_event_bg_light_G : TexSI_event_bg_light_R, 765, y - 4);
    }
}

void SysInfoF::Draw_ButtonShrink()
{
    const float t = RunV::gTimeElapsed;
    const bool pages = PubF::gStopIOSZera == 0;
    struct Light
    {
        // Points at the screen's own countdown, so the loop below lowers the field itself and not
        // a copy.
        float* time;
        int32_t y;
        bool shown;
    };
    for (const Light& light : {Light{&lSHKBack, 14, true}, Light{&lSHKRefresh, 80, true},
                               Light{&lSHKQuestion, 146, pages}, Light{&lSHKNews, 212, pages}})
        if (light.shown && *light.time > 0)
        {
            // Drawn before the time is taken off, so a light set to 100 shows for seven frames of
            // 16 milliseconds: 4 are still left at the seventh.
            PubF::DrawSimpleTexture(TexSH_back_button_light, 863, light.y);
            *light.time -= t;
        }
}

// A press only starts the button's light; the action waits for the release. With no pointer held
// the position is (-100, -100), which lies outside the buttons.
bool SysInfoF::MouseDown()
{
    lPressPos = ScreenKit::PressPosition();
    isPress = false;
    for (const auto& [rect, time] : {std::pair{&ButBack, &lSHKBack}, std::pair{&ButRefresh, &lSHKRefresh},
                                     std::pair{&ButQuestion, &lSHKQuestion}, std::pair{&ButNews, &lSHKNews}})
        if (PubF::isButtonDown(*rect, lPressPos.x, lPressPos.y))
            *time = 100;
    return isPress;
}

void SysInfoF::MouseUp()
{
    const vx::String name = ReleasedButton();
    if (PubF::Len(name) > 0)
        Act(name);
}

// Gives back the name instead of acting, so that OnGUI can keep it during an exchange while
// MouseUp acts on it at once. Empty means that no shown button was released.
vx::String SysInfoF::ReleasedButton()
{
    // Must run before the tests and in passes without a release too: it moves lPressPos to this
    // event's pointer and clears the released-button memory.
    lButtonUp = ScreenKit::ReleasePointer(lPressPos);
    isPress = false;
    const bool pages = PubF::gStopIOSZera == 0;
    for (const auto& [rect, name, shown] :
         {std::tuple{&ButBack, "ButBack", true}, std::tuple{&ButRefresh, "ButRefresh", true},
          std::tuple{&ButQuestion, "ButQuestion", pages}, std::tuple{&ButNews, "ButNews", pages}})
        if (shown && lButtonUp &&
            PubF::isButtonUp(*rect, lPressPos.x, lPressPos.y, vx::String(name), RunV::gTimeElapsed))
            return vx::String(name);
    return vx::String("");
}

// A name it does not know, or a refresh asked for while one is waiting, returns before the sound
// at the end; the other actions fall through to it.
void SysInfoF::Act(const vx::String& name)
{
    if (name == vx::String("ButBack"))
    {
        // Leaving drops a refresh that has not asked yet.
        lRefreshTime = 0;
        // The scene is not changed here: the loading bar, once shown, leaves for the scene named
        // beside it. OnGUI stops taking input while it is up.
        MsgBoxF::gShowLoadingBar = true;
        MsgBoxF::gLoadingScene = gBackScreen;
    }
    else if (name == vx::String("ButRefresh"))
    {
        // A refresh already waiting goes on waiting: one request, not a
        // wait started again.
        if (lRefreshTime > 0)
            return;
        // Only starts the countdown; OnGUI sends the request when it runs out.
        lRefreshTime = kSysInfoRefreshWait;
    }
    else if (name == vx::String("ButQuestion"))
        ShowWebPage((PubF::gInfoLink + vx::String("?mod=faq")).ToUTF8(), true);
    else if (name == vx::String("ButNews"))
        ShowWebPage((PubF::gInfoLink + vx::String("?mod=news")).ToUTF8(), true);
    else
        return;
    // Channel 0 is the one channel Init asks StartScreen for; a higher number would find no source
    // prepared by this screen.
    SoundF::SoundPlay(0, SoundF::AudBETSelect, 1.0f, false);
    isPress = true;
}

VX_REGISTER_CLASS(SysInfoF, "", "Assembly-CSharp.dll")
{
    VX_METHOD(Start);
    VX_METHOD(Init);
    VX_METHOD(Init_Button);
    VX_METHOD(LoadPrivateTexture);
    VX_METHOD(Update);
    VX_METHOD(OnGUI);
    VX_METHOD(Draw_Main);
    VX_METHOD(Draw_ButtonShrink);
    VX_METHOD(MouseDown);
    VX_METHOD(MouseUp);
    VX_METHOD(EventRunning);
    VX_FIELD(gBackScreen);
    VX_FIELD(lPressHold);
    VX_FIELD(lButtonUp);
    VX_FIELD(lPressPos);
    VX_FIELD(isPress);
    VX_FIELD(ButBack);
    VX_FIELD(ButRefresh);
    VX_FIELD(ButQuestion);
    VX_FIELD(ButNews);
    VX_FIELD(lSHKBack);
    VX_FIELD(lSHKRefresh);
    VX_FIELD(lSHKQuestion);
    VX_FIELD(lSHKNews);
    VX_FIELD(lRefreshTime);
// Goes through the same list as LoadPrivateTexture, so a picture added there is both loaded and
// registered.
#define VX_SYSINFOF_REGISTER_TEXTURE(name) VX_FIELD(Tex##name);
    VX_SYSINFOF_TEXTURES(VX_SYSINFOF_REGISTER_TEXTURE)
}
