// ComHorseF: the built-in tables of computer opponents and races, as
// class-level arrays of text records numbered from 1 (slot 0 stays empty):
// 862 computer horses, 127 computer jockeys, 516 sets of racing silks and
// the programme of 60 races. Field access in the current language, the
// random draws of horses, jockeys and silks that follow the game's random
// source (and so the server's seed), the race choice of the race list and
// the silk colour palette.
//
// A record is a text of fields, each followed by character 31; names in
// the other languages are UTF-8 digit strings.
//
// Sections of the sources:
//   ComHorseF.cpp        table store, field access, draws, race choice,
//                        palette and the script registration
//   ComHorseFTables.cpp  the four loaders over the generated records
//                        (Game/Data/*.inc, made by scripts/computer-tables)
#pragma once

#include <cstdint>

#include "Platform/ScriptRuntime/ScriptArray.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptAPI/VexelEngine/Behaviour.h"
#include "ScriptAPI/VexelEngine/Color.h"

class ComHorseF : public VexelEngine::MonoBehaviour
{
    VX_SCRIPT_CLASS(ComHorseF, VexelEngine::MonoBehaviour)

    // Slot counts: one more than the records.
    static constexpr int32_t kHorseSlots = 863;
    static constexpr int32_t kJockeySlots = 128;
    static constexpr int32_t kShirtSlots = 517;
    static constexpr int32_t kRaceSlots = 61;

    // A behaviour without state: all it holds is class-level.
    void Main() {}

    // The class initialisation: the four tables with every slot empty.
    // Runs once before the first access; tests run it again.
    static void ClassInit();

    static inline vx::Ref<vx::Array<vx::String>> gComHorse;
    static inline vx::Ref<vx::Array<vx::String>> gComJockey;
    static inline vx::Ref<vx::Array<vx::String>> gComShirt;
    static inline vx::Ref<vx::Array<vx::String>> gRaceList;

    // --- Loaders ----------------------------------------------------------
    static void LoadComHorse();
    static void LoadComJockey();
    static void LoadComShirt();
    static void LoadRaceList();
    // All four in the stable screen's order: silks, horses, jockeys, races.
    static void LoadAll();

    // --- Field access -----------------------------------------------------
    static vx::String getHorseValue(int32_t lHorseNo, int32_t lField);
    static vx::String getJockeyValue(int32_t lJockeyNo, int32_t lField);
    static vx::String getRaceListValue(int32_t lRaceNo, int32_t lField);
    // PubF.Val of the field's value, worked once per record text (0 where
    // the value is empty or no number).
    static double getHorseNumber(int32_t lHorseNo, int32_t lField);
    static double getJockeyNumber(int32_t lJockeyNo, int32_t lField);

    // --- Random draws -----------------------------------------------------
    static vx::Ref<vx::Array<int32_t>> RandomHorse(int32_t lNoofHorse, int32_t lMinGrade, int32_t lMaxGrade,
                                                   int32_t lDistance);
    static vx::Ref<vx::Array<int32_t>> RandomJockey(int32_t lNoofJockey, int32_t lMinGrade, int32_t lMaxGrade);
    static vx::String RandomShirt();

    // --- Race choice and silk colours --------------------------------------
    static vx::Ref<vx::Array<int32_t>> getRaceList(int32_t lClass, int32_t lINT, int32_t lDistance);
    static VexelEngine::Color getJockeyColor(int32_t lColor);

    // Draw attempts for one entry of a random draw before it takes the
    // first unused candidate in list order instead: only a seed whose
    // values hardly vary (the same digit over and over) gets that far, and
    // every client falls back alike.
    static constexpr int32_t kDrawAttempts = 1000;
};
