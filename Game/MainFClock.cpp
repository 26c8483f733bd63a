// MainF's race clock in the upper right corner and the column of sectional
// times under it: those of the player's runner while he rides it, else
// those of the leader, until that runner reaches the finish line. Once a
// runner has finished the column goes and the clock stands on a final time:
// the player's own running time in the riding view, else the winner's.
#include "Game/MainF.h"
#include "Game/PubF.h"
#include "Game/RunF.h"
#include "Game/RunV.h"
#include "Game/TxtF.h"

using VexelEngine::Color;

namespace
{
// Every label is drawn twice, a shadow one unit right and down first, then
// the text; the rectangles are 200 by 100, the text against their right
// edge (alignment 2, white default colour: the label's own colour shows).
void ClockLabel(const vx::String& text, int32_t left, int32_t top, VexelEngine::Vector3 font, Color shadow,
                Color colour)
{
    PubF::DrawText(text, left + 1, top + 1, 200, 100, font, shadow, Color::white(), 2);
    PubF::DrawText(text, left, top, 200, 100, font, colour, Color::white(), 2);
}

void ClockRow(const vx::String& text, int32_t left, int32_t section)
{
    ClockLabel(text, left, 125 + 22 * (section - 1), TxtF::gFont_12_12_2, Color::gray(), Color::white());
}

// Sections 4, 5 and 6 exist only in races longer than 1200, 1600 and 2000
// metres.
bool ClockSectionRun(int32_t section)
{
    static const float kLongerThan[7] = {0, 0, 0, 0, 1200, 1600, 2000};
    return section <= 3 || RunV::gRacDistance > kLongerThan[section];
}

int64_t ClockRunnerSectionTime(int32_t section, int32_t gate)
{
    const vx::Ref<vx::Array<int64_t>>* const kTimes[6] = {&RunV::gRacRunTime1, &RunV::gRacRunTime2,
                                                          &RunV::gRacRunTime3, &RunV::gRacRunTime4,
                                                          &RunV::gRacRunTime5, &RunV::gRacRunTime6};
    return (**kTimes[section - 1])[gate];
}

const vx::String& ClockRunnerSectionText(int32_t section)
{
    const vx::String* const kTexts[6] = {&RunV::gRacRunTimeStr1, &RunV::gRacRunTimeStr2, &RunV::gRacRunTimeStr3,
                                         &RunV::gRacRunTimeStr4, &RunV::gRacRunTimeStr5, &RunV::gRacRunTimeStr6};
    return *kTexts[section - 1];
}
}  // namespace

void MainF::Display_RacTime()
{
    const int32_t left = 720 + (PubF::gControlMode == 1 ? 30 : 0);
    if (RunV::gRacStatus != 8)
        return;
    const auto clock = [left](const vx::String& text) {
        ClockLabel(text, left, 90, TxtF::gFont_15_15_2, Color::black(), Color::yellow());
    };
    const bool riding = RunV::gRacUserControlHorse > 0 && RunV::gRacControlView;
    const int32_t winner = (*RunV::gRacRunResult)[1];
    if (winner > 0)
    {
        clock(RunF::DispRacTime(riding ? RunV::gRacRunUserTime : (*RunV::gRacRunTime)[winner], 2));
        return;
    }
    const float finishLine = RunV::gRacDistance * 100.0f;
    if (riding)
    {
        const int32_t u = RunV::gRacUserControlHorse;
        lTotalTimeStr = RunF::DispRacTime(RunV::gRacRunUserTime, 2);
        clock(lTotalTimeStr);
        if ((*RunV::gRacRunHor)[u] >= finishLine)
            return;
        for (int32_t k = 1; k <= 6; ++k)
            if (ClockSectionRun(k) && ClockRunnerSectionTime(k, u) > 0)
                ClockRow(ClockRunnerSectionText(k), left, k);
        return;
    }
    lTotalTimeStr = RunF::DispRacTime(RunV::gRacTotalTime, 2);
    clock(lTotalTimeStr);
    if ((*RunV::gRacRunHor)[(*RunV::gRacRunSortHor)[1]] >= finishLine)
        return;
    for (int32_t k = 1; k <= 6; ++k)
        if (ClockSectionRun(k) && (*RunV::gRacTime)[k] > 0)
            ClockRow((*RunV::gRacTimeStr)[k], left, k);
}
