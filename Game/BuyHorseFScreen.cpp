// The buy-horse screen: the buy button (a horse from the server once its
// press has shown, refused without coins or room, with the way to earn
// coins while one is open), the gift page (ten gifts a page, fetched again
// once its refresh time has passed, a word when there are none, a gift
// taken or handed to a friend after a question), the card-code panel (sent
// only when what was typed can be right; the gift it brings is shown there
// and taken from there), the transfer panel, and the horse just received
// with its confirm button.
#include <string>

#include "Game/BuyHorseF.h"
#include "Game/ComHorseF.h"
#include "Game/DataProcF.h"
#include "Game/HorseInfoF.h"
#include "Game/MsgBoxF.h"
#include "Game/PubF.h"
#include "Game/RunV.h"
#include "Game/ScreenKit.h"
#include "Game/TxtF.h"

using VexelEngine::Color;

namespace
{
using ScreenKit::kWhite;
using ScreenKit::kGold;
constexpr int32_t kMaxHorses = 50;
constexpr int32_t kGiftTop = 70, kGiftPitch = 42;

// The gift page's words while it has no gift to show.
const char* const kNoGifts[] = {"No gift horses yet.", "暫時沒有禮物馬匹。", "ギフトの馬はまだありません。",
                                "暂时没有礼物马匹。"};
const char* const kCardHint[] = {"A horse card's code (CARD CODE) brings one here.",
                                 "輸入馬匹卡號碼（CARD CODE）即可獲得。",
                                 "ホースカードのコード（CARD CODE）を入力すると届きます。",
                                 "输入马匹卡号码（CARD CODE）即可获得。"};

int32_t GiftCount() { return BuyHorseF::gGiftID ? BuyHorseF::gGiftID->Length() - 1 : 0; }

// Whether the selection is one of the list's rows: a list that came back
// empty still names row 1 as chosen.
bool GiftChosen() { return BuyHorseF::gSelectGift >= 1 && BuyHorseF::gSelectGift <= GiftCount(); }

// A row's horse, by its number in the computer horse table, in the
// player's language.
vx::String GiftHorseName(int32_t lRow)
{
    const auto& horses = BuyHorseF::gGiftHHCNo;
    if (!horses || lRow < 1 || lRow >= horses->Length())
        return "";
    return ScreenKit::TableText(ComHorseF::getHorseValue((*horses)[lRow], PubF::gHorseArrID));
}

// The way to coins while one of the registration rewards is still open.
bool CoinsOffered() { return HorseInfoF::gUserRegInfoCoin > 0 || HorseInfoF::gUserRegFBCoin > 0; }

void Ask(const vx::String& question)
{
    (*MsgBoxF::gMessage)[1] = question;
    for (int32_t i = 2; i < MsgBoxF::gMessage->Length(); ++i)
        (*MsgBoxF::gMessage)[i] = "";
    MsgBoxF::gMessagePeople = 1;
    MsgBoxF::gMessageMode = 2;
}

// A question about the selected gift: its horse's name in parentheses,
// then the question, which starts where the name ends.
void AskAboutGift(const vx::String& lQuestion)
{
    Ask(vx::String("(") + GiftHorseName(BuyHorseF::gSelectGift) + ")" + lQuestion);
}
}  // namespace

bool BuyHorseF::TransferIDValid(const vx::String& lMemberID)
{
    const int32_t length = PubF::Len(lMemberID);
    if (length == 0 || length > 20 || !PubF::CheckMemberID(lMemberID) ||
        !(PubF::Mid(lMemberID, 6, 1) == vx::String(".")))
        return false;
    double number = 0;
    return PubF::TryVal(PubF::Mid(lMemberID, 7, length - 6), number) && number != 0;
}

bool BuyHorseF::KeyCodeValid(const vx::String& lKeyCode)
{
    const int32_t length = PubF::Len(lKeyCode);
    return length >= 1 && length <= 12 && PubF::CheckKeyCode(lKeyCode);
}

