// WinHorseF: the knockout tournament screen's class-level state that the
// tournament field set-up reads: the chosen tournament, the schedule's race
// descriptions and the tournament-race flags. The screen itself joins this
// class with the tournament screen.
#pragma once

#include <cstdint>

#include "Platform/ScriptRuntime/ScriptArray.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"

class WinHorseF : public vx::ScriptObject
{
    VX_SCRIPT_CLASS(WinHorseF, vx::ScriptObject)

    // The class initialiser: every field to its initial value.
    static void ClassInit();

    // The chosen tournament: an index (from 1) into the schedule arrays.
    static inline int32_t gSelectWinHorse = 0;
    // By tournament: race class, international mark, distance in whole
    // metres and surface.
    static inline vx::Ref<vx::Array<int32_t>> gWHSClass;
    static inline vx::Ref<vx::Array<int32_t>> gWHSINT;
    static inline vx::Ref<vx::Array<int32_t>> gWHSDistance;
    static inline vx::Ref<vx::Array<int32_t>> gWHSLand;
    static inline bool gWinHorseRun = false;
    static inline bool gWinHorseRaceCard = false;
    static inline int64_t gSelectRaceGroup = 0;
};
