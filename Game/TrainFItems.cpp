// TrainF's item table: the 18 care items the stable offers, with their
// costs, their effect on energy and weight and on the horse's values, as
// the stable screen fills them at every start.
#include "Game/TrainF.h"

namespace
{
// One item's row; a field left out is 0.
struct ItemRow
{
    int32_t group, flag, credit, allowTrain, minWeight, maxWeight;
    int32_t speed, topPower, starting, turnRound, control, distance, runningMethod, addMaxSpeed, addTopPower;
};

// Items 1 to 18 in order.
constexpr ItemRow kItemRows[] = {
    {1, 2, 50, 8, 0, 0, 20, 100, 0, 0, 0, 0, 0, 2, 50},      // Ginseng
    {1, 2, 30, 0, 0, 0, 20, 0, 0, 0, 0, 0, 0, 1, 0},         // Beer
    {1, 2, 30, 0, 0, 0, 0, 100, 0, 0, 0, 0, 0, 0, 30},       // Mints
    {2, 2, 5, 2, 5, 10, 0, 0, 0, 0, 0, 0, 0, 0, 0},          // Carrot
    {2, 2, 20, 5, 10, 15, 0, 0, 0, 0, 0, 0, 0, 0, 0},        // Big Carrot
    {3, 2, 10, 10, 20, 30, -3, -30, 0, 0, 0, 0, 0, 0, 0},    // Grazing
    {4, 1, 5, -1, -5, -2, 3, 15, 0, 0, 0, 0, 0, 0, 0},       // Gallop in pairs
    {5, 1, 15, -1, -8, -5, 4, 15, 0, 0, 0, -200, 0, 0, 0},   // Gallop 400M
    {6, 1, 15, -2, -15, -10, 2, 40, 0, 0, 0, 200, 0, 0, 0},  // Gallop 1200M
    {7, 1, 20, -2, -5, -2, 0, 0, 0, 0, 0, 0, -1, 0, 0},      // Lead Training
    {8, 1, 20, -2, -5, -2, 0, 0, 0, 0, 0, 0, 1, 0, 0},       // Back Training
    {9, 1, 15, -3, -30, -20, 0, 0, 3, 3, 3, 0, 0, 0, 0},     // Barrier Trial
    {1, 2, 30, 5, -2, 0, 4, 0, 0, 0, 0, 0, 0, 0, 0},         // Wheat
    {1, 2, 30, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 50},
    {1, 2, 30, 10, -2, 0, 4, 30, 0, 0, 0, 0, 0, 0, 0},
    {1, 2, 30, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0},
    {1, 2, 30, 0, 0, 0, 5, 40, 0, 0, 0, 0, 0, 0, 30},
    {1, 2, 30, 0, 0, 0, 0, 0, 8, 8, 8, 0, 0, 0, 0},          // Vitamin
};
static_assert(sizeof(kItemRows) / sizeof(kItemRows[0]) == 18);
}

void TrainF::ClassInit()
{
    gNoofTRH = 18;
#define VX_TRAINF_INIT_COLUMN(name) name = vx::New<vx::Array<int32_t>>(gNoofTRH + 1);
    VX_TRAINF_ITEM_COLUMNS(VX_TRAINF_INIT_COLUMN)
#undef VX_TRAINF_INIT_COLUMN
}

bool TrainF::IsItem(int32_t n) { return n >= 1 && n <= gNoofTRH && n < gTRHCredit->Length(); }

void TrainF::ClearTranHorseItem(const vx::Variant& lTrainNo)
{
    const int32_t n = lTrainNo.ToInt32();
    if (n < 0 || n >= gTRHCredit->Length())
        return;
#define VX_TRAINF_CLEAR_COLUMN(name) (*name)[n] = 0;
    VX_TRAINF_ITEM_COLUMNS(VX_TRAINF_CLEAR_COLUMN)
#undef VX_TRAINF_CLEAR_COLUMN
}

void TrainF::SetTranHorseItem()
{
    for (int32_t n = 1; n <= 18 && n < gTRHCredit->Length(); ++n)
    {
        ClearTranHorseItem(vx::Variant(n));
        const ItemRow& row = kItemRows[n - 1];
        (*gTRHGroupNo)[n] = row.group;
        (*gTRHNo)[n] = n;
        (*gTRHFlag)[n] = row.flag;
        (*gTRHCredit)[n] = row.credit;
        (*gTRHAllowTrain)[n] = row.allowTrain;
        (*gTRHAddMinWeight)[n] = row.minWeight;
        (*gTRHAddMaxWeight)[n] = row.maxWeight;
        (*gTRHAddSpeed)[n] = row.speed;
        (*gTRHAddAddMaxSpeed)[n] = row.addMaxSpeed;
        (*gTRHAddStarting)[n] = row.starting;
        (*gTRHAddControl)[n] = row.control;
        (*gTRHAddTurnRound)[n] = row.turnRound;
        (*gTRHAddTopPower)[n] = row.topPower;
        (*gTRHAddAddTopPower)[n] = row.addTopPower;
        (*gTRHAddDistance)[n] = row.distance;
        (*gTRHChangeRunningMethod)[n] = row.runningMethod;
    }
}
