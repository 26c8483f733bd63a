// BuyHorseF: the buy-horse screen's class-level state that the server
// replies fill: the gift list (gift ids and the computer-table horse of
// each, slot 0 never a row), its page and selection and refresh time, the
// purchase state and the transfer and card-code panels with what the
// player typed; and the removal of the selected gift. The screen itself
// joins this class with the buy-horse screen.
#pragma once

#include <cstdint>

#include "Platform/ScriptRuntime/ScriptArray.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"

class BuyHorseF : public vx::ScriptObject
{
    VX_SCRIPT_CLASS(BuyHorseF, vx::ScriptObject)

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
