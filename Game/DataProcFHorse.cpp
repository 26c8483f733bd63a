// DataProcF horse messages: buying a horse with coins, claiming a gift
// horse, the gift list, giving a gift to another member and the horse card
// code that adds a gift.
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "Game/BuyHorseF.h"
#include "Game/DataProcF.h"
#include "Game/DataProcFReply.h"
#include "Game/LangF.h"
#include "Game/Messages/HorseMessages.h"
#include "Game/NetF.h"

namespace
{
using namespace dataprocf;
using D = DataProcF;
using B = BuyHorseF;

// The selected gift's id, or false when the selection is not a row.
bool SelectedGift(int64_t& id)
{
    // Gift rows start at 1, so a list without gifts has length 1. The selection is 1 even then,
    // and 1 >= 1 refuses it here.
    if (B::gSelectGift < 1 || B::gSelectGift >= B::gGiftID->Length())
    {
        LogString("Gift request not sent: no gift row is selected");
        return false;
    }
    id = (*B::gGiftID)[B::gSelectGift];
    return true;
}

// A horse added at the end of the stable from the reply's horse at start,
// made current; nothing when the stable is full.
bool AddReplyHorse(int32_t start)
{
    // Tested before the count is raised, so a full stable stays unchanged and the caller learns of
    // it through the result.
    if (H::gUserNoofHorse >= H::gNoofHorse)
        return false;
    // Horses count from 1, so the raised count is also the new horse's number. With 4 horses, n is
    // 5.
    const int32_t n = ++H::gUserNoofHorse;
    // Reads from PubF::gArr, so the reply must still be split there. ReloadCredits restores that
    // array for this reason.
    D::FillNewHorse(PubF::gArr, start, n);
    // The horse is filled in and saved before it becomes the current one, and the list start is
    // worked out last, from the new count and selection.
    H::SaveHorseInfo(n);
    H::ChangeCurHORNo(n);
    H::CalHorseListStartNo();
    return true;
}

void SendBuyHorseRequest(const vx::String& sendCode, const D::Payload& payload)
{
    // Buying, claiming and card codes share this port field, so they use one port once it is
    // chosen. They wait up to 60, longer than the 20 of the gift list and transfer.
    D::Send(sendCode, payload, LangF::gSysIPAddress, D::gBuyHorsePort, LangF::gDefaultBuyHorsePort, 60);
}
}

void DataProcF::BuyHorse()
{
    TakeDeviceID();
    NewCheckKey();
    using Q = messages::BuyHorse::Request;
    Payload payload;
    payload.At(Q::kVersion, PubF::gVersion).At(Q::kLang, PubF::gLang).At(Q::kDevice, PubF::gDeviceID);
    payload.At(Q::kDeviceModel, PubF::Left(PubF::gDevice, 50)).At(Q::kUserId, H::gUserID);
    payload.Check(Q::kCheck).End(Q::kFields);
    LogPayload("BuyHorse Send Data = ", payload.text);
    SendBuyHorseRequest(messages::BuyHorse::kCode, payload);
}

void DataProcF::Result_BuyHorse(const vx::String& lData)
{
    const vx::String status = Status(lData);
    if (Is(status, ""))
    {
        SplitFields();
        // The coins are spent and the horse is the player's only if the
        // reply carries both whole.
        using P = messages::BuyHorse::Reply;
        // Both parts are checked before the first change, so a refused reply leaves coins and
        // stable untouched.
        if (!NumbersAt({P::kCoins}) || !HorseComplete(P::kHorse))
        {
            RefuseReply("B01", "(a purchase without its coins or its horse)");
            return;
        }
        // The stored credits are loaded first and the coins from the reply written over them. The
        // other way round, the load could undo the reply's number.
        ReloadCredits();
        H::gCoin = FieldLong(P::kCoins);
        B::gBuyHorseStatus = 1;
        AddReplyHorse(P::kHorse);
        // Saves after both the coins and the horse are in place, so the stored profile does not
        // hold one without the other.
        SaveProfile(false);
    }
    else if (Is(status, "V"))
    {
        ShowVersion();
        B::gBuyHorseStatus = 0;
    }
    else if (Is(status, "E"))
    {
        SplitFields();
        const vx::String code = FieldText(messages::Refusal::kCode);
        // This refusal carries the player's current coins, so the balance on the device is
        // corrected and saved before the message appears.
        if (Is(code, "2"))
        {
            ReloadCredits();
            H::gCoin = FieldLong(messages::BuyHorse::TooFewCoins::kCoins);
            SaveProfile(false);
            ShowMessage(TxtF::MSG_NoCoin1);
        }
        else
            ShowRefusal(code);
        B::gBuyHorseStatus = 0;
    }
    else if (Is(status, "C"))
    {
        ShowDisconnect(true);
        B::gBuyHorseStatus = 0;
    }
}

