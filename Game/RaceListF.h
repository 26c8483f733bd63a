// RaceListF: the race list and race card screen's class-level state that
// the field set-up and the online race replies share: the race chosen, the
// race-card flags and the online race card the racing server sent; and the
// race entry once the racing server has accepted its data check. The
// screen itself joins this class with the race list.
#pragma once

#include <cstdint>

#include "Platform/ScriptRuntime/ScriptArray.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"

class RaceListF : public vx::ScriptObject
{
    VX_SCRIPT_CLASS(RaceListF, vx::ScriptObject)

    // The class initialiser: every field to its initial value (tests run it
    // again for a clean state).
    static void ClassInit();

    // The racing server accepted the entry's data check: the race becomes
    // the chosen one, its entry fee is paid, the current horse is marked as
    // racing, the pending data-check key becomes the accepted one, and the
    // records are saved; then a race the player rides starts at once and
    // any other asks for a jockey.
    static void ConfirmCheckData();

    static inline int32_t gRaceNoListValue = 0;
    static inline bool gStartRaceCard = false;
    static inline bool gFindPlayer = false;
    static inline bool gSelectChooseJockey = false;
    // The wait before an online race in milliseconds, the player's gate and
    // the server's race number, from the online race reply.
    static inline float gServerSec = 0;
    static inline int32_t gServerStandNo = 0;
    static inline vx::String gServerRaceNo = "";
    // By gate 1 to 8: the owner's user id (0 or less: nobody) and that
    // owner's online horse string, held scrambled.
    static inline vx::Ref<vx::Array<int64_t>> gOnlineUserID;
    static inline vx::Ref<vx::Array<vx::String>> gOnlineHorseStr;
};
