// The account and horse replies: the refresh, the name and location, the
// message count and group opening; buying a horse, claiming a gift, the
// gift list, giving a gift away and horse card codes.
#include <string>
#include <vector>

#include "Game/BuyHorseF.h"
#include "Game/DataProcF.h"
#include "Game/Messages/AccountMessages.h"
#include "Game/Messages/HorseMessages.h"
#include "Tests/Game/ServerMessageTestSupport.h"

namespace
{
using D = DataProcF;
using H = HorseInfoF;
using B = BuyHorseF;

// Several replies show this text for status "C", and also for a success reply that lacks part of
// its horse or gift.
const char* const kDisconnect = "Connection failed, please check network status.";

// A horse of the server's form with its name.
std::vector<std::string> Horse(const std::string& name)
{
    std::vector<std::string> horse = replylayout::Horse();
    horse[messages::HorseForm::kName] = name;
    return horse;
}

std::vector<std::string> With(std::vector<std::string> head, const std::vector<std::string>& tail)
{
    // The head is taken by value, so it is the copy that grows and the caller's vector stays as it
    // was.
    head.insert(head.end(), tail.begin(), tail.end());
    return head;
}

class AccountReplyTest : public ServerMessageTest
{
protected:
    // A gift list of the given horse numbers, row r holding gift id 100 + r.
    static void Gifts(const std::vector<int32_t>& horses, int32_t select, int32_t start = 1)
    {
        // Both arrays count from 1 and leave slot 0 unused, so n gifts need n + 1 elements. They
        // run in parallel: row 2 of {11, 22, 33} has id 102 and horse 22.
        B::gGiftID = vx::New<vx::Array<int64_t>>(int32_t(horses.size()) + 1);
        B::gGiftHHCNo = vx::New<vx::Array<int32_t>>(int32_t(horses.size()) + 1);
        for (size_t r = 1; r <= horses.size(); ++r)
        {
            (*B::gGiftID)[int32_t(r)] = 100 + int64_t(r);
            (*B::gGiftHHCNo)[int32_t(r)] = horses[r - 1];
        }
        B::gSelectGift = select;
        B::gGiftStart = start;
    }
    static std::vector<int32_t> GiftHorses()
    {
        std::vector<int32_t> horses;
        // Starts at 1 to skip the unused slot; an array of length 1 gives an empty list. The array
        // must exist, since its length is read without a null check.
        for (int32_t r = 1; r < B::gGiftHHCNo->Length(); ++r)
            horses.push_back((*B::gGiftHHCNo)[r]);
        return horses;
    }
};

TEST_F(AccountReplyTest, TheRefreshReplacesFiguresAndTotalsOnlyWithBothMarkers)
{
    H::gUserINT = 5;
    H::gCredits = 200;
    H::gTempCredits = 40;
    // The balance of 200 and the pending 40 are stored in all three records before the reply, so
    // that the copies agree.
    H::SaveUserInfo();
    H::SaveSecurityInfo();
    H::SaveSystemInfo();
    using P = messages::Refresh::Reply;
    std::vector<std::string> fields = Zeros(P::kFields);
    // Fractions are cut off, not rounded: 12.9 coins become 12.
    fields[P::kCoins] = "12.9";
    // 200 - 300 is clamped to 0. The pending change stays at 40, so a grant from the server is not
    // booked as a change made in the game.
    fields[P::kCreditGrant] = "-300";
    fields[P::kWorldRank] = "3";
    fields[P::kChampCounters] = "8";
    // The marker is case-sensitive: with "start" the 77 further down is ignored and the total
    // stays 5, while coins, rank and champion count are taken all the same.
    fields[P::kStart] = "start";
    fields[P::kCareerTotals] = "77";
    fields[P::kEnd] = "End";
    D::Result_RefreshUser(Body("", fields));
    EXPECT_EQ(H::gCoin, 12);
    EXPECT_EQ(H::gUserRank, 3);
    EXPECT_EQ(H::gUserChampINT, 8);
    EXPECT_EQ(H::gUserINT, 5);
    EXPECT_EQ(H::gCredits, 0);
    EXPECT_EQ(H::gTempCredits, 40);

    fields[P::kStart] = "Start";
    // The grant is cleared so that this second reply differs in the totals only.
    fields[P::kCreditGrant] = "0";
    D::Result_RefreshUser(Body("", fields));
    EXPECT_EQ(H::gUserINT, 77);
    EXPECT_EQ(H::gUserJLost, 0);

    // A body too short reads zeros and keeps the totals.
    D::Result_RefreshUser(Body("", Fields(P::kCoins + 1, {{P::kCoins, "9"}})));
    EXPECT_EQ(H::gCoin, 9);
    EXPECT_EQ(H::gUserRank, 0);
    EXPECT_EQ(H::gUserINT, 77);

    for (const char* status : {"E", "V", "X"})
    {
        // The message box is cleared for each status, so a text left by one cannot pass for the
        // result of the next.
        MsgBoxF::ClassInit();
        ResetWrites();
        D::Result_RefreshUser(Body(status, {"B"}));
        EXPECT_EQ(MsgBoxF::gMessageMode, 0);
        EXPECT_EQ(Writes(), 0);
    }
    D::Result_RefreshUser(Body("C"));
    EXPECT_EQ(Shown(), kDisconnect);
}

TEST_F(AccountReplyTest, TheNameAndLocationReplies)
{
    // The 20 is the bonus still on offer for registering a name; a success sets it to 0, a refusal
    // leaves it.
    H::gUserRegInfoCoin = 20;
    using Name = messages::RegisterName::Reply;
    D::Result_RegisterUserInfo(Body("", Fields(Name::kFields, {{Name::kCoins, "12.7"}}, "x")));
    EXPECT_EQ(H::gCoin, 12);
    EXPECT_EQ(H::gUserRegInfoCoin, 0);
    // This body ends just before the coins field, and a field that is not there reads as 0.
    D::Result_RegisterUserInfo(Body("", Fields(Name::kCoins, {}, "x")));
    EXPECT_EQ(H::gCoin, 0);
    H::gUserRegInfoCoin = 20;
    for (const char* status : {"E", "V"})
    {
        MsgBoxF::ClassInit();
        D::Result_RegisterUserInfo(Body(status, {"2"}));
        EXPECT_EQ(MsgBoxF::gMessageMode, 0);
        EXPECT_EQ(H::gUserRegInfoCoin, 20);
    }

    // The language follows the location: 11 gives language 3 and 5 gives language 4. "5.9" is cut
    // to 5 first.
    D::Result_UpdateUserLocation(Body("", {"11"}));
    EXPECT_EQ(H::gUserLOCID, 11);
    EXPECT_EQ(PubF::gLang, 3);
    D::Result_UpdateUserLocation(Body("", {"5.9"}));
    EXPECT_EQ(H::gUserLOCID, 5);
    EXPECT_EQ(PubF::gLang, 4);
    D::Result_UpdateUserLocation(Body(""));
    EXPECT_EQ(H::gUserLOCID, 0);
    EXPECT_EQ(PubF::gLang, 4);
    // With status "E" the 1 in the body must not be taken as a location.
    D::Result_UpdateUserLocation(Body("E", {"1"}));
    EXPECT_EQ(H::gUserLOCID, 0);
    D::Result_UpdateUserLocation(Body("C"));
    EXPECT_EQ(Shown(), TxtF::MSG_Disconnect.ToUTF8());
}

TEST_F(AccountReplyTest, MessageRepliesKeepTheirFieldsAndGroupRepliesTheirCodes)
{
    D::Result_MsgUserCount(Body("", {"3", "x"}));
    EXPECT_EQ(PubF::gArr->Count(), 2);
    // A lost connection on sending a message neither shows a text nor touches the two fields that
    // the count reply left in gArr.
    D::Result_MsgSend(Body("C"));
    EXPECT_EQ(PubF::gArr->Count(), 2);
    EXPECT_EQ(MsgBoxF::gMessageMode, 0);

    // Codes without a text of their own, such as "B" and "4", and a reply without any field must
    // stay silent rather than show a wrong text.
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
        {{"2"}, "Friends' member ID not found"}, {{"3"}, "Friend already exist"},
        {{"1"}, "System data error, please quit game and restart."}, {{"B"}, ""}, {{"4"}, ""}, {{}, ""}};
    for (const auto& [fields, shown] : cases)
    {
        MsgBoxF::ClassInit();
        D::Result_GroupOpen(Body("E", fields));
        EXPECT_EQ(Shown(), shown);
    }
    // Two fields under status "V" raise no version notice here, unlike in the card code reply.
    MsgBoxF::ClassInit();
    D::Result_GroupOpen(Body("V", {"x", "y"}));
    EXPECT_EQ(MsgBoxF::gMessageMode, 0);
}

