// The language switch of the stable screen's class HorseInfoF: the rule that
// turns the player's region into a language (getLocationLang) and the reload
// that follows every change of the language (ChangeLang: the text catalogue,
// then the name columns of the computer horse, jockey and race tables).
// HorseInfoF.getLocationLang and HorseInfoF.ChangeLang forward here.
#pragma once

#include <cstdint>

struct LangSwitch
{
    // The shared game state read and written here belongs to PubF, LangF and
    // HorseInfoF. Each link points at a stand-in of this file, holding the
    // owner's initial value, until the owning class points it at its field.
    struct Links
    {
        int32_t* gLang;           // PubF.gLang
        int32_t* gHorseArrID;     // PubF.gHorseArrID
        int32_t* gJockeyArrID;    // PubF.gJockeyArrID
        int32_t* gRaceListArrID;  // PubF.gRaceListArrID
        bool* gDefaultVersion;    // LangF.gDefaultVersion
        int32_t* gDefaultLang;    // LangF.gDefaultLang
        int32_t* gSpecialLOCID;   // LangF.gSpecialLOCID
        int32_t* gUserLOCID;      // HorseInfoF.gUserLOCID
    };
    static Links links;

    static int32_t getLocationLang(int32_t lLOCID);
    static void ChangeLang();
};
