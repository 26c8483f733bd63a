// HorseInfoF stable operations that the data store relies on: choosing the
// current horse, the first horse of its list page, and retiring the current
// horse (every later horse moves down one slot and is saved there).
#include <limits>

#include "Game/HorseInfoF.h"

void HorseInfoF::ChangeCurHORNo(int32_t n)
{
    if (n == gCurHORNo)
        return;
    gCurHORNo = n;
    gHorseAnimationStop = true;
    getTrainerMsg();
    getWinCupList();
    gHorseChamp = CheckHorseChamp(n);
}

void HorseInfoF::CalHorseListStartNo()
{
    if (gCurHORNo == 0)
        gHorseListStartNo = 1;
    else if (gCurHORNo % 10 != 0)
        gHorseListStartNo = gCurHORNo / 10 * 10 + 1;
    else
        gHorseListStartNo = gCurHORNo - 9;
}

void HorseInfoF::RetireHorse()
{
    if (gUserNoofHorse < 1 || gCurHORNo < 1)
        return;
    for (int32_t i = gCurHORNo; i < gUserNoofHorse; ++i)
    {
        MoveHorseSlot(i + 1, i);
        SaveHorseInfo(i);
    }
    (*gSecHorseCheckSum)[gUserNoofHorse] = 0;
    getUserCredits();
    gUserNoofHorse -= 1;
    // A damaged user record may hold the count at its limit: it stays there
    // rather than wrapping round to a negative count.
    if (gRetireHorse < std::numeric_limits<int32_t>::max())
        gRetireHorse += 1;
    if (gCurHORNo > gUserNoofHorse)
    {
        ChangeCurHORNo(gUserNoofHorse);
        CalHorseListStartNo();
    }
    else
    {
        // The slot stays current but now holds the next horse.
        getTrainerMsg();
        getWinCupList();
        gHorseChamp = CheckHorseChamp(gCurHORNo);
    }
    // The windows slide out; their drawing lets them go once they are out.
    if (gUserNoofHorse == 0)
    {
        gHorseDetailClose = true;
        gHorseTrainClose = true;
        gHorseEquipClose = true;
    }
    gHorseAnimationStop = true;
    SaveUserInfo();
    ReEncodeData();
    SaveSecurityInfo();
    SaveSystemInfo();
    DataSave();
}
