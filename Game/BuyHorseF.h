// BuyHorseF: the buy-horse screen's class-level state that the server
// replies fill: the gift list (gift ids and the computer-table horse of
// each, slot 0 never a row), its page and selection and refresh time, the
// purchase state and the transfer and card-code panels with what the
// player typed; the removal of the selected gift; and the buy-horse screen
// (BuyHorseFScreen.cpp): buying, the gift page with its transfer panel, the
// card-code panel, and the horse just bought.
#pragma once

#include <cstdint>

#include "Platform/ScriptRuntime/ScriptArray.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptAPI/VexelEngine/Behaviour.h"
#include "Game/ScreenKit.h"
#include "ScriptAPI/VexelEngine/Rect.h"

class BuyHorseF : public VexelEngine::MonoBehaviour
{
    VX_SCRIPT_CLASS(BuyHorseF, VexelEngine::MonoBehaviour)

    // --- The screen ---------------------------------------------------------
    void Start();
    void Init_Button();
    void Update();
    void OnGUI();
    void Draw_MainPage();
    void Draw_GiftPage();
    void Draw_Panel();
    void Draw_NewHorse();
    void MouseUp();
    // The card-code and transfer panels, opened on an empty field.
    void OpenCardPanel();
    void OpenTransferPanel();
    // What the transfer and card-code panels send: a member id of at most
    // 20 letters, digits or points with a point as its sixth character and
    // a number other than 0 after it; a card code of 1 to 12 letters or
    // digits.
    static bool TransferIDValid(const vx::String& lMemberID);
    static bool KeyCodeValid(const vx::String& lKeyCode);
    static constexpr int32_t kGiftRows = 10;

    // The screen size the buttons were laid out for (a window can change it).
    ScreenKit::LayoutSize lLayoutSize;
    float lSHKBuy = 0;
    bool lBuyPressed = false;
    bool lAskGift = false;
    bool lAskTransfer = false;
    // The refresh time the gift page set when it last asked for the list;
    // while the time is still that one the fetch did not come through, and
    // the page does not ask again until it is opened again.
    vx::String lGiftAskedAt = "";
    // The card code on its way (and the gift list it may add to), and the
    // row of the gift a card brought, which its panel offers to take (0:
    // none yet).
    bool lCardAsked = false;
    vx::Ref<vx::Array<int64_t>> lCardListBefore;
    int32_t lCardGift = 0;
    VexelEngine::Rect ButBack, ButBuy, ButGiftPage, ButTransfer, ButCard, ButCardOnGifts, ButSend, ButClose, ButOK,
        ButHorseFromGift, ButGiftPrev, ButGiftNext;
    VexelEngine::Rect ButGift[kGiftRows];
    vx::Ref<vx::ScriptObject> TexBackdrop, TexBoard, TexBuy, TexGifts, TexTransfer, TexCard, TexPanel, TexSend,
        TexClose, TexOK, TexTake, TexRow, TexRowLight, TexLight, TexPrev, TexNext;

    // The class initialiser: every field to its initial value (tests run it
    // again for a clean state).
    static void ClassInit();

    // Removes the selected row from the gift list: later rows move up, both
    // arrays shrink by one; a selection past the last row becomes the last
    // row (0 when none is left), and the page start then moves back a page
    // when it lies beyond it. A selection that is not a row removes nothing.
    static void DeleteRow();

    static inline vx::Ref<vx::Array<int64_t>> gGiftID;
    static inline vx::Ref<vx::Array<int32_t>> gGiftHHCNo;
    static inline int32_t gSelectGift = 0;
    static inline int32_t gGiftStart = 1;
    static inline vx::String gGiftRefreshTime = "";
    // 0 the main page, 1 the gift page.
    static inline int32_t gBuyHorseScreen = 0;
    // 0 the buy page; 1 a horse has just been bought or received.
    static inline int32_t gBuyHorseStatus = 0;
    static inline int32_t gTransferToFriend = 0;
    static inline vx::String gInputTransferMemberID = "";
    static inline int32_t gKeyCodeToHorse = 0;
    static inline vx::String gInputKeyCode = "";
};