void DataProcF::BuyHorseFromGift()
{
    int64_t gift = 0;
    // Without a valid selection nothing is sent and no new check key is made, so a request still
    // waiting for its reply keeps its key.
    if (!SelectedGift(gift))
        return;
    TakeDeviceID();
    NewCheckKey();
    using Q = messages::ClaimGift::Request;
    Payload payload;
    payload.At(Q::kVersion, PubF::gVersion).At(Q::kLang, PubF::gLang).At(Q::kDevice, PubF::gDeviceID);
    // The gift is named by its server id, not by its row in the list.
    payload.At(Q::kDeviceModel, PubF::Left(PubF::gDevice, 50)).At(Q::kUserId, H::gUserID).At(Q::kGift, gift);
    payload.Check(Q::kCheck).End(Q::kFields);
    LogString("BuyHorseF.gGiftID[BuyHorseF.gSelectGift]=" + std::to_string(gift));
    LogPayload("BuyHorse From Gift Send Data = ", payload.text);
    SendBuyHorseRequest(messages::ClaimGift::kCode, payload);
}

void DataProcF::Result_BuyHorseFromGift(const vx::String& lData)
{
    const vx::String status = Status(lData);
    if (Is(status, ""))
    {
        SplitFields();
        using P = messages::ClaimGift::Reply;
        // A gift costs no coins, so only the horse has to be whole here.
        if (!HorseComplete(P::kHorse))
        {
            RefuseReply("B02", "(a gift horse without its horse)");
            return;
        }
        ReloadCredits();
        B::gBuyHorseScreen = 0;
        B::gBuyHorseStatus = 1;
        // gKeyCodeToHorse is reset only if the horse really entered the stable; with a full stable
        // it keeps its value.
        if (AddReplyHorse(P::kHorse))
            B::gKeyCodeToHorse = 0;
        SaveProfile(false);
        B::DeleteRow();
    }
    else if (Is(status, "V"))
    {
        ShowVersion();
        B::gBuyHorseStatus = 0;
    }
    else if (Is(status, "E"))
    {
        SplitFields();
        const vx::String code = FieldText(messages::Refusal::kCode);
        // Codes 3 and 4 share one message, as they do in Result_TransferHorse.
        if (Is(code, "3") || Is(code, "4"))
            ShowMessage(TxtF::MSG_BuyHorseFromGiftError);
        else
            ShowRefusal(code);
    }
    else if (Is(status, "C"))
        ShowDisconnect(true);
}

void DataProcF::getUserGiftHorse()
{
    NewCheckKey();
    using Q = messages::GiftList::Request;
    Payload payload;
    payload.At(Q::kVersion, PubF::gVersion).At(Q::kLang, PubF::gLang).At(Q::kUserId, H::gUserID);
    payload.Check(Q::kCheck).End(Q::kFields);
    // Goes through gOtherPort, the port field TransferHorse uses too, with a timeout of 20.
    Send(messages::GiftList::kCode, payload, LangF::gSysIPAddress, gOtherPort, LangF::gDefaultOtherPort, 20);
}

