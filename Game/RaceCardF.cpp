// RaceCardF: the field of the race set up, and the start of the race.
#include "Game/RaceCardF.h"

#include "Game/ComHorseF.h"
#include "Game/HorseInfoF.h"
#include "Game/MainF.h"
#include "Game/MsgBoxF.h"
#include "Game/PubF.h"
#include "Game/RaceListF.h"
#include "Game/RunF.h"
#include "Game/RunV.h"
#include "Game/ScreenKit.h"
#include "Game/TxtF.h"
#include "Game/UserInfoF.h"
#include "Game/WinHorseF.h"
#include "ScriptAPI/VexelEngine/GUI.h"

using VexelEngine::Color;

namespace
{
using ScreenKit::kWhite;
using ScreenKit::kGold;
constexpr int32_t kRaceCardRowTop = 102, kRaceCardRowPitch = 50;

template <class T>
T Runner(const vx::Ref<vx::Array<T>>& field, int32_t gate)
{
    return field && gate >= 0 && gate < field->Length() ? (*field)[gate] : T();
}

// Names the game keeps start with their language digit; the computer
// tables' names are plain (other languages' as UTF-8 digit strings).
void DrawRunnerName(const vx::String& name, int32_t left, int32_t top, int32_t width)
{
    const vx::String first = PubF::Left(name, 1);
    if (PubF::Len(name) > 1 && PubF::Val(first) >= 1 && PubF::Val(first) <= 5)
        PubF::DrawName(name, left, top, width, 48, 2, kWhite, PubF::gDefaultColor, 3);
    else
    {
        PubF::DrawText(ScreenKit::TableText(name), left, top, width, 48, TxtF::gFont_1_1, kWhite,
                       PubF::gDefaultColor, 3);
    }
}

// The rider shown for a gate: a player's horse whose record names no
// jockey of the tables (its owner rides it in their own races) runs under
// its owner's name, not under the bare language digit of no jockey.
vx::String RiderName(int32_t gate)
{
    const vx::String rider = Runner(RunV::gRacUserJockeyName, gate);
    if (PubF::Len(rider) <= 1 && Runner(RunV::gRacUserID, gate) > 0)
        return Runner(RunV::gRacUserName, gate);
    return rider;
}
}  // namespace

int32_t RaceCardF::ChanceMarks(int32_t lChance) { return lChance >= 1 && lChance <= 5 ? 6 - lChance : 0; }

void RaceCardF::getFBTex()
{
    using U = UserInfoF;
    const auto at = [](const auto& field, int32_t i) { return Runner(field, i); };
    for (int32_t gate = 1; gate <= kGates; ++gate)
    {
        lFBTex[gate] = nullptr;
        lFBBestTime[gate] = 0;
        const int64_t user = Runner(RunV::gRacUserID, gate);
        if (gate > RunV::gNoofRacingHorse || Runner(RunV::gRacComputerControl, gate) || user <= 0)
            continue;
        const int32_t row = U::FindNameandFBID(user);
        if (row <= 0)
            continue;
        lFBTex[gate] = at(U::gFBRecordTex, row);
        const int32_t race = int32_t(RunV::gRacNo);
        if (race < 1 || race >= U::kCupWinRaces)
            continue;
        for (int32_t side = 0; side < 2; ++side)
        {
            const int32_t cell = U::CupWinAt(side, race);
            const int64_t time = at(U::gFBCupWinTime, cell);
            if (at(U::gFBCupWinUserID, cell) == user && time > 0 && (lFBBestTime[gate] == 0 || time < lFBBestTime[gate]))
                lFBBestTime[gate] = time;
        }
    }
}

void RaceCardF::Start()
{
    ScreenKit::StartScreen(1);
    LoadPrivateTexture();
    Init_Button();
}

void RaceCardF::LoadPrivateTexture()
{
    TexBackdrop = ScreenKit::Picture("SC_backdrop");
    TexBoard = ScreenKit::Picture("RC_board");
    TexRow = ScreenKit::Picture("RC_row");
    TexRowMine = ScreenKit::Picture("RC_row_mine");
    TexRun = ScreenKit::Picture("RC_btn_run");
    TexMarkOn = ScreenKit::Picture("RC_mark_on");
    TexMarkOff = ScreenKit::Picture("RC_mark_off");
    TexButtonLight = ScreenKit::Picture("SC_btn_light_wide");
    TexBackLight = ScreenKit::Picture("HI_bottom_button_light");
}

void RaceCardF::Init_Button()
{
    ButRun = PubF::ARect(620, 510, 220, 56);
    // The list bar's back face, in the column's top slot.
    ButBack = PubF::ARect(866, 13, 90, 54);
    PubF::gButLastStr = "";
    PubF::gButInterval = 0;
}

void RaceCardF::Update()
{
    ScreenKit::AdvanceClock();
    // Pictures arrive while the card is up.
    getFBTex();
}

void RaceCardF::OnGUI()
{
    if (ScreenKit::ScreenSizeChanged(lLayoutSize))
        Init_Button();
    const bool input = ScreenKit::BeginGUI();
    PubF::DrawSimpleTexture(TexBackdrop, 0, 0);
    Draw_RaceCard();
    HorseInfoF::DrawLogoBar();
    HorseInfoF::DrawButtonBar();
    HorseInfoF::Draw_Credits();
    if (input)
    {
        MouseDown();
        MouseUp();
    }
    ScreenKit::EndGUI();
}

