// The language switch and the stand-ins of the shared state it links to.
#include "Game/LangSwitch.h"

#include "Game/TxtF.h"

namespace
{
int32_t sLang = 0;
int32_t sHorseArrID = 0;
int32_t sJockeyArrID = 0;
int32_t sRaceListArrID = 0;
bool sDefaultVersion = true;
int32_t sDefaultLang = 2;
int32_t sSpecialLOCID = 0;
int32_t sUserLOCID = 0;
}

LangSwitch::Links LangSwitch::links = {&sLang,           &sHorseArrID,  &sJockeyArrID,  &sRaceListArrID,
                                       &sDefaultVersion, &sDefaultLang, &sSpecialLOCID, &sUserLOCID};

int32_t LangSwitch::getLocationLang(int32_t lLOCID)
{
    if (*links.gDefaultVersion)
    {
        switch (lLOCID)
        {
            case 1: case 25: case 26: case 27: case 28: case 29: return 2;  // Hong Kong
            case 11: return 3;                                              // Japan
            case 5: return 4;                                               // China
            default: return 1;
        }
    }
    *links.gUserLOCID = *links.gSpecialLOCID;
    return *links.gDefaultLang;
}

void LangSwitch::ChangeLang()
{
    TxtF::Init_Text();
    const int32_t lang = *links.gLang;
    if (lang >= 1 && lang <= 4)
    {
        *links.gHorseArrID = lang;
        *links.gJockeyArrID = lang;
        *links.gRaceListArrID = lang - 1;
    }
    else if (lang == 5)  // Korean names fall back to the English columns
    {
        *links.gHorseArrID = 1;
        *links.gJockeyArrID = 1;
        *links.gRaceListArrID = 0;
    }
}