void DataProcF::Result_getUserGiftHorse(const vx::String& lData)
{
    const vx::String status = Status(lData);
    if (Is(status, ""))
    {
        SplitFields();
        // A negative count is no gift, and no more rows are kept than the
        // list can hold. A gift whose id or horse is no number, or that the
        // reply does not carry, gets no row (a row of nothing would be
        // offered, and taken as gift 0): it stays the server's, listed
        // again with the next fetch.
        using P = messages::GiftList::Reply;
        using Row = messages::GiftList::Row;
        // The count is limited while still 64 bits wide. A count of 5000000000 becomes kMaxGifts,
        // whereas narrowing it first would give an unrelated number.
        const int32_t n = int32_t(std::clamp<int64_t>(FieldLong(P::kCount), 0, kMaxGifts));
        // Whole gifts are collected first, so the arrays can be sized to them. If the second of
        // three gifts is broken, two pairs remain and fill rows 1 and 2 without a gap.
        std::vector<std::pair<int64_t, int32_t>> gifts;
        // The position advances for a skipped gift as well, which keeps the next one aligned.
        for (int32_t r = 1, at = P::kRows; r <= n; ++r, at += Row::kFields)
            if (NumbersAt({at + Row::kGift, at + Row::kHorseNo}))
                gifts.emplace_back(FieldLong(at + Row::kGift), FieldInt(at + Row::kHorseNo));
        if (int32_t(gifts.size()) < n)
            LogString("Gift list reply: " + std::to_string(n - int32_t(gifts.size())) + " of " + std::to_string(n) +
                      " gifts not whole, left out");
        // One element more than there are gifts, because row 0 stays unused. An empty list
        // therefore has length 1.
        auto ids = vx::New<vx::Array<int64_t>>(int32_t(gifts.size()) + 1);
        auto horses = vx::New<vx::Array<int32_t>>(int32_t(gifts.size()) + 1);
        for (size_t k = 0; k < gifts.size(); ++k)
        {
            (*ids)[int32_t(k) + 1] = gifts[k].first;
            (*horses)[int32_t(k) + 1] = gifts[k].second;
        }
        // Both arrays are replaced together, since one row number indexes the id and the horse of
        // the same gift.
        B::gGiftID = ids;
        B::gGiftHHCNo = horses;
        B::gGiftStart = 1;
        // Set even when the list is empty; SelectedGift then refuses the selection before a
        // request is made.
        B::gSelectGift = 1;
        // The next refresh is set 60 minutes ahead. A failed reply leaves the old time and the old
        // list in place.
        B::gGiftRefreshTime = PubF::DateToStr(AddMinutes(DateTime::Now(), 60));
    }
    else if (Is(status, "E"))
    {
        SplitFields();
        ShowRefusal(FieldText(messages::Refusal::kCode));
    }
    else if (Is(status, "C"))
        ShowDisconnect(true);
}

void DataProcF::TransferHorse()
{
    int64_t gift = 0;
    if (!SelectedGift(gift))
        return;
    TakeDeviceID();
    NewCheckKey();
    using Q = messages::TransferGift::Request;
    Payload payload;
    payload.At(Q::kVersion, PubF::gVersion).At(Q::kLang, PubF::gLang).At(Q::kDevice, PubF::gDeviceID);
    payload.At(Q::kDeviceModel, PubF::Left(PubF::gDevice, 50)).At(Q::kUserId, H::gUserID).At(Q::kGift, gift);
    payload.At(Q::kMember, B::gInputTransferMemberID).Check(Q::kCheck).End(Q::kFields);
    // Carries out the steps of Send one by one: frame, port, then connection. A change to Send has
    // to be repeated here.
    const vx::String frame = Frame(messages::TransferGift::kCode, payload);
    LogString("BuyHorseF.gInputTransferMemberID=" + B::gInputTransferMemberID.ToUTF8());
    const int32_t port = ChoosePort(gOtherPort, LangF::gDefaultOtherPort);
    NetF::NetConnect(LangF::gSysIPAddress, port, frame, 20);
}

