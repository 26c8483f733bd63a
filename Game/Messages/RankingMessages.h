// The ranking messages' fields (see MessageLayout.h): the world ranking,
// the GI championship's ranking and history, the cup championship's
// ranking and history, the horse championship ranking, and the player's
// own cup championship (its start and its record).
//
// A ranking's two codes ask for its two sides, the trainer's first. A
// ranking page's rows each hold the rank, then the columns of the page's
// table (UserInfoF's VX_USERINFOF_* lists, which the game reads them by,
// in the order of the Row below, which the server writes); a history holds
// the trainer side's count and rows, then the jockey side's.
#pragma once

#include "Game/Messages/MessageLayout.h"

namespace messages
{
// The request of a ranking page.
struct PageRequest
{
    static constexpr int kStart = 3;
    // The location (the world ranking's request carries none).
    static constexpr int kLocation = 4;
};

struct Ranking
{
    static constexpr const char* kTrainerCode = "R01";
    static constexpr const char* kJockeyCode = "R02";
    struct Request
    {
        static constexpr int kStart = PageRequest::kStart;
        static constexpr int kCheck = 4;
        static constexpr int kFields = 5;
    };
    struct Reply
    {
        static constexpr int kRows = 0;
        static constexpr int kPageRows = 100;
    };
    struct Row
    {
        static constexpr int kRank = 0;
        static constexpr int kUserId = 1;
        static constexpr int kName = 2;
        static constexpr int kINT = 3;
        static constexpr int kG1 = 4;
        static constexpr int kG2 = 5;
        static constexpr int kG3 = 6;
        static constexpr int kRaces = 7;
        static constexpr int kFields = 8;
    };
};

struct ChampRanking
{
    static constexpr const char* kTrainerCode = "R03A";
    static constexpr const char* kJockeyCode = "R04A";
    struct Request
    {
        static constexpr int kStart = PageRequest::kStart;
        static constexpr int kLocation = PageRequest::kLocation;
        static constexpr int kCheck = 5;
        static constexpr int kFields = 6;
    };
    // The season's dates, then the rows.
    struct Reply
    {
        static constexpr int kSeasonStart = 0;
        static constexpr int kSeasonEnd = 1;
        static constexpr int kRows = 2;
        static constexpr int kPageRows = 50;
    };
    struct Row
    {
        static constexpr int kRank = 0;
        static constexpr int kUserId = 1;
        static constexpr int kName = 2;
        static constexpr int kG1 = 3;
        static constexpr int kG2 = 4;
        static constexpr int kG3 = 5;
        static constexpr int kCredits = 6;
        static constexpr int kCoins = 7;
        static constexpr int kHorses = 8;
        static constexpr int kHorseList = 9;
        static constexpr int kFields = 10;
    };
};

struct CupRanking
{
    static constexpr const char* kTrainerCode = "R06A";
    static constexpr const char* kJockeyCode = "R07A";
    using Request = ChampRanking::Request;
    using Reply = ChampRanking::Reply;
    struct Row
    {
        static constexpr int kRank = 0;
        static constexpr int kUserId = 1;
        static constexpr int kName = 2;
        static constexpr int kINT = 3;
        static constexpr int kG1 = 4;
        static constexpr int kG2 = 5;
        static constexpr int kG3 = 6;
        static constexpr int kCredits = 7;
        static constexpr int kCoins = 8;
        static constexpr int kHorses = 9;
        static constexpr int kHorseList = 10;
        static constexpr int kFields = 11;
    };
};

struct HorseChampRanking
{
    static constexpr const char* kTrainerCode = "R13B";
    static constexpr const char* kJockeyCode = "R14B";
    using Request = ChampRanking::Request;
    // The season's dates and type, then the rows.
    struct Reply
    {
        static constexpr int kSeasonStart = 0;
        static constexpr int kSeasonEnd = 1;
        static constexpr int kSeasonType = 2;
        static constexpr int kRows = 3;
        static constexpr int kPageRows = 50;
    };
    struct Row
    {
        static constexpr int kRank = 0;
        static constexpr int kUserId = 1;
        static constexpr int kName = 2;
        static constexpr int kHorseName = 3;
        // The horse's cup score over the season's runs.
        static constexpr int kTotal = 4;
        static constexpr int kRaces = 5;
        static constexpr int kHorses = 6;
        static constexpr int kHorseList = 7;
        static constexpr int kFields = 8;
    };
};

// The GI championship's history (R05) and the cup championship's (R08).
struct History
{
    static constexpr const char* kChampCode = "R05";
    static constexpr const char* kCupCode = "R08";
    struct Request
    {
        static constexpr int kLocation = 5;
        static constexpr int kCheck = 6;
        static constexpr int kFields = 7;
    };
    struct Reply
    {
        static constexpr int kTrainerCount = 0;
    };
    // A season's winner in the GI championship's history.
    struct ChampRow
    {
        static constexpr int kSeasonEnd = 0;
        static constexpr int kUserId = 1;
        static constexpr int kName = 2;
        static constexpr int kG1 = 3;
        static constexpr int kG2 = 4;
        static constexpr int kG3 = 5;
        static constexpr int kRaces = 6;
        static constexpr int kFields = 7;
    };
    // A season's winner in the cup championship's history.
    struct CupRow
    {
        static constexpr int kSeasonEnd = 0;
        static constexpr int kUserId = 1;
        static constexpr int kName = 2;
        static constexpr int kScore = 3;
        static constexpr int kINT = 4;
        static constexpr int kG1 = 5;
        static constexpr int kG2 = 6;
        static constexpr int kG3 = 7;
        static constexpr int kFields = 8;
    };
};

struct StartCup
{
    static constexpr const char* kCode = "R09";
    struct Request
    {
        static constexpr int kVersion = 2;
        static constexpr int kLang = 3;
        static constexpr int kDevice = 5;
        static constexpr int kDeviceModel = 6;
        static constexpr int kUserId = 8;
        static constexpr int kCheck = 11;
        static constexpr int kFields = 13;
    };
    // Minutes from now to the championship's start and end.
    struct Reply
    {
        static constexpr int kStart = 0;
        static constexpr int kEnd = 1;
        static constexpr int kFields = 2;
    };
    // Refused as running already ("E" "2"): its dates and its record.
    struct Running
    {
        static constexpr int kStart = 1;
        static constexpr int kEnd = 2;
        static constexpr int kCupRecord = 3;
    };
};

// The record (CupRecord) from the reply's first field.
struct CupChampRecord
{
    static constexpr const char* kCode = "R10";
    struct Request
    {
        static constexpr int kVersion = 2;
        static constexpr int kLang = 3;
        static constexpr int kUserId = 5;
        static constexpr int kCheck = 8;
        static constexpr int kFields = 10;
    };
};
}
