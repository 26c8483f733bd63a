// RunF generated computer horse: the default runner of a race slot and the
// random horse attributes it is drawn from; weight carried, default
// stamina, time limit, preferred place in the running order and the mane
// style of a coat. Each member makes exactly the draws of its rule, in
// order: the clients of an online race build the same field from one seed.
#include <string_view>

#include "Game/PubF.h"
#include "Game/RunF.h"
#include "Game/RunV.h"

namespace
{
// The life class of a period code: its first character as a number.
double LifeClass(const vx::String& period) { return PubF::Val(PubF::Left(period, 1)); }

// A whole number formed in float from a base and a draw, stored cut.
int32_t BasePlusDraw(int32_t base, int32_t k) { return RunF::Cut(float(base) + RunF::DrawBelow(k)); }

// A value less a drop and a draw, formed in float as the draw's sums are
// (a best value beyond the float's whole numbers comes out rounded), stored
// cut.
int32_t BestLessDraw(int32_t best, int32_t drop, int32_t k)
{
    return RunF::Cut(float(best) - (float(drop) + RunF::DrawBelow(k)));
}

// The texts every default runner is given, each made once: texts are never
// changed in place, so every runner of every race can hold the same one.
const vx::String& ComputerText()
{
    static const vx::String text("Computer");
    return text;
}
const vx::String& EmptyText()
{
    static const vx::String text("");
    return text;
}
const vx::String& MaleText()
{
    static const vx::String text("M");
    return text;
}

// Whether a text is the given one (a null text is none).
bool IsText(const vx::String& text, std::u16string_view units) { return !text.IsNull() && text.View() == units; }
}

void RunF::getComputerHorse(int32_t lHorseNo, int32_t, int32_t)
{
    // Some ten draws, and nothing here reads or sets the seed otherwise.
    const PubF::HeldSeedTurns held;
    const int32_t n = lHorseNo;
    const int32_t raceClass = RunV::gRacClass;
    (*RunV::gRacComputerControl)[n] = true;
    (*RunV::gRacUserID)[n] = 0;
    (*RunV::gRacUserName)[n] = ComputerText();
    (*RunV::gRacUserJockeyID)[n] = 0;
    (*RunV::gRacUserJockeyName)[n] = EmptyText();
    (*RunV::gRacHORID)[n] = 0;
    (*RunV::gRacHORName)[n] = ComputerText();
    if (raceClass == 8 || raceClass == 9)
        (*RunV::gRacHORPoint)[n] = 110;
    else if (raceClass == 7)
        (*RunV::gRacHORPoint)[n] = 90;
    else if (raceClass == 6)
        (*RunV::gRacHORPoint)[n] = 70;
    (*RunV::gRacHORClass)[n] = raceClass;
    (*RunV::gRacHORWT)[n] = 126;
    (*RunV::gRacHORRunningMethod)[n] = Cut(getRNDRunningMethod());
    (*RunV::gRacHORFoot)[n] = 0;
    (*RunV::gRacHORBlueFire)[n] = 0;
    (*RunV::gRacHORRMPos)[n] = getRNDRMPos(4, (*RunV::gRacHORRunningMethod)[n]);
    (*RunV::gRacHORDistance)[n] = RunV::gRacDistance;
    (*RunV::gRacHORMaxPower)[n] = getDefaultMaxPower(RunV::gRacDistance);
    getRNDHorseSpeed(3, n, EmptyText(), raceClass, (*RunV::gRacHORMaxSpeed)[n], (*RunV::gRacHORBMaxSpeed)[n]);
    getRNDHorsePower(3, n, EmptyText(), raceClass, (*RunV::gRacHORTopPower)[n], (*RunV::gRacHORBTopPower)[n]);
    (*RunV::gRacRunTopPower)[n] = (*RunV::gRacHORTopPower)[n];
    (*RunV::gRacHORGoodGreenDistance)[n] = EmptyText();
    (*RunV::gRacHORGoodDirtDistance)[n] = EmptyText();
    (*RunV::gRacHORGoodRaceNo)[n] = EmptyText();
    (*RunV::gRacHORGreen)[n] = getRNDGreen(raceClass);
    (*RunV::gRacHORDirt)[n] = getRNDDirt(raceClass);
    (*RunV::gRacHORRain)[n] = getRNDRain(raceClass);
    (*RunV::gRacHORAge)[n] = getRNDAge(EmptyText());
    for (auto* ability : {&RunV::gRacHORStarting, &RunV::gRacHORControl, &RunV::gRacHORTurnRound,
                          &RunV::gRacHORBoomLR, &RunV::gRacHORAcceptHit})
        (**ability)[n] = 100;
    (*RunV::gRacHORSex)[n] = MaleText();
    (*RunV::gRacHORPeriod)[n] = EmptyText();
    getRNDWeight(3, EmptyText(), (*RunV::gRacHORWeight)[n], (*RunV::gRacHORBWeight1)[n], (*RunV::gRacHORBWeight2)[n]);
    for (auto* counts : {&RunV::gRacHORNoofRace, &RunV::gRacHORG1, &RunV::gRacHORG2, &RunV::gRacHORG3,
                         &RunV::gRacRunFirst400Pos, &RunV::gRacRunLast800Pos, &RunV::gRacRunTRPos,
                         &RunV::gRacRunLast400Click, &RunV::gRacRunLast300Click, &RunV::gRacRunLast200Click,
                         &RunV::gRacRunLast100Click})
        (**counts)[n] = 0;
}

