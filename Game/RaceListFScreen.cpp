// The race list screen: the races of one race group (its tab) and distance
// band (its button), seven rows at most, each with its name, conditions,
// distance and prize, and either the entry fee beside its register button
// or the reason the current horse may not enter it. Registering asks
// first; then the player says how the horse is ridden, which starts the
// entry's data check with the racing server; a hired jockey is picked from
// three; a race other than the local classes waits for online opponents;
// once the field is set up the race card opens.
#include <cmath>
#include <string>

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
const Color kRefusal(1, 0.62f, 0.55f, 1);
constexpr int32_t kRowLeft = 40, kRowTop = 104, kRowPitch = 62, kRowWidth = 780, kRowHeight = 56;
constexpr int32_t kTabLeft = 40, kTabPitch = 106, kBandLeft = 472, kBandPitch = 116, kBandWidth = 112, kTabTop = 60;
constexpr int32_t kFeeLeft = 612, kRegisterLeft = 716;
// The jockey picker's board and rows.
constexpr int32_t kPickerLeft = 140, kPickerTop = 130, kPickRowLeft = 160, kPickRowTop = 178, kPickRowPitch = 92;
// The ride choice's board and buttons.
constexpr int32_t kChoiceLeft = 240, kChoiceTop = 190, kRideLeft = 270, kHireLeft = 510, kChoiceButtonTop = 300;

// The race groups of the tabs, from the left: class and international mark.
struct RaceGroup
{
    int32_t raceClass, international;
    const char* picture;
};
const RaceGroup kGroups[RaceListF::kTabs + 1] = {
    {0, 0, ""}, {6, 0, "RL_tab_GIII"}, {7, 0, "RL_tab_GII"}, {8, 0, "RL_tab_GI"}, {8, 1, "RL_tab_INTER"}};
// The distance bands' shortest and longest distance.
const int32_t kBandMetres[RaceListF::kBands + 1][2] = {{0, 0}, {1000, 1200}, {1400, 1650}, {1800, 2400}};

int32_t RaceNumber(int32_t race, int32_t field)
{
    return vx::Variant(PubF::Val(ComHorseF::getRaceListValue(race, field))).ToInt32();
}

int32_t JockeyNumber(int32_t jockey, int32_t field)
{
    return vx::Variant(PubF::Val(ComHorseF::getJockeyValue(jockey, field))).ToInt32();
}

// The tab of the race group the race values hold; 0 for none of them.
int32_t GroupTab()
{
    for (int32_t k = 1; k <= RaceListF::kTabs; ++k)
        if (kGroups[k].raceClass == RunV::gRacClass && kGroups[k].international == RunV::gRacINT)
            return k;
    return 0;
}

void Countdown(float& timer)
{
    if (timer > 0)
        timer -= RunV::gTimeElapsed;
}

// A light over a pressed button while its time runs.
void DrawLight(const vx::Ref<vx::ScriptObject>& light, float& timer, int32_t left, int32_t top)
{
    if (timer <= 0)
        return;
    PubF::DrawSimpleTexture(light, left, top);
    Countdown(timer);
}

int32_t RowTop(int32_t row) { return kRowTop + (row - 1) * kRowPitch; }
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
    // The list opens on the race group of the race values (the last race
    // entered), the first group when they hold none of the list's.
    if (GroupTab() == 0)
    {
        RunV::gRacClass = 6;
        RunV::gRacINT = 0;
    }
    LoadPrivateTexture();
    Init_Button();
    ChangeRaceList(true);
}

