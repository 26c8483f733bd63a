// MainF field set-up: the single-player field (the player's gate drawn by
// the payment total, the rider, the handicap, the player's horse), the
// online field from the racing server's card, the tournament field from
// the schedule, and the favourite rating; each ends in the field's
// hand-over texts (MainFHandOver.cpp). Every draw goes through PubF.Rnd
// in the order given, so a seeded race gives the same field everywhere.
#include <algorithm>
#include <string>
#include <vector>

#include "Game/ComHorseF.h"
#include "Game/HorseInfoF.h"
#include "Game/MainF.h"
#include "Game/MainFSupport.h"
#include "Game/PubF.h"
#include "Game/RaceListF.h"
#include "Game/RunF.h"
#include "Game/RunV.h"
#include "Game/WinHorseF.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
using mainf::At;
using mainf::Draw;
// Steps 2 to 6 of the single-player set-up, after the race distance and
// surface: weather, time limit, race type and the default computer horse
// in every gate.
void DefaultField()
{
    RunV::gRacWeather = 3;
    RunV::gRacLastTime = RunF::getRacLastTime(RunV::gRacDistance, RunV::gRacWeather);
    RunV::gRacType = 0;
    const PubF::HeldSeedTurns held;
    for (int32_t i = 1; i <= RunV::gNoofRacingHorse; ++i)
    {
        RunF::getComputerHorse(i, RunV::gRacClass, RunF::Cut(RunV::gRacDistance));
        At(RunV::gRacUserID, i) = 0;
    }
}

void RaceFromTable()
{
    RunV::gRacDistance = float(PubF::Val(ComHorseF::getRaceListValue(RunV::gRacNo, 4)));
    RunV::gRacLand = RunF::Cut(PubF::Val(ComHorseF::getRaceListValue(RunV::gRacNo, 5)));
}

// The handicap of a strong horse in the G2, G1 and international races: a
// penalty of its base plus a draw below 11, and the top-power cut.
void Handicap(int32_t points, int32_t grade, int32_t& penalty, bool& cut)
{
    penalty = 0;
    cut = false;
    int32_t base = 0;
    if (RunV::gRacClass == 8 && RunV::gRacINT == 1)
    {
        RunV::gRacType = 1;
        base = points > 160 ? 20 : points > 150 ? 15 : grade < 6 ? 10 : 5;
    }
    else if (RunV::gRacClass == 8)
    {
        base = points > 140 ? 20 : points > 130 ? 15 : grade < 5 ? 10 : 5;
        cut = points > 140;
    }
    else if (RunV::gRacClass == 7)
    {
        base = points > 110 ? 20 : points > 100 ? 15 : 5;
        cut = points > 110;
    }
    else
        return;
    penalty = base + Draw(11);
}

// Starting, control and turning raised by the coat values, capped at 100,
// then lowered by a penalty to no less than 10.
void Skills(int32_t g, int32_t penalty)
{
    auto& starting = At(RunV::gRacHORStarting, g);
    auto& control = At(RunV::gRacHORControl, g);
    auto& turning = At(RunV::gRacHORTurnRound, g);
    // In 64 bits: a stable horse's skills and equipment have no lower
    // bound of their own.
    const int64_t hb = At(RunV::gRacHORHB, g);
    auto raised = [hb](int32_t skill, int32_t coat) {
        return RunF::Cut(double(std::min<int64_t>(100, skill + hb + 3 * int64_t(coat))));
    };
    starting = raised(starting, At(RunV::gRacHORHD, g));
    control = raised(control, At(RunV::gRacHORHC, g));
    turning = raised(turning, At(RunV::gRacHORHA, g));
    if (penalty > 0)
        for (int32_t* skill : {&starting, &control, &turning})
            *skill = RunF::Cut(double(std::max<int64_t>(10, int64_t(*skill) - penalty)));
}

