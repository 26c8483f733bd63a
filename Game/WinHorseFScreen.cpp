// The knockout tournament screen: page 1 lists the tournaments, page 2 a
// tournament's five stage buttons (registration, opening race, the two
// semi-finals, the final; each usable once the tournament has reached it),
// pages 3 and 4 the semi-finals' groups. A tournament race set up by the
// server's reply opens the race card.
#include <string>

#include "Game/DataProcF.h"
#include "Game/HorseInfoF.h"
#include "Game/MsgBoxF.h"
#include "Game/PubF.h"
#include "Game/RunV.h"
#include "Game/ScreenKit.h"
#include "Game/TxtF.h"
#include "Game/WinHorseF.h"

using VexelEngine::Color;

namespace
{
using ScreenKit::kWhite;
using ScreenKit::kGold;
constexpr int32_t kWinHorseRowTop = 110, kWinHorseRowPitch = 46;
constexpr int32_t kStageTop = 118, kStagePitch = 88;
constexpr int32_t kSemi1Groups = 64, kSemi2Groups = 8, kGroupColumns = 8;

template <class T>
T At(const vx::Ref<vx::Array<T>>& field, int32_t n)
{
    return field && n >= 0 && n < field->Length() ? (*field)[n] : T();
}

int32_t Count() { return WinHorseF::gWHSNo ? WinHorseF::gWHSNo->Length() - 1 : 0; }

// A schedule date lies before now (texts compared as texts, as stored).
bool Passed(const vx::Ref<vx::Array<vx::String>>& dates, int32_t n, const std::string& now)
{
    const std::string date = At(dates, n).ToUTF8();
    return !date.empty() && date < now;
}

VexelEngine::Rect GroupRect(int32_t k)
{
    return PubF::ARect(50 + (k - 1) % kGroupColumns * 96, 100 + (k - 1) / kGroupColumns * 50, 90, 44);
}

void Fail(const vx::String& message)
{
    WinHorseF::gRegisterError = true;
    MsgBoxF::ShowInfo(message);
}

const vx::String& StageName(int32_t k)
{
    const vx::String* names[] = {&TxtF::TXT_WinHorseRegister, &TxtF::TXT_WinHorseBegin, &TxtF::TXT_WinHorseSemi1,
                                 &TxtF::TXT_WinHorseSemi2, &TxtF::TXT_WinHorseFinal};
    return *names[k - 1];
}
}  // namespace

void WinHorseF::getWinHorseSch()
{
    if (gWinHorseScreen == 1)
        ScreenKit::StartRequest("W01");
}

int32_t WinHorseF::getWinHorseStatus(int32_t n)
{
    const std::string now = PubF::DateToStr(DateTime::Now()).ToUTF8();
    if (Passed(gWHSFinalDate, n, now))
        return 5;
    if (Passed(gWHSSemiRaceDate2, n, now))
        return 4;
    if (Passed(gWHSSemiRaceDate1, n, now))
        return 3;
    if (Passed(gWHSBeginRaceDate, n, now))
        return 2;
    const std::string registration = At(gWHSRegisterDate, n).ToUTF8();
    if (!registration.empty() && registration > now)
        return 1;
    return 0;
}

void WinHorseF::WinHorseRace() { ScreenKit::StartRequest("W03"); }
void WinHorseF::WinHorseSemi1Group() { ScreenKit::StartRequest("W05"); }
void WinHorseF::WinHorseSemi2Group() { ScreenKit::StartRequest("W06"); }

void WinHorseF::WinHorseRegister()
{
    const int32_t n = gSelectWinHorse;
    const int32_t horse = HorseInfoF::gCurHORNo;
    if (HorseInfoF::gCredits < gRegisterCredits)
        return Fail(TxtF::MSG_NoCredit);
    const vx::String registered = At(gWHRegisterName, n);
    if (PubF::Len(registered) > 0)
        return Fail(TxtF::MSG_Registered + PubF::Right(registered, PubF::Len(registered) - 1));
    if (At(HorseInfoF::gHORWHSNo, horse) != 0)
        return Fail(TxtF::MSG_HorseRegisterOneTime);
    const int32_t distance = At(gWHSDistance, n);
    if (distance < At(HorseInfoF::gHORMinDistance, horse) || distance > At(HorseInfoF::gHORMaxDistance, horse))
        return Fail(TxtF::MSG_HorseDistanceError);
    const vx::String name = At(HorseInfoF::gHORName, horse);
    (*MsgBoxF::gMessage)[1] = TxtF::MSG_RegisterWinHorse + PubF::Right(name, PubF::Len(name) - 1);
    for (int32_t i = 2; i < MsgBoxF::gMessage->Length(); ++i)
        (*MsgBoxF::gMessage)[i] = "";
    MsgBoxF::gMessagePeople = 1;
    MsgBoxF::gMessageMode = 2;
}

