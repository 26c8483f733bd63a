// HorseInfoF career totals text and championships: the sixteen career
// totals kept as one scrambled text beside the user record, and which of
// the running championships a horse may enter.
#include "Game/ComHorseF.h"
#include "Game/HorseInfoF.h"
#include "Game/PubF.h"

namespace
{
using H = HorseInfoF;

// The totals in their text's order: owner side, then jockey side.
int64_t* const kCareerTotals[] = {&H::gUserINT,    &H::gUserG1,     &H::gUserG2,     &H::gUserG3,
                                  &H::gUserFirst,  &H::gUserSecond, &H::gUserThird,  &H::gUserLost,
                                  &H::gUserJINT,   &H::gUserJG1,    &H::gUserJG2,    &H::gUserJG3,
                                  &H::gUserJFirst, &H::gUserJSecond, &H::gUserJThird, &H::gUserJLost};

bool Qualifies(int32_t code, int32_t n)
{
    const int32_t grade = (*H::gHORGrade)[n];
    auto tableGrade = [n] {
        return vx::Variant(PubF::Val(ComHorseF::getHorseValue((*H::gHORID)[n], 0))).ToInt32();
    };
    const int32_t shortest = (*H::gHORMinDistance)[n];
    const int32_t longest = (*H::gHORMaxDistance)[n];
    switch (code)
    {
        case 9: return grade == 5 && tableGrade() == 5;
        case 10: return (*H::gHORSex)[n] == vx::String("F");
        case 11: return shortest <= 1000 && longest >= 1400;
        case 12: return shortest <= 1600 && longest >= 1800;
        case 13: return shortest <= 1800 && longest >= 2400;
        case 14: return grade == 4 && tableGrade() == 4;
        default: return false;
    }
}
}

void HorseInfoF::getUserRecordStr()
{
    // The text lives in memory only: until a first save has written it (at
    // start the totals come from the user record) it holds nothing to
    // read, and reading nothing would zero the player's career.
    const vx::String plain = PubF::DecodeStr(gUserRecordStr);
    if (plain.Length() == 0)
        return;
    const auto fields = PubF::getData2(plain, PubF::gSep);
    for (int32_t i = 0; i < 16; ++i)
        *kCareerTotals[i] = vx::Variant(PubF::ArrayNum(fields, i)).ToInt64();
}

void HorseInfoF::SaveUserRecordStr()
{
    vx::String text = "";
    for (const int64_t* total : kCareerTotals)
        text += PubF::CStr(*total) + PubF::gSep;
    gUserRecordStr = PubF::EncodeStr(text);
}

int32_t HorseInfoF::CheckHorseChamp(int32_t n)
{
    int32_t result = 0;
    if (n >= 1 && n < HorseSlots())
    {
        const DateTime born = PubF::StrToDate((*gHORBornDate)[n]);
        for (int32_t i = 1; i <= 10 && result == 0; ++i)
        {
            if ((*gEventStartDate)[i].Length() == 0 || (*gEventEndDate)[i].Length() == 0)
                continue;
            if ((*gEventActualStartDate)[i].ticks > DateTime::Now().ticks ||
                (*gEventActualEndDate)[i].ticks < DateTime::Now().ticks)
                continue;
            if (born.ticks < PubF::StrToDate((*gEventStartDate)[i]).ticks ||
                born.ticks > PubF::StrToDate((*gEventEndDate)[i]).ticks)
                continue;
            if (Qualifies((*gEventEvent)[i], n))
                result = (*gEventEvent)[i];
        }
    }
    gHorseDetailChamp = result > 0 ? 1 : 0;
    return result;
}

void HorseInfoF::ScheduleNotification() {}
