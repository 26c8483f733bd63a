// The race list screen: the programme's 60 races a page at a time; a race
// chosen, the player says how the horse is ridden, which starts the
// entry's data check with the racing server; a hired jockey is picked
// from three; a race other than the local classes waits for online
// opponents; once the field is set up the race card opens.
#include <cmath>

#include "Game/ComHorseF.h"
#include "Game/DataProcF.h"
#include "Game/HorseInfoF.h"
#include "Game/MainF.h"
#include "Game/MsgBoxF.h"
#include "Game/PubF.h"
#include "Game/RaceListF.h"
#include "Game/RunV.h"
#include "Game/ScreenKit.h"
#include "Game/TxtF.h"

using VexelEngine::Color;

namespace
{
using ScreenKit::kWhite;
using ScreenKit::kGold;
constexpr int32_t kRowLeft = 40, kRaceListRowTop = 92, kRaceListRowPitch = 52;

int32_t RaceNumber(int32_t race, int32_t field)
{
    return vx::Variant(PubF::Val(ComHorseF::getRaceListValue(race, field))).ToInt32();
}

void Countdown(float& timer)
{
    if (timer > 0)
        timer -= RunV::gTimeElapsed;
}
}  // namespace

void RaceListF::Start()
{
    ScreenKit::StartScreen(1);
    Init();
}

void RaceListF::Init()
{
    gFindPlayer = false;
    gSelectChooseJockey = false;
    gStartRaceCard = false;
    if (gRaceNoListValue >= 1 && gRaceNoListValue <= kRaceCount)
        lPageStart = (gRaceNoListValue - 1) / kRowsPerPage * kRowsPerPage + 1;
    LoadPrivateTexture();
    Init_Button();
}

void RaceListF::LoadPrivateTexture()
{
    TexBackdrop = ScreenKit::Picture("SC_backdrop");
    TexBoard = ScreenKit::Picture("RL_board");
    TexRow = ScreenKit::Picture("RL_row");
    TexRowLight = ScreenKit::Picture("RL_row_light");
    TexPrev = ScreenKit::Picture("RL_btn_prev");
    TexNext = ScreenKit::Picture("RL_btn_next");
    TexBack = ScreenKit::Picture("SC_btn_back");
    TexRide = ScreenKit::Picture("RL_btn_ride");
    TexAI = ScreenKit::Picture("RL_btn_jockey");
    TexJockeyBoard = ScreenKit::Picture("RL_jockey_board");
    TexJockeyRow = ScreenKit::Picture("RL_jockey_row");
    TexButtonLight = ScreenKit::Picture("SC_btn_light");
}

void RaceListF::Init_Button()
{
    for (int32_t i = 0; i < kRowsPerPage; ++i)
        ButRace[i] = PubF::ARect(kRowLeft, kRaceListRowTop + i * kRaceListRowPitch, 780, 48);
    ButPrevPage = PubF::ARect(40, 512, 80, 44);
    ButNextPage = PubF::ARect(250, 512, 80, 44);
    ButSelectJockey = PubF::ARect(450, 508, 180, 52);
    ButSelectAI = PubF::ARect(640, 508, 180, 52);
    ButBack = PubF::ARect(860, 20, 96, 60);
    for (int32_t i = 0; i < 3; ++i)
        ButJockey[i] = PubF::ARect(290, 220 + i * 64, 380, 56);
    PubF::gButLastStr = "";
    PubF::gButInterval = 0;
}

void RaceListF::Update() { ScreenKit::AdvanceClock(); }

void RaceListF::OnGUI()
{
    if (ScreenKit::ScreenSizeChanged(lLayoutSize))
        Init_Button();
    const bool input = ScreenKit::BeginGUI();
    ScreenKit::LinkToStoreWhenOutdated();
    PubF::DrawSimpleTexture(TexBackdrop, 0, 0);
    Draw_RaceList();
    HorseInfoF::DrawLogoBar();
    HorseInfoF::DrawButtonBar();
    PubF::DrawSimpleTexture(TexBack, 860, 20);
    if (lSHKBack > 0)
        PubF::DrawSimpleTexture(TexButtonLight, 860, 20);
    Countdown(lSHKBack);
    HorseInfoF::Draw_Credits();
    if (gSelectChooseJockey)
        Draw_ChooseJockey();
    if (gFindPlayer)
        FindPlayerProcess();
    else if (gStartRaceCard)
    {
        gStartRaceCard = false;
        MsgBoxF::gLoadingScene = "RaceCard";
        MsgBoxF::gShowLoadingBar = true;
    }
    else if (input)
    {
        MouseDown();
        MouseUp();
    }
    ScreenKit::EndGUI();
}