TEST_F(AccountReplyTest, BuyingAHorseAddsItAtTheEndOrOnlyTheCoinsWhenTheStableIsFull)
{
    using P = messages::BuyHorse::Reply;
    // Builds a whole purchase reply: the fields before kHorse with the coins among them, then the
    // horse's own fields.
    auto bought = [](const char* coins, const std::string& name) {
        return With(Fields(P::kHorse, {{P::kCoins, coins}}, "x"), Horse(name));
    };
    H::gUserNoofHorse = 3;
    D::Result_BuyHorse(Body("", bought("41", "New One")));
    EXPECT_EQ(H::gUserNoofHorse, 4);
    EXPECT_EQ(H::gCurHORNo, 4);
    EXPECT_EQ(H::gHorseListStartNo, 1);
    // The name is kept with a "1" in front, so "New One" is stored as "1New One".
    EXPECT_EQ((*H::gHORName)[4].ToUTF8(), "1New One");
    EXPECT_EQ(H::gCoin, 41);
    EXPECT_EQ(B::gBuyHorseStatus, 1);

    // 50 horses fill the stable. The new horse is dropped and slot 50 keeps its name, but the
    // coins of the reply are still taken over, so 41 becomes 30.
    H::gUserNoofHorse = 50;
    (*H::gHORName)[50] = "1Last";
    D::Result_BuyHorse(Body("", bought("30", "Extra")));
    EXPECT_EQ(H::gUserNoofHorse, 50);
    EXPECT_EQ((*H::gHORName)[50].ToUTF8(), "1Last");
    EXPECT_EQ(H::gCoin, 30);

    B::gBuyHorseStatus = 1;
    // In a refusal the first field is the reason and the second the coins: "2" shows the no-coins
    // text, and "0" replaces the 30.
    D::Result_BuyHorse(Body("E", {"2", "0"}));
    EXPECT_EQ(H::gCoin, 0);
    EXPECT_EQ(Shown(), TxtF::MSG_NoCoin1.ToUTF8());
    EXPECT_EQ(B::gBuyHorseStatus, 0);

    B::gBuyHorseStatus = 1;
    // The same fields under an unknown status have no effect, so the purchase status stays 1.
    D::Result_BuyHorse(Body("Q", {"2", "0"}));
    EXPECT_EQ(B::gBuyHorseStatus, 1);

    // A purchase reply without its whole horse is refused.
    H::gUserNoofHorse = 3;
    ResetWrites();
    std::vector<std::string> cut = bought("41", "Cut");
    // One field short of a whole horse is enough to refuse the reply: no horse is added, no record
    // is written, and the player sees the connection text.
    cut.resize(P::kHorse + messages::HorseForm::kFields - 1);
    D::Result_BuyHorse(Body("", cut));
    EXPECT_EQ(H::gUserNoofHorse, 3);
    EXPECT_EQ(Writes(), 0);
    EXPECT_EQ(Shown(), kDisconnect);
}

