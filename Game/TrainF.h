// TrainF: the training class. Its state is all class-level: the fixed table
// of the 18 care items (feeds, grazing, gallops, supplements) that the stable
// screen fills at every start; the rules by which a change reaches one of a
// horse's values (the race finish and the horse loader use them too), each
// holding the result in the value's range; the up-or-down mark of a changed
// value; and the outcome of one item given to one horse.
//
// Sections of the sources:
//   TrainF.cpp          the value rules and the script registration
//   TrainFItems.cpp     the item table
//   TrainFOutcome.cpp   one item applied to one horse
#pragma once

#include <cstdint>

#include "Platform/ScriptRuntime/ScriptArray.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/ScriptRuntime/Variant.h"

// The item table's columns in the order the class initialiser allocates
// them; every column is indexed by the item number 1 to 18.
#define VX_TRAINF_ITEM_COLUMNS(COLUMN) \
    COLUMN(gTRHGroupNo) COLUMN(gTRHNo) COLUMN(gTRHFlag) COLUMN(gTRHCredit) COLUMN(gTRHAllowTrain) \
    COLUMN(gTRHAddMinWeight) COLUMN(gTRHAddMaxWeight) COLUMN(gTRHAddSpeed) COLUMN(gTRHAddAddMaxSpeed) \
    COLUMN(gTRHAddStarting) COLUMN(gTRHAddControl) COLUMN(gTRHAddTurnRound) COLUMN(gTRHAddTopPower) \
    COLUMN(gTRHAddAddTopPower) COLUMN(gTRHAddDistance) COLUMN(gTRHChangeRunningMethod)

class TrainF : public vx::ScriptObject
{
    VX_SCRIPT_CLASS(TrainF, vx::ScriptObject)

    // --- Value rules (TrainF.cpp) -----------------------------------------
    // lOldControl + lAddFlag, held within 0 to 80 (also for a change of 0).
    static int32_t AddControl(int32_t lOldControl, int32_t lAddFlag);
    // Unchanged for a change of 0; otherwise lOldMaxSpeed + lAddSpeedFlag
    // held within lBMaxSpeed - 100 to lBMaxSpeed. The period and race age
    // do not matter here.
    static int32_t AddHorseSpeed(const vx::String& lPeriod, int32_t lNoofRace, int32_t lOldMaxSpeed,
                                 int32_t lBMaxSpeed, int32_t lAddSpeedFlag);
    // Unchanged for a change of 0; otherwise lOldTopPower + lAddPowerFlag
    // held within 0 to lBTopPower.
    static int32_t AddTopPower(const vx::String& lPeriod, int32_t lNoofRace, int32_t lOldTopPower,
                               int32_t lBTopPower, int32_t lAddPowerFlag);
    // Unchanged for a change of 0; otherwise lOldAllowTrain + lAllowFlag
    // held within 0 to lBAllowTrain.
    static int32_t AddAllowTrain(int32_t lOldAllowTrain, int32_t lBAllowTrain, int32_t lAllowFlag);
    // Unchanged when both bounds are 0 (nothing drawn); otherwise
    // lOldWeight + lMinWeight plus a draw of 0 to lMaxWeight - lMinWeight,
    // held within 800 to 1400.
    static int32_t AddWeight(int32_t lOldWeight, int32_t lMinWeight, int32_t lMaxWeight);
    // Unchanged for a change of 0; otherwise held within the horse's range,
    // and 2200 is stepped over in the direction of the change (which may
    // leave the range).
    static int32_t ChangeDistance(int32_t lOldDistance, int32_t lMinDistance, int32_t lMaxDistance,
                                  int32_t lAddDistanceFlag);
    // Unchanged for a change of 0; otherwise held within 1 to 4.
    static int32_t ChangeRunningMethod(int32_t lOldRunningMethod, int32_t lChangeFlag);
    // "1~" when lNewValue is above lOldValue, "2~" when below, "0~" when equal.
    static vx::String CheckUpDown(int32_t lOldValue, int32_t lNewValue);

    // --- Item table (TrainFItems.cpp) -------------------------------------
    // Clears every item's row and stores the fixed values again.
    static void SetTranHorseItem();
    // Sets item lTrainNo (0 to 18, read as an integer) to 0 in every column;
    // another number changes nothing.
    static void ClearTranHorseItem(const vx::Variant& lTrainNo);
    // Scripts hand the untyped item number over as an object.
    static void ClearTranHorseItemObject(vx::Ref<vx::ScriptObject> lTrainNo)
    {
        ClearTranHorseItem(vx::Variant(std::move(lTrainNo)));
    }
    // Whether n is an item row of the table (1 to gNoofTRH).
    static bool IsItem(int32_t n);
    // The class initialiser: the table all 0. Tests run it again.
    static void ClassInit();

    // --- Outcome (TrainFOutcome.cpp) ---------------------------------------
    // Applies item lTrainNo to horse lHORID: its values, the change marks,
    // the current training, the charge and the saves. A horse or item
    // number outside the arrays changes and charges nothing.
    static void HorseTraining(int32_t lHORID, int32_t lTrainNo);

    static inline int32_t gNoofTRH = 18;
#define VX_TRAINF_DECLARE_COLUMN(name) static inline vx::Ref<vx::Array<int32_t>> name;
    VX_TRAINF_ITEM_COLUMNS(VX_TRAINF_DECLARE_COLUMN)
#undef VX_TRAINF_DECLARE_COLUMN
};