void RaceListF::Draw_RaceList()
{
    const Color base = PubF::gDefaultColor;
    PubF::DrawSimpleTexture(TexBoard, 20, 12);
    PubF::DrawText(TxtF::TXT_Distance, 420, 62, 180, 26, TxtF::gFont_1_1, kGold, base, 3);
    for (int32_t i = 0; i < kRowsPerPage; ++i)
    {
        const int32_t race = lPageStart + i;
        if (race > kRaceCount)
            break;
        const int32_t top = kRaceListRowTop + i * kRaceListRowPitch;
        PubF::DrawSimpleTexture(race == gRaceNoListValue ? TexRowLight : TexRow, kRowLeft, top);
        vx::String name = ScreenKit::TableText(ComHorseF::getRaceListValue(race, 0));
        PubF::DrawText(PubF::CStr(race), kRowLeft + 8, top, 44, 48, TxtF::gFont_1_1, kGold, base, 4);
        PubF::DrawText(name, kRowLeft + 60, top, 340, 48, TxtF::gFont_1_1, kWhite, base, 3);
        const vx::String land = RaceNumber(race, 5) == 1 ? TxtF::TXT_GLand : TxtF::TXT_DLand;
        PubF::DrawText(PubF::CStr(RaceNumber(race, 4)) + TxtF::TXT_Meter + vx::String("  ") + land, kRowLeft + 400,
                       top, 220, 48, TxtF::gFont_1_1, kWhite, base, 3);
        PubF::DrawText(PubF::CStr(RaceNumber(race, 9)), kRowLeft + 620, top, 140, 48, TxtF::gFont_1_1, kGold, base, 5);
    }
    PubF::DrawSimpleTexture(TexPrev, 40, 512);
    PubF::DrawSimpleTexture(TexNext, 250, 512);
    const int32_t page = (lPageStart - 1) / kRowsPerPage + 1;
    const int32_t pages = (kRaceCount + kRowsPerPage - 1) / kRowsPerPage;
    PubF::DrawText(PubF::CStr(page) + vx::String(" / ") + PubF::CStr(pages), 120, 512, 130, 44, TxtF::gFont_1_1,
                   kWhite, base, 4);
    if (lSHKPrev > 0)
        PubF::DrawSimpleTexture(TexButtonLight, 40, 512);
    if (lSHKNext > 0)
        PubF::DrawSimpleTexture(TexButtonLight, 250, 512);
    Countdown(lSHKPrev);
    Countdown(lSHKNext);
    if (gRaceNoListValue >= 1)
    {
        PubF::DrawSimpleTexture(TexRide, 450, 508);
        PubF::DrawSimpleTexture(TexAI, 640, 508);
    }
}

void RaceListF::Draw_ChooseJockey()
{
    const Color base = PubF::gDefaultColor;
    PubF::DrawSimpleTexture(TexJockeyBoard, 260, 150);
    PubF::DrawText(TxtF::TXT_JockeyName, 290, 170, 380, 40, TxtF::gFont_1_1, kGold, base, 4);
    if (lJockeyChoice[0] == 0)
    {
        const vx::Ref<vx::Array<int32_t>> drawn = ComHorseF::RandomJockey(3, 1, 10);
        for (int32_t i = 0; i < 3 && i < drawn->Length(); ++i)
            lJockeyChoice[i] = (*drawn)[i];
    }
    // The offered jockeys' rows are the board's width, not the race list's:
    // each is the rectangle its press is taken in.
    for (int32_t i = 0; i < 3; ++i)
    {
        PubF::DrawSimpleTexture(TexJockeyRow, 290, 220 + i * 64);
        const vx::String name = ScreenKit::TableText(ComHorseF::getJockeyValue(lJockeyChoice[i], PubF::gJockeyArrID));
        PubF::DrawText(name, 300, 220 + i * 64, 360, 56, TxtF::gFont_1_1, kWhite, base, 3);
    }
    if (DataProcF::gShowConnectBar || MsgBoxF::gShowLoadingBar || MsgBoxF::gMessageMode != 0)
        return;
    const VexelEngine::Vector2 at = ScreenKit::PointerPosition();
    if (!ScreenKit::Released())
        return;
    for (int32_t i = 0; i < 3; ++i)
        if (lJockeyChoice[i] > 0 &&
            PubF::isButtonUp(ButJockey[i], at.x, at.y, vx::String("ButJockey") + PubF::CStr(i + 1), RunV::gTimeElapsed))
        {
            ScreenKit::ButtonSound();
            RunV::gRaceListJockeyID = lJockeyChoice[i];
            gSelectChooseJockey = false;
            lJockeyChoice[0] = 0;
            ReadyRun();
            return;
        }
}