TEST_F(AccountReplyTest, ClaimingAGiftAddsItsHorseAndRemovesTheRow)
{
    // Row 2, horse 22, is selected; it is the row that the claim has to remove, leaving 11 and 33.
    Gifts({11, 22, 33}, 2);
    H::gUserNoofHorse = 1;
    H::gCoin = 8;
    B::gKeyCodeToHorse = 1;
    B::gBuyHorseScreen = 1;
    D::Result_BuyHorseFromGift(Body("", With(Fields(messages::ClaimGift::Reply::kHorse, {}, "x"), Horse("Gifted"))));
    EXPECT_EQ(H::gUserNoofHorse, 2);
    EXPECT_EQ((*H::gHORName)[2].ToUTF8(), "1Gifted");
    EXPECT_EQ(H::gCoin, 8);
    EXPECT_EQ(GiftHorses(), (std::vector<int32_t>{11, 33}));
    EXPECT_EQ(B::gKeyCodeToHorse, 0);
    EXPECT_EQ(B::gBuyHorseScreen, 0);

    // With a full stable the gift row is still used up: horse 33, now in row 2, goes and only 11
    // is left. The card code flag stays set here, while the claim above cleared it.
    H::gUserNoofHorse = 50;
    B::gKeyCodeToHorse = 1;
    D::Result_BuyHorseFromGift(Body("", With(Fields(messages::ClaimGift::Reply::kHorse, {}, "x"), Horse("Gifted"))));
    EXPECT_EQ(B::gKeyCodeToHorse, 1);
    EXPECT_EQ(B::gBuyHorseStatus, 1);
    EXPECT_EQ(GiftHorses(), (std::vector<int32_t>{11}));

    // A refused claim keeps the row and the open screen, whether its code has a text or not.
    for (const auto& [code, shown] : std::vector<std::pair<std::string, std::string>>{
             {"2", ""}, {"3", "System data error, please press refresh"}})
    {
        MsgBoxF::ClassInit();
        B::gBuyHorseScreen = 1;
        D::Result_BuyHorseFromGift(Body("E", {code}));
        EXPECT_EQ(Shown(), shown);
        EXPECT_EQ(B::gBuyHorseScreen, 1);
        EXPECT_EQ(GiftHorses(), (std::vector<int32_t>{11}));
    }
}