void RaceListF::LoadPrivateTexture()
{
    TexBackdrop = ScreenKit::Picture("SC_backdrop");
    TexBoard = ScreenKit::Picture("RL_board");
    TexRow = ScreenKit::Picture("RL_row");
    TexRowLight = ScreenKit::Picture("RL_row_light");
    TexRowClosed = ScreenKit::Picture("RL_row_closed");
    TexBackLight = ScreenKit::Picture("HI_bottom_button_light");
    for (int32_t k = 1; k <= kTabs; ++k)
    {
        TexTab[k] = ScreenKit::Picture(kGroups[k].picture);
        TexTabOn[k] = ScreenKit::Picture((std::string(kGroups[k].picture) + "_on").c_str());
    }
    TexTabLight = ScreenKit::Picture("RL_tab_light");
    TexBand = ScreenKit::Picture("RL_band");
    TexBandOn = ScreenKit::Picture("RL_band_on");
    TexBandLight = ScreenKit::Picture("RL_band_light");
    TexRegister = ScreenKit::Picture("RL_btn_register");
    TexRegisterLight = ScreenKit::Picture("RL_btn_register_light");
    TexFeeBox = ScreenKit::Picture("WH_page2_box");
    TexChoiceBoard = ScreenKit::Picture("RL_choice_board");
    TexRide = ScreenKit::Picture("RL_btn_ride");
    TexAI = ScreenKit::Picture("RL_btn_jockey");
    TexChoiceLight = ScreenKit::Picture("RL_btn_choice_light");
    TexJockeyBoard = ScreenKit::Picture("RL_jockey_board");
    TexJockeyRow = ScreenKit::Picture("RL_jockey_row");
    TexRD_rider_star = ScreenKit::Picture("RD_rider_star");
    TexRD_rider_style = ScreenKit::Picture("RD_rider_style");
    TexRD_rider_style_half = ScreenKit::Picture("RD_rider_style_half");
}

void RaceListF::Init_Button()
{
    for (int32_t k = 1; k <= kTabs; ++k)
        ButTab[k] = PubF::ARect(kTabLeft + (k - 1) * kTabPitch, kTabTop, 100, 38);
    for (int32_t k = 1; k <= kBands; ++k)
        ButDistance[k] = PubF::ARect(kBandLeft + (k - 1) * kBandPitch, kTabTop, kBandWidth, 38);
    // A row of a race the horse may enter is its register button.
    for (int32_t row = 1; row <= kRows; ++row)
        ButRegister[row] = PubF::ARect(kRowLeft, RowTop(row), kRowWidth, kRowHeight);
    ButSelectJockey = PubF::ARect(kRideLeft, kChoiceButtonTop, 180, 52);
    ButSelectAI = PubF::ARect(kHireLeft, kChoiceButtonTop, 180, 52);
    // The list bar's back face, in the column's top slot.
    ButBack = PubF::ARect(866, 13, 90, 54);
    for (int32_t i = 1; i <= 3; ++i)
        ButSelectJockeyID[i] = PubF::ARect(kPickRowLeft, kPickRowTop + (i - 1) * kPickRowPitch, 640, 76);
    PubF::gButLastStr = "";
    PubF::gButInterval = 0;
}

void RaceListF::ChangeRaceList(bool lFollowHorse)
{
    if (lFollowHorse)
    {
        const int32_t h = HorseInfoF::gCurHORNo;
        const auto& distances = HorseInfoF::gHORDistance;
        const int32_t band = h >= 1 && distances && h < distances->Length() ? DistanceBand((*distances)[h]) : 0;
        if (band > 0)
            gRLDistance = band;
    }
    lRaceNoList = ComHorseF::getRaceList(RunV::gRacClass, RunV::gRacINT, gRLDistance);
}

void RaceListF::Update() { ScreenKit::AdvanceClock(); }