void DataProcF::Result_TransferHorse(const vx::String& lData)
{
    const vx::String status = Status(lData);
    if (Is(status, ""))
    {
        // The transfer flag is cleared on success and on a refusal, but keeps its value after a
        // "C" reply.
        B::gTransferToFriend = 0;
        B::DeleteRow();
        ShowMessage(TxtF::MSG_TransferHorseSuccess);
    }
    else if (Is(status, "E"))
    {
        SplitFields();
        const vx::String code = FieldText(messages::Refusal::kCode);
        // Here code 2 means the typed member id is unknown, while the same code in Result_BuyHorse
        // reports too few coins. Refusal codes have to be read per message.
        if (Is(code, "2"))
            ShowMessage(TxtF::MSG_MemberIDNotFound);
        else if (Is(code, "3") || Is(code, "4"))
            ShowMessage(TxtF::MSG_BuyHorseFromGiftError);
        else
            ShowRefusal(code);
        B::gTransferToFriend = 0;
    }
    else if (Is(status, "C"))
        ShowDisconnect(true);
}

void DataProcF::KeyCodeToHorse()
{
    TakeDeviceID();
    NewCheckKey();
    using Q = messages::CardCode::Request;
    Payload payload;
    payload.At(Q::kVersion, PubF::gVersion).At(Q::kLang, PubF::gLang).At(Q::kDevice, PubF::gDeviceID);
    payload.At(Q::kDeviceModel, PubF::Left(PubF::gDevice, 50)).At(Q::kUserId, H::gUserID);
    payload.At(Q::kCardCode, B::gInputKeyCode).Check(Q::kCheck).End(Q::kFields);
    // The card code is never logged: the line counts the fields only.
    LogPayload("KeyCode Send Data = ", payload.text);
    SendBuyHorseRequest(messages::CardCode::kCode, payload);
}

void DataProcF::Result_KeyCodeToHorse(const vx::String& lData)
{
    const vx::String status = Status(lData);
    if (Is(status, ""))
    {
        SplitFields();
        using P = messages::CardCode::Reply;
        // The card's gift is a row only with its horse and its id (the
        // server's ids start at 1); otherwise it stays the server's, and
        // the next fetch of the list shows it.
        if (!NumbersAt({P::kHorseNo, P::kGift}) || FieldLong(P::kGift) < 1)
        {
            RefuseReply(messages::CardCode::kCode, "(a card's gift without its horse or its id)");
            return;
        }
        // Read after the check above, so the id is at least 1 and cannot be confused with the 0 of
        // an empty row.
        const int64_t gift = FieldLong(P::kGift);
        LogString("lHHCID=" + std::to_string(gift));
        // A list never fetched counts as one of no rows.
        const int32_t length = std::max(B::gGiftID->Length(), 1);
        // The old length is also the index of the new last row, because row 0 is unused. A list of
        // two gifts has length 3, so the new arrays have length 4 and the gift goes to row 3. A
        // list never fetched puts it in row 1.
        auto ids = vx::New<vx::Array<int64_t>>(length + 1);
        auto horses = vx::New<vx::Array<int32_t>>(length + 1);
        // The extra bounds matter because length is at least 1 even for an array of length 0, and
        // because the horse array is read with the same index as the ids.
        for (int32_t r = 1; r < length && r < B::gGiftID->Length() && r < B::gGiftHHCNo->Length(); ++r)
        {
            (*ids)[r] = (*B::gGiftID)[r];
            (*horses)[r] = (*B::gGiftHHCNo)[r];
        }
        (*ids)[length] = gift;
        (*horses)[length] = FieldInt(P::kHorseNo);
        // The arrays are put in place only once they are complete. The refresh time is not
        // changed, so the next full fetch comes when it was already due.
        B::gGiftID = ids;
        B::gGiftHHCNo = horses;
        B::gGiftStart = 1;
        // The selection returns to the first row, although the new gift stands in the last one.
        B::gSelectGift = 1;
    }
    else if (Is(status, "V"))
    {
        ShowVersion();
        B::gBuyHorseStatus = 0;
    }
    else if (Is(status, "E"))
    {
        SplitFields();
        const vx::String code = FieldText(messages::Refusal::kCode);
        // Codes 2 and 3 tell an unknown card code from a used one; the rest go to the shared
        // refusal handling.
        if (Is(code, "2"))
            ShowMessage(TxtF::MSG_KeyCodeNotFound);
        else if (Is(code, "3"))
            ShowMessage(TxtF::MSG_KeyCodeUsed);
        else
            ShowRefusal(code);
    }
    else if (Is(status, "C"))
        ShowDisconnect(true);
}
