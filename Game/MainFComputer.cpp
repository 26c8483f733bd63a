// MainF computer runners: the gates no player holds get horses and jockeys
// drawn from the computer tables by the race's class; in a single-player
// race the computer runners are then tuned to the player's horse.
#include "Game/ComHorseF.h"
#include "Game/HorseInfoF.h"
#include "Game/MainF.h"
#include "Game/MainFSupport.h"
#include "Game/PubF.h"
#include "Game/RunF.h"
#include "Game/RunV.h"

namespace
{
using mainf::At;
using mainf::Draw;
// PubF::Val reads the text as a number and RunF::Cut makes it whole; the running styles below go
// through this one character at a time.
int32_t Number(const vx::String& text) { return RunF::Cut(PubF::Val(text)); }
}

// Settles the grade bands from the race class, asks for eight horses and eight jockeys within
// them, then fills the gates whose user ID is 0. Entry g - 1 of each list belongs to gate g, so
// the entries at a player's gate go unused.
void MainF::getRaceComputerHorse()
{
    // Most of a set-up's draws, and nothing here reads or sets the seed
    // otherwise.
    const PubF::HeldSeedTurns held;
    // Grade bands of horses and jockeys; the draws named in a row are made
    // only when the row is reached.
    int32_t horseLow, horseHigh, jockeyLow, jockeyHigh;
    const int32_t race = RunV::gRacNo;
    if (RunV::gRacClass == 8 && RunV::gRacINT == 1)
    {
        jockeyLow = jockeyHigh = 5;
        horseHigh = 6;
        if (!RunV::gOnlineRun)
        {
            // The draw comes second in the condition, so it is made only for a player's horse
            // below grade 6. A grade 6 horse always meets the band 5 to 6; a lower one meets 6
            // alone when the draw gives 1.
            const bool weaker = At(HorseInfoF::gHORGrade, HorseInfoF::gCurHORNo) < 6;
            horseLow = weaker && Draw(2) == 1 ? 6 : 5;
        }
        else if (race == 53 || race == 56 || race == 57 || race == 59 || race == 60)
            horseLow = 6;
        else
            horseLow = Draw(2) == 1 ? 6 : 5;
    }
    else if (RunV::gRacClass == 8)
    {
        // The top jockey grade is shared by the three cases below; race 45 fixes both bands to a
        // single grade and makes no draw.
        jockeyHigh = 5;
        if (race == 45)
            horseLow = horseHigh = 6, jockeyLow = 5;
        else if (Draw(3) == 1)
            horseLow = 5, horseHigh = 6, jockeyLow = 4;
        else
            horseLow = horseHigh = 5, jockeyLow = 4;
    }
    else if (RunV::gRacClass == 7)
        horseLow = horseHigh = 4, jockeyLow = 2, jockeyHigh = 4;
    else
        horseLow = horseHigh = 3, jockeyLow = 2, jockeyHigh = 3;

    const int32_t distance = RunF::Cut(RunV::gRacDistance);
    const auto horses = ComHorseF::RandomHorse(8, horseLow, horseHigh, distance);
    const auto jockeys = ComHorseF::RandomJockey(8, jockeyLow, jockeyHigh);

    const int32_t player = HorseInfoF::gCurHORNo;
    for (int32_t g = 1; g <= RunV::gNoofRacingHorse; ++g)
    {
        if (At(RunV::gRacUserID, g) != 0)
            continue;
        At(RunV::gRacRunStandNo, g) = g;
        // Runs before the assignments below, so where both set the same value, the one from the
        // tables stands.
        RunF::getComputerHorse(g, RunV::gRacClass, distance);
        // A list shorter than the gate number gives index 0 instead of a read past its end: with
        // eight entries, gate 9 would ask for entry 8 and get 0.
        const int32_t h = g - 1 < horses->Length() ? (*horses)[g - 1] : 0;
        const int32_t j = g - 1 < jockeys->Length() ? (*jockeys)[g - 1] : 0;
        auto field = [h](int32_t f) { return RunF::Cut(ComHorseF::getHorseNumber(h, f)); };
        At(RunV::gRacHORGrade, g) = field(0);
        At(RunV::gRacHORHR, g) = field(5);
        At(RunV::gRacHORHair, g) = field(6);
        // Fields 18 to 29 go to the twelve silk arrays in turn, so the order of kSilks has to
        // match the order of the fields.
        for (int32_t k = 0; k < 12; ++k)
            At(*mainf::kSilks[k], g) = field(18 + k);
        At(RunV::gRacHORMaxSpeed, g) = field(7);
        At(RunV::gRacHORTopPower, g) = field(8);
        At(RunV::gRacRunTopPower, g) = At(RunV::gRacHORTopPower, g);
        At(RunV::gRacHORBMaxSpeed, g) = At(RunV::gRacHORMaxSpeed, g);
        At(RunV::gRacHORBTopPower, g) = At(RunV::gRacHORTopPower, g);

        const int32_t grade = At(RunV::gRacHORGrade, g);
        const int32_t base = grade == 6 ? 81 : grade == 5 ? 76 : grade == 4 ? 61 : 56;
        // Each ability has its own draw on the same base, so the three can differ: for grade 5,
        // draws of 2 and 7 give 78 and 83.
        At(RunV::gRacHORStarting, g) = base + Draw(10);
        At(RunV::gRacHORControl, g) = base + Draw(10);
        At(RunV::gRacHORTurnRound, g) = base + Draw(10);

        At(RunV::gRacHORWeight, g) = field(11);
        At(RunV::gRacHORBWeight1, g) = field(11);
        At(RunV::gRacHORBWeight2, g) = At(RunV::gRacHORBWeight1, g) + Draw(80);
        At(RunV::gRacHORGreen, g) = 0;
        At(RunV::gRacHORDirt, g) = 3;
        At(RunV::gRacHORRain, g) = 3;
        At(RunV::gRacHORName, g) = ComHorseF::getHorseValue(h, PubF::gHorseArrID);

        At(RunV::gRacUserName, g) = PubF::CStr(PubF::gLang) + ComHorseF::getJockeyValue(j, PubF::gJockeyArrID);
        At(RunV::gRacUserJockeyID, g) = j;
        At(RunV::gRacUserJockeyName, g) = At(RunV::gRacUserName, g);
        At(RunV::gRacUserJockeyGrade, g) = RunF::Cut(ComHorseF::getJockeyNumber(j, 0));
        At(RunV::gRacUserJockeyRM1, g) = RunF::Cut(ComHorseF::getJockeyNumber(j, 6));
        At(RunV::gRacUserJockeyRM2, g) = RunF::Cut(ComHorseF::getJockeyNumber(j, 7));
        At(RunV::gRacUserJockeyRM3, g) = RunF::Cut(ComHorseF::getJockeyNumber(j, 8));
        At(RunV::gRacUserJockeyRM4, g) = RunF::Cut(ComHorseF::getJockeyNumber(j, 9));

        const vx::String styles = ComHorseF::getHorseValue(h, 17);
        // One draw picks the first or the last character of the styles; a single style comes out
        // the same either way.
        At(RunV::gRacHORRunningMethod, g) =
            Draw(2) == 0 ? Number(PubF::Left(styles, 1)) : Number(PubF::Right(styles, 1));
        At(RunV::gRacHORBRunningMethod, g) = styles;
        if (!RunV::gOnlineRun && At(HorseInfoF::gHORFoot, player) == 0 && Draw(2) == 1)
        {
            const int32_t method = At(HorseInfoF::gHORRunningMethod, player);
            // The player's own method is taken over only if the horse's styles contain it: with
            // styles "13", method 3 is taken and method 2 changes nothing.
            if (PubF::inStr(styles, PubF::CStr(method)) > 0)
                At(RunV::gRacHORRunningMethod, g) = method;
        }
        // Has to follow the possible change of method above, since the position is drawn for the
        // method finally chosen.
        At(RunV::gRacHORRMPos, g) = RunF::getRNDRMPos(grade, At(RunV::gRacHORRunningMethod, g));
        At(RunV::gRacHORFoot, g) = 0;
        At(RunV::gRacHORBlueFire, g) = 0;
    }
}

