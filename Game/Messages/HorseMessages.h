// The horse messages' fields (see MessageLayout.h): buying a horse with
// coins, claiming a gift horse, the gift list, giving a gift to another
// member and the horse card code that adds a gift.
#pragma once

#include <cstdint>

#include "Game/Messages/MessageLayout.h"

namespace messages
{
struct BuyHorse
{
    static constexpr const char* kCode = "B01F";
    // The diamonds (the coin balance) a new horse costs: what the game
    // tells a player who has too few, and the local server's price unless
    // its store sets another.
    static constexpr int64_t kPrice = 10;
    struct Request
    {
        static constexpr int kVersion = 4;
        static constexpr int kLang = 5;
        static constexpr int kDevice = 6;
        static constexpr int kDeviceModel = 7;
        static constexpr int kUserId = 8;
        static constexpr int kCheck = 9;
        static constexpr int kFields = 11;
    };
    // The horse bought follows (HorseForm).
    struct Reply
    {
        static constexpr int kCoins = 3;
        static constexpr int kHorse = 4;
        static constexpr int kFields = kHorse;
    };
    // Refused for want of coins ("E" "2"): the coins the account holds.
    struct TooFewCoins
    {
        static constexpr int kCoins = 1;
    };
};

struct ClaimGift
{
    static constexpr const char* kCode = "B02B";
    struct Request
    {
        static constexpr int kVersion = 2;
        static constexpr int kLang = 4;
        static constexpr int kDevice = 5;
        static constexpr int kDeviceModel = 6;
        static constexpr int kUserId = 8;
        static constexpr int kGift = 11;
        static constexpr int kCheck = 13;
        static constexpr int kFields = 15;
    };
    // The horse claimed follows (HorseForm).
    struct Reply
    {
        static constexpr int kHorse = 2;
        static constexpr int kFields = kHorse;
    };
};

struct GiftList
{
    static constexpr const char* kCode = "U04";
    struct Request
    {
        static constexpr int kVersion = 2;
        static constexpr int kLang = 5;
        static constexpr int kUserId = 7;
        static constexpr int kCheck = 10;
        static constexpr int kFields = 12;
    };
    // The count, then a row per gift.
    struct Reply
    {
        static constexpr int kCount = 0;
        static constexpr int kRows = 1;
    };
    struct Row
    {
        static constexpr int kGift = 0;
        static constexpr int kHorseNo = 1;
        static constexpr int kFields = 2;
    };
};

struct TransferGift
{
    static constexpr const char* kCode = "U05";
    struct Request
    {
        static constexpr int kVersion = 4;
        static constexpr int kLang = 6;
        static constexpr int kDevice = 7;
        static constexpr int kDeviceModel = 8;
        static constexpr int kUserId = 10;
        static constexpr int kGift = 11;
        // The member id of the one the gift goes to.
        static constexpr int kMember = 13;
        static constexpr int kCheck = 14;
        static constexpr int kFields = 16;
    };
};

struct CardCode
{
    static constexpr const char* kCode = "B03";
    struct Request
    {
        static constexpr int kVersion = 3;
        static constexpr int kLang = 4;
        static constexpr int kDevice = 6;
        static constexpr int kDeviceModel = 7;
        static constexpr int kUserId = 8;
        static constexpr int kCardCode = 10;
        static constexpr int kCheck = 12;
        static constexpr int kFields = 14;
    };
    // The gift the code added.
    struct Reply
    {
        static constexpr int kHorseNo = 2;
        static constexpr int kGift = 3;
        static constexpr int kFields = 4;
    };
};
}
