// BuyHorseF's gift list removal, class initialiser and script registration.
#include "Game/BuyHorseF.h"

void BuyHorseF::ClassInit()
{
    gGiftID = vx::New<vx::Array<int64_t>>(0);
    gGiftHHCNo = vx::New<vx::Array<int32_t>>(0);
    gSelectGift = 0;
    gGiftStart = 1;
    gGiftRefreshTime = "";
    gBuyHorseScreen = 0;
    gBuyHorseStatus = 0;
    gTransferToFriend = 0;
    gInputTransferMemberID = "";
    gKeyCodeToHorse = 0;
    gInputKeyCode = "";
}

void BuyHorseF::DeleteRow()
{
    const int32_t length = gGiftID->Length();
    // Rows are 1 to length - 1; the parallel arrays have one length.
    if (gSelectGift < 1 || gSelectGift >= length || gGiftHHCNo->Length() != length)
        return;
    auto ids = vx::New<vx::Array<int64_t>>(length - 1);
    auto horses = vx::New<vx::Array<int32_t>>(length - 1);
    for (int32_t from = 0, to = 0; from < length; ++from)
    {
        if (from == gSelectGift)
            continue;
        (*ids)[to] = (*gGiftID)[from];
        (*horses)[to] = (*gGiftHHCNo)[from];
        ++to;
    }
    gGiftID = ids;
    gGiftHHCNo = horses;
    const int32_t last = length - 2;
    if (gSelectGift > last)
    {
        gSelectGift = last;
        if (gGiftStart > 1 && gGiftStart > gSelectGift)
            gGiftStart -= 10;
    }
}

namespace
{
const bool kBuyHorseFClassInitialised = (BuyHorseF::ClassInit(), true);
}

VX_REGISTER_CLASS(BuyHorseF, "", "Assembly-CSharp.dll")
{
    (void)kBuyHorseFClassInitialised;
    VX_METHOD(DeleteRow);
    VX_METHOD(Start);
    VX_METHOD(Update);
    VX_METHOD(OnGUI);
    VX_METHOD(TransferIDValid);
    VX_METHOD(KeyCodeValid);
    VX_FIELD(gGiftID);
    VX_FIELD(gGiftHHCNo);
    VX_FIELD(gSelectGift);
    VX_FIELD(gGiftStart);
    VX_FIELD(gGiftRefreshTime);
    VX_FIELD(gBuyHorseScreen);
    VX_FIELD(gBuyHorseStatus);
    VX_FIELD(gTransferToFriend);
    VX_FIELD(gInputTransferMemberID);
    VX_FIELD(gKeyCodeToHorse);
    VX_FIELD(gInputKeyCode);
}
