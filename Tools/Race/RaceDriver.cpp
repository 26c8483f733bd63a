// The headless race: tables, player's horse, seed, field set-up and the
// race run frame by frame.
#include "Tools/Race/RaceDriver.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <sstream>

#include "Game/ComHorseF.h"
#include "Game/HorseInfoF.h"
#include "Game/PubF.h"
#include "Game/RaceListF.h"
#include "Game/RunF.h"
#include "Game/RunV.h"

namespace racedriver
{
namespace
{
// Gives a reference into the array itself, so an assignment to At(field, n) changes the field. The
// arrays of horses and gates are used from index 1 here.
template <class T>
T& At(const vx::Ref<vx::Array<T>>& array, int32_t i)
{
    return (*array)[i];
}

// The four bytes in line, lowest first: every record mixes sixteen values.
uint64_t Mix(uint64_t hash, uint32_t value)
{
#pragma GCC unroll 4
    for (int i = 0; i < 4; ++i)
    {
        // The bytes are taken by shifting, not from memory, so the digest does not depend on the
        // machine's byte order.
        hash ^= (value >> (8 * i)) & 0xFF;
        hash *= 1099511628211ull;
    }
    return hash;
}

uint32_t Bits(float value)
{
    // The bit pattern rather than the number goes into the digest, so even 0.0 and -0.0 differ
    // there. Copying the bytes avoids reading a float through a pointer of another type.
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}
}

void LoadTables()
{
    ComHorseF::ClassInit();
    ComHorseF::LoadAll();
    // A language outside 1 to 5 becomes 1 before ChangeLang is called.
    if (PubF::gLang < 1 || PubF::gLang > 5)
        PubF::gLang = 1;
    HorseInfoF::ChangeLang();
}

std::string ServerSeed(const std::string& text)
{
    // Long text is not checked for digits here; CheckSeed does that. The 211 digits made below
    // pass this test too, so spreading a seed a second time changes nothing.
    if (text.size() >= 100)
        return text;
    uint64_t state = 1469598103934665603ull;
    // Read as unsigned, so that bytes above 127 give the same seed whether or not the platform's
    // char is signed.
    for (unsigned char c : text)
        state = (state ^ c) * 1099511628211ull;
    std::string digits;
    while (digits.size() < 211)
    {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        // The digit comes from the upper 31 bits, as the low bits of such a generator repeat after
        // short periods.
        digits += char('0' + (state >> 33) % 10);
    }
    return digits;
}

bool CheckSeed(const std::string& text, std::string& error)
{
    // Shorter text passes whatever it holds, letters included, since ServerSeed only hashes it.
    if (text.size() < 100 || text.find_first_not_of("0123456789") == std::string::npos)
        return true;
    error = "a seed of 100 characters or more is used as it is and must be digits only";
    return false;
}

void SetDefaultPlayerHorse()
{
    using H = HorseInfoF;
    H::ClassInit();
    // SetPlayerHorse reads its slot from here, and n below must be the same number.
    H::gCurHORNo = 1;
    H::gUserID = 1001;
    H::gUserName = "Player";
    H::gUserPayAmount = 1;
    H::gUserFirst = 10;
    H::gUserBodyStyle = 2, H::gUserBodyColour0 = 5, H::gUserBodyColour1 = 15;
    H::gUserSleeveStyle = 0, H::gUserSleeveColour0 = 5;
    H::gUserCapStyle = 0, H::gUserCapColour0 = 15;
    const int32_t n = 1;
    At(H::gHORName, n) = "Test Runner";
    At(H::gHORGrade, n) = 4;
    At(H::gHORPoint, n) = 80;
    At(H::gHORHR, n) = 6;
    At(H::gHORHair, n) = 3;
    At(H::gHORMaxSpeed, n) = 980;
    At(H::gHORBMaxSpeed, n) = 980;
    At(H::gHORTopPower, n) = 340;
    At(H::gHORBTopPower, n) = 340;
    At(H::gHORStarting, n) = 70;
    At(H::gHORControl, n) = 70;
    At(H::gHORTurnRound, n) = 70;
    At(H::gHORAge, n) = 4;
    At(H::gHORAgeRace, n) = 5;
    At(H::gHORWeight, n) = 1050;
    At(H::gHORBWeight1, n) = 1000;
    At(H::gHORBWeight2, n) = 1100;
    At(H::gHORDistance, n) = 1600;
    At(H::gHORMinDistance, n) = 1400;
    At(H::gHORMaxDistance, n) = 1800;
    At(H::gHORRunningMethod, n) = 2;
    At(H::gHORGoodRM, n) = "23";
    At(H::gHORRMPos, n) = 3;
    At(H::gHORPeriod, n) = "21005";
}

bool SetPlayerHorse(const std::string& onlineHorseString, std::string& error)
{
    using H = HorseInfoF;
    auto fields = PubF::getData2(vx::String(onlineHorseString), "/");
    // Counted before anything is set, so a string of the wrong length leaves the present horse as
    // it was.
    if (fields->Count() != 48)
    {
        error = "an online horse string has 48 fields, each followed by \"/\"; this one has " +
                std::to_string(fields->Count());
        return false;
    }
    // Fills what the string does not carry, such as gUserID and gUserPayAmount, and sets the slot
    // that n is read from.
    SetDefaultPlayerHorse();
    // ArrayInt and ArrayInt64 are given only a field's index, so the split string has to be in
    // place before number and held are used.
    PubF::gArr = fields;
    const int32_t n = H::gCurHORNo;
    auto number = [](int32_t f) { return H::ArrayInt(f); };
    auto held = [](const vx::Ref<vx::Array<int32_t>>& field, int32_t f) {
        return H::HeldHorseValue(field, H::ArrayInt64(f));
    };
    H::gUserName = PubF::ArrayStr(fields, 0, true);
    int32_t* silks[] = {&H::gUserBodyStyle,   &H::gUserBodyColour0,   &H::gUserBodyColour1, &H::gUserBodyColour2,
                        &H::gUserSleeveStyle, &H::gUserSleeveColour0, &H::gUserSleeveColour1,
                        &H::gUserSleeveColour2, &H::gUserCapStyle,     &H::gUserCapColour0,
                        &H::gUserCapColour1,  &H::gUserCapColour2};
    // The table is in the string's order: k = 0 reads field 1 into the body style, k = 11 reads
    // field 12 into the last cap colour. A changed order would compile and mix up the silks.
    for (int32_t k = 0; k < 12; ++k)
        *silks[k] = number(k + 1);
    RunV::gRaceListJockeyID = number(13);
    At(H::gHORName, n) = PubF::ArrayStr(fields, 14, true);
    vx::Ref<vx::Array<int32_t>>* values[] = {
        &H::gHORGrade,     &H::gHORPoint,       &H::gHORHR,          &H::gHORHair,          &H::gHORHA,
        &H::gHORHB,        &H::gHORHC,          &H::gHORHD,          &H::gHORMaxSpeed,      &H::gHORBMaxSpeed,
        &H::gHORAddMaxSpeed, &H::gHORTopPower,  &H::gHORBTopPower,   &H::gHORAddTopPower,   &H::gHORStarting,
        &H::gHORControl,   &H::gHORTurnRound};
    // Fields 15 to 31 in the string's order. Field 32 is text, which is why the numbers go on in a
    // second table, fields 33 to 43.
    for (int32_t k = 0; k < 17; ++k)
        At(*values[k], n) = held(*values[k], 15 + k);
    At(H::gHORPeriod, n) = PubF::ArrayStr(fields, 32, false);
    vx::Ref<vx::Array<int32_t>>* more[] = {&H::gHORAge,      &H::gHORAgeRace,    &H::gHORWeight, &H::gHORBWeight1,
                                           &H::gHORBWeight2, &H::gHORDistance,   &H::gHORMinDistance,
                                           &H::gHORMaxDistance, &H::gHORG1,      &H::gHORG2,     &H::gHORG3};
    for (int32_t k = 0; k < 11; ++k)
        At(*more[k], n) = held(*more[k], 33 + k);
    At(H::gHORGoodRM, n) = PubF::ArrayStr(fields, 44, false);
    At(H::gHORRunningMethod, n) = held(H::gHORRunningMethod, 45);
    At(H::gHORRMPos, n) = held(H::gHORRMPos, 46);
    At(H::gHORFoot, n) = number(47);
    return true;
}

bool ParseOnlineCard(const std::string& text, OnlineCard& card, std::string& error)
{
    std::istringstream lines(text);
    std::string line;
    int lineNo = 0;
    while (std::getline(lines, line))
    {
        // Counted before blank lines and comments are skipped, so the number in a message is that
        // of the line in the text.
        ++lineNo;
        std::istringstream words(line);
        std::string key;
        if (!(words >> key) || key[0] == '#')
            continue;
        bool ok = true;
        // Stricter than CheckSeed: a card's seed must be digits at any length.
        if (key == "seed")
            ok = bool(words >> card.seed) && card.seed.find_first_not_of("0123456789") == std::string::npos;
        else if (key == "stand")
            ok = bool(words >> card.stand);
        else if (key == "gate")
        {
            int gate = 0;
            CardEntry entry;
            // The range is checked before gate becomes an index. A number that cannot be read
            // fails the whole chain.
            ok = bool(words >> gate >> entry.userID) && gate >= 1 && gate <= 8;
            if (ok)
            {
                // The rest of the line: a horse string holds blanks (in
                // its names' digit form).
                std::getline(words, entry.horseString);
                // Reading the user id leaves the blank after it in the line. With nothing but
                // blanks there is no first character, and substr would throw on npos, hence the
                // test.
                const size_t first = entry.horseString.find_first_not_of(" \t");
                entry.horseString = first == std::string::npos ? "" : entry.horseString.substr(first);
                // getline splits at the newline alone, so a text with Windows line ends leaves a
                // carriage return here.
                while (!entry.horseString.empty() &&
                       (entry.horseString.back() == '\r' || entry.horseString.back() == ' '))
                    entry.horseString.pop_back();
                // A second line for the same gate replaces the first. Gates without a line keep
                // user id 0 and an empty string.
                card.gates[size_t(gate - 1)] = entry;
            }
        }
        else
            ok = false;
        if (!ok)
        {
            // The card keeps what the lines before this one set, so it is not to be used after a
            // false.
            error = "line " + std::to_string(lineNo) + ": expected \"seed DIGITS\", \"stand N\" or "
                    "\"gate N USERID HORSESTRING\" with N from 1 to 8";
            return false;
        }
    }
    return true;
}

void SetUp(const RaceSetup& setup)
{
    RunV::ClassInit();
    RaceListF::ClassInit();
    RunV::gRacNo = setup.race;
    RunV::gRacClass = int32_t(PubF::Val(ComHorseF::getRaceListValue(setup.race, 6)));
    RunV::gRacINT = int32_t(PubF::Val(ComHorseF::getRaceListValue(setup.race, 7)));
    RunV::gRaceListSelectJockeyAI = setup.jockey > 0 ? 1 : 2;
    // Replaces the jockey that SetPlayerHorse took from the horse string.
    RunV::gRaceListJockeyID = setup.jockey;
    if (setup.online)
    {
        std::vector<int64_t> users;
        std::vector<vx::String> horses;
        // All the gates go over, the empty ones too, so that place i in both lists stays gate i +
        // 1.
        for (const CardEntry& entry : setup.online->gates)
        {
            users.push_back(entry.userID);
            horses.push_back(vx::String(entry.horseString));
        }
        // An online race takes its seed from the card; setup.seed is not read.
        MainF::StartOnlineRunFromCard(vx::String(ServerSeed(setup.online->seed)), setup.online->stand, users, horses);
        return;
    }
    // The seed has to be in place before the start.
    PubF::gRndSeed = vx::String(ServerSeed(setup.seed));
    MainF::StartSinglePlayRun();
}

RaceRun Run(MainF& main, float frameMs, int64_t maxFrames, bool fastForward, int64_t pushEveryMs)
{
    RaceRun run;
    // The digest is stored only at the end, so a field that is not taken over returns with digest
    // 0 and no frames.
    uint64_t hash = 1469598103934665603ull;
    // The field as the race scene takes it over from the set-up; one that
    // cannot be taken over is not run.
    if (!MainF::getRacingHorseFromCheckStr())
        return run;
    main.StartRace();
    // The tens of ticks already recorded; the next snapshot is due at tick (recorded + 1) * 10.
    int64_t recorded = 0;
    // A record is due once the ticks reach the next tens: with a positive
    // flag and a time not below 0 the ticks (the time over the flag, whole)
    // reach a number k exactly when the time reaches k flags, so a frame
    // compares the time with those flags instead of dividing (the division
    // waited on every frame). Any other time or flag, or flags too many for
    // 64 bits, divide as the count does (a zero flag faults there as ever):
    // none kept is a value no flag of 32 bits takes.
    constexpr int64_t kNone = INT64_MIN;
    int64_t dueFlag = kNone, dueTime = 0;
    // Works out the time at which the next snapshot is due. With a flag of 45 and nothing recorded
    // it is 10 * 45 = 450: a time of 449 is still 9 ticks, 450 is 10. It must be called again
    // whenever recorded or the flag changes.
    const auto keepDue = [&](int64_t flag) {
        int64_t tens = 0;
        dueFlag = flag > 0 && !__builtin_mul_overflow(recorded + 1, int64_t(10), &tens) &&
                          !__builtin_mul_overflow(tens, flag, &dueTime)
                      ? flag
                      : kNone;
    };
    int64_t lastTime = 0, lastFlag = 0;
    bool counted = false;
    int64_t nextPush = pushEveryMs;
    while (run.frames < maxFrames)
    {
        if (fastForward && RunV::gRacStatus == 8)
            main.lLast400 = true;
        // Horse 0 stands for nobody riding, and then no press is made.
        const int32_t ridden = RunV::gRacControlView ? RunV::gRacUserControlHorse : 0;
        if (pushEveryMs > 0 && ridden > 0 && RunV::gRacStatus == 8 && RunV::gRacTotalTime >= nextPush)
        {
            // Added before Step, so that the press is there for this frame.
            At(RunV::gRacUserAction, ridden) = At(RunV::gRacUserAction, ridden) + vx::String("1");
            // Counted from the time of this press, not from when it was due: at an interval of
            // 1000, a press at 1035 puts the next at 2035, so late frames never bunch presses
            // together.
            nextPush = RunV::gRacTotalTime + pushEveryMs;
        }
        main.Step(frameMs);
        ++run.frames;
        // Left before the recording, so the frame that ends the race counts in frames but adds no
        // snapshot and no ticks.
        if (RunV::gRacMode == 2)
        {
            run.finished = true;
            break;
        }
        const int64_t time = RunV::gRacTotalTime;
        const int64_t flag = RunV::gRacTimeFlag;
        bool due;
        // The first frame, and one where the flag has changed, do not match and take the dividing
        // branch, which sets up the comparison for the frames after it.
        if (flag == dueFlag && time >= 0) [[likely]]
        {
            // Only noted here; the one division into ticks is made after the loop.
            lastTime = time, lastFlag = flag, counted = true;
            due = time >= dueTime;
        }
        else
        {
            run.ticks = time / flag;
            // The ticks are up to date now, so the division after the loop must not overwrite them
            // from an older frame.
            counted = false;
            due = run.ticks / 10 > recorded;
            keepDue(flag);
        }
        if (due)
        {
            // Divided rather than raised by one, because a frame can pass several tens: from
            // recorded 2, a frame reaching tick 57 takes one snapshot, sets 5 and is next due at
            // 60.
            recorded = time / flag / 10;
            keepDue(flag);
            run.track.Begin();
            for (int32_t g = 1; g <= RunV::gNoofRacingHorse; ++g)
            {
                const float hor = At(RunV::gRacRunHor, g);
                const float ver = At(RunV::gRacRunVer, g);
                run.track.Add(hor, ver);
                // Distance, then lane, gate by gate. The order is part of the digest, so changing
                // it changes the digest of every race.
                hash = Mix(Mix(hash, Bits(hor)), Bits(ver));
            }
        }
    }
    if (counted)
        run.ticks = lastTime / lastFlag;
    // The results go into the digest after the track, so two runs with equal tracks but different
    // places or times still differ.
    for (int32_t g = 1; g <= RunV::gNoofRacingHorse; ++g)
    {
        hash = Mix(hash, uint32_t(At(RunV::gRacRunResult, g)));
        hash = Mix(hash, uint32_t(At(RunV::gRacRunTime, g)));
        hash = Mix(hash, uint32_t(At(RunV::gRacRunWinDistance, g)));
    }
    run.digest = hash;
    return run;
}

std::vector<std::string> ResultLines()
{
    std::vector<std::string> lines;
    for (int32_t p = 1; p <= RunV::gNoofRacingHorse; ++p)
    {
        // Indexed by place, this gives the gate; the time and name below are then looked up by
        // gate.
        const int32_t g = At(RunV::gRacRunResult, p);
        if (g == 0)
            continue;
        const int64_t time = At(RunV::gRacRunTime, g);
        std::string line = "place " + std::to_string(p) + " gate " + std::to_string(g) + " \"" +
                           At(RunV::gRacHORName, g).ToUTF8() + "\" time " +
                           (time > 0 ? RunF::DispRacTime(time, 2).ToUTF8() : "none");
        if (p > 1)
        {
            // The margin is kept with the horse in front: the line for place 3 reads the entry of
            // the gate that came second. The first place therefore has none.
            const float margin = float(At(RunV::gRacRunWinDistance, At(RunV::gRacRunResult, p - 1)));
            line += " margin " + RunF::getWinDistance(margin, PubF::gLang).ToUTF8();
        }
        lines.push_back(line);
    }
    return lines;
}
}