TEST_F(AccountReplyTest, TheGiftListIsSizedByItsCount)
{
    struct Case
    {
        std::vector<std::string> fields;
        std::vector<int32_t> horses;
    };
    // The count decides how many pairs of id and horse are read. "2" ignores a third pair, "2.9"
    // is cut to 2, and a negative count or one that is no number gives an empty list.
    const Case cases[] = {
        {{"0"}, {}},
        {{"2", "1", "11", "2", "22", "3", "33"}, {11, 22}},
        // Gifts the reply does not carry whole get no row.
        {{"3", "1", "11", "2", "22"}, {11, 22}},
        {{"2", "1", "11", "2"}, {11}},
        {{"2.9", "1", "11", "2", "22"}, {11, 22}},
        {{"-3", "1", "11"}, {}},
        {{"nine"}, {}},
    };
    for (const Case& c : cases)
    {
        // Emptied for each case, so that a time found afterwards was set by that reply.
        B::gGiftRefreshTime = "";
        D::Result_getUserGiftHorse(Body("", c.fields));
        EXPECT_EQ(GiftHorses(), c.horses) << c.fields[0];
        EXPECT_EQ(B::gSelectGift, 1);
        EXPECT_EQ(B::gGiftStart, 1);
        EXPECT_FALSE(B::gGiftRefreshTime.ToUTF8().empty());
    }
    // A count beyond what a list holds is read as the most it holds.
    std::vector<std::string> many = {"100000000"};
    // The reply carries five gifts more than the limit, so it is the limit that ends the list and
    // not a lack of fields. The length has one element extra for the unused slot 0.
    for (int32_t k = 1; k <= D::kMaxGifts + 5; ++k)
        many.insert(many.end(), {std::to_string(k), "7"});
    D::Result_getUserGiftHorse(Body("", many));
    EXPECT_EQ(B::gGiftID->Length(), D::kMaxGifts + 1);

    Gifts({5}, 1);
    B::gGiftRefreshTime = "kept";
    // None of the three failing statuses may touch the list or its refresh time; only "C" shows a
    // text.
    D::Result_getUserGiftHorse(Body("E", {"2"}));
    D::Result_getUserGiftHorse(Body("V", {"x", "y"}));
    EXPECT_EQ(MsgBoxF::gMessageMode, 0);
    D::Result_getUserGiftHorse(Body("C"));
    EXPECT_EQ(Shown(), kDisconnect);
    EXPECT_EQ(GiftHorses(), (std::vector<int32_t>{5}));
    EXPECT_EQ(B::gGiftRefreshTime.ToUTF8(), "kept");
}