// Sizes two cuts from the class and the player's points and wins, then applies them with a new
// draw for each runner except gate u.
void MainF::SinglePlayAdjustComputerHorse()
{
    const int32_t u = RunV::gRacUserControlHorse;
    const int32_t grade = At(RunV::gRacHORGrade, u);
    const int32_t points = At(RunV::gRacHORPoint, u);
    // The cuts in 64 bits: the win counts of a stable horse have no bound
    // of their own, and a cut below 0 is no cut.
    int64_t speedCut = 0, powerCut = 0;
    // 0 matches no gate, as gates count from 1. The two draws may name the same gate, which is
    // raised once, or the player's, which the loop skips.
    int32_t favouredA = 0, favouredB = 0;
    auto drawFavoured = [&] {
        favouredA = Draw(8) + 1;
        favouredB = Draw(8) + 1;
    };
    if (RunV::gRacClass == 8 && RunV::gRacINT == 1)
    {
        if (grade < 6)
            drawFavoured();
    }
    else if (RunV::gRacClass == 8)
    {
        speedCut = 3, powerCut = 11;
        const int64_t wins = At(RunV::gRacHORG1, u);
        // Wins past the first shrink the cuts: 4 wins at 132 points leave 3 - 3 = 0 for speed and
        // 11 - 6 = 5 for power.
        if (points > 130 && wins >= 2)
            speedCut -= wins - 1, powerCut -= 2 * (wins - 1);
        if (points >= 135 || grade < 5)
            drawFavoured();
    }
    else if (RunV::gRacClass == 7)
    {
        speedCut = 5, powerCut = 11;
        const int64_t wins = At(RunV::gRacHORG2, u);
        if (points > 99 && wins >= 2)
            speedCut -= wins - 1, powerCut -= 2 * (wins - 1);
        if (points >= 105)
            drawFavoured();
    }
    else
    {
        speedCut = 8, powerCut = 11;
        const int64_t wins = At(RunV::gRacHORG3, u);
        // Here each win past the first takes 1 from both cuts, not 2 from power: 3 wins leave 6
        // and 9.
        if (points > 79 && wins >= 2)
            speedCut -= wins - 1, powerCut -= wins - 1;
        if (points >= 100)
            drawFavoured();
    }
    speedCut = speedCut < 0 ? 0 : speedCut;
    powerCut = powerCut < 0 ? 0 : powerCut;

    const bool beginner = HorseInfoF::gUserFirst < 5 && (RunV::gRacClass == 6 || RunV::gRacClass == 7);
    for (int32_t g = 1; g <= RunV::gNoofRacingHorse; ++g)
    {
        if (g == u)
            continue;
        // The cut is the argument of the draw, not the amount taken off. Wins only lower it, so it
        // never exceeds 8 here or 11 for power and fits 32 bits.
        if (speedCut > 0)
            At(RunV::gRacHORMaxSpeed, g) -= Draw(int32_t(speedCut));
        if (powerCut > 0)
            At(RunV::gRacHORTopPower, g) -= Draw(int32_t(powerCut));
        // Comes before the favoured test, so in a beginner's race no runner gets the raise, even
        // if its gate was drawn.
        if (beginner)
        {
            At(RunV::gRacHORMaxSpeed, g) -= 3;
            At(RunV::gRacHORTopPower, g) -= 20;
        }
        else if (g == favouredA || g == favouredB)
        {
            At(RunV::gRacHORMaxSpeed, g) += 1;
            At(RunV::gRacHORTopPower, g) += 10;
        }
        // Copied after the cut and the raise, so the B values hold the tuned figures.
        At(RunV::gRacHORBMaxSpeed, g) = At(RunV::gRacHORMaxSpeed, g);
        At(RunV::gRacHORBTopPower, g) = At(RunV::gRacHORTopPower, g);
    }

    if (RunV::gRacClass != 8)
        return;
    const double paid = HorseInfoF::gUserPayAmount;
    bool gain = false;
    // Above 0 and below 10 the chance hangs on Draw(5), at exactly 0 on Draw(2); any other amount
    // makes no draw and gives no gain.
    if (paid > 0 && paid < 10)
        gain = Draw(5) == 1;
    else if (paid == 0)
        gain = Draw(2) == 1;
    if (!gain)
        return;
    for (int32_t g = 1; g <= RunV::gNoofRacingHorse; ++g)
        if (g != u)
        {
            // This raise follows the copies above, so the B values stay at the figures before it:
            // a speed of 70 becomes 72 while its B value remains 70.
            At(RunV::gRacHORMaxSpeed, g) += 2;
            At(RunV::gRacHORTopPower, g) += 10;
        }
}