// A rider from the jockey table: the name with the language digit in
// front, the grade and the four style ratings.
void TableRider(int32_t g, int64_t jockey)
{
    const int32_t id = jockey >= 0 && jockey <= ComHorseF::kJockeySlots ? int32_t(jockey) : 0;
    At(RunV::gRacUserJockeyName, g) = PubF::CStr(PubF::gLang) + ComHorseF::getJockeyValue(id, PubF::gJockeyArrID);
    At(RunV::gRacUserJockeyGrade, g) = RunF::Cut(PubF::Val(ComHorseF::getJockeyValue(id, 0)));
    At(RunV::gRacUserJockeyRM1, g) = RunF::Cut(PubF::Val(ComHorseF::getJockeyValue(id, 6)));
    At(RunV::gRacUserJockeyRM2, g) = RunF::Cut(PubF::Val(ComHorseF::getJockeyValue(id, 7)));
    At(RunV::gRacUserJockeyRM3, g) = RunF::Cut(PubF::Val(ComHorseF::getJockeyValue(id, 8)));
    At(RunV::gRacUserJockeyRM4, g) = RunF::Cut(PubF::Val(ComHorseF::getJockeyValue(id, 9)));
}

// A number of another player's horse record: a silk code is held to a
// million, every horse value to the range of the field it comes from on
// the sender's side, so that no record can make a runner faster than a
// real horse or the sums the race makes of them overflow.
int32_t RecordInt(int32_t field)
{
    return std::clamp(HorseInfoF::ArrayInt(field), -mainf::kSilkLimit, mainf::kSilkLimit);
}

int32_t RecordInt(int32_t field, const vx::Ref<vx::Array<int32_t>>& source)
{
    return HorseInfoF::HeldHorseValue(source, HorseInfoF::ArrayInt64(field));
}

// A sum of two values of a horse, saturated to 32 bits.
int32_t Sum(int64_t a, int64_t b) { return RunF::Cut(double(a + b)); }

// Fields 0 to 47 of an online horse record (in PubF.gArr) into gate i, with
// the values the set-up inserts between them.
void ReadOnlineRecord(int32_t i)
{
    using H = HorseInfoF;
    At(RunV::gRacUserName, i) = PubF::ArrayStr(PubF::gArr, 0, true);
    for (int32_t k = 0; k < 12; ++k)
        At(*mainf::kSilks[k], i) = RecordInt(k + 1);
    At(RunV::gRacUserJockeyID, i) = H::ArrayInt64(13);
    At(RunV::gRacHORName, i) = PubF::ArrayStr(PubF::gArr, 14, true);
    using Numbers = vx::Ref<vx::Array<int32_t>>;
    const std::pair<Numbers*, Numbers*> looks[] = {
        {&RunV::gRacHORGrade, &H::gHORGrade}, {&RunV::gRacHORPoint, &H::gHORPoint}, {&RunV::gRacHORHR, &H::gHORHR},
        {&RunV::gRacHORHair, &H::gHORHair},   {&RunV::gRacHORHA, &H::gHORHA},       {&RunV::gRacHORHB, &H::gHORHB},
        {&RunV::gRacHORHC, &H::gHORHC},       {&RunV::gRacHORHD, &H::gHORHD}};
    for (int32_t k = 0; k < 8; ++k)
        At(*looks[k].first, i) = RecordInt(15 + k, *looks[k].second);
    At(RunV::gRacHORMaxSpeed, i) = RecordInt(23, H::gHORMaxSpeed);
    At(RunV::gRacHORBMaxSpeed, i) = RecordInt(24, H::gHORBMaxSpeed);
    At(RunV::gRacHORMaxSpeed, i) = Sum(At(RunV::gRacHORMaxSpeed, i), RecordInt(25, H::gHORAddMaxSpeed));
    At(RunV::gRacHORTopPower, i) = RecordInt(26, H::gHORTopPower);
    At(RunV::gRacHORBTopPower, i) = RecordInt(27, H::gHORBTopPower);
    At(RunV::gRacHORTopPower, i) = Sum(At(RunV::gRacHORTopPower, i), RecordInt(28, H::gHORAddTopPower));
    At(RunV::gRacHORStarting, i) = RecordInt(29, H::gHORStarting);
    At(RunV::gRacHORControl, i) = RecordInt(30, H::gHORControl);
    At(RunV::gRacHORTurnRound, i) = RecordInt(31, H::gHORTurnRound);
    At(RunV::gRacHORPeriod, i) = PubF::ArrayStr(PubF::gArr, 32, false);
    At(RunV::gRacHORAge, i) = RecordInt(33, H::gHORAge);
    At(RunV::gRacHORNoofRace, i) = RecordInt(34, H::gHORAgeRace);
    At(RunV::gRacHORWeight, i) = RecordInt(35, H::gHORWeight);
    At(RunV::gRacHORBWeight1, i) = RecordInt(36, H::gHORBWeight1);
    At(RunV::gRacHORBWeight2, i) = RecordInt(37, H::gHORBWeight2);
    At(RunV::gRacHORWT, i) = RunF::CalHorseWT(i);
    At(RunV::gRacHORDistance, i) = float(RecordInt(38, H::gHORDistance));
    At(RunV::gRacHORMinDistance, i) = RecordInt(39, H::gHORMinDistance);
    At(RunV::gRacHORMaxDistance, i) = RecordInt(40, H::gHORMaxDistance);
    At(RunV::gRacHORG1, i) = RecordInt(41, H::gHORG1);
    At(RunV::gRacHORG2, i) = RecordInt(42, H::gHORG2);
    At(RunV::gRacHORG3, i) = RecordInt(43, H::gHORG3);
    mainf::PlayersGoing(i);
    At(RunV::gRacHORBRunningMethod, i) = PubF::ArrayStr(PubF::gArr, 44, false);
    At(RunV::gRacHORRunningMethod, i) = RecordInt(45, H::gHORRunningMethod);
    At(RunV::gRacHORRMPos, i) = RecordInt(46, H::gHORRMPos);
    At(RunV::gRacHORFoot, i) = mainf::FootFlag(HorseInfoF::ArrayInt64(47));
    At(RunV::gRacHORMaxPower, i) = RunF::getDefaultMaxPower(At(RunV::gRacHORDistance, i));
}