void WinHorseF::Start()
{
    Init();
    getWinHorseSch();
}

void WinHorseF::Init()
{
    ScreenKit::StartScreen(1);
    lAskRegister = false;
    TexBackdrop = ScreenKit::Picture("SC_backdrop");
    TexTop = ScreenKit::Picture("WH_page1_bg_cut_1");
    TexRow = ScreenKit::Picture("WH_page1_bg_cut_2");
    TexBottom = ScreenKit::Picture("WH_page1_bg_cut_3");
    TexEnter = ScreenKit::Picture("WH_page1_btn");
    TexStage = ScreenKit::Picture("WH_page2_box");
    TexStageDark = ScreenKit::Picture("WH_page2_btn_dark");
    TexGroup = ScreenKit::Picture("WH_page3_btn_frame");
    TexGroupLight = ScreenKit::Picture("WH_page3_btn_light");
    TexBack = ScreenKit::Picture("SC_btn_back");
    ButBack = PubF::ARect(860, 20, 96, 60);
}

void WinHorseF::Update() { ScreenKit::AdvanceClock(); }

void WinHorseF::OnGUI()
{
    const bool input = ScreenKit::BeginGUI();
    PubF::DrawSimpleTexture(TexBackdrop, 0, 0);
    if (gWinHorseScreen == 1)
        Draw_List();
    else if (gWinHorseScreen == 2)
        Draw_Stages();
    else
        Draw_Groups(gWinHorseScreen == 3 ? kSemi1Groups : kSemi2Groups, gWinHorseScreen == 3 ? gSemi1Group : gSemi2Group,
                    gWinHorseScreen == 3 ? gSemi1LastSelect : gSemi2LastSelect);
    HorseInfoF::DrawLogoBar();
    HorseInfoF::DrawButtonBar();
    PubF::DrawSimpleTexture(TexBack, 860, 20);
    HorseInfoF::Draw_Credits();
    if (MsgBoxF::gMessageMode == 0)
    {
        // The box has closed: an error box answers nothing; the
        // registration question's yes sends the registration.
        if (gRegisterError)
            gRegisterError = false;
        else if (lAskRegister)
        {
            lAskRegister = false;
            if (MsgBoxF::gMessageResult == 1)
                ScreenKit::StartRequest("W02");
        }
    }
    if (gWinHorseRaceCard)
    {
        gWinHorseRaceCard = false;
        MsgBoxF::gLoadingScene = "RaceCard";
        MsgBoxF::gShowLoadingBar = true;
    }
    else if (input)
    {
        ScreenKit::PressPosition();
        MouseUp();
    }
    ScreenKit::EndGUI();
}

void WinHorseF::Draw_List()
{
    const Color base = PubF::gDefaultColor;
    PubF::DrawSimpleTexture(TexTop, 40, 20);
    int32_t row = 0;
    for (int32_t n = 1; n <= Count() && row < kListRows; ++n, ++row)
    {
        const int32_t top = kWinHorseRowTop + row * kWinHorseRowPitch;
        PubF::DrawSimpleTexture(TexRow, 40, top);
        PubF::DrawText(ScreenKit::TableText(At(gWHSDesc, n)), 60, top, 330, kWinHorseRowPitch, TxtF::gFont_1_1, kWhite, base, 3);
        PubF::DrawText(PubF::CStr(At(gWHSDistance, n)) + TxtF::TXT_Meter, 390, top, 110, kWinHorseRowPitch, TxtF::gFont_1_1,
                       kGold, base, 3);
        const int32_t status = getWinHorseStatus(n);
        PubF::DrawText(status >= 1 ? StageName(status) : vx::String(""), 500, top, 150, kWinHorseRowPitch, TxtF::gFont_1_1,
                       kWhite, base, 3);
        PubF::DrawSimpleTexture(TexEnter, 660, top + 1);
    }
    PubF::DrawSimpleTexture(TexBottom, 40, kWinHorseRowTop + row * kWinHorseRowPitch);
}