void BuyHorseF::Start()
{
    ScreenKit::StartScreen(1);
    // A horse bought on an earlier visit was shown then: left by the back
    // button, its page is not shown again as if just bought.
    gBuyHorseStatus = 0;
    gBuyHorseScreen = 0;
    gTransferToFriend = 0;
    gKeyCodeToHorse = 0;
    TexBackdrop = ScreenKit::Picture("SC_backdrop");
    TexBoard = ScreenKit::Picture("BH_board");
    TexBuy = ScreenKit::Picture("BH_btn_buy");
    TexGifts = ScreenKit::Picture("BH_btn_gift");
    TexTransfer = ScreenKit::Picture("BH_btn_give");
    TexCard = ScreenKit::Picture("BH_btn_card");
    TexPanel = ScreenKit::Picture("BH_panel");
    TexSend = ScreenKit::Picture("BH_btn_send");
    TexClose = ScreenKit::Picture("BH_btn_close");
    TexOK = ScreenKit::Picture("BH_btn_ok");
    TexTake = ScreenKit::Picture("BH_btn_take");
    TexRow = ScreenKit::Picture("BH_gift_row");
    TexRowLight = ScreenKit::Picture("BH_gift_row_light");
    TexLight = ScreenKit::Picture("BH_btn_buy_light");
    TexPrev = ScreenKit::Picture("RL_btn_prev");
    TexNext = ScreenKit::Picture("RL_btn_next");
    Init_Button();
}

void BuyHorseF::Init_Button()
{
    // The list bar's back face, in the column's top slot.
    ButBack = PubF::ARect(866, 13, 90, 54);
    ButBuy = PubF::ARect(80, 110, 320, 100);
    ButGiftPage = PubF::ARect(460, 110, 320, 100);
    ButCard = PubF::ARect(460, 240, 320, 70);
    ButCardOnGifts = PubF::ARect(270, 270, 320, 70);
    ButTransfer = PubF::ARect(440, 508, 180, 52);
    ButSend = PubF::ARect(240, 470, 160, 52);
    ButClose = PubF::ARect(460, 470, 160, 52);
    ButOK = PubF::ARect(400, 420, 160, 60);
    ButHorseFromGift = PubF::ARect(640, 508, 180, 52);
    ButGiftPrev = PubF::ARect(40, 512, 80, 44);
    ButGiftNext = PubF::ARect(250, 512, 80, 44);
    for (int32_t i = 0; i < kGiftRows; ++i)
        ButGift[i] = PubF::ARect(40, kGiftTop + i * kGiftPitch, 780, 38);
}

void BuyHorseF::Update() { ScreenKit::AdvanceClock(); }

void BuyHorseF::OnGUI()
{
    if (ScreenKit::ScreenSizeChanged(lLayoutSize))
        Init_Button();
    const bool input = ScreenKit::BeginGUI();
    ScreenKit::LinkToStoreWhenOutdated();
    PubF::DrawSimpleTexture(TexBackdrop, 0, 0);
    PubF::DrawSimpleTexture(TexBoard, 20, 12);
    if (gBuyHorseStatus == 1)
        Draw_NewHorse();
    else if (gBuyHorseScreen == 1)
        Draw_GiftPage();
    else
        Draw_MainPage();
    if (gBuyHorseStatus != 1 && (gTransferToFriend == 1 || gKeyCodeToHorse == 1))
        Draw_Panel();
    HorseInfoF::DrawLogoBar();
    HorseInfoF::DrawButtonBar();
    HorseInfoF::Draw_Credits();
    // The buy press has shown: only now is the horse asked for.
    if (lBuyPressed && !(lSHKBuy > 0))
    {
        lBuyPressed = false;
        if (HorseInfoF::gCoin <= 0)
        {
            MsgBoxF::ShowInfo(TxtF::MSG_NoCoin1);
            if (CoinsOffered())
                (*MsgBoxF::gMessage)[2] = TxtF::MSG_GetFreeDiamonds;
        }
        else if (HorseInfoF::gUserNoofHorse >= kMaxHorses)
            MsgBoxF::ShowInfo(TxtF::MSG_NoSpace);
        else if (gBuyHorseStatus == 0)
            ScreenKit::StartRequest("B01");
    }
    // The card code's answer: a list that grew while its request ran holds
    // the card's gift as its last row.
    if (lCardAsked && !DataProcF::gShowConnectBar)
    {
        lCardAsked = false;
        if (gGiftID != lCardListBefore && GiftCount() >= 1)
            lCardGift = GiftCount();
        lCardListBefore = nullptr;
    }
    // A question answered: the box is down again.
    if (MsgBoxF::gMessageMode == 0 && (lAskGift || lAskTransfer))
    {
        const bool yes = MsgBoxF::gMessageResult == 1;
        if (lAskGift && yes)
            ScreenKit::StartRequest("B02");
        if (lAskTransfer && yes)
            ScreenKit::StartRequest("U05");
        lAskGift = lAskTransfer = false;
    }
    if (input)
    {
        ScreenKit::PressPosition();
        MouseUp();
    }
    ScreenKit::EndGUI();
}

