// The knockout tournament messages' fields (see MessageLayout.h): the
// schedule, the registration of a horse, a stage's race with its seed and
// runners, its result, and the player's semi-final groups.
#pragma once

#include "Game/Messages/MessageLayout.h"

namespace messages
{
struct Schedule
{
    static constexpr const char* kCode = "W01A";
    struct Request
    {
        static constexpr int kLang = 3;
        static constexpr int kCheck = 5;
        static constexpr int kFields = 7;
    };
    // The count, then a row per tournament in the schedule's order of
    // fields (WinHorseF's VX_WINHORSEF_SCHEDULE).
    struct Reply
    {
        static constexpr int kCount = 0;
        static constexpr int kRows = 1;
    };
    // The number, the description (a digit string), the race's distance,
    // land, class and international mark, the ten dates (minutes from
    // now) from the registration's close to the prize day, then the prizes.
    struct Row
    {
        static constexpr int kNo = 0;
        static constexpr int kDescription = 1;
        static constexpr int kDistance = 2;
        static constexpr int kLand = 3;
        static constexpr int kClass = 4;
        static constexpr int kINT = 5;
        static constexpr int kDates = 6;
        static constexpr int kRegisterClose = kDates;
        static constexpr int kBeginCard = kDates + 1;
        static constexpr int kBeginRace = kDates + 2;
        static constexpr int kDateCount = 10;
        // The semi-finals' credits, the final's credits by place, its coins
        // by place (numbers), then its horses by place (texts).
        static constexpr int kPrizes = kDates + kDateCount;
        static constexpr int kPrizeNumbers = 18;
        static constexpr int kPrizeHorses = kPrizes + kPrizeNumbers;
        static constexpr int kFields = kPrizeHorses + 8;
    };
};

struct Register
{
    static constexpr const char* kCode = "W02";
    struct Request
    {
        static constexpr int kTournament = 4;
        static constexpr int kUserId = 5;
        static constexpr int kHorse = 6;
        static constexpr int kCheck = 8;
        static constexpr int kFields = 10;
    };
    // Refused as registered already ("E" "3"): the name of the horse that
    // is.
    struct Registered
    {
        static constexpr int kHorseName = 1;
    };
};

// The stage (1 the opening races to 4 the final) and group of the
// player's race.
struct KnockoutRace
{
    // How many of each stage's races go on to the next stage, by stage:
    // the first four of an opening race and of a first semi-final, the
    // winner of a second semi-final; the final's places are its prizes.
    static constexpr int kQualifiers[] = {0, 4, 4, 1, 0};

    static constexpr const char* kCode = "W03";
    struct Request
    {
        static constexpr int kTournament = 3;
        static constexpr int kStage = 4;
        static constexpr int kGroup = 5;
        static constexpr int kUserId = 7;
        static constexpr int kCheck = 9;
        static constexpr int kFields = 11;
    };
    // The runners follow (RunnerPair).
    struct Reply
    {
        static constexpr int kGroup = 0;
        static constexpr int kSeed = 1;
        static constexpr int kRunners = 2;
    };
};

struct KnockoutResult
{
    static constexpr const char* kCode = "W04";
    struct Request
    {
        static constexpr int kTournament = 3;
        static constexpr int kStage = 4;
        static constexpr int kGroup = 5;
        static constexpr int kUserId = 7;
        // The runners' user ids in finishing order, and their times.
        static constexpr int kOrder = 8;
        static constexpr int kTimes = 9;
        static constexpr int kCheck = 11;
        static constexpr int kFields = 13;
    };
};

// The semi-final groups: W05 the first semi-final's, W06 the second's.
struct SemiGroup
{
    static constexpr const char* kFirstCode = "W05";
    static constexpr const char* kSecondCode = "W06";
    struct Request
    {
        static constexpr int kTournament = 3;
        static constexpr int kUserId = 5;
        static constexpr int kCheck = 7;
        static constexpr int kFields = 9;
    };
    struct Reply
    {
        static constexpr int kGroup = 1;
        static constexpr int kHorseName = 2;
        static constexpr int kFields = 3;
    };
};
}
