// The screens' shared frame (see ScreenKit.h).
#include "Game/ScreenKit.h"

#include "Game/AdmobF.h"
#include "Game/ComHorseF.h"
#include "Game/DataProcF.h"
#include "Game/DateTime.h"
#include "Game/GameEngine.h"
#include "Game/HorseInfoF.h"
#include "Game/LogoScrF.h"
#include "Game/MsgBoxF.h"
#include "Game/PubF.h"
#include "Game/RunV.h"
#include "Game/SoundF.h"
#include "Game/TxtF.h"
#include "ScriptAPI/VexelEngine/Application.h"
#include "ScriptAPI/VexelEngine/Event.h"
#include "ScriptAPI/VexelEngine/GUI.h"
#include "ScriptAPI/VexelEngine/GameObject.h"
#include "ScriptAPI/VexelEngine/TimeInput.h"

namespace ScreenKit
{
namespace
{
// Set once PrepareGame has done the first-start reading, so later screens don't repeat it.
bool gPrepared = false;
const VexelEngine::Color kDim(0.3f, 0.3f, 0.3f, 1);
using ScreenKit::kWhite;
}  // namespace

vx::Ref<vx::ScriptObject> Picture(const char* name)
{
    const auto& load = GetGameEngine().resourcesLoad;
    return load ? load(vx::String(name)) : nullptr;
}

vx::String WithCaret(const vx::String& text, float& blinkTime)
{
    // Only time above 0 is added, so the blink never runs backwards.
    blinkTime += RunV::gTimeElapsed > 0 ? RunV::gTimeElapsed : 0.0f;
    // Written as a negation so that a NaN restarts the blink too. At 990 with 20 ms elapsed, 1010
    // becomes 0 and the caret shows again; it shows below 500 and is a space from 500 on, which
    // keeps the text's length the same.
    if (!(blinkTime < 1000))
        blinkTime = 0;
    return text + (blinkTime < 500 ? "|" : " ");
}

vx::String HongKongTime(const vx::String& lLocalDate)
{
    const vx::String date = PubF::Left(lLocalDate, 19);
    const DateTime local = PubF::StrToDate(date);
    // StrToDate reads a damaged text as now: only a date it gives back as
    // written was one.
    if (PubF::Len(date) < 19 || PubF::DateToStr(local) != date)
        return "";
    // The device's present offset from UTC is taken off and eight hours are added: 12:00 on a
    // device at UTC+2 is 10:00 UTC, which gives 18:00.
    const int64_t utcOffset = DateTime::Now().ticks - DateTime::UtcNow().ticks;
    const int64_t hongKong = local.ticks - utcOffset + 8 * 3600 * DateTime::kTicksPerSecond;
    // Near either end of the calendar the shift can leave the range of ticks, and such a date
    // gives an empty text.
    if (hongKong < 0 || hongKong > DateTime::kMaxTicks)
        return "";
    return PubF::DateToStr(DateTime{hongKong});
}

vx::String InLanguage(const char* const (&texts)[4])
{
    // Languages 1 to 4 pick texts 0 to 3. Any other value, including the 5 that PrepareGame
    // accepts, falls back to the first text.
    return vx::String(texts[PubF::gLang >= 1 && PubF::gLang <= 4 ? PubF::gLang - 1 : 0]);
}

void PrepareOverlays()
{
    MsgBoxF::LoadPeopleTexture();
    AdmobF::TexAD_strip = Picture("AD_banner_strip");
    DataProcF::TexTB_transfer = nullptr;
    DataProcF::TexTB_transfer_arrow = nullptr;
    DrawConnectBarWithGUI();
}

void DrawConnectBarWithGUI()
{
    ConnectBarPainter& painter = DataProcF::Painter();
    // drawImage is the last of the three set below, so finding it set means the painter is
    // complete, and the call at each screen's start costs nothing more.
    if (painter.drawImage)
        return;
    painter.setColor = [](float r, float g, float b, float a) {
        VexelEngine::GUI::set_color(VexelEngine::Color(r, g, b, a));
    };
    painter.imageSize = [](const vx::Ref<vx::ScriptObject>& image, int32_t& width, int32_t& height) {
        PubF::TextureSize(image, width, height);
    };
    painter.drawImage = [](const vx::Ref<vx::ScriptObject>& image, int32_t x, int32_t y) {
        PubF::DrawSimpleTexture(image, x, y);
    };
}

void PrepareGame()
{
    // Pictures, skins and clips are loaded again at every screen's start:
    // a player started again in this process has let the last run's
    // objects go, and their instance ids may now name other objects.
    PubF::PlatformSetupForScreen();
    // The stable's first start reads the settings, texts and tables; a
    // screen reached before it does so in its place, once.
    if (!gPrepared && LogoScrF::gHorseInfoFirstLoad)
    {
        // Marked before the reading starts, so the block is entered at most once.
        gPrepared = true;
        HorseInfoF::getSetting();
        if (PubF::gLang < 1 || PubF::gLang > 5)
            PubF::gLang = 1;
        // The texts and the name columns of the language.
        HorseInfoF::ChangeLang();
        ComHorseF::LoadAll();
    }
    SoundF::Prepare_PubSound();
    // The flag is kept across Start, so a loading bar on show survives this call whatever Start
    // does to it; StartScreen lowers it itself afterwards.
    const bool loadingBar = MsgBoxF::gShowLoadingBar;
    MsgBoxF::Start();
    MsgBoxF::gShowLoadingBar = loadingBar;
    HorseInfoF::TexPU_logo_bar = Picture("PU_logo_bar");
    HorseInfoF::TexPU_list_bar = Picture("PU_list_bar");
    HorseInfoF::TexPU_list_bar2 = Picture("PU_list_bar2");
    PrepareOverlays();
}

void StartScreen(int32_t lNoofChannel)
{
    PrepareGame();
    if (VexelEngine::GameObject::Find(vx::String("AudioChannel")))
        SoundF::Prepare_AudioChannel(lNoofChannel);
    // GoTo raises this flag on leaving a screen, and it is lowered only here, after everything is
    // loaded.
    MsgBoxF::gShowLoadingBar = false;
    PubF::gButLastStr = "";
    PubF::gButInterval = 0;
}

void StartButtonLayout()
{
    VexelEngine::Input::ResetInputAxes();
    if (GetGameEngine().setMultiTouchEnabled)
        GetGameEngine().setMultiTouchEnabled(false);
    PubF::gButLastStr = "";
    PubF::gButInterval = 0;
}

bool ScreenSizeChanged(LayoutSize& size)
{
    const float width = float(VexelEngine::Screen::width()), height = float(VexelEngine::Screen::height());
    // A size still at 0 by 0 has not been noted, so the first call only records it. From 0 by 0,
    // 800 by 600 gives false; a turn to 600 by 800 then gives true once, and the next call false.
    const bool noted = size.width > 0 || size.height > 0;
    const bool changed = noted && (width != size.width || height != size.height);
    size = LayoutSize{width, height};
    return changed;
}

void AdvanceClock() { RunV::gTimeElapsed += VexelEngine::Time::deltaTime() * 1000; }

// True when the screen itself may react. A connect or loading bar dims the drawing and gives
// false; a message box gives false but leaves the colour white.
bool BeginGUI()
{
    const bool busy = DataProcF::gShowConnectBar || MsgBoxF::gShowLoadingBar;
    PubF::gDefaultColor = busy ? kDim : kWhite;
    VexelEngine::GUI::set_color(PubF::gDefaultColor);
    return !busy && MsgBoxF::gMessageMode == 0;
}

// One layer at most is drawn, the connect bar before the loading bar before the message box. Only
// the message box gives true.
bool DrawSharedLayer()
{
    if (DataProcF::gShowConnectBar)
        DataProcF::Draw_ConnectBar();
    else if (MsgBoxF::gShowLoadingBar)
        MsgBoxF::Draw_LoadingBar();
    else if (MsgBoxF::gMessageMode > 0)
    {
        MsgBoxF::Draw_MsgBox();
        return true;
    }
    return false;
}

void EndGUI()
{
    DrawSharedLayer();
    AdmobF::Draw_Banner();
    // The elapsed time has been used by this pass; left standing, it would be counted again in the
    // next one. WithCaret therefore has to run before EndGUI.
    if (RunV::gTimeElapsed > 0)
        RunV::gTimeElapsed = 0;
}

VexelEngine::Vector2 PressPosition()
{
    if (VexelEngine::Input::GetMouseButton(0))
        return VexelEngine::Event::current()->mousePosition();
    // With no button down, the repeat state is cleared, and the point returned lies off the
    // screen, so it falls on nothing drawn at coordinates from 0 up.
    PubF::gButLastStr = "";
    PubF::gButInterval = 0;
    return VexelEngine::Vector2(-100, -100);
}

bool Released()
{
    if (VexelEngine::Input::GetMouseButtonUp(0))
        return true;
    PubF::gButUpLastStr = "";
    return false;
}

VexelEngine::Vector2 PointerPosition() { return VexelEngine::Event::current()->mousePosition(); }

bool ReleasePointer(VexelEngine::Vector2& lPressPos)
{
    lPressPos = PointerPosition();
    const bool released = Released();
    // For device types 1 to 4 the position counts only while the button is down or on the release
    // itself, which still needs the place where it happened. Other types keep the pointer's
    // position with no button down.
    if (!released && PubF::gDeviceType >= 1 && PubF::gDeviceType <= 4 && !VexelEngine::Input::GetMouseButton(0))
        lPressPos = VexelEngine::Vector2(-100, -100);
    return released;
}

void ButtonSound() { SoundF::SoundPlay(0, SoundF::AudBETSelect, 1, false); }

void LinkToStoreWhenOutdated()
{
    // The flag stays up while a message is showing, so a later call makes the link, once.
    if (!HorseInfoF::gGetVersion || MsgBoxF::gMessageMode != 0)
        return;
    HorseInfoF::LinkToStore();
    HorseInfoF::gGetVersion = false;
}

void StartRequest(const char* lConnectType)
{
    // Only state is set here: BeginGUI then holds the screen back and DrawSharedLayer draws the
    // bar.
    DataProcF::gShowConnectBar = true;
    DataProcF::gConnectBarInterval = 0;
    DataProcF::gConnectType = vx::String(lConnectType);
}

vx::String TableText(const vx::String& lText)
{
    return PubF::inStr(lText, PubF::gUTF8) > 0 ? PubF::gUTF8ToStr(lText) : lText;
}

// Notes the scene and raises the loading bar, without loading anything itself; from then on
// BeginGUI gives false.
void GoTo(const vx::String& lScene)
{
    ButtonSound();
    MsgBoxF::gLoadingScene = lScene;
    MsgBoxF::gShowLoadingBar = true;
}
}  // namespace ScreenKit