// Steps 7.4 to 7.9 of the online set-up on gate i, its record in PubF.gArr.
void PlayerGateFromRecord(int32_t i)
{
    ReadOnlineRecord(i);
    int32_t penalty;
    bool cut;
    Handicap(At(RunV::gRacHORPoint, i), At(RunV::gRacHORGrade, i), penalty, cut);
    TableRider(i, At(RunV::gRacUserJockeyID, i));
    At(RunV::gRacComputerControl, i) = true;
    RunV::gRacControlView = false;
    At(RunV::gRacRunStandNo, i) = i;
    if (cut)
        At(RunV::gRacHORTopPower, i) = Sum(At(RunV::gRacHORTopPower, i), -10);
    At(RunV::gRacRunTopPower, i) = At(RunV::gRacHORTopPower, i);
    Skills(i, penalty);
}
}

void MainF::StartSinglePlayRun()
{
    using H = HorseInfoF;
    RunV::gOnlineRun = false;
    WinHorseF::gWinHorseRun = false;
    RaceFromTable();
    DefaultField();

    const int32_t horse = H::gCurHORNo;
    int32_t penalty;
    bool cut;
    Handicap(At(H::gHORPoint, horse), At(H::gHORGrade, horse), penalty, cut);

    // The player's gate: a player who has paid nothing or little is more
    // often drawn to the outside gates.
    int32_t g = 0;
    const double paid = H::gUserPayAmount;
    if (paid == 0 && Draw(3) == 1)
        g = Draw(4) + 5;
    else if (paid < 1 && Draw(5) == 1)
        g = Draw(4) + 5;
    else
        g = Draw(RunV::gNoofRacingHorse) + 1;
    RunV::gRacUserControlHorse = g;

    if (RunV::gRaceListSelectJockeyAI == 2)
    {
        At(RunV::gRacUserJockeyID, g) = 0;
        At(RunV::gRacUserJockeyName, g) = H::gUserName;
        At(RunV::gRacUserJockeyGrade, g) = 1;
        for (auto* rating : {&RunV::gRacUserJockeyRM1, &RunV::gRacUserJockeyRM2, &RunV::gRacUserJockeyRM3,
                             &RunV::gRacUserJockeyRM4})
            At(*rating, g) = 1;
        At(RunV::gRacComputerControl, g) = false;
        RunV::gRacControlView = true;
    }
    else
    {
        At(RunV::gRacUserJockeyID, g) = RunV::gRaceListJockeyID;
        TableRider(g, RunV::gRaceListJockeyID);
        At(RunV::gRacComputerControl, g) = true;
        RunV::gRacControlView = false;
    }

    At(RunV::gRacRunStandNo, g) = g;
    At(RunV::gRacUserID, g) = H::gUserID;
    At(RunV::gRacUserName, g) = H::gUserName;
    using Numbers = vx::Ref<vx::Array<int32_t>>;
    // The stable's horse is held to its fields' ranges as another player's
    // horse is: a damaged record gives no runner outside what a horse can be.
    auto held = [horse](const Numbers& field) { return H::HeldHorseValue(field, At(field, horse)); };
    const std::pair<Numbers*, Numbers*> looks[] = {
        {&RunV::gRacHORGrade, &H::gHORGrade}, {&RunV::gRacHORHR, &H::gHORHR}, {&RunV::gRacHORHair, &H::gHORHair},
        {&RunV::gRacHORHA, &H::gHORHA},       {&RunV::gRacHORHB, &H::gHORHB}, {&RunV::gRacHORHC, &H::gHORHC},
        {&RunV::gRacHORHD, &H::gHORHD},       {&RunV::gRacHORPoint, &H::gHORPoint}};
    for (const auto& [to, from] : looks)
        At(*to, g) = held(*from);
    const int32_t* const silks[] = {&H::gUserBodyStyle,     &H::gUserBodyColour0,   &H::gUserBodyColour1,
                                    &H::gUserBodyColour2,   &H::gUserSleeveStyle,   &H::gUserSleeveColour0,
                                    &H::gUserSleeveColour1, &H::gUserSleeveColour2, &H::gUserCapStyle,
                                    &H::gUserCapColour0,    &H::gUserCapColour1,    &H::gUserCapColour2};
    for (int32_t k = 0; k < 12; ++k)
        At(*mainf::kSilks[k], g) = std::clamp(*silks[k], -mainf::kSilkLimit, mainf::kSilkLimit);
    // The sums saturate: a stable horse's values have no lower bound.
    At(RunV::gRacHORMaxSpeed, g) = Sum(held(H::gHORMaxSpeed), held(H::gHORAddMaxSpeed));
    At(RunV::gRacHORBMaxSpeed, g) = held(H::gHORBMaxSpeed);
    At(RunV::gRacHORTopPower, g) = Sum(held(H::gHORTopPower), held(H::gHORAddTopPower));
    if (cut)
        At(RunV::gRacHORTopPower, g) = Sum(At(RunV::gRacHORTopPower, g), -10);
    At(RunV::gRacHORBTopPower, g) = held(H::gHORBTopPower);
    At(RunV::gRacRunTopPower, g) = At(RunV::gRacHORTopPower, g);
    At(RunV::gRacHORStarting, g) = held(H::gHORStarting);
    At(RunV::gRacHORControl, g) = held(H::gHORControl);
    At(RunV::gRacHORTurnRound, g) = held(H::gHORTurnRound);
    Skills(g, penalty);

    At(RunV::gRacHORPeriod, g) = At(H::gHORPeriod, horse);
    const std::pair<Numbers*, Numbers*> career[] = {
        {&RunV::gRacHORAge, &H::gHORAge},         {&RunV::gRacHORNoofRace, &H::gHORAgeRace},
        {&RunV::gRacHORWeight, &H::gHORWeight},   {&RunV::gRacHORBWeight1, &H::gHORBWeight1},
        {&RunV::gRacHORBWeight2, &H::gHORBWeight2}};
    for (const auto& [to, from] : career)
        At(*to, g) = held(*from);
    At(RunV::gRacHORWT, g) = RunF::CalHorseWT(g);
    At(RunV::gRacHORDistance, g) = float(held(H::gHORDistance));
    const std::pair<Numbers*, Numbers*> record[] = {
        {&RunV::gRacHORMinDistance, &H::gHORMinDistance}, {&RunV::gRacHORMaxDistance, &H::gHORMaxDistance},
        {&RunV::gRacHORG1, &H::gHORG1}, {&RunV::gRacHORG2, &H::gHORG2}, {&RunV::gRacHORG3, &H::gHORG3}};
    for (const auto& [to, from] : record)
        At(*to, g) = held(*from);
    mainf::PlayersGoing(g);
    At(RunV::gRacHORName, g) = At(H::gHORName, horse);
    At(RunV::gRacHORBRunningMethod, g) = At(H::gHORGoodRM, horse);
    At(RunV::gRacHORRunningMethod, g) = held(H::gHORRunningMethod);
    At(RunV::gRacHORFoot, g) = mainf::FootFlag(At(H::gHORFoot, horse));
    At(RunV::gRacHORBlueFire, g) = At(H::gHORBuyFireOK, horse).Length() != 0 ? 1 : 0;
    At(RunV::gRacHORRMPos, g) = held(H::gHORRMPos);
    At(RunV::gRacHORMaxPower, g) = RunF::getDefaultMaxPower(At(RunV::gRacHORDistance, g));

    getRaceComputerHorse();
    SinglePlayAdjustComputerHorse();
    getHorseChance();
    setRacingHorseToCheckStr();
}