void RaceListF::OnGUI()
{
    if (ScreenKit::ScreenSizeChanged(lLayoutSize))
        Init_Button();
    const bool input = ScreenKit::BeginGUI();
    ScreenKit::LinkToStoreWhenOutdated();
    // The registration question answered: yes opens the choice of how the
    // horse is ridden; either way nothing is paid yet.
    if (lConfirmRace && MsgBoxF::gMessageMode == 0)
    {
        lConfirmRace = false;
        lChooseRide = MsgBoxF::gMessageResult == 1;
    }
    PubF::DrawSimpleTexture(TexBackdrop, 0, 0);
    Draw_RaceList();
    HorseInfoF::DrawLogoBar();
    HorseInfoF::DrawButtonBar();
    HorseInfoF::Draw_Credits();
    if (lChooseRide)
        Draw_ChooseRide();
    if (gSelectChooseJockey)
        Draw_ChooseJockey();
    Draw_ButtonShrink();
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
    const int32_t tab = GroupTab();
    for (int32_t k = 1; k <= kTabs; ++k)
        PubF::DrawSimpleTexture(k == tab ? TexTabOn[k] : TexTab[k], kTabLeft + (k - 1) * kTabPitch, kTabTop);
    for (int32_t k = 1; k <= kBands; ++k)
    {
        const int32_t left = kBandLeft + (k - 1) * kBandPitch;
        PubF::DrawSimpleTexture(k == gRLDistance ? TexBandOn : TexBand, left, kTabTop);
        PubF::DrawText(PubF::CStr(kBandMetres[k][0]) + vx::String("-") + PubF::CStr(kBandMetres[k][1]) + TxtF::TXT_Meter,
                       left, kTabTop, kBandWidth, 36, TxtF::gFont_08_08, kWhite, base, 4);
    }
    for (int32_t row = 1; row <= kRows; ++row)
    {
        const int32_t race = lRaceNoList && row < lRaceNoList->Length() ? (*lRaceNoList)[row] : 0;
        if (race < 1 || race > kRaceCount)
            continue;
        const int32_t top = RowTop(row);
        const vx::Ref<vx::Array<vx::String>> refusal = RaceCondition(race);
        const bool chosen = race == gRaceNoListValue && (lConfirmRace || lChooseRide || gSelectChooseJockey);
        PubF::DrawSimpleTexture(chosen ? TexRowLight : refusal ? TexRowClosed : TexRow, kRowLeft, top);
        // Gold words would not stand out on the chosen row's gold.
        const Color highlight = chosen ? kWhite : kGold;
        PubF::DrawText(PubF::CStr(race), kRowLeft + 2, top, 42, kRowHeight, TxtF::gFont_1_1, highlight, base, 4);
        PubF::DrawText(ScreenKit::TableText(ComHorseF::getRaceListValue(race, 0)), kRowLeft + 50, top + 2, 280, 30,
                       TxtF::gFont_1_1, kWhite, base, 3);
        PubF::DrawText(getConditionDesc(race), kRowLeft + 50, top + 29, 280, 24, TxtF::gFont_08_08, highlight, base, 3);
        const vx::String land = RaceNumber(race, 5) == 1 ? TxtF::TXT_GLand : TxtF::TXT_DLand;
        PubF::DrawText(PubF::CStr(RaceNumber(race, 4)) + TxtF::TXT_Meter + vx::String(" ") + land, kRowLeft + 332, top,
                       128, kRowHeight, TxtF::gFont_1_1, kWhite, base, 4);
        PubF::DrawText(TxtF::TXT_Prize, kRowLeft + 460, top + 2, 104, 26, TxtF::gFont_08_08, kWhite, base, 4);
        PubF::DrawText(PubF::CStr(RaceNumber(race, 8)), kRowLeft + 460, top + 26, 104, 28, TxtF::gFont_1_1, highlight,
                       base, 4);
        if (refusal)
        {
            // The reason on two lines (a one-line reason leaves the second
            // empty), where the fee and the button would be.
            const vx::String second = refusal->Length() > 1 ? (*refusal)[1] : vx::String("");
            const bool twoLines = PubF::Len(second) > 0;
            PubF::DrawText((*refusal)[0], kFeeLeft, twoLines ? top + 3 : top, 204, twoLines ? 26 : kRowHeight,
                           TxtF::gFont_08_08, kRefusal, base, 4);
            if (twoLines)
                PubF::DrawText(second, kFeeLeft, top + 27, 204, 26, TxtF::gFont_08_08, kRefusal, base, 4);
            continue;
        }
        PubF::DrawSimpleTexture(TexFeeBox, kFeeLeft, top + 8);
        PubF::DrawText(PubF::CStr(RaceNumber(race, 9)), kFeeLeft + 37, top + 10, 56, 36, TxtF::gFont_1_1_2, kGold, base,
                       4);
        PubF::DrawSimpleTexture(TexRegister, kRegisterLeft, top + 8);
        PubF::DrawText(TxtF::BTN_RegisterRace, kRegisterLeft, top + 8, 100, 38, TxtF::gFont_1_1, kWhite, base, 4);
    }
    // The horse entered, and the distance that decides its races.
    const int32_t h = HorseInfoF::gCurHORNo;
    const auto& names = HorseInfoF::gHORName;
    const auto& distances = HorseInfoF::gHORDistance;
    if (h >= 1 && names && distances && h < names->Length() && h < distances->Length() && PubF::Len((*names)[h]) > 0)
    {
        PubF::DrawText(TxtF::TXT_HorseName + vx::String(":"), kRowLeft + 6, 536, 90, 26, TxtF::gFont_08_08, kGold, base,
                       3);
        PubF::DrawName((*names)[h], kRowLeft + 96, 536, 360, 26, 1, kWhite, base, 3);
        PubF::DrawText(TxtF::TXT_OptimalDistance + vx::String(": ") + PubF::CStr((*distances)[h]) + TxtF::TXT_Meter,
                       kRowLeft + 470, 536, 300, 26, TxtF::gFont_08_08, kGold, base, 5);
    }
}