void BuyHorseF::Draw_MainPage()
{
    const Color base = PubF::gDefaultColor;
    const bool full = HorseInfoF::gUserNoofHorse >= kMaxHorses;
    PubF::DrawSimpleTexture(TexBuy, 80, 110);
    if (lSHKBuy > 0)
    {
        PubF::DrawSimpleTexture(TexLight, 80, 110);
        lSHKBuy -= RunV::gTimeElapsed;
    }
    if (HorseInfoF::gCoin <= 0)
    {
        PubF::DrawTextWrap(TxtF::MSG_NoCoin1, 80, 212, 320, 24, TxtF::gFont_1_1, kGold, base, 1);
        if (CoinsOffered())
            PubF::DrawTextWrap(TxtF::MSG_GetFreeDiamonds, 80, 238, 320, 60, TxtF::gFont_1_1, kWhite, base, 1);
    }
    else if (full)
        PubF::DrawTextWrap(TxtF::MSG_NoSpace, 80, 212, 320, 24, TxtF::gFont_1_1, kGold, base, 1);
    PubF::DrawSimpleTexture(TexGifts, 460, 110);
    PubF::DrawSimpleTexture(TexCard, 460, 240);
}

void BuyHorseF::Draw_Panel()
{
    const Color base = PubF::gDefaultColor;
    PubF::DrawSimpleTexture(TexPanel, 200, 330);
    const bool transfer = gTransferToFriend == 1;
    PubF::DrawText(transfer ? TxtF::TXT_FriendLoginID : TxtF::TXT_KeyCode, 230, 345, 500, 36, TxtF::gFont_1_1, kGold,
                   base, 3);
    if (!transfer && lCardGift > 0)
    {
        // The card's gift, to be taken from here.
        PubF::DrawText(GiftHorseName(lCardGift), 230, 390, 500, 54, TxtF::gFont_14_14, kGold, base, 4);
        PubF::DrawSimpleTexture(TexTake, 230, 470);
    }
    else
    {
        vx::String& typed = transfer ? gInputTransferMemberID : gInputKeyCode;
        typed = PubF::InputText(typed, 230, 395, 500, 44, TxtF::gFont_1_1, kWhite, base, 3);
        PubF::DrawSimpleTexture(TexSend, 240, 470);
    }
    PubF::DrawSimpleTexture(TexClose, 460, 470);
}

