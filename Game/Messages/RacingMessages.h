// The racing messages' fields (see MessageLayout.h): the data check that
// pays a race's entry, the race result, the online race entry and its race
// card, and the riding plans on the run server.
#pragma once

#include "Game/Messages/MessageLayout.h"

namespace messages
{
struct DataCheck
{
    static constexpr const char* kCode = "D01B";
    struct Request
    {
        static constexpr int kVersion = 2;
        static constexpr int kLang = 3;
        static constexpr int kUserId = 6;
        static constexpr int kRace = 8;
        // The race's international mark, class, land and distance.
        static constexpr int kRaceINT = 9;
        static constexpr int kRaceClass = 10;
        static constexpr int kLand = 11;
        static constexpr int kDistance = 12;
        // 1 a hired jockey rides, 2 the player.
        static constexpr int kJockeyChoice = 13;
        // The current horse's birth date and championship number.
        static constexpr int kBorn = 14;
        static constexpr int kChampNo = 15;
        static constexpr int kRunningMethod = 16;
        static constexpr int kOldKey = 17;
        static constexpr int kNewKey = 18;
        static constexpr int kCheck = 20;
        static constexpr int kFields = 22;
    };
    struct Reply
    {
        static constexpr int kResultNo = 0;
        static constexpr int kRunAddress = 1;
    };
    // A notice instead ("S"): its text (a digit string).
    struct Notice
    {
        static constexpr int kText = 0;
    };
};

struct RaceResult
{
    static constexpr const char* kCode = "D02C";
    struct Request
    {
        static constexpr int kVersion = 2;
        static constexpr int kLang = 3;
        static constexpr int kUserId = 4;
        static constexpr int kBorn = 5;
        static constexpr int kChampNo = 6;
        static constexpr int kHorseName = 7;
        static constexpr int kRunningMethod = 8;
        static constexpr int kRace = 9;
        static constexpr int kRaceINT = 10;
        static constexpr int kRaceClass = 11;
        static constexpr int kLand = 12;
        static constexpr int kDistance = 13;
        static constexpr int kResultNo = 14;
        // "1" the computer rode, "2" the player.
        static constexpr int kRider = 15;
        static constexpr int kPlace = 16;
        static constexpr int kHorseId = 17;
        static constexpr int kJockeyId = 18;
        static constexpr int kRecordTime = 19;
        static constexpr int kMaxSpeed = 20;
        static constexpr int kTopPower = 21;
        static constexpr int kCurTopPower = 22;
        static constexpr int kRaceTime = 23;
        static constexpr int kCheck = 25;
        static constexpr int kFields = 27;
    };
    struct Reply
    {
        // "lPX2" while the event of doubled prizes runs.
        static constexpr int kDoubling = 2;
        static constexpr int kCupScore = 5;
        static constexpr int kJockeyCupScore = 6;
        static constexpr int kCupRecord = 7;
        static constexpr int kJockeyCupRecord = 8;
        // Non-zero when the horse championship texts are to be kept.
        static constexpr int kChampMarker = 9;
        // The horse's eight championship texts (owner side, then jockey).
        static constexpr int kHorseChampTexts = 10;
        static constexpr int kHorseChampTextCount = 8;
        static constexpr int kFields = kHorseChampTexts + kHorseChampTextCount;
    };
};

struct OnlineEntry
{
    static constexpr const char* kCode = "R11A";
    struct Request
    {
        static constexpr int kRace = 3;
        static constexpr int kUserId = 4;
        static constexpr int kLocation = 5;
        static constexpr int kHorse = 6;
        static constexpr int kCheck = 8;
        static constexpr int kFields = 10;
    };
    struct Reply
    {
        static constexpr int kRace = 0;
        // Seconds until the card may be asked for.
        static constexpr int kWait = 1;
        static constexpr int kStand = 2;
        static constexpr int kOnlineRace = 3;
        static constexpr int kSeed = 4;
        static constexpr int kFields = 5;
    };
};

// The card: eight RunnerPair rows from the reply's first field.
struct OnlineCard
{
    static constexpr const char* kCode = "R12";
    struct Request
    {
        static constexpr int kRace = 2;
        static constexpr int kUserId = 3;
        static constexpr int kOnlineRace = 4;
        static constexpr int kCheck = 6;
        static constexpr int kFields = 8;
    };
};

struct SavePlan
{
    static constexpr const char* kCode = "R15";
    struct Request
    {
        static constexpr int kRace = 2;
        static constexpr int kUserId = 3;
        static constexpr int kOnlineRace = 5;
        static constexpr int kPlan = 6;
        static constexpr int kCheck = 7;
        static constexpr int kFields = 9;
    };
};

struct GetPlans
{
    static constexpr const char* kCode = "R16";
    struct Request
    {
        static constexpr int kRace = 2;
        static constexpr int kOnlineRace = 3;
        static constexpr int kCheck = 5;
        static constexpr int kFields = 7;
    };
};
}