void MainF::StartOnlineRun()
{
    // The racing server places the player within gates 1 to 8; a reply
    // with any other gate cannot seat the player, and the race is run
    // against computer horses as for a failed reply.
    const int32_t stand = RaceListF::gServerStandNo;
    if (stand < 1 || stand > RunV::gNoofRacingHorse)
    {
        ErrorString("Online race refused: the player's gate " + std::to_string(stand) + " is not 1 to 8");
        StartSinglePlayRun();
        return;
    }
    RunV::gOnlineRun = true;
    WinHorseF::gWinHorseRun = false;
    RaceFromTable();
    DefaultField();
    for (int32_t i = 1; i <= RunV::gNoofRacingHorse; ++i)
    {
        const int64_t user = At(RaceListF::gOnlineUserID, i);
        if (user <= 0 && i != stand)
            continue;
        At(RunV::gRacHORBlueFire, i) = 0;
        if (i == stand)
        {
            PubF::gArr = PubF::getData2(HorseInfoF::getOnlineHorseStr(), "/");
            At(RunV::gRacUserID, i) = HorseInfoF::gUserID;
            const int32_t horse = HorseInfoF::gCurHORNo;
            At(RunV::gRacHORBlueFire, i) = At(HorseInfoF::gHORBuyFireOK, horse).Length() != 0 ? 1 : 0;
        }
        else
        {
            PubF::gArr = PubF::getData2(PubF::DecodeStr(At(RaceListF::gOnlineHorseStr, i)), "/");
            At(RunV::gRacUserID, i) = user;
        }
        PlayerGateFromRecord(i);
    }
    RunV::gRacUserControlHorse = stand;
    getRaceComputerHorse();
    getHorseChance();
    setRacingHorseToCheckStr();
}

