// The language switch of the stable screen's class HorseInfoF: the rule that
// turns the player's region into a language (getLocationLang) and the reload
// that follows every change of the language (ChangeLang: the text catalogue,
// then the name columns of the computer horse, jockey and race tables).
// HorseInfoF.getLocationLang and HorseInfoF.ChangeLang forward here. Both
// work on the shared fields of PubF (the language and the name columns),
// LangF (the configuration) and HorseInfoF (the player's region).
#pragma once

#include <cstdint>

struct LangSwitch
{
    static int32_t getLocationLang(int32_t lLOCID);
    static void ChangeLang();
};