void WinHorseF::Draw_Stages()
{
    const Color base = PubF::gDefaultColor;
    const int32_t n = gSelectWinHorse;
    PubF::DrawSimpleTexture(TexTop, 40, 20);
    PubF::DrawText(ScreenKit::TableText(At(gWHSDesc, n)), 60, 62, 700, 36, TxtF::gFont_1_1, kGold, base, 3);
    const vx::String registered = getRegisterHorseName(n);
    if (PubF::Len(registered) > 0)
        PubF::DrawName(registered, 60, 480, 700, 36, 2, kWhite, base, 3);
    const int32_t status = getWinHorseStatus(n);
    for (int32_t k = 1; k <= 5; ++k)
    {
        const int32_t top = kStageTop + (k - 1) * kStagePitch;
        const bool usable = k == 1 ? status == 1 : status >= k;
        PubF::DrawSimpleTexture(TexStage, 40, top - 10);
        PubF::DrawText(StageName(k), 60, top, 400, 60, TxtF::gFont_1_1, usable ? kWhite : kGold, base, 3);
        PubF::DrawSimpleTexture(usable ? TexEnter : TexStageDark, 600, top + 8);
    }
}

void WinHorseF::Draw_Groups(int32_t lCount, int32_t lMine, int32_t lLastSelect)
{
    const Color base = PubF::gDefaultColor;
    for (int32_t k = 1; k <= lCount; ++k)
    {
        const int32_t left = 50 + (k - 1) % kGroupColumns * 96, top = 100 + (k - 1) / kGroupColumns * 50;
        PubF::DrawSimpleTexture(TexGroup, left - 17, top - 2);
        if (k == lMine || k == lLastSelect)
            PubF::DrawSimpleTexture(TexGroupLight, left - 17, top - 2);
        PubF::DrawText(PubF::CStr(k), left, top, 90, 44, TxtF::gFont_1_1, k == lMine ? kGold : kWhite, base, 4);
    }
}

void WinHorseF::MouseUp()
{
    const VexelEngine::Vector2 at = ScreenKit::PointerPosition();
    if (!ScreenKit::Released())
        return;
    const float elapsed = RunV::gTimeElapsed;
    const auto up = [&](const VexelEngine::Rect& rect, const std::string& name) {
        return PubF::isButtonUp(rect, at.x, at.y, vx::String(name), elapsed);
    };
    if (up(ButBack, "ButBack"))
    {
        if (gWinHorseScreen == 1)
            return ScreenKit::GoTo("UserInfo");
        ScreenKit::ButtonSound();
        gWinHorseScreen = gWinHorseScreen >= 3 ? 2 : 1;
        return;
    }
    if (gWinHorseScreen == 1)
    {
        for (int32_t row = 0, n = 1; n <= Count() && row < kListRows; ++n, ++row)
            if (up(PubF::ARect(660, kWinHorseRowTop + row * kWinHorseRowPitch + 1, 120, 44), "ButWinHorseGo" + std::to_string(n)))
            {
                ScreenKit::ButtonSound();
                gSelectWinHorse = n;
                gWinHorseScreen = 2;
                return;
            }
        return;
    }
    if (gWinHorseScreen == 2)
    {
        const int32_t status = getWinHorseStatus(gSelectWinHorse);
        for (int32_t k = 1; k <= 5; ++k)
        {
            const bool usable = k == 1 ? status == 1 : status >= k;
            if (!usable || !up(PubF::ARect(600, kStageTop + (k - 1) * kStagePitch + 8, 120, 44),
                               "ButWinHorseStatus" + std::to_string(k)))
                continue;
            ScreenKit::ButtonSound();
            switch (k)
            {
            case 1:
                WinHorseRegister();
                lAskRegister = MsgBoxF::gMessageMode == 2;
                return;
            case 2:
                gSelectRaceType = 1;
                gSelectRaceGroup = 0;
                return WinHorseRace();
            case 3:
                gSelectRaceType = 2;
                gSemi1LastSelect = 0;
                gSelectRaceGroup = 0;
                return WinHorseSemi1Group();
            case 4:
                gSelectRaceType = 2;
                gSemi2LastSelect = 0;
                gSelectRaceGroup = 0;
                return WinHorseSemi2Group();
            default:
                gSelectRaceType = 4;
                gSelectRaceGroup = 1;
                return WinHorseRace();
            }
        }
        return;
    }
    const bool first = gWinHorseScreen == 3;
    for (int32_t k = 1; k <= (first ? kSemi1Groups : kSemi2Groups); ++k)
        if (up(GroupRect(k), (first ? "ButWinHorseSemi1" : "ButWinHorseSemi2") + std::to_string(k)))
        {
            ScreenKit::ButtonSound();
            gSelectRaceType = first ? 2 : 3;
            (first ? gSemi1LastSelect : gSemi2LastSelect) = k;
            gSelectRaceGroup = k;
            return WinHorseRace();
        }
}
