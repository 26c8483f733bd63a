// MainF's race finish: the section times settled to the winner's time, a
// knockout tournament race's result lists for the server, and the finish
// processing that applies a race to the player's horse and the user (with
// the rating rule it uses) and saves them in one sequence.
#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>

#include "Game/ComHorseF.h"
#include "Game/HorseInfoF.h"
#include "Game/MainF.h"
#include "Game/MainFSupport.h"
#include "Game/PubF.h"
#include "Game/RunF.h"
#include "Game/RunV.h"
#include "Game/TrainF.h"
#include "Game/WinHorseF.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
using mainf::At;
using mainf::Draw;
using H = HorseInfoF;

// A counter of the horse or the player raised by a race's gain (0 or
// more). A damaged or edited record may hold one at its limit: it stays
// there instead of wrapping round to a negative count (and a signed
// overflow is undefined in C++).
template <class Integer>
void Raise(Integer& counter, Integer gain)
{
    counter = counter > std::numeric_limits<Integer>::max() - gain ? std::numeric_limits<Integer>::max()
                                                                    : Integer(counter + gain);
}

// A credits field of the race or jockey table as a whole number: a field
// that is not a number reads as 0 (Val), and the cut goes towards 0.
int32_t FinishTableNumber(const vx::String& field) { return RunF::Cut(PubF::Val(field)); }

// The condition changes of one race: the weight's span, and the losses of
// speed, stamina and energy, each a fixed part plus a draw below a spread;
// start, cornering and temper change by sign × (base + a draw below their
// spread).
struct FinishConditionRow
{
    int32_t weightMin, weightMax;
    int32_t speedLoss, speedSpread;
    int32_t staminaLoss, staminaSpread;
    int32_t energy;
    int32_t controlSign, controlBase, controlSpread;
};

// Rows by career phase: over-qualified win, class-8 win, class-7 win, any
// other win, not won. A declining horse (any other phase) has one row.
constexpr FinishConditionRow kFinishRising[5] = {
    {-6, -3, 12, 3, 60, 30, -5, 1, 0, 5},
    {-6, -3, 10, 3, 50, 30, -5, 1, 0, 5},
    {-6, -3, 6, 3, 40, 30, -5, 1, 0, 5},
    {-6, -3, 3, 3, 20, 20, -5, 1, 0, 5},
    {-6, -3, 2, 3, 15, 15, -3, 1, 0, 5},
};
constexpr FinishConditionRow kFinishPeak[5] = {
    {-8, -5, 10, 3, 50, 30, -4, 1, 0, 3},
    {-8, -5, 8, 3, 40, 25, -4, 1, 0, 3},
    {-8, -5, 5, 3, 30, 20, -4, 1, 0, 3},
    {-8, -5, 2, 3, 15, 15, -4, 1, 0, 3},
    {-8, -5, 2, 3, 12, 10, -2, 1, 0, 3},
};
constexpr FinishConditionRow kFinishDeclining = {-15, -10, 11, 10, 50, 51, -8, -1, 2, 4};

const FinishConditionRow& FinishCondition(int32_t phase, int32_t place, bool overQualified, int32_t raceClass)
{
    if (phase != 1 && phase != 2)
        return kFinishDeclining;
    const FinishConditionRow* rows = phase == 1 ? kFinishRising : kFinishPeak;
    if (place != 1)
        return rows[4];
    if (overQualified)
        return rows[0];
    // Class 9 wins take the row of any other class.
    return raceClass == 8 ? rows[1] : raceClass == 7 ? rows[2] : rows[3];
}

// The special-training item offered after a win, by a draw below 20.
vx::String FinishSpecialTrainCode()
{
    const int32_t k = Draw(20);
    if (k == 8)
        return "1";
    if (k == 2 || k == 3)
        return "3";
    if (k == 4 || k == 5)
        return "2";
    const int32_t j = Draw(3) + 1;
    return j == 1 ? "5" : j == 2 ? "18" : "13";
}
}