TEST_F(AccountReplyTest, GivingAGiftAwayRemovesItsRow)
{
    struct Case
    {
        std::vector<int32_t> horses;
        int32_t select, start;
        std::vector<int32_t> left;
        int32_t selectAfter, startAfter;
    };
    // Removing the only row leaves selection 0. Removing row 11 of 11 empties the part of the list
    // that starts at 11, so the selection drops to 10 and the start goes back to 1. Removing row 3
    // of 5 keeps selection 3, which is now horse 4.
    const Case cases[] = {
        {{7}, 1, 1, {}, 0, 1},
        {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, 11, 11, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, 10, 1},
        {{1, 2, 3, 4, 5}, 3, 1, {1, 2, 4, 5}, 3, 1},
    };
    for (const Case& c : cases)
    {
        Gifts(c.horses, c.select, c.start);
        B::gTransferToFriend = 1;
        D::Result_TransferHorse(Body(""));
        EXPECT_EQ(GiftHorses(), c.left);
        EXPECT_EQ(B::gSelectGift, c.selectAfter);
        EXPECT_EQ(B::gGiftStart, c.startAfter);
        EXPECT_EQ(B::gTransferToFriend, 0);
        EXPECT_EQ(Shown(), "Transfer to friend sucessful");
    }
    Gifts({1, 2}, 1);
    B::gTransferToFriend = 1;
    MsgBoxF::ClassInit();
    // A refusal with an unlisted code is silent but still ends the transfer, whereas the lost
    // connection below leaves the transfer flag at 1.
    D::Result_TransferHorse(Body("E", {"5"}));
    EXPECT_EQ(MsgBoxF::gMessageMode, 0);
    EXPECT_EQ(B::gTransferToFriend, 0);
    EXPECT_EQ(GiftHorses(), (std::vector<int32_t>{1, 2}));
    B::gTransferToFriend = 1;
    D::Result_TransferHorse(Body("C"));
    EXPECT_EQ(B::gTransferToFriend, 1);
    EXPECT_EQ(GiftHorses(), (std::vector<int32_t>{1, 2}));
}

TEST_F(AccountReplyTest, ACardCodeAppendsItsGift)
{
    struct Case
    {
        int32_t rows;  // -1: never fetched
        std::vector<std::string> fields;
        std::vector<int32_t> horses;
    };
    const Case cases[] = {
        {3, {"a", "b", "404", "9"}, {1, 2, 3, 404}},
        {-1, {"a", "b", "404", "9"}, {404}},
        {0, {"a", "b", "404", "9"}, {404}},
    };
    for (const Case& c : cases)
    {
        // ClassInit stands for a list that was never fetched, which differs from the fetched but
        // empty list of the case with 0 rows; the gift must become row 1 in both.
        if (c.rows < 0)
            B::ClassInit();
        else
        {
            std::vector<int32_t> horses;
            for (int32_t r = 1; r <= c.rows; ++r)
                horses.push_back(r);
            // Selection 2 and start 11 are set on purpose: the reply has to bring both back to 1.
            Gifts(horses, 2, 11);
        }
        D::Result_KeyCodeToHorse(Body("", c.fields));
        EXPECT_EQ(GiftHorses(), c.horses);
        EXPECT_EQ(B::gSelectGift, 1);
        EXPECT_EQ(B::gGiftStart, 1);
    }
    // A reply without its gift whole adds no row of nothing.
    Gifts({}, 1);
    // The single field ends before the horse number, so the list must stay empty instead of
    // gaining a blank row.
    D::Result_KeyCodeToHorse(Body("", {"a"}));
    EXPECT_EQ(GiftHorses(), (std::vector<int32_t>{}));
    EXPECT_EQ(Shown(), kDisconnect);
    EXPECT_EQ(B::gKeyCodeToHorse, 0);
    for (const auto& [code, shown] : std::vector<std::pair<std::string, std::string>>{
             {"2", "Horse card no. not found"}, {"3", "Horse card no. have been used"}, {"9", ""}})
    {
        MsgBoxF::ClassInit();
        D::Result_KeyCodeToHorse(Body("E", {code}));
        EXPECT_EQ(Shown(), shown);
    }
    B::gBuyHorseStatus = 1;
    // The two fields are a text and a version number, sent in the encoded form of gStrToUTF8 and
    // joined for display as "Old (ver. 3.0)". The notice also raises gGetVersion and ends the
    // pending purchase.
    D::Result_KeyCodeToHorse(Body("V", {PubF::gStrToUTF8("Old").ToUTF8(), PubF::gStrToUTF8("3.0").ToUTF8()}));
    EXPECT_EQ(Shown(), "Old (ver. 3.0)");
    EXPECT_TRUE(H::gGetVersion);
    EXPECT_EQ(B::gBuyHorseStatus, 0);
}
}