void RaceListF::Draw_ChooseRide()
{
    const Color base = PubF::gDefaultColor;
    PubF::DrawSimpleTexture(TexChoiceBoard, kChoiceLeft, kChoiceTop);
    PubF::DrawTextWrap(TxtF::MSG_SelectJockey, kChoiceLeft + 24, kChoiceTop + 20, 432, 80, TxtF::gFont_11_12, kWhite,
                       base, 4);
    PubF::DrawSimpleTexture(TexRide, kRideLeft, kChoiceButtonTop);
    PubF::DrawText(TxtF::BTN_RLSelectJockey, kRideLeft, kChoiceButtonTop, 180, 50, TxtF::gFont_14_14, kWhite, base, 4);
    PubF::DrawSimpleTexture(TexAI, kHireLeft, kChoiceButtonTop);
    PubF::DrawText(TxtF::BTN_RLSelectAI, kHireLeft, kChoiceButtonTop, 180, 50, TxtF::gFont_14_14, kWhite, base, 4);
}

void RaceListF::Draw_ChooseJockey()
{
    const Color base = PubF::gDefaultColor;
    PubF::DrawSimpleTexture(TexJockeyBoard, kPickerLeft, kPickerTop);
    PubF::DrawText(TxtF::TXT_JockeyName, kPickRowLeft + 12, kPickerTop + 14, 220, 32, TxtF::gFont_1_1, kGold, base, 3);
    PubF::DrawText(TxtF::TXT_Ability, kPickRowLeft + 236, kPickerTop + 14, 134, 32, TxtF::gFont_08_08, kGold, base, 4);
    PubF::DrawText(TxtF::TXT_RunningStyle, kPickRowLeft + 380, kPickerTop + 14, 130, 32, TxtF::gFont_08_08, kGold, base,
                   4);
    for (int32_t i = 1; i <= 3; ++i)
    {
        const int32_t jockey = (*lSelectJockeyID)[i];
        const int32_t top = kPickRowTop + (i - 1) * kPickRowPitch;
        PubF::DrawSimpleTexture(TexJockeyRow, kPickRowLeft, top);
        if (jockey < 1)
            continue;
        // The name with its name column's digit, as the game draws names.
        const vx::String name = ScreenKit::TableText(ComHorseF::getJockeyValue(jockey, PubF::gJockeyArrID));
        PubF::DrawName(PubF::CStr(PubF::gJockeyArrID) + name, kPickRowLeft + 12, top, 220, 76, 2, kWhite, base, 3);
        // A star for each grade point.
        const int32_t grade = JockeyNumber(jockey, 0);
        for (int32_t k = 0; k < grade && k < 5; ++k)
            PubF::DrawSimpleTexture(TexRD_rider_star, kPickRowLeft + 240 + k * 26, top + 26);
        // Per running style, a half mark for rating 1 and a whole for 2.
        for (int32_t style = 1; style <= 4; ++style)
        {
            const int32_t rating = JockeyNumber(jockey, 5 + style);
            if (rating == 1 || rating == 2)
                PubF::DrawSimpleTexture(rating == 2 ? TexRD_rider_style : TexRD_rider_style_half,
                                        kPickRowLeft + 384 + (style - 1) * 32, top + 25);
        }
        PubF::DrawText(TxtF::TXT_JockeyPrize, kPickRowLeft + 516, top + 6, 118, 30, TxtF::gFont_08_08, kGold, base, 4);
        PubF::DrawText(PubF::CStr(JockeyNumber(jockey, 5)) + vx::String("% ") + TxtF::TXT_Prize, kPickRowLeft + 516,
                       top + 38, 118, 32, TxtF::gFont_08_08, kWhite, base, 4);
    }
}