void MainF::RacingResult_Start()
{
    auto& T = *RunV::gRacTime;
    const int64_t W = At(RunV::gRacRunTime, At(RunV::gRacRunResult, 1));
    // A race the time limit ended before anyone was home gives the winner a
    // time below 0; sections made to add up to it would be negative.
    if (W > 0)
    {
        auto tenths = [&](int32_t k) { return T[k] / 10; };
        if (T[3] > 0 && T[4] == 0)
            T[3] = (W / 10 - (tenths(1) + tenths(2))) * 10;
        else if (T[4] > 0 && T[5] == 0)
            T[4] = (W / 10 - (tenths(1) + tenths(2)) - tenths(3)) * 10;
        else if (T[5] > 0 && T[6] == 0)
            T[5] = (W / 10 - (tenths(1) + tenths(2) + tenths(3) + tenths(4))) * 10;
        else if (T[6] > 0)
            T[6] = (W / 10 - (tenths(1) + tenths(2) + tenths(3) + tenths(4) + tenths(5))) * 10;
    }

    if (!WinHorseF::gWinHorseRun)
    {
        RaceFinishProc();
        return;
    }
    PubF::gRndSeed = "";
    gWinHorseResultList = "";
    gWinHorseResultTime = "";
    const int32_t n = RunV::gNoofRacingHorse;
    for (int32_t p = 1; p <= n; ++p)
        gWinHorseResultList += PubF::CStr(At(RunV::gRacUserID, At(RunV::gRacRunResult, p))) + "/";
    gWinHorseResultList = PubF::EncodeStr(gWinHorseResultList);
    for (int32_t p = 1; p <= n; ++p)
        gWinHorseResultTime += PubF::CStr(At(RunV::gRacRunTime, At(RunV::gRacRunResult, p))) + "/";
    gWinHorseResultTime = PubF::EncodeStr(gWinHorseResultTime);
    gWinHorseResultPlace = 0;
    for (int32_t p = 1; p <= n && RunV::gRacUserControlHorse >= 1; ++p)
        if (At(RunV::gRacRunResult, p) == RunV::gRacUserControlHorse)
            gWinHorseResultPlace = p;
}

int32_t MainF::getAddPoint(int32_t lRunNo, int32_t lHORPoint, int32_t lG1, int32_t lG2, int32_t lG3,
                           int64_t lWinDistance, float lCurTopPower, float lTopPower)
{
    int64_t change = 0;
    switch (lRunNo)
    {
        case 1: change = 7; break;
        case 2: change = 2 + Draw(3); break;
        case 3: change = 1 + Draw(2); break;
        case 4:
        case 5: change = -Draw(2); break;
        case 6: change = -(2 + Draw(3)); break;
        case 7: change = -(3 + Draw(3)); break;
        default: change = -(4 + Draw(3)); break;
    }
    if (lRunNo == 1)
    {
        const int64_t m = lWinDistance;
        if (m > 1100)
            change += 5;
        else if (m > 850)
            change += 4;
        else if (m > 700)
            change += 3;
        else if (m > 550)
            change += 2;
        else if (m > 400)
            change += 1;
        else if (m < 50)
            change -= 1 + Draw(2);
        // No top power at the start (a damaged record) leaves no share of
        // it: a division by 0 would read as the most power left.
        const float q = lTopPower > 0.0f ? lCurTopPower / lTopPower : 0.0f;
        if (double(q) > 0.6)
            change += 3 + Draw(3);
        else if (double(q) > 0.5)
            change += 2 + Draw(3);
        else if (double(q) > 0.4)
            change += 1 + Draw(3);
        else if (double(q) > 0.3)
            change += Draw(2);
    }
    else
    {
        const int32_t c = RunV::gRacClass;
        if ((c == 6 && lG3 < 1) || (c == 7 && lG2 < 2) || (c == 8 && lG1 < 1))
            change -= 1 + Draw(2);
    }
    change = std::clamp<int64_t>(change, -7, 16);
    return int32_t(std::clamp<int64_t>(int64_t(lHORPoint) + change, 60, 200));
}

