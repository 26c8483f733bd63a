// The buy-horse screen: the buy button (a horse from the server once its
// press has shown, refused without coins or room), the gift page (ten gifts
// a page, fetched again once its refresh time has passed, a gift taken
// after a question), the transfer and card-code panels (sent only when what
// was typed can be right), and the horse just bought with its confirm
// button.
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

int32_t GiftCount() { return BuyHorseF::gGiftID ? BuyHorseF::gGiftID->Length() - 1 : 0; }

// Whether the selection is one of the list's rows: a list that came back
// empty still names row 1 as chosen.
bool GiftChosen() { return BuyHorseF::gSelectGift >= 1 && BuyHorseF::gSelectGift <= GiftCount(); }

void Ask(const vx::String& question)
{
    (*MsgBoxF::gMessage)[1] = question;
    for (int32_t i = 2; i < MsgBoxF::gMessage->Length(); ++i)
        (*MsgBoxF::gMessage)[i] = "";
    MsgBoxF::gMessagePeople = 1;
    MsgBoxF::gMessageMode = 2;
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
    TexBack = ScreenKit::Picture("SC_btn_back");
    TexBuy = ScreenKit::Picture("BH_btn_buy");
    TexGifts = ScreenKit::Picture("BH_btn_gift");
    TexTransfer = ScreenKit::Picture("BH_btn_transfer");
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
    ButBack = PubF::ARect(860, 20, 96, 60);
    ButBuy = PubF::ARect(80, 110, 320, 100);
    ButGiftPage = PubF::ARect(460, 110, 320, 100);
    ButTransfer = PubF::ARect(80, 240, 320, 70);
    ButCard = PubF::ARect(460, 240, 320, 70);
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
    HorseInfoF::DrawLogoBar();
    HorseInfoF::DrawButtonBar();
    PubF::DrawSimpleTexture(TexBack, 860, 20);
    HorseInfoF::Draw_Credits();
    // The buy press has shown: only now is the horse asked for.
    if (lBuyPressed && !(lSHKBuy > 0))
    {
        lBuyPressed = false;
        if (HorseInfoF::gCoin <= 0)
            MsgBoxF::ShowInfo(TxtF::MSG_NoCoin1);
        else if (HorseInfoF::gUserNoofHorse >= kMaxHorses)
            MsgBoxF::ShowInfo(TxtF::MSG_NoSpace);
        else if (gBuyHorseStatus == 0)
            ScreenKit::StartRequest("B01");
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
    if (HorseInfoF::gCoin <= 0 || full)
        PubF::DrawTextWrap(HorseInfoF::gCoin <= 0 ? TxtF::MSG_NoCoin1 : TxtF::MSG_NoSpace, 80, 212, 320, 24,
                           TxtF::gFont_1_1, kGold, base, 1);
    PubF::DrawSimpleTexture(TexGifts, 460, 110);
    PubF::DrawSimpleTexture(TexTransfer, 80, 240);
    PubF::DrawSimpleTexture(TexCard, 460, 240);
    if (gTransferToFriend == 1 || gKeyCodeToHorse == 1)
        Draw_Panel();
}

void BuyHorseF::Draw_Panel()
{
    const Color base = PubF::gDefaultColor;
    PubF::DrawSimpleTexture(TexPanel, 200, 330);
    vx::String& typed = gTransferToFriend == 1 ? gInputTransferMemberID : gInputKeyCode;
    PubF::DrawText(gTransferToFriend == 1 ? TxtF::TXT_FriendLoginID : TxtF::TXT_KeyCode, 230, 345, 500, 36,
                   TxtF::gFont_1_1, kGold, base, 3);
    typed = PubF::InputText(typed, 230, 395, 500, 44, TxtF::gFont_1_1, kWhite, base, 3);
    PubF::DrawSimpleTexture(TexSend, 240, 470);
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
        const vx::String name = ComHorseF::getHorseValue((*gGiftHHCNo)[row], PubF::gHorseArrID);
        PubF::DrawText(ScreenKit::TableText(name), 60, top, 700, 38,
                       TxtF::gFont_1_1, kWhite, base, 3);
    }
    PubF::DrawSimpleTexture(TexPrev, 40, 512);
    PubF::DrawSimpleTexture(TexNext, 250, 512);
    if (GiftChosen())
        PubF::DrawSimpleTexture(TexTake, 640, 508);
}

void BuyHorseF::Draw_NewHorse()
{
    const Color base = PubF::gDefaultColor;
    const int32_t slot = HorseInfoF::gUserNoofHorse;
    if (slot >= 1 && slot < HorseInfoF::HorseSlots())
        PubF::DrawName((*HorseInfoF::gHORName)[slot], 80, 260, 800, 80, 4, kGold, base, 4);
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
    if (up(ButBack, "ButBack"))
    {
        if (gBuyHorseScreen == 1)
        {
            ScreenKit::ButtonSound();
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
    if (gBuyHorseScreen == 1)
    {
        if (GiftChosen() && up(ButHorseFromGift, "ButHorseFromGift"))
        {
            ScreenKit::ButtonSound();
            if (HorseInfoF::gUserNoofHorse >= kMaxHorses)
                return MsgBoxF::ShowInfo(TxtF::MSG_NoSpace);
            lAskGift = true;
            return Ask(TxtF::MSG_BuyHorseFromGift);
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
    if (gTransferToFriend == 1 || gKeyCodeToHorse == 1)
    {
        if (up(ButClose, "ButClose"))
        {
            ScreenKit::ButtonSound();
            gTransferToFriend = gKeyCodeToHorse = 0;
        }
        else if (up(ButSend, "ButSend"))
        {
            ScreenKit::ButtonSound();
            if (gTransferToFriend == 1)
            {
                if (TransferIDValid(gInputTransferMemberID))
                {
                    lAskTransfer = true;
                    Ask(TxtF::MSG_TransferHorse);
                }
            }
            else if (KeyCodeValid(gInputKeyCode))
                ScreenKit::StartRequest("B03");
            else
                MsgBoxF::ShowInfo(TxtF::MSG_KeyCodeNotFound);
        }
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
    else if (up(ButTransfer, "ButTransfer"))
    {
        ScreenKit::ButtonSound();
        gTransferToFriend = 1;
    }
    else if (up(ButCard, "ButCard"))
    {
        ScreenKit::ButtonSound();
        gKeyCodeToHorse = 1;
    }
}