float RunF::getRNDRunningMethod() { return 1.0f + DrawBelow(4); }

namespace
{
// The best and current value of a horse's speed or top power: mode 3 draws
// a new best (base by class plus a draw below bestDraw), mode 2 derives the
// current value from the best by the life class, other modes copy.
struct Drawn
{
    int32_t classBase[3];  // class 8 or 9, class 7, other
    int32_t bestDraw;
    int32_t drop[3];  // life class 1, 2, other
    int32_t dropDraw;
};

void DrawBestAndCurrent(const Drawn& rule, int32_t lFlag, const vx::String& lPeriod, int32_t lClass,
                        int32_t current, int32_t best, int32_t& outCurrent, int32_t& outBest)
{
    if (lFlag == 3)
    {
        const int32_t base = lClass == 8 || lClass == 9 ? rule.classBase[0] : lClass == 7 ? rule.classBase[1]
                                                                                           : rule.classBase[2];
        best = BasePlusDraw(base, rule.bestDraw);
        current = best;
    }
    else if (lFlag == 2)
    {
        const double life = LifeClass(lPeriod);
        const int32_t drop = life == 1 ? rule.drop[0] : life == 2 ? rule.drop[1] : rule.drop[2];
        current = BestLessDraw(best, drop, rule.dropDraw);
    }
    outCurrent = current;
    outBest = best;
}
}

void RunF::getRNDHorseSpeed(int32_t lFlag, int32_t lHorseNo, const vx::String& lPeriod, int32_t lClass,
                            int32_t lMaxSpeed, int32_t lBMaxSpeed)
{
    static const Drawn kSpeed = {{976, 972, 970}, 4, {6, 8, 10}, 6};
    DrawBestAndCurrent(kSpeed, lFlag, lPeriod, lClass, lMaxSpeed, lBMaxSpeed, (*RunV::gRacHORMaxSpeed)[lHorseNo],
                       (*RunV::gRacHORBMaxSpeed)[lHorseNo]);
}

void RunF::getRNDHorsePower(int32_t lFlag, int32_t lHorseNo, const vx::String& lPeriod, int32_t lClass,
                            int32_t lTopPower, int32_t lBTopPower)
{
    static const Drawn kPower = {{350, 300, 280}, 50, {50, 70, 90}, 31};
    DrawBestAndCurrent(kPower, lFlag, lPeriod, lClass, lTopPower, lBTopPower, (*RunV::gRacHORTopPower)[lHorseNo],
                       (*RunV::gRacHORBTopPower)[lHorseNo]);
}

int32_t RunF::getRNDGreen(int32_t) { return 3; }

int32_t RunF::getRNDDirt(int32_t lClass)
{
    if (lClass == 7 || lClass == 8)
        return 3;
    return BasePlusDraw(2, 2);
}

int32_t RunF::getRNDRain(int32_t lClass)
{
    if (lClass == 8)
        return 3;
    if (lClass == 7)
        return BasePlusDraw(2, 2);
    return BasePlusDraw(1, 3);
}

int32_t RunF::getRNDAge(const vx::String& lValid)
{
    if (IsText(lValid, u"A3"))
        return 3;
    if (IsText(lValid, u"A4"))
        return 4;
    if (IsText(lValid, u"W2") || IsText(lValid, u"W3") || IsText(lValid, u"G1"))
        return BasePlusDraw(4, 3);
    return BasePlusDraw(3, 4);
}