void MainF::RaceFinishProc()
{
    // The caller runs it once per race; a second run would age, pay and
    // save the race twice.
    if (lRaceFinishDone)
        return;
    lRaceFinishDone = true;

    // 1. From here on draws come from the device, not the race's seed.
    PubF::gRndSeed = "";
    gHaveCreditsX2 = 0;
    // The result and the prize are this race's: a finish that applies
    // nothing (below) places and wins nothing, and the result request, the
    // board and the server's doubling of the prize must not find the race
    // before's (the race record lives on from race to race).
    gWinActualCredits = 0;
    lWinCredits = 0;
    RunV::gResultRunNo = 0;
    RunV::gResultHORID = 0;
    RunV::gResultJockeyID = 0;
    RunV::gResultRaceTime = 0;
    H::getUserRecordStr();
    lSaveRecordTime = 0;

    const int32_t h = H::gCurHORNo;
    const int32_t G = RunV::gRacUserControlHorse;
    const int32_t N = RunV::gNoofRacingHorse;
    if (h < 1 || h >= H::HorseSlots() || G < 1 || G > N)
    {
        ErrorString("Race finish: no horse " + std::to_string(h) + " or gate " + std::to_string(G) +
                    " to apply the race to; nothing is changed");
        return;
    }
    const int32_t n = RunV::gRacNo;
    const int32_t c = RunV::gRacClass;
    const bool international = RunV::gRacINT == 1;
    auto gateAt = [](int32_t p) { return At(RunV::gRacRunResult, p); };
    auto timeAt = [&](int32_t p) { return At(RunV::gRacRunTime, gateAt(p)); };

    // 2. Place, one step of dead heat.
    int32_t P = 0;
    for (int32_t i = 1; i <= N && P == 0; ++i)
        if (gateAt(i) == G)
            P = i;
    if (P == 2 && timeAt(1) == timeAt(2))
        P = 1;
    else if (P == 3 && timeAt(2) == timeAt(3))
        P = 2;

    // 3. Result flags.
    const int32_t fInt = P == 1 && international ? 1 : 0;
    const int32_t fG1 = P == 1 && (c == 8 || c == 9) ? 1 : 0;
    const int32_t fG2 = P == 1 && c == 7 ? 1 : 0;
    const int32_t fG3 = P == 1 && c != 7 && c != 8 && c != 9 ? 1 : 0;
    const int32_t fFirst = P == 1 ? 1 : 0, fSecond = P == 2 ? 1 : 0, fThird = P == 3 ? 1 : 0;
    const int32_t fLost = P < 1 || P > 3 ? 1 : 0;

    // 4. Over-qualified win, judged on the values before the race.
    const int32_t point = At(H::gHORPoint, h);
    bool overQualified = false;
    if (P == 1)
    {
        if (c == 8)
            overQualified = !international && point > 130 && At(H::gHORG1, h) >= 2;
        else if (c == 7)
            overQualified = point > 99 && At(H::gHORG2, h) >= 2;
        else
            overQualified = point > 79 && At(H::gHORG3, h) >= 2;
    }

    // 5. Values before the race.
    lOldHORPoint = point;
    const int32_t oldWeight = At(H::gHORWeight, h), oldStart = At(H::gHORStarting, h);
    const int32_t oldTurn = At(H::gHORTurnRound, h), oldControl = At(H::gHORControl, h);
    const int32_t oldSpeed = At(H::gHORMaxSpeed, h), oldStamina = At(H::gHORTopPower, h);
    const int32_t oldEnergy = At(H::gHORAllowTrain, h);

    // 6. Career phase.
    const int32_t phase = RunF::CheckHorseStatus(At(H::gHORAgeRace, h), At(H::gHORPeriod, h), At(H::gHORAge, h));

    // 7. Rating.
    At(H::gHORPoint, h) = getAddPoint(P, point, At(H::gHORG1, h), At(H::gHORG2, h), At(H::gHORG3, h),
                                      At(RunV::gRacRunWinDistance, gateAt(1)), At(RunV::gRacRunCurTopPower, G),
                                      float(At(RunV::gRacRunTopPower, G)));

    // 8. Ageing: a tenth of a year a race.
    Raise(At(H::gHORAgeRace, h), 1);
    int32_t& ageTrain = At(H::gHORAgeTrain, h);
    Raise(ageTrain, 6);
    if (ageTrain >= 60)
    {
        ageTrain -= 60;
        int32_t& age = At(H::gHORAge, h);
        Raise(age, 1);
        age = std::min(age, 10);
    }

    // 9. Condition.
    const FinishConditionRow& row = FinishCondition(phase, P, overQualified, c);
    const bool overTrained = oldEnergy < 0;
    int32_t weightMin = row.weightMin, weightMax = row.weightMax;
    int32_t speedChange = -(row.speedLoss + Draw(row.speedSpread));
    int32_t staminaChange = -(row.staminaLoss + Draw(row.staminaSpread));
    int32_t energyChange = row.energy;
    if (overTrained)
    {
        weightMin -= 50;
        weightMax -= 30;
        speedChange -= 20 + Draw(10);
        staminaChange -= 50 + Draw(51);
        energyChange -= 5;
    }
    auto controlChange = [&] {
        int32_t change = row.controlSign * (row.controlBase + Draw(row.controlSpread));
        if (overTrained)
            change -= 5 + Draw(10);
        return change;
    };
    const vx::String period = At(H::gHORPeriod, h);
    const int32_t ageRace = At(H::gHORAgeRace, h);
    At(H::gHORWeight, h) = TrainF::AddWeight(oldWeight, weightMin, weightMax);
    At(H::gHORStarting, h) = TrainF::AddControl(oldStart, controlChange());
    At(H::gHORTurnRound, h) = TrainF::AddControl(oldTurn, controlChange());
    At(H::gHORControl, h) = TrainF::AddControl(oldControl, controlChange());
    At(H::gHORMaxSpeed, h) = TrainF::AddHorseSpeed(period, ageRace, oldSpeed, At(H::gHORBMaxSpeed, h), speedChange);
    At(H::gHORTopPower, h) =
        TrainF::AddTopPower(period, ageRace, oldStamina, At(H::gHORBTopPower, h), staminaChange);
    At(H::gHORAllowTrain, h) = TrainF::AddAllowTrain(oldEnergy, At(H::gHORBAllowTrain, h), energyChange);

    // 10. One-race boosts end.
    At(H::gHORAddMaxSpeed, h) = 0;
    At(H::gHORAddTopPower, h) = 0;

    // 11. Equipment levels.
    for (vx::Ref<vx::Array<int32_t>>* item : {&H::gHORItemALevel, &H::gHORItemBLevel, &H::gHORItemCLevel,
                                              &H::gHORItemDLevel})
        if (Draw(2) == 1 && At(*item, h) < 5)
            At(*item, h) += 1;

    // 12. Special-training offer: a pending one lapses with every race.
    At(H::gHORSpecialTrain, h) = "";
    if (P == 1 && !overQualified && Draw(3) == 1)
        At(H::gHORSpecialTrain, h) = PubF::EncodeStr(FinishSpecialTrainCode());

    // 13. Horse counters.
    Raise(At(H::gHORINT, h), fInt);
    Raise(At(H::gHORG1, h), fG1);
    Raise(At(H::gHORG2, h), fG2);
    Raise(At(H::gHORG3, h), fG3);
    Raise(At(H::gHORFirst, h), fFirst);
    Raise(At(H::gHORSecond, h), fSecond);
    Raise(At(H::gHORThird, h), fThird);
    Raise(At(H::gHORLost, h), fLost);

    // 14. Races won, the latest 100.
    if (P == 1)
    {
        vx::String& won = At(H::gHORWinCupRace, h);
        won += PubF::Right(vx::String("0") + PubF::CStr(n), 2);
        if (PubF::Len(won) > 200)
            won = PubF::Right(won, 200);
    }
    // 15. The Derby.
    if (n == 45)
        At(H::gHORRunDerby, h) = 1;
    // 16. The race is processed.
    At(H::gHORisRacing, h) = 0;

    // 17. Career totals and best time, as jockey or as owner.
    const bool rodeIt = !At(RunV::gRacComputerControl, G);
    int64_t* const jockeyTotals[] = {&H::gUserJINT,   &H::gUserJG1,    &H::gUserJG2,   &H::gUserJG3,
                                     &H::gUserJFirst, &H::gUserJSecond, &H::gUserJThird, &H::gUserJLost};
    int64_t* const ownerTotals[] = {&H::gUserINT,   &H::gUserG1,     &H::gUserG2,   &H::gUserG3,
                                    &H::gUserFirst, &H::gUserSecond, &H::gUserThird, &H::gUserLost};
    const int32_t flags[] = {fInt, fG1, fG2, fG3, fFirst, fSecond, fThird, fLost};
    for (int32_t k = 0; k < 8; ++k)
        Raise(*(rodeIt ? jockeyTotals : ownerTotals)[k], int64_t(flags[k]));
    const int64_t T = timeAt(1);
    const int64_t jockeyID = At(RunV::gRacUserJockeyID, G);
    // A race outside the programme has no best time to keep; a time below
    // 0 is a runner the time limit placed, never a time run, and a stored
    // one (a damaged record) is no best time either.
    if (P == 1 && n >= 1 && n < H::kRaceSlots && T > 0)
    {
        if (rodeIt)
        {
            H::getUserJRecord(n);
            int64_t& best = At(H::gUserJRaceTime, n);
            if (best <= 0 || T < best)
            {
                best = T;
                At(H::gUserJJockeyID, n) = 0;
                At(H::gUserJHORID, n) = At(H::gHORID, h);
                At(H::gUserJRaceTimeUpdate, n) = 1;
                lSaveRecordTime = 1;
            }
        }
        else
        {
            H::getUserRecord(n);
            int64_t& best = At(H::gUserRaceTime, n);
            if (best <= 0 || T < best)
            {
                best = T;
                At(H::gUserJockeyID, n) = int32_t(jockeyID);
                At(H::gUserHORID, n) = At(H::gHORID, h);
                At(H::gUserRaceTimeUpdate, n) = 1;
                lSaveRecordTime = 2;
            }
        }
    }

    // 18. The totals into the user record's totals text.
    H::SaveUserRecordStr();

    // 19. Prize, less a hired jockey's share.
    lWinCredits = 0;
    if (P == 1)
        lWinCredits = FinishTableNumber(ComHorseF::getRaceListValue(n, 8));
    else if (P == 2)
        lWinCredits = RunF::Cut(2.0 * FinishTableNumber(ComHorseF::getRaceListValue(n, 9)));
    else if (P == 3)
        lWinCredits = FinishTableNumber(ComHorseF::getRaceListValue(n, 9));
    if (jockeyID < 1)
        gWinActualCredits = lWinCredits;
    else
    {
        const int32_t jockey = int32_t(std::min<int64_t>(jockeyID, std::numeric_limits<int32_t>::max()));
        const double share = PubF::Val(ComHorseF::getJockeyValue(jockey, 5));
        gWinActualCredits = RunF::Cut(std::floor(double(lWinCredits) * (100.0 - share) / 100.0));
    }

    // 20. Saved in this order: the credits change after the horse is saved
    // and before the three records holding a copy of them are written, so
    // the copies agree when the store is committed.
    H::getUserCredits();
    H::SaveHorseInfo(h);
    H::AddCredit(gWinActualCredits);
    H::SaveUserInfo();
    if (lSaveRecordTime == 1)
        H::SaveUserJRecord(n, false);
    else if (lSaveRecordTime == 2)
        H::SaveUserRecord(n, false);
    H::ReEncodeData();
    H::SaveSecurityInfo();
    H::SaveSystemInfo();
    // A commit that fails (the file store cannot write) keeps the race in
    // the store's memory for the next commit; the result board and the
    // result request still need what this race did, so the failure goes
    // on to the caller only after them.
    std::exception_ptr commitFailure;
    try
    {
        H::DataSave();
    }
    catch (...)
    {
        commitFailure = std::current_exception();
    }

    // 21. Change marks.
    lHorseChange = TrainF::CheckUpDown(oldSpeed, At(H::gHORMaxSpeed, h)) +
                   TrainF::CheckUpDown(oldStamina, At(H::gHORTopPower, h)) +
                   TrainF::CheckUpDown(oldStart, At(H::gHORStarting, h)) +
                   TrainF::CheckUpDown(oldTurn, At(H::gHORTurnRound, h)) +
                   TrainF::CheckUpDown(oldControl, At(H::gHORControl, h)) +
                   TrainF::CheckUpDown(oldEnergy, At(H::gHORAllowTrain, h)) +
                   TrainF::CheckUpDown(oldWeight, At(H::gHORWeight, h));

    // 22. Posting reward; the stable screen offers the post when it starts.
    if (P == 1 && H::gPostFBGetCreditsTime > 0)
    {
        const bool reward = international || c == 8 || c == 9 ? true : c == 7 ? Draw(2) == 1 : Draw(3) == 1;
        if (reward)
        {
            H::gPostFBGetCredits = true;
            H::gPostFBGetCreditsTime -= 1;
        }
    }

    // 23. What the race-result request sends.
    RunV::gResultRunNo = P;
    RunV::gResultRaceTime = 0;
    RunV::gResultJockeyID = 0;
    RunV::gResultHORID = At(H::gHORID, h);
    if (lSaveRecordTime == 1)
        RunV::gResultRaceTime = T;
    else if (lSaveRecordTime == 2)
    {
        RunV::gResultRaceTime = T;
        RunV::gResultJockeyID = int32_t(jockeyID);
    }
    if (commitFailure)
        std::rethrow_exception(commitFailure);
}
