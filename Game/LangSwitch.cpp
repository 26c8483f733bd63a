// The language switch: region to language, and the reload after a change.
#include "Game/LangSwitch.h"

#include "Game/HorseInfoF.h"
#include "Game/LangF.h"
#include "Game/PubF.h"
#include "Game/TxtF.h"

int32_t LangSwitch::getLocationLang(int32_t lLOCID)
{
    if (LangF::gDefaultVersion)
    {
        switch (lLOCID)
        {
            case 1: case 25: case 26: case 27: case 28: case 29: return 2;  // Hong Kong
            case 11: return 3;                                              // Japan
            case 5: return 4;                                               // China
            default: return 1;
        }
    }
    HorseInfoF::gUserLOCID = LangF::gSpecialLOCID;
    return LangF::gDefaultLang;
}

void LangSwitch::ChangeLang()
{
    TxtF::Init_Text();
    const int32_t lang = PubF::gLang;
    if (lang >= 1 && lang <= 4)
    {
        PubF::gHorseArrID = lang;
        PubF::gJockeyArrID = lang;
        PubF::gRaceListArrID = lang - 1;
    }
    else if (lang == 5)  // Korean names fall back to the English columns
    {
        PubF::gHorseArrID = 1;
        PubF::gJockeyArrID = 1;
        PubF::gRaceListArrID = 0;
    }
}