void BuyHorseF::Draw_GiftPage()
{
    const Color base = PubF::gDefaultColor;
    // The list is fetched again once its refresh time has passed. A fetch
    // that failed leaves the time of its asking (a list that came sets the
    // next refresh time): it is not asked for again, a second later and
    // over and over with its error box, while the page stays open, so the
    // box can be closed and the page left.
    const bool failed = PubF::Len(lGiftAskedAt) > 0 && gGiftRefreshTime == lGiftAskedAt;
    if (!DataProcF::gShowConnectBar && !failed &&
        (PubF::Len(gGiftRefreshTime) == 0 || gGiftRefreshTime.ToUTF8() < PubF::DateToStr(DateTime::Now()).ToUTF8()))
    {
        gGiftRefreshTime = PubF::DateToStr(DateTime::Now());
        lGiftAskedAt = gGiftRefreshTime;
        ScreenKit::StartRequest("U04");
    }
    for (int32_t i = 0; i < kGiftRows; ++i)
    {
        const int32_t row = gGiftStart + i;
        if (row > GiftCount())
            break;
        const int32_t top = kGiftTop + i * kGiftPitch;
        PubF::DrawSimpleTexture(row == gSelectGift ? TexRowLight : TexRow, 40, top);
        PubF::DrawText(GiftHorseName(row), 60, top, 700, 38, TxtF::gFont_1_1, kWhite, base, 3);
    }
    // No gift to show (and none on its way): say so, and how one comes.
    if (GiftCount() < 1 && !DataProcF::gShowConnectBar)
    {
        PubF::DrawText(ScreenKit::InLanguage(kNoGifts), 40, 150, 780, 50, TxtF::gFont_14_14, kWhite, base, 4);
        PubF::DrawText(ScreenKit::InLanguage(kCardHint), 40, 210, 780, 44, TxtF::gFont_1_1, kGold, base, 4);
        if (gKeyCodeToHorse != 1)
            PubF::DrawSimpleTexture(TexCard, 270, 270);
    }
    if (gGiftStart > kGiftRows)
        PubF::DrawSimpleTexture(TexPrev, 40, 512);
    if (gGiftStart + kGiftRows <= GiftCount())
        PubF::DrawSimpleTexture(TexNext, 250, 512);
    if (GiftChosen())
    {
        PubF::DrawSimpleTexture(TexTransfer, 440, 508);
        PubF::DrawSimpleTexture(TexTake, 640, 508);
    }
}

void BuyHorseF::Draw_NewHorse()
{
    const Color base = PubF::gDefaultColor;
    const int32_t slot = HorseInfoF::gUserNoofHorse;
    if (slot >= 1 && slot < HorseInfoF::HorseSlots())
    {
        using H = HorseInfoF;
        PubF::DrawName((*H::gHORName)[slot], 80, 150, 800, 80, 4, kGold, base, 4);
        // What the stable will show of it: sex, age and distance range.
        const vx::String sex = (*H::gHORSex)[slot] == vx::String("F") ? TxtF::TXT_SexF : TxtF::TXT_SexM;
        const vx::String lines[][2] = {
            {TxtF::TXT_Sex, sex},
            {TxtF::TXT_Age, PubF::CStr((*H::gHORAge)[slot])},
            {TxtF::TXT_Distance, PubF::CStr((*H::gHORMinDistance)[slot]) + TxtF::TXT_Meter + " - " +
                                     PubF::CStr((*H::gHORMaxDistance)[slot]) + TxtF::TXT_Meter},
        };
        for (int32_t k = 0; k < 3; ++k)
        {
            PubF::DrawText(lines[k][0], 220, 250 + 40 * k, 240, 36, TxtF::gFont_1_1, kGold, base, 5);
            PubF::DrawText(lines[k][1], 480, 250 + 40 * k, 300, 36, TxtF::gFont_1_1, kWhite, base, 3);
        }
    }
    PubF::DrawSimpleTexture(TexOK, 400, 420);
}