void MainF::StartOnlineRunFromCard(const vx::String& lSeed, int32_t lStandNo, const std::vector<int64_t>& lUserIDs,
                                   const std::vector<vx::String>& lHorseStrings)
{
    PubF::gRndSeed = lSeed;
    RaceListF::gServerStandNo = lStandNo;
    for (int32_t k = 1; k <= 8; ++k)
    {
        const size_t i = size_t(k - 1);
        At(RaceListF::gOnlineUserID, k) = i < lUserIDs.size() ? lUserIDs[i] : 0;
        At(RaceListF::gOnlineHorseStr, k) = PubF::EncodeStr(i < lHorseStrings.size() ? lHorseStrings[i] : "");
    }
    StartOnlineRun();
}

namespace
{
// The chosen tournament indexes the schedule; a stale index reads as a
// tournament of nothing rather than past the arrays.
int32_t TournamentValue(const vx::Ref<vx::Array<int32_t>>& values)
{
    const int32_t t = WinHorseF::gSelectWinHorse;
    return t >= 1 && t < values->Length() ? (*values)[t] : 0;
}
}

std::string MainF::TournamentRaceFault()
{
    struct Field
    {
        const char* name;
        int32_t value;
        int32_t column;  // of the race table
    };
    const Field fields[] = {{"class", TournamentValue(WinHorseF::gWHSClass), 6},
                            {"international mark", TournamentValue(WinHorseF::gWHSINT), 7},
                            {"distance", TournamentValue(WinHorseF::gWHSDistance), 4},
                            {"surface", TournamentValue(WinHorseF::gWHSLand), 5}};
    // Field by field, among the races that match the fields before it, so
    // that the message names the first field no race has.
    std::vector<int32_t> races;
    for (int32_t r = 1; r < ComHorseF::kRaceSlots; ++r)
        races.push_back(r);
    for (const Field& field : fields)
    {
        std::vector<int32_t> matching;
        for (int32_t r : races)
            if (PubF::Val(ComHorseF::getRaceListValue(r, field.column)) == double(field.value))
                matching.push_back(r);
        if (matching.empty())
            return std::string("the tournament's ") + field.name + " " + std::to_string(field.value) +
                   " is not one of a race of the race table";
        races = std::move(matching);
    }
    return "";
}