void RaceCardF::Draw_RaceCard()
{
    const Color base = PubF::gDefaultColor;
    PubF::DrawSimpleTexture(TexBoard, 20, 12);
    PubF::DrawText(MainF::RaceTitle(), 40, 20, 560, 40, TxtF::gFont_1_1, kGold, base, 3);
    PubF::DrawText(PubF::CStr(int32_t(RunV::gRacDistance)) + TxtF::TXT_Meter + vx::String("  ") +
                       (RunV::gRacLand == 1 ? TxtF::TXT_GLand : TxtF::TXT_DLand),
                   560, 20, 260, 40, TxtF::gFont_1_1, kWhite, base, 5);
    PubF::DrawText(TxtF::TXT_Draw, 40, 64, 70, 30, TxtF::gFont_1_1, kGold, base, 4);
    PubF::DrawText(TxtF::TXT_HorseName, 120, 64, 280, 30, TxtF::gFont_1_1, kGold, base, 3);
    PubF::DrawText(TxtF::TXT_JockeyName, 410, 64, 240, 30, TxtF::gFont_1_1, kGold, base, 3);
    PubF::DrawText(TxtF::TXT_Chance, 650, 64, 170, 30, TxtF::gFont_1_1, kGold, base, 4);
    for (int32_t gate = 1; gate <= RunV::gNoofRacingHorse && gate <= 8; ++gate)
    {
        const int32_t top = kRaceCardRowTop + (gate - 1) * kRaceCardRowPitch;
        PubF::DrawSimpleTexture(gate == RunV::gRacUserControlHorse ? TexRowMine : TexRow, 40, top);
        PubF::DrawText(PubF::CStr(gate), 40, top, 70, 48, TxtF::gFont_1_1, kGold, base, 4);
        DrawRunnerName(Runner(RunV::gRacHORName, gate), 120, top, 240);
        // A friend's picture at the end of the horse's column, the best time
        // the friend holds for the race at the end of the jockey's.
        if (PubF::IsLive(lFBTex[gate]))
            VexelEngine::GUI::DrawTexture(PubF::ARect(364, top + 5, 38, 38), vx::RefCast<VexelEngine::Object>(lFBTex[gate]),
                                          VexelEngine::ScaleMode_StretchToFill, true, 0.0f);
        const bool timed = lFBBestTime[gate] > 0;
        DrawRunnerName(RiderName(gate), 410, top, timed ? 140 : 230);
        if (timed)
            PubF::DrawText(RunF::DispRacTime(lFBBestTime[gate], 2), 550, top, 96, 48, TxtF::gFont_08_1_2, kGold, base, 5);
        const int32_t marks = ChanceMarks(Runner(RunV::gRacHORChance, gate));
        for (int32_t k = 0; k < 5; ++k)
            PubF::DrawSimpleTexture(k < marks ? TexMarkOn : TexMarkOff, 660 + k * 32, top + 9);
    }
    PubF::DrawSimpleTexture(TexRun, 620, 510);
    if (lSHKRun > 0)
    {
        PubF::DrawSimpleTexture(TexButtonLight, 620, 510);
        lSHKRun -= RunV::gTimeElapsed;
    }
    if (lSHKBack > 0)
    {
        PubF::DrawSimpleTexture(TexBackLight, 863, 14);
        lSHKBack -= RunV::gTimeElapsed;
    }
}

void RaceCardF::MouseDown()
{
    const VexelEngine::Vector2 at = ScreenKit::PressPosition();
    if (PubF::isButtonDown(ButRun, at.x, at.y))
        lSHKRun = 100;
    if (PubF::isButtonDown(ButBack, at.x, at.y))
        lSHKBack = 100;
}

void RaceCardF::MouseUp()
{
    const VexelEngine::Vector2 at = ScreenKit::PointerPosition();
    if (!ScreenKit::Released())
        return;
    if (PubF::isButtonUp(ButRun, at.x, at.y, "ButRun", RunV::gTimeElapsed))
    {
        // The race is run: its fee stays paid.
        RaceListF::gEntryFeePaid = 0;
        ScreenKit::GoTo(gRaceScene);
    }
    else if (PubF::isButtonUp(ButBack, at.x, at.y, "ButBack", RunV::gTimeElapsed))
        GiveUpRace();
}

void RaceCardF::GiveUpRace()
{
    // The race's seed would otherwise steer every later random draw, and
    // the runners' check would meet a race that was never run.
    PubF::gRndSeed = "";
    MainF::ClearRacingHorseCheckStr();
    if (WinHorseF::gWinHorseRun)
    {
        WinHorseF::gWinHorseRun = false;
        ScreenKit::GoTo("WinHorse");
        return;
    }
    RaceListF::WithdrawEntry();
    ScreenKit::GoTo("RaceList");
}

VX_REGISTER_CLASS(RaceCardF, "", "Assembly-CSharp.dll")
{
    VX_METHOD(Start);
    VX_METHOD(Update);
    VX_METHOD(OnGUI);
    VX_METHOD(ChanceMarks);
    VX_METHOD(getFBTex);
    VX_METHOD(GiveUpRace);
    VX_FIELD(gRaceScene);
}
