// MainF's result board, drawn over the race scene once the replay has shown
// the finish: the race's title line and sectional times, four result rows
// (places 1 to 3 and, in the last row, the player's horse when it finished
// further back), the finish photo, the training effects the race had on the
// player's horse, its new rating and the prize. A tournament race ends the
// board after the training effects. The board only reads what the race and
// its finish processing left; its one state of its own is the pulse of the
// new-record light.
#include <algorithm>
#include <cstdint>

#include "Game/ComHorseF.h"
#include "Game/HorseInfoF.h"
#include "Game/MainF.h"
#include "Game/PubF.h"
#include "Game/RunF.h"
#include "Game/RunV.h"
#include "Game/ScreenKit.h"
#include "Game/TxtF.h"
#include "Game/WinHorseF.h"
#include "ScriptAPI/VexelEngine/GUI.h"

using VexelEngine::Color;
using VexelEngine::Vector2;

namespace
{
constexpr int32_t kResultFarAway = 1000000;

vx::String ResultNumber(int64_t value) { return PubF::CStr(vx::Variant(value)); }

// The gate in a finishing place; 0 for a place outside the field.
int32_t ResultGateAt(int32_t place)
{
    const auto& result = *RunV::gRacRunResult;
    return place >= 1 && place <= RunV::gNoofRacingHorse && place < result.Length() ? result[place] : 0;
}

bool ResultGateInField(int32_t gate) { return gate >= 1 && gate <= RunV::gNoofRacingHorse; }

// The title of a tournament race; empty when the chosen tournament is no
// longer in the schedule (a schedule reply rebuilt it smaller).
vx::String ResultTournamentTitle()
{
    const auto& descriptions = WinHorseF::gWHSDesc;
    const int32_t k = WinHorseF::gSelectWinHorse;
    return descriptions && k >= 0 && k < descriptions->Length() ? (*descriptions)[k] : vx::String("");
}

// The place of row 4 when the player's horse is not among the first three:
// the place it finished in; place 4 when it is in no place.
int32_t ResultPlayersPlace()
{
    for (int32_t p = 1; p <= RunV::gNoofRacingHorse; ++p)
        if (ResultGateAt(p) == RunV::gRacUserControlHorse)
            return p;
    return 4;
}

// Under the trainers' header a computer runner's cell says whose runner it
// is, as the number bar's plates do: the field set-up gives it its rider's
// name for an owner, which the jockeys' column already shows.
const char* const kResultComputerTrainer[] = {"CPU", "電腦", "CPU", "电脑"};
// The time cell of a runner the time limit placed, which has no time.
const char* const kResultNotFinished[] = {"Not finished", "未完成", "完走せず", "未完成"};

// The jockey's share in per cent as the jockey table holds it; a jockey id
// beyond the table's numbering names no jockey.
vx::String ResultJockeyShare(int32_t gate)
{
    const int64_t id = (*RunV::gRacUserJockeyID)[gate];
    return ComHorseF::getJockeyValue(id >= 0 && id <= INT32_MAX ? int32_t(id) : 0, 5);
}
}  // namespace

vx::String MainF::RaceTitle()
{
    return WinHorseF::gWinHorseRun ? ResultTournamentTitle()
                                   : PubF::gUTF8ToStr(ComHorseF::getRaceListValue(RunV::gRacNo, PubF::gRaceListArrID));
}

