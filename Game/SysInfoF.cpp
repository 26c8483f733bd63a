// SysInfoF: the system information screen.
#include "Game/SysInfoF.h"

#include <algorithm>

#include "Game/DataProcF.h"
#include "Game/HorseInfoF.h"
#include "Game/PubF.h"
#include "Game/RunV.h"
#include "Game/ScreenKit.h"
#include "Game/TxtF.h"

using VexelEngine::Color;

namespace
{
using ScreenKit::kWhite;
using ScreenKit::kGold;
// The wait before the events are asked for, in milliseconds.
constexpr float kRefreshWait = 500;
constexpr int32_t kListTop = 102, kSysInfoRowPitch = 42;
}  // namespace

bool SysInfoF::EventRunning(int32_t n, int64_t nowTicks)
{
    const auto& starts = HorseInfoF::gEventActualStartDate;
    const auto& ends = HorseInfoF::gEventActualEndDate;
    if (!starts || !ends || n < 0 || n >= starts->Length() || n >= ends->Length())
        return false;
    return (*starts)[n].ticks <= nowTicks && nowTicks < (*ends)[n].ticks;
}

void SysInfoF::Start()
{
    ScreenKit::StartScreen(1);
    lRefreshTime = kRefreshWait;
    PubF::gEventUpdateDate = PubF::gNewEventUpdateDate;
    TexBackdrop = ScreenKit::Picture("SC_backdrop");
    TexTop = ScreenKit::Picture("SI_event_bg1");
    TexRow = ScreenKit::Picture("SI_event_bg2");
    TexBottom = ScreenKit::Picture("SI_event_bg3");
    TexRunning = ScreenKit::Picture("SI_event_bg_light_G");
    TexWaiting = ScreenKit::Picture("SI_event_bg_light_R");
    TexBack = ScreenKit::Picture("SC_btn_back");
    TexWaitBar = ScreenKit::Picture("TB_transfer_arrow");
    ButBack = PubF::ARect(860, 20, 96, 60);
}

void SysInfoF::Update() { ScreenKit::AdvanceClock(); }

void SysInfoF::OnGUI()
{
    const bool input = ScreenKit::BeginGUI();
    PubF::DrawSimpleTexture(TexBackdrop, 0, 0);
    Draw_Events();
    HorseInfoF::DrawLogoBar();
    HorseInfoF::DrawButtonBar();
    PubF::DrawSimpleTexture(TexBack, 860, 20);
    HorseInfoF::Draw_Credits();
    if (lRefreshTime > 0)
    {
        // The waiting bar: five dots filling in turn.
        const int32_t dots = 1 + int32_t((kRefreshWait - lRefreshTime) / kRefreshWait * 4);
        for (int32_t k = 0; k < dots && k < 5; ++k)
            PubF::DrawSimpleTexture(TexWaitBar, 330 + k * 60, 300);
        lRefreshTime -= RunV::gTimeElapsed;
        if (lRefreshTime <= 0)
            ScreenKit::StartRequest("E01");
    }
    else if (input)
    {
        ScreenKit::PressPosition();
        MouseUp();
    }
    ScreenKit::EndGUI();
}

void SysInfoF::Draw_Events()
{
    const Color base = PubF::gDefaultColor;
    PubF::DrawSimpleTexture(TexTop, 40, 20);
    const auto& starts = HorseInfoF::gEventStartDate;
    const auto& ends = HorseInfoF::gEventEndDate;
    const auto& kinds = HorseInfoF::gEventEvent;
    const int64_t now = DateTime::Now().ticks;
    int32_t row = 0;
    const int32_t slots = starts && ends && kinds ? std::min({starts->Length(), ends->Length(), kinds->Length()}) : 0;
    for (int32_t n = 1; n < slots && row < 9; ++n)
    {
        if (PubF::Len((*starts)[n]) == 0)
            continue;
        const int32_t top = kListTop + row++ * kSysInfoRowPitch;
        PubF::DrawSimpleTexture(TexRow, 40, top);
        PubF::DrawSimpleTexture(EventRunning(n, now) ? TexRunning : TexWaiting, 52, top + 9);
        const int32_t kind = (*kinds)[n];
        const vx::String name = TxtF::EVE_Event && kind >= 0 && kind < TxtF::EVE_Event->Length()
                                    ? (*TxtF::EVE_Event)[kind]
                                    : vx::String("");
        PubF::DrawText(name, 90, top, 300, 42, TxtF::gFont_1_1, kWhite, base, 3);
        PubF::DrawText((*starts)[n] + vx::String(" - ") + (*ends)[n], 400, top, 380, 42, TxtF::gFont_1_1, kGold,
                       base, 3);
    }
    PubF::DrawSimpleTexture(TexBottom, 40, kListTop + row * kSysInfoRowPitch);
}

void SysInfoF::MouseUp()
{
    const VexelEngine::Vector2 at = ScreenKit::PointerPosition();
    if (ScreenKit::Released() && PubF::isButtonUp(ButBack, at.x, at.y, "ButBack", RunV::gTimeElapsed))
        ScreenKit::GoTo(gBackScreen);
}

VX_REGISTER_CLASS(SysInfoF, "", "Assembly-CSharp.dll")
{
    VX_METHOD(Start);
    VX_METHOD(Update);
    VX_METHOD(OnGUI);
    VX_METHOD(EventRunning);
    VX_FIELD(gBackScreen);
}
