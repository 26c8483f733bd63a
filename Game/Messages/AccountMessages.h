// The account messages' fields (see MessageLayout.h): the log-in, the
// refresh of the player's figures, the name registration, the location,
// the dated events, the message count and sending, and the group opening.
#pragma once

#include "Game/Messages/MessageLayout.h"

namespace messages
{
struct LogIn
{
    static constexpr const char* kCode = "U01L";
    struct Request
    {
        static constexpr int kVersion = 2;
        static constexpr int kLang = 3;
        static constexpr int kDevice = 4;
        static constexpr int kDeviceModel = 5;
        static constexpr int kDeviceType = 6;
        // Empty for a new account.
        static constexpr int kMemberId = 7;
        static constexpr int kPassword = 8;
        static constexpr int kName = 9;
        // "Start" and "End" frame the player's summary.
        static constexpr int kStart = 11;
        static constexpr int kCredits = 12;
        static constexpr int kHorses = 13;
        static constexpr int kCareerTotals = 14;
        static constexpr int kFullWins = kCareerTotals + messages::kCareerTotals;
        static constexpr int kTempCredits = kFullWins + 1;
        static constexpr int kRetiredHorses = kTempCredits + 2;
        static constexpr int kUserId = kRetiredHorses + 1;
        static constexpr int kEnd = kUserId + 1;
        static constexpr int kCheck = kEnd + 1;
        static constexpr int kFields = kCheck + 2;
    };
    // A new account ("N"); the dated events follow, then its first horse.
    struct NewReply
    {
        static constexpr int kCredits = 1;
        // Two more pages of the welcome message (digit strings).
        static constexpr int kPage3 = 2;
        static constexpr int kPage4 = 3;
        static constexpr int kUserId = 4;
        static constexpr int kAdId = 5;
        static constexpr int kRegInfoCoin = 6;
        static constexpr int kRegFbCoin = 7;
        static constexpr int kPostCreditsTime = 9;
        static constexpr int kLoginPort = 10;
        static constexpr int kBuyHorsePort = 11;
        static constexpr int kRecordPort = 13;
        static constexpr int kOtherPort = 14;
        static constexpr int kRacingPort = 15;
        static constexpr int kRacingAddress = 16;
        static constexpr int kMemberId = 17;
        static constexpr int kPassword = 18;
        static constexpr int kSocialId = 19;
        static constexpr int kInfoLink = 20;
        static constexpr int kNewsStamp = 22;
        static constexpr int kEventStamp = 23;
        // The stop flags of the question and news pages.
        static constexpr int kStopIOSZera = 24;
        static constexpr int kStopAndroidZera = 25;
        static constexpr int kEvents = 28;
        static constexpr int kFields = kEvents;
    };
    // An account taken over from another device ("R"): the new account's
    // fields, then the stored player's; the dated events follow, then the
    // horse.
    struct TakenOverReply
    {
        static constexpr int kName = 27;
        static constexpr int kCoins = 28;
        static constexpr int kCareerTotals = 29;
        static constexpr int kChampCounters = kCareerTotals + messages::kCareerTotals;
        static constexpr int kOldSave = kChampCounters + messages::kChampCounters;
        static constexpr int kCupStart = kOldSave + 1;
        static constexpr int kCupEnd = kCupStart + 1;
        static constexpr int kCupRecord = kCupEnd + 1;
        static constexpr int kLocation = kCupRecord + CupRecord::kFields;
        static constexpr int kEvents = kLocation + 2;
        static constexpr int kFields = kEvents;
    };
    // A known account (""); the dated events follow.
    struct KnownReply
    {
        static constexpr int kCoins = 1;
        // Credits the server grants, added to the player's.
        static constexpr int kCreditGrant = 2;
        static constexpr int kLoginPort = 3;
        static constexpr int kBuyHorsePort = 4;
        static constexpr int kRecordPort = 6;
        static constexpr int kOtherPort = 7;
        static constexpr int kRacingPort = 8;
        static constexpr int kRacingAddress = 9;
        static constexpr int kWorldRank = 10;
        static constexpr int kJockeyRank = 11;
        static constexpr int kUserId = 12;
        // Two pages of a message to show (digit strings).
        static constexpr int kPage1 = 13;
        static constexpr int kPage2 = 14;
        static constexpr int kAdId = 15;
        static constexpr int kRegInfoCoin = 16;
        static constexpr int kRegFbCoin = 17;
        static constexpr int kPostCreditsTime = 19;
        static constexpr int kChampCounters = 20;
        static constexpr int kMemberId = kChampCounters + messages::kChampCounters;
        static constexpr int kPassword = kMemberId + 1;
        static constexpr int kSocialId = kPassword + 1;
        static constexpr int kInfoLink = kSocialId + 1;
        static constexpr int kNewsStamp = kInfoLink + 2;
        static constexpr int kEventStamp = kNewsStamp + 1;
        static constexpr int kStopIOSZera = kEventStamp + 1;
        static constexpr int kStopAndroidZera = kStopIOSZera + 1;
        static constexpr int kCupStart = kStopAndroidZera + 5;
        static constexpr int kCupEnd = kCupStart + 1;
        static constexpr int kCupRecord = kCupEnd + 1;
        static constexpr int kLocation = kCupRecord + CupRecord::kFields;
        static constexpr int kEvents = kLocation + 5;
        static constexpr int kFields = kEvents;
    };
};

struct Refresh
{
    static constexpr const char* kCode = "U02F";
    struct Request
    {
        static constexpr int kVersion = 5;
        static constexpr int kLang = 6;
        static constexpr int kDevice = 7;
        static constexpr int kDeviceModel = 8;
        static constexpr int kUserId = 10;
        static constexpr int kStart = 12;
        static constexpr int kCredits = 13;
        static constexpr int kEnd = 14;
        static constexpr int kCheck = 15;
        static constexpr int kFields = 17;
    };
    struct Reply
    {
        static constexpr int kCoins = 5;
        static constexpr int kCreditGrant = 9;
        static constexpr int kWorldRank = 14;
        static constexpr int kJockeyRank = 15;
        static constexpr int kChampCounters = 16;
        static constexpr int kRegInfoCoin = kChampCounters + messages::kChampCounters;
        static constexpr int kRegFbCoin = kRegInfoCoin + 1;
        // The career totals, only when "Start" and "End" frame them.
        static constexpr int kStart = kRegFbCoin + 6;
        static constexpr int kCareerTotals = kStart + 1;
        static constexpr int kEnd = kCareerTotals + messages::kCareerTotals;
        static constexpr int kFields = kEnd + 1;
    };
};

struct RegisterName
{
    static constexpr const char* kCode = "U03";
    struct Request
    {
        static constexpr int kVersion = 3;
        static constexpr int kLang = 4;
        static constexpr int kDevice = 6;
        static constexpr int kDeviceModel = 7;
        static constexpr int kName = 9;
        static constexpr int kUserId = 11;
        static constexpr int kCheck = 13;
        static constexpr int kFields = 15;
    };
    struct Reply
    {
        static constexpr int kCoins = 2;
        static constexpr int kFields = 3;
    };
};

struct Location
{
    static constexpr const char* kCode = "U06A";
    struct Request
    {
        static constexpr int kDevice = 4;
        static constexpr int kDeviceModel = 5;
        static constexpr int kUserId = 7;
        static constexpr int kFlag = 8;
        static constexpr int kCheck = 10;
        static constexpr int kFields = 12;
    };
    struct Reply
    {
        static constexpr int kLocation = 0;
    };
};

struct Events
{
    static constexpr const char* kCode = "E01";
    struct Request
    {
        static constexpr int kCheck = 5;
        static constexpr int kFields = 6;
    };
    // The dated events follow.
    struct Reply
    {
        static constexpr int kNewsStamp = 0;
        static constexpr int kEventStamp = 1;
        static constexpr int kEvents = 2;
        static constexpr int kFields = kEvents;
    };
};

// The message count (M01) and sending (M02): the same fields.
struct Messages
{
    static constexpr const char* kCountCode = "M01";
    static constexpr const char* kSendCode = "M02";
    struct Request
    {
        static constexpr int kUserId = 2;
        static constexpr int kCheck = 4;
        static constexpr int kFields = 5;
    };
    struct CountReply
    {
        static constexpr int kCount = 0;
    };
};

struct GroupOpen
{
    static constexpr const char* kCode = "H01";
    struct Request
    {
        static constexpr int kVersion = 3;
        static constexpr int kLang = 4;
        static constexpr int kDevice = 5;
        static constexpr int kDeviceModel = 6;
        // Sent empty.
        static constexpr int kGroup = 8;
        static constexpr int kUserId = 9;
        static constexpr int kCheck = 11;
        static constexpr int kFields = 13;
    };
};
}
