// The friend messages' fields (see MessageLayout.h): the friend list, the
// friends' best race times, adding a friend by member id, removing one,
// and registering the player's social-network friends.
#pragma once

#include "Game/Messages/MessageLayout.h"

namespace messages
{
// A friend's row: the columns of UserInfoF's friend table in its order
// (VX_USERINFOF_FRIEND_ROW), as many as the reply carries: the ids and the
// name, then the career and championship counts (wins in International,
// G1, G2 and G3 races and the races, trainer side then jockey side) and
// the cup championship's four counts a side.
struct FriendRow
{
    static constexpr int kUserId = 0;
    static constexpr int kSocialId = 1;
    static constexpr int kName = 2;
    static constexpr int kCareer = 3;
    static constexpr int kCareerG1 = kCareer + 1;
    // A friend list's rows and an added friend's row carry all of them; the
    // game keeps the first kAdded of an added friend's.
    static constexpr int kList = 31;
    static constexpr int kAdded = 13;
    // A social-network friend's row.
    static constexpr int kSocial = 23;
};

struct FriendList
{
    static constexpr const char* kCode = "G01B";
    struct Request
    {
        static constexpr int kVersion = 4;
        static constexpr int kLang = 5;
        static constexpr int kDevice = 7;
        static constexpr int kDeviceModel = 8;
        static constexpr int kUserId = 10;
        static constexpr int kCheck = 12;
        static constexpr int kFields = 13;
    };
    // The count, then FriendRow::kList fields a friend.
    struct Reply
    {
        static constexpr int kCount = 0;
        static constexpr int kRows = 1;
    };
};

struct FriendTimes
{
    static constexpr const char* kCode = "G02";
    struct Request
    {
        static constexpr int kUserId = 3;
        // 0 the jockey side (the player rode), 1 the trainer side.
        static constexpr int kSide = 6;
        static constexpr int kCheck = 8;
        static constexpr int kFields = 10;
    };
    // The count, then a Row per race.
    struct Reply
    {
        static constexpr int kCount = 0;
        static constexpr int kRows = 1;
    };
    // The fastest winning run of a race by the player or a friend.
    struct Row
    {
        static constexpr int kRace = 0;
        static constexpr int kUserId = 1;
        static constexpr int kHorseId = 2;
        static constexpr int kJockeyId = 3;
        static constexpr int kTime = 4;
        static constexpr int kFields = 5;
    };
};

// The friend's row (FriendRow::kList fields) from the reply's first field.
struct FriendAdd
{
    static constexpr const char* kCode = "G03";
    struct Request
    {
        static constexpr int kVersion = 2;
        static constexpr int kLang = 3;
        static constexpr int kUserId = 6;
        static constexpr int kMember = 7;
        static constexpr int kCheck = 10;
        static constexpr int kFields = 12;
    };
    struct Reply
    {
        static constexpr int kUserId = 0;
    };
};

struct FriendRemove
{
    static constexpr const char* kCode = "G04";
    struct Request
    {
        static constexpr int kVersion = 2;
        static constexpr int kLang = 4;
        static constexpr int kUserId = 6;
        static constexpr int kFriend = 7;
        static constexpr int kCheck = 11;
        static constexpr int kFields = 13;
    };
};

// The payload has any length: the social-network friends' ids follow
// their count.
struct FriendRegister
{
    static constexpr const char* kCode = "G05A";
    struct Request
    {
        static constexpr int kVersion = 2;
        static constexpr int kLang = 3;
        static constexpr int kDevice = 5;
        static constexpr int kDeviceModel = 6;
        static constexpr int kUserId = 8;
        static constexpr int kSocialId = 10;
        static constexpr int kCheck = 12;
        static constexpr int kCount = 14;
        static constexpr int kIds = 15;
    };
    // The coins (the social-network reward added), the count, then
    // FriendRow::kSocial fields a friend who plays.
    struct Reply
    {
        static constexpr int kCoins = 0;
        static constexpr int kCount = 1;
        static constexpr int kRows = 2;
    };
};
}