void MainF::Draw_RacingResult()
{
    const Color tint = PubF::gDefaultColor;
    const Color white = Color::white();
    const Color black = Color::black();
    const Color yellow = Color::yellow();
    const bool tournament = WinHorseF::gWinHorseRun;
    const int32_t mine = RunV::gRacUserControlHorse;
    const int32_t jockeyMode = RunV::gRaceListSelectJockeyAI;

    PubF::DrawSimpleTexture(TexRS_result_bg1, 0, 0);
    for (int32_t k = 1; k <= 4; ++k)
        PubF::DrawSimpleTexture(TexRS_result_bg2, 0, 150 + 51 * (k - 1));
    PubF::DrawSimpleTexture(TexRS_result_bg3, 0, 354);
    PubF::DrawSimpleTexture(TexRD_icon, 7, 8);

    PubF::DrawText(RaceTitle(), 165, 13, 441, 37, TxtF::gFont_11_12, yellow, tint, 4);
    PubF::DrawText(PubF::CStr(vx::Variant(RunV::gRacDistance)) + TxtF::TXT_Meter, 611, 13, 115, 37,
                   TxtF::gFont_1_1_2, white, tint, 4);
    PubF::DrawText(RunV::gRacLand == 1 ? TxtF::TXT_GLand : TxtF::TXT_DLand, 730, 13, 92, 37, TxtF::gFont_1_1, white,
                   tint, 4);

    vx::String sections = TxtF::TXT_SectionalTime + "  ";
    for (int32_t k = 1; k <= 6; ++k)
        sections += RunF::DispRacTime((*RunV::gRacTime)[k], 2) + "  ";
    PubF::DrawText(sections, 179, 63, 800, 100, TxtF::gFont_11_11, white, tint, 0);

    const bool jockeyHeader = (jockeyMode == 1 && lDisplayJockey) || jockeyMode == 2;
    PubF::DrawText(TxtF::TXT_Rank, 6, 102, 52, 45, TxtF::gFont_11_11, black, tint, 4);
    PubF::DrawText(TxtF::TXT_No, 59, 102, 52, 45, TxtF::gFont_11_11, black, tint, 4);
    PubF::DrawText(TxtF::TXT_HorseName, 114, 102, 303, 45, TxtF::gFont_11_11, black, tint, 4);
    PubF::DrawText(jockeyHeader ? TxtF::TXT_JockeyName : TxtF::TXT_Trainer, 421, 102, 226, 45, TxtF::gFont_11_11,
                   black, tint, 4);
    PubF::DrawText(TxtF::TXT_WinDistance, 651, 102, 149, 45, TxtF::gFont_11_11, black, white, 4);
    PubF::DrawText(TxtF::TXT_FinishTime, 803, 102, 147, 45, TxtF::gFont_11_11, black, white, 4);

    if (jockeyMode == 1 && !tournament)
        PubF::DrawSimpleTexture(TexRD_change_btn, 420, 103);

    bool playerShown = false;
    for (int32_t row = 1; row <= 4; ++row)
    {
        const int32_t top = 51 * row + 102;
        if (mine == 0 || (row <= 3 && ResultGateAt(row) == mine))
            playerShown = true;
        const int32_t place = row == 4 && !playerShown ? ResultPlayersPlace() : row;
        const int32_t gate = ResultGateAt(place);
        // A place nobody took (a damaged result) has no runner to show.
        if (!ResultGateInField(gate))
            continue;

        const PictureRef& bar = gate == mine                        ? TexRS_result_bar
                                : (*RunV::gRacUserID)[gate] == 0 ? TexRS_result_bar_red
                                                                  : PictureRef();
        PubF::DrawSimpleTexture(bar, 7, 149 + 51 * (row - 1));

        const int64_t time = (*RunV::gRacRunTime)[gate];
        const auto timeOfPlace = [](int32_t p) {
            const int32_t g = ResultGateAt(p);
            return ResultGateInField(g) ? (*RunV::gRacRunTime)[g] : INT64_MIN;
        };
        if (place == 1)
            PubF::DrawSimpleTexture(TexRS_WIN_sign, 14, 151);
        else if (place == 2 && time == timeOfPlace(1))
            PubF::DrawSimpleTexture(TexRS_WIN_sign, 14, 202);
        else
            PubF::DrawText(place == 3 && time == timeOfPlace(2) ? vx::String("2") : ResultNumber(place), 10, top, 48,
                           45, TxtF::gFont_12_12_2, white, tint, 4);
        PubF::DrawText(ResultNumber(gate), 63, top, 48, 45, TxtF::gFont_12_12_2, white, tint, 4);

        // A computer runner's name has no language tag: the current
        // language's is put in front, so the name is drawn whole.
        const vx::String& horse = (*RunV::gRacHORName)[gate];
        PubF::DrawName((*RunV::gRacUserID)[gate] <= 0 ? ResultNumber(PubF::gLang) + horse : horse, 114, top, 303, 45,
                       4, white, tint, 4);
        const bool computer = gate != mine && (*RunV::gRacUserID)[gate] <= 0;
        const vx::String fourth = !jockeyHeader && computer
                                      ? ResultNumber(PubF::gLang) + ScreenKit::InLanguage(kResultComputerTrainer)
                                  : lDisplayJockey ? (*RunV::gRacUserJockeyName)[gate]
                                                   : (*RunV::gRacUserName)[gate];
        PubF::DrawName(fourth, 421, top, 226, 45, 3, white, tint, 4);

        if (place > 1)
        {
            const int32_t ahead = ResultGateAt(place - 1);
            if (ResultGateInField(ahead))
                PubF::DrawText(RunF::getWinDistance(float((*RunV::gRacRunWinDistance)[ahead]), PubF::gLang), 651,
                               top, 149, 45, TxtF::gFont_1_1, white, white, 4);
        }
        if (time > 0)
            PubF::DrawText(RunF::DispRacTime(time, 2), 803, top, 147, 45, TxtF::gFont_12_12_2, white, white, 4);
        else
            PubF::DrawText(ScreenKit::InLanguage(kResultNotFinished), 803, top, 147, 45, TxtF::gFont_1_1, white, white,
                           4);
    }

    if (lSaveRecordTime > 0)
    {
        PubF::DrawSimpleTexture(TexRS_new_record, 650, 154);
        PubF::DrawTextureShrink(TexRS_new_record_light, RunV::gTimeElapsed, 650, 154, 4, 1);
    }

    if (PubF::IsLive(TexPhoto))
        VexelEngine::GUI::DrawTexture(PubF::ARect(15, 373, 384, 256), vx::RefCast<VexelEngine::Object>(TexPhoto),
                                      VexelEngine::ScaleMode_StretchToFill, false, 0.0f);
    PubF::DrawSimpleTexture(TexRS_photo_cover, 0, 362);

    const vx::String* const labels[7] = {&TxtF::TXT_Speed,  &TxtF::TXT_Stamina,    &TxtF::TXT_Start, &TxtF::TXT_Turn,
                                         &TxtF::TXT_Temper, &TxtF::TXT_AllowTrain, &TxtF::TXT_Weight};
    const vx::Ref<GameArray> changes = PubF::getData2(lHorseChange, "~");
    Vector2 position(414, 378);
    for (int32_t k = 0; k < 7; ++k)
        position = DrawTrainEffect(RunF::Cut(PubF::ArrayNum(changes, k)), *labels[k], position);

    if (tournament)
        return;

    PubF::DrawSimpleTexture(TexRS_bar1, 683, 378);
    PubF::DrawText(TxtF::TXT_Rating, 687, 381, 134, 29, TxtF::gFont_11_11, white, tint, 3);
    const auto& points = HorseInfoF::gHORPoint;
    const int32_t horse = HorseInfoF::gCurHORNo;
    // A horse index outside the stable has no rating to show.
    if (points && horse >= 0 && horse < points->Length())
    {
        const int32_t rating = (*points)[horse];
        const int64_t change = int64_t(rating) - int64_t(lOldHORPoint);
        vx::String text = ResultNumber(rating);
        if (change > 0)
            text += vx::String(" (+") + ResultNumber(change) + ")";
        else if (change < 0)
            text += vx::String(" (") + ResultNumber(change) + ")";
        PubF::DrawText(text, 821, 381, 113, 32, TxtF::gFont_1_1_2, white, tint, 4);
    }

    if (gWinActualCredits <= 0)
        return;
    PubF::DrawText(TxtF::TXT_Prize, 681, 441, 263, 40, TxtF::gFont_14_14, black, tint, 4);
    PubF::DrawText(TxtF::TXT_Prize, 679, 440, 263, 40, TxtF::gFont_14_14, yellow, tint, 4);
    const vx::String amount = ResultNumber(gWinActualCredits);
    PubF::DrawText(amount, 681, 491, 263, 50, TxtF::gFont_18_18_1, black, tint, 4);
    PubF::DrawText(amount, 679, 490, 263, 50, TxtF::gFont_18_18_1, yellow, tint, 4);
    if (gWinActualCredits < lWinCredits && mine >= 0 && mine <= RunV::gNoofRacingHorse)
    {
        const int64_t share = int64_t(lWinCredits) - int64_t(gWinActualCredits);
        PubF::DrawText(TxtF::TXT_JockeyPrize + " " + ResultNumber(share) + " " + "(" + ResultJockeyShare(mine) + "%)",
                       679, 555, 263, 35, TxtF::gFont_1_1, white, tint, 4);
    }
    if (gHaveCreditsX2 == 1)
        PubF::DrawSimpleTexture(TexSH_x2, 853, 481);
}

Vector2 MainF::DrawTrainEffect(int32_t lChange, vx::String lLabel, Vector2 lPosition)
{
    if (lChange <= 0)
        return lPosition;
    // Far beyond any screen is as good as any place there: the offsets of
    // the line's parts stay whole numbers.
    const int32_t x = std::clamp(RunF::Cut(lPosition.x), -kResultFarAway, kResultFarAway);
    const int32_t y = std::clamp(RunF::Cut(lPosition.y), -kResultFarAway, kResultFarAway);
    PubF::DrawSimpleTexture(TexRS_bar1, x, y);
    PubF::DrawText(lLabel, x + 4, y + 3, 134, 29, TxtF::gFont_11_11, Color::white(), PubF::gDefaultColor, 3);
    PubF::DrawSimpleTexture(lChange == 1 ? TexTR_arrow_up : TexTR_arrow_down, x + 178, y - 1);
    return Vector2(lPosition.x, lPosition.y + 35);
}