void RunF::getRNDWeight(int32_t lFlag, const vx::String& lPeriod, int32_t& lWeight, int32_t& lBWeight1,
                        int32_t& lBWeight2)
{
    if (lFlag == 3)
    {
        lBWeight1 = BasePlusDraw(950, 200);
        lBWeight2 = BasePlusDraw(lBWeight1 + 50, 151);
        lWeight = lBWeight1 + 10;
    }
    else if (lFlag == 1 || lFlag == 2)
    {
        const double life = LifeClass(lPeriod);
        if (life != 1 && life != 2 && life != 3)
            return;
        lWeight = BestLessDraw(lBWeight1, life == 1 ? 10 : life == 2 ? 20 : 30, 10);
    }
}

vx::String RunF::getRNDSex() { return DrawBelow(30) == 0.0f ? "F" : "M"; }

void RunF::getRNDHA(int32_t lClass, int32_t& lHA, int32_t& lHB, int32_t& lHC, int32_t& lHD)
{
    int32_t limits[4];
    if (lClass == 6 || lClass == 7)
        limits[0] = 2, limits[1] = 11, limits[2] = 11, limits[3] = 2;
    else if (lClass == 8 || lClass == 9)
        limits[0] = 4, limits[1] = 21, limits[2] = 21, limits[3] = 4;
    else
        return;
    int32_t* values[] = {&lHA, &lHB, &lHC, &lHD};
    for (int i = 0; i < 4; ++i)
        *values[i] = Cut(DrawBelow(limits[i]));
}

int32_t RunF::CalHorseWT(int32_t lHorseNo)
{
    const int64_t points = (*RunV::gRacHORPoint)[lHorseNo];
    int64_t weight;
    if (RunV::gRacClass == 6)
        weight = 126 + (points - 70);
    else if (RunV::gRacClass == 7)
        weight = 126 + (points - 90);
    else
        return 126;
    return int32_t(weight < 116 ? 116 : weight > 135 ? 135 : weight);
}

float RunF::getDefaultMaxPower(float lDistance)
{
    struct Row
    {
        float distance, stamina;
    };
    static const Row kStamina[] = {{1000, 135000}, {1200, 135000}, {1400, 150000}, {1600, 178000}, {1650, 200000},
                                   {1800, 200000}, {2000, 220000}, {2200, 243000}, {2400, 265000}};
    for (const Row& row : kStamina)
        if (row.distance == lDistance)
            return row.stamina;
    return 0.0f;
}

int64_t RunF::getRacLastTime(float lDistance, int32_t)
{
    struct Row
    {
        float distance;
        const char* time;
    };
    static const Row kLimits[] = {{1000, "01:02:00.0"}, {1200, "01:13:00.0"}, {1400, "01:28:00.0"},
                                  {1600, "01:45:00.0"}, {1650, "01:50:00.0"}, {1800, "01:58:00.0"},
                                  {2000, "02:15:00.0"}, {2200, "02:30:00.0"}};
    for (const Row& row : kLimits)
        if (row.distance == lDistance)
            return PubF::TimeToNumber(row.time);
    return PubF::TimeToNumber("02:45:00.0");
}

int32_t RunF::getRNDRMPos(int32_t lGrade, int32_t lRunningMethod)
{
    int32_t place = 0;
    if (lGrade == 6 || lGrade == 7)
        place = DrawBelow(2) == 1.0f ? 1 : 2;
    else if (DrawBelow(lGrade == 5 ? 4 : lGrade == 4 ? 6 : 8) == 1.0f)
        place = 1;
    if (place == 0)
        place = BasePlusDraw(2, 2);
    switch (lRunningMethod)
    {
        case 2: return place + 1;
        case 3: return place + 3;
        case 4: return place + 5;
        default: return place;
    }
}

int32_t RunF::getHorseHair(int32_t lHR)
{
    switch (lHR)
    {
        case 1: case 2: case 3: case 8: case 10: return BasePlusDraw(1, 5);
        case 4: case 9: return BasePlusDraw(1, 4);
        case 5: return BasePlusDraw(2, 2);
        case 6: case 7: return BasePlusDraw(2, 3);
        case 11: case 12: return DrawBelow(2) == 0.0f ? 3 : 6;
        default: return 0;
    }
}