void RaceListF::MouseDown()
{
    // Under the jockey picker (the entry is paid) only its rows answer.
    if (gSelectChooseJockey)
        return;
    const VexelEngine::Vector2 at = ScreenKit::PressPosition();
    if (PubF::isButtonDown(ButPrevPage, at.x, at.y))
        lSHKPrev = 100;
    if (PubF::isButtonDown(ButNextPage, at.x, at.y))
        lSHKNext = 100;
    if (PubF::isButtonDown(ButBack, at.x, at.y))
        lSHKBack = 100;
}

void RaceListF::MouseUp()
{
    if (gSelectChooseJockey)
        return;
    const VexelEngine::Vector2 at = ScreenKit::PointerPosition();
    if (!ScreenKit::Released())
        return;
    const float elapsed = RunV::gTimeElapsed;
    if (PubF::isButtonUp(ButBack, at.x, at.y, "ButBack", elapsed))
        return ScreenKit::GoTo("HorseInfo");
    if (PubF::isButtonUp(ButPrevPage, at.x, at.y, "ButPrev", elapsed))
    {
        ScreenKit::ButtonSound();
        lPageStart = lPageStart > kRowsPerPage ? lPageStart - kRowsPerPage : 1;
        return;
    }
    if (PubF::isButtonUp(ButNextPage, at.x, at.y, "ButNext", elapsed))
    {
        ScreenKit::ButtonSound();
        if (lPageStart + kRowsPerPage <= kRaceCount)
            lPageStart += kRowsPerPage;
        return;
    }
    if (gRaceNoListValue >= 1)
    {
        const bool ride = PubF::isButtonUp(ButSelectJockey, at.x, at.y, "ButSelectJockey", elapsed);
        const bool hire = !ride && PubF::isButtonUp(ButSelectAI, at.x, at.y, "ButSelectAI", elapsed);
        if (ride || hire)
        {
            ScreenKit::ButtonSound();
            RunV::gRaceListSelectJockeyAI = ride ? 2 : 1;
            // The entry fee is paid from the credits once the server has
            // accepted the entry; without enough the entry is not asked.
            if (HorseInfoF::gCredits < RaceNumber(gRaceNoListValue, 9))
                return MsgBoxF::ShowInfo(TxtF::MSG_NoCredit);
            return RegisterCheckSave();
        }
    }
    for (int32_t i = 0; i < kRowsPerPage; ++i)
    {
        const int32_t race = lPageStart + i;
        if (race <= kRaceCount &&
            PubF::isButtonUp(ButRace[i], at.x, at.y, vx::String("ButRace") + PubF::CStr(race), elapsed))
        {
            ScreenKit::ButtonSound();
            gRaceNoListValue = race;
            RunV::gRacNo = race;
            RunV::gRacClass = RaceNumber(race, 6);
            RunV::gRacINT = RaceNumber(race, 7);
            return;
        }
    }
}

void RaceListF::RegisterCheckSave() { ScreenKit::StartRequest("D01"); }

void RaceListF::ReadyRun()
{
    if (RunV::gRacClass == 6 || RunV::gRacClass == 7)
    {
        MainF::StartSinglePlayRun();
        gStartRaceCard = true;
        return;
    }
    gFindPlayer = true;
    ScreenKit::StartRequest("R11");
}

void RaceListF::FindPlayerProcess()
{
    if (!(gServerSec > 0))
        return;
    const Color base = PubF::gDefaultColor;
    PubF::DrawText(TxtF::TXT_FindPlayer + vx::String(" ") + PubF::CStr(int32_t(std::ceil(gServerSec / 1000))), 240, 250,
                   480, 60, TxtF::gFont_1_1, kGold, base, 4);
    gServerSec -= RunV::gTimeElapsed;
    if (gServerSec <= 0)
        ScreenKit::StartRequest("R12");
}