void RaceListF::Draw_ButtonShrink()
{
    DrawLight(TexBackLight, lSHKBack, 863, 14);
    for (int32_t k = 1; k <= kTabs; ++k)
        DrawLight(TexTabLight, lSHKTab[k], kTabLeft + (k - 1) * kTabPitch, kTabTop);
    for (int32_t k = 1; k <= kBands; ++k)
        DrawLight(TexBandLight, lSHKBand[k], kBandLeft + (k - 1) * kBandPitch, kTabTop);
    for (int32_t row = 1; row <= kRows; ++row)
        DrawLight(TexRegisterLight, lSHKRegister[row], kRegisterLeft, RowTop(row) + 8);
    DrawLight(TexChoiceLight, lSHKRide, kRideLeft, kChoiceButtonTop);
    DrawLight(TexChoiceLight, lSHKAI, kHireLeft, kChoiceButtonTop);
}

void RaceListF::MouseDown()
{
    const VexelEngine::Vector2 at = ScreenKit::PressPosition();
    const auto down = [&](const VexelEngine::Rect& rect) { return PubF::isButtonDown(rect, at.x, at.y); };
    // Under the jockey picker (the entry is paid) only its rows answer.
    if (gSelectChooseJockey)
        return;
    if (down(ButBack))
        lSHKBack = 100;
    if (lChooseRide)
    {
        if (down(ButSelectJockey))
            lSHKRide = 100;
        if (down(ButSelectAI))
            lSHKAI = 100;
        return;
    }
    for (int32_t k = 1; k <= kTabs; ++k)
        if (down(ButTab[k]))
            lSHKTab[k] = 100;
    for (int32_t k = 1; k <= kBands; ++k)
        if (down(ButDistance[k]))
            lSHKBand[k] = 100;
    for (int32_t row = 1; row <= kRows; ++row)
    {
        const int32_t race = (*lRaceNoList)[row];
        if (race >= 1 && !RaceCondition(race) && down(ButRegister[row]))
            lSHKRegister[row] = 100;
    }
}