void BuyHorseF::MouseUp()
{
    const VexelEngine::Vector2 at = ScreenKit::PointerPosition();
    if (!ScreenKit::Released())
        return;
    const float elapsed = RunV::gTimeElapsed;
    const auto up = [&](const VexelEngine::Rect& rect, const char* name) {
        return PubF::isButtonUp(rect, at.x, at.y, vx::String(name), elapsed);
    };
    const bool panel = gBuyHorseStatus != 1 && (gTransferToFriend == 1 || gKeyCodeToHorse == 1);
    const auto closePanel = [this] {
        gTransferToFriend = gKeyCodeToHorse = 0;
        lCardGift = 0;
    };
    // Back closes what is open over the page first, then the gift page,
    // then leaves.
    if (up(ButBack, "ButBack"))
    {
        ScreenKit::ButtonSound();
        if (panel)
            return closePanel();
        if (gBuyHorseStatus != 1 && gBuyHorseScreen == 1)
        {
            gBuyHorseScreen = 0;
            return;
        }
        return ScreenKit::GoTo("HorseInfo");
    }
    if (gBuyHorseStatus == 1)
    {
        if (up(ButOK, "ButOK"))
        {
            ScreenKit::ButtonSound();
            gBuyHorseStatus = 0;
        }
        return;
    }
    if (panel)
    {
        if (up(ButClose, "ButClose"))
        {
            ScreenKit::ButtonSound();
            closePanel();
        }
        else if (gKeyCodeToHorse == 1 && lCardGift > 0)
        {
            if (up(ButSend, "ButTakeCardGift"))
            {
                ScreenKit::ButtonSound();
                if (HorseInfoF::gUserNoofHorse >= kMaxHorses)
                    return MsgBoxF::ShowInfo(TxtF::MSG_NoSpace);
                gSelectGift = lCardGift;
                lAskGift = true;
                AskAboutGift(TxtF::MSG_BuyHorseFromGift);
            }
        }
        else if (up(ButSend, "ButSend"))
        {
            ScreenKit::ButtonSound();
            if (gTransferToFriend == 1)
            {
                if (TransferIDValid(gInputTransferMemberID))
                {
                    lAskTransfer = true;
                    AskAboutGift(TxtF::MSG_TransferHorse);
                }
                else
                    MsgBoxF::ShowInfo(TxtF::MSG_MemberIDNotFound);
            }
            else if (KeyCodeValid(gInputKeyCode))
            {
                lCardAsked = true;
                lCardListBefore = gGiftID;
                ScreenKit::StartRequest("B03");
            }
            else
                MsgBoxF::ShowInfo(TxtF::MSG_KeyCodeNotFound);
        }
        return;
    }
    if (gBuyHorseScreen == 1)
    {
        if (GiftChosen() && up(ButHorseFromGift, "ButHorseFromGift"))
        {
            ScreenKit::ButtonSound();
            if (HorseInfoF::gUserNoofHorse >= kMaxHorses)
                return MsgBoxF::ShowInfo(TxtF::MSG_NoSpace);
            lAskGift = true;
            return AskAboutGift(TxtF::MSG_BuyHorseFromGift);
        }
        if (GiftChosen() && up(ButTransfer, "ButTransfer"))
        {
            ScreenKit::ButtonSound();
            OpenTransferPanel();
            return;
        }
        if (GiftCount() < 1 && !DataProcF::gShowConnectBar && up(ButCardOnGifts, "ButCard"))
        {
            ScreenKit::ButtonSound();
            OpenCardPanel();
            return;
        }
        if (up(ButGiftPrev, "ButPrev") && gGiftStart > kGiftRows)
            gGiftStart -= kGiftRows;
        else if (up(ButGiftNext, "ButNext") && gGiftStart + kGiftRows <= GiftCount())
            gGiftStart += kGiftRows;
        for (int32_t i = 0; i < kGiftRows; ++i)
            if (gGiftStart + i <= GiftCount() && up(ButGift[i], ("ButGift" + std::to_string(gGiftStart + i)).c_str()))
                gSelectGift = gGiftStart + i;
        return;
    }
    if (up(ButBuy, "ButBuy"))
    {
        ScreenKit::ButtonSound();
        lSHKBuy = 100;
        lBuyPressed = true;
    }
    else if (up(ButGiftPage, "ButGiftPage"))
    {
        ScreenKit::ButtonSound();
        gBuyHorseScreen = 1;
        lGiftAskedAt = "";
    }
    else if (up(ButCard, "ButCard"))
    {
        ScreenKit::ButtonSound();
        OpenCardPanel();
    }
}

// A panel opens on an empty field: what was typed the last time it was
// open was sent or given up, and the next typing must not join it.
void BuyHorseF::OpenCardPanel()
{
    gKeyCodeToHorse = 1;
    gInputKeyCode = "";
    lCardGift = 0;
}

void BuyHorseF::OpenTransferPanel()
{
    gTransferToFriend = 1;
    gInputTransferMemberID = "";
}
