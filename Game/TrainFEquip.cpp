// HorseInfoF's gear purchases: the price of the next level of each of the
// current horse's four gear items, and buying that level with credits.
#include "Game/HorseInfoF.h"
#include "Game/MsgBoxF.h"
#include "Game/PubF.h"
#include "Game/TxtF.h"

namespace
{
using H = HorseInfoF;

// The level owned and the highest level allowed of gear item 1 to 4 (A to D).
struct GearFields
{
    // References to the class-level columns, not copies, so the increment in BuyItem reaches the
    // horse's own level.
    vx::Ref<vx::Array<int32_t>> owned, ceiling;
};

// When this returns false, gear stays unfilled and its two references must not be followed.
bool GearOf(int32_t lItemNo, GearFields& gear)
{
    switch (lItemNo)
    {
        case 1: gear = {H::gHORHA, H::gHORItemALevel}; return true;
        case 2: gear = {H::gHORHB, H::gHORItemBLevel}; return true;
        case 3: gear = {H::gHORHC, H::gHORItemCLevel}; return true;
        case 4: gear = {H::gHORHD, H::gHORItemDLevel}; return true;
        default: return false;
    }
}

// Slot 0 does not count as a horse here, so nothing can be bought for it.
bool CurrentHorse() { return H::gCurHORNo >= 1 && H::gCurHORNo < H::HorseSlots(); }

void GearMessage(const vx::String& text, int32_t people)
{
    (*MsgBoxF::gMessage)[1] = text;
    MsgBoxF::gMessageMode = 1;
    MsgBoxF::gMessagePeople = people;
}
}

vx::String HorseInfoF::getItemCredits(int32_t lItemNo)
{
    GearFields gear;
    // Stays 0, which gives "-", without a valid horse or item or once the ceiling is reached. With
    // level 2 owned and a ceiling of 4, next is 3 and the price "10".
    int32_t next = 0;
    if (CurrentHorse() && GearOf(lItemNo, gear))
    {
        const int32_t owned = (*gear.owned)[gCurHORNo];
        if (owned < (*gear.ceiling)[gCurHORNo])
            next = owned + 1;
    }
    switch (next)
    {
        case 1: return "2";
        case 2: return "5";
        case 3: return "10";
        case 4: return "15";
        case 5: return "20";
        default: return "-";
    }
}

void HorseInfoF::BuyItem(int32_t lItemNo)
{
    GearFields gear;
    if (!CurrentHorse() || !GearOf(lItemNo, gear))
        return;
    const int32_t cur = gCurHORNo;
    // Must be read before the level goes up; afterwards getItemCredits would quote the level after
    // the one bought.
    const vx::String price = getItemCredits(lItemNo);
    if (price == vx::String("-"))
    {
        // A ceiling of 5 is the highest priced level; a lower one is this horse's own limit and
        // gets the other message.
        GearMessage((*gear.ceiling)[cur] == 5 ? TxtF::MSG_ItemIsTop : TxtF::MSG_NotUpgradeItem, 2);
        return;
    }
    const int64_t cost = int64_t(PubF::Val(price));
    getUserCredits();
    // A balance equal to the price is enough.
    if (cost > gCredits)
    {
        GearMessage(TxtF::MSG_NoCredit, 1);
        return;
    }
    (*gear.owned)[cur] += 1;
    // The saves follow the increment, so the horse is stored with its new level.
    SaveHorseInfo(cur);
    ReduceCredit(cost);
    SaveUserInfo();
    ReEncodeData();
    SaveSecurityInfo();
    SaveSystemInfo();
    DataSave();
}