void RaceListF::MouseUp()
{
    const VexelEngine::Vector2 at = ScreenKit::PointerPosition();
    if (!ScreenKit::Released())
        return;
    const float elapsed = RunV::gTimeElapsed;
    const auto up = [&](const VexelEngine::Rect& rect, const vx::String& name) {
        return PubF::isButtonUp(rect, at.x, at.y, name, elapsed);
    };
    if (gSelectChooseJockey)
    {
        for (int32_t i = 1; i <= 3; ++i)
            if ((*lSelectJockeyID)[i] > 0 && up(ButSelectJockeyID[i], vx::String("ButSelectJockeyID") + PubF::CStr(i)))
            {
                ScreenKit::ButtonSound();
                RunV::gRaceListJockeyID = (*lSelectJockeyID)[i];
                gSelectChooseJockey = false;
                ReadyRun();
                return;
            }
        return;
    }
    if (lChooseRide)
    {
        // Back closes the choice: nothing is paid before the data check.
        if (up(ButBack, "ButBack"))
        {
            ScreenKit::ButtonSound();
            lChooseRide = false;
            return;
        }
        const bool ride = up(ButSelectJockey, "ButSelectJockey");
        const bool hire = !ride && up(ButSelectAI, "ButSelectAI");
        if (!ride && !hire)
            return;
        ScreenKit::ButtonSound();
        lChooseRide = false;
        RunV::gRaceListSelectJockeyAI = ride ? 2 : 1;
        if (hire)
            RandomJockeyID();
        return RegisterCheckSave();
    }
    if (up(ButBack, "ButBack"))
        return ScreenKit::GoTo("HorseInfo");
    for (int32_t k = 1; k <= kTabs; ++k)
        if (up(ButTab[k], vx::String("ButTab") + PubF::CStr(k)))
        {
            ScreenKit::ButtonSound();
            RunV::gRacClass = kGroups[k].raceClass;
            RunV::gRacINT = kGroups[k].international;
            ChangeRaceList(true);
            return;
        }
    for (int32_t k = 1; k <= kBands; ++k)
        if (up(ButDistance[k], vx::String("ButDistance") + PubF::CStr(k)))
        {
            ScreenKit::ButtonSound();
            if (k != gRLDistance)
            {
                gRLDistance = k;
                ChangeRaceList(false);
            }
            return;
        }
    for (int32_t row = 1; row <= kRows; ++row)
    {
        const int32_t race = (*lRaceNoList)[row];
        if (race < 1 || RaceCondition(race) || !up(ButRegister[row], vx::String("ButRegister") + PubF::CStr(row)))
            continue;
        ScreenKit::ButtonSound();
        // The fee is paid once the server has accepted the entry; without
        // enough credits the entry is not asked for.
        HorseInfoF::getUserCredits();
        if (HorseInfoF::gCredits < RaceNumber(race, 9))
            return MsgBoxF::ShowInfo(TxtF::MSG_NoCredit);
        gRaceNoListValue = race;
        RunV::gRacNo = race;
        lConfirmRace = true;
        MsgBoxF::gMessageMode = 2;
        MsgBoxF::gMessagePeople = 1;
        (*MsgBoxF::gMessage)[1] = TxtF::MSG_ConfirmRegister;
        return;
    }
}

void RaceListF::RandomJockeyID()
{
    // One jockey of the grade range, drawn again while it is none or the
    // one the slot before holds (a bounded number of times: a table
    // without two such jockeys leaves the slot as it is).
    const auto draw = [this](int32_t slot, int32_t lowest, int32_t highest) {
        int32_t& chosen = (*lSelectJockeyID)[slot];
        const int32_t before = slot > 1 ? (*lSelectJockeyID)[slot - 1] : 0;
        for (int32_t attempt = 0; attempt < ComHorseF::kDrawAttempts && (chosen == 0 || chosen == before); ++attempt)
        {
            const vx::Ref<vx::Array<int32_t>> drawn = ComHorseF::RandomJockey(1, lowest, highest);
            chosen = drawn->Length() > 0 ? (*drawn)[0] : 0;
        }
    };
    for (int32_t i = 1; i <= 3; ++i)
        (*lSelectJockeyID)[i] = 0;
    draw(1, 2, 2);
    draw(2, 2, 3);
    // The third by the grade of the player's horse: the grade its gate
    // takes from the horse record when the field is set up (the field of
    // this race is not set up yet).
    const int32_t h = HorseInfoF::gCurHORNo;
    const auto& grades = HorseInfoF::gHORGrade;
    const int32_t grade = h >= 1 && grades && h < grades->Length() ? (*grades)[h] : 0;
    int32_t lowest = 3, highest = 3;
    if (grade >= 6)
        lowest = 4, highest = 5;
    else if (grade == 5)
    {
        const float r = PubF::Rnd();
        if (vx::Variant(PubF::Int(vx::Variant(r * 6.0f))).ToInt32() == 1)
            lowest = 4, highest = 5;
        else
            lowest = 3, highest = 4;
    }
    else if (grade == 4)
        lowest = 3, highest = 4;
    draw(3, lowest, highest);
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