void MainF::StartWinHorse()
{
    const std::string fault = TournamentRaceFault();
    if (!fault.empty())
    {
        ErrorString("Tournament race not set up: " + fault);
        ClearRacingHorseCheckStr();
        return;
    }
    RunV::gOnlineRun = true;
    WinHorseF::gWinHorseRun = true;
    auto pick = TournamentValue;
    RunV::gRacClass = pick(WinHorseF::gWHSClass);
    RunV::gRacINT = pick(WinHorseF::gWHSINT);
    RunV::gRacDistance = float(pick(WinHorseF::gWHSDistance));
    RunV::gRacLand = pick(WinHorseF::gWHSLand);
    DefaultField();
    RaceListF::gServerStandNo = 0;
    for (int32_t g = 1; g <= RunV::gNoofRacingHorse; ++g)
    {
        const int64_t user = At(RaceListF::gOnlineUserID, g);
        if (user <= 0)
            continue;
        if (user == HorseInfoF::gUserID)
            RaceListF::gServerStandNo = g;
        PubF::gArr = PubF::getData2(PubF::DecodeStr(At(RaceListF::gOnlineHorseStr, g)), "/");
        At(RunV::gRacUserID, g) = user;
        PlayerGateFromRecord(g);
        At(RunV::gRacHORBlueFire, g) = 0;
    }
    RunV::gRacUserControlHorse = RaceListF::gServerStandNo;
    getRaceComputerHorse();
    getHorseChance();
    setRacingHorseToCheckStr();
}

int32_t MainF::SortHorseChance(int32_t lHorseNo)
{
    auto score = [](int32_t x) {
        return int64_t(At(RunV::gRacHORMaxSpeed, x)) + At(RunV::gRacHORTopPower, x) / 10;
    };
    int32_t rank = 1;
    for (int32_t x = 1; x <= RunV::gNoofRacingHorse; ++x)
        if (x != lHorseNo && score(x) > score(lHorseNo))
            ++rank;
    return rank;
}

void MainF::getHorseChance()
{
    for (int32_t g = 1; g <= RunV::gNoofRacingHorse; ++g)
    {
        const int32_t rank = SortHorseChance(g);
        int32_t rating;
        if (rank <= 2)
            rating = 1;
        else if (rank <= 4)
            rating = Draw(3) == 1 ? 1 : 2;
        else if (rank <= 6 || (g == RunV::gRacUserControlHorse && !RunV::gOnlineRun))
            rating = Draw(4) == 1 ? 2 : 3;
        else
            rating = Draw(3) == 1 ? 4 : 5;
        At(RunV::gRacHORChance, g) = rating;
    }
}
