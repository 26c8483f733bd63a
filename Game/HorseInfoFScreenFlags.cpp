// The stable screen's region picker, shown while the player has no region:
// one country's flag between its neighbours, its name and the language its
// players get; it opens at the country of the device's language and the
// whole screen follows the language of the flag shown.
#include "Game/GameEngine.h"
#include "Game/HorseInfoF.h"
#include "Game/PubF.h"
#include "Game/TxtF.h"
#include "ScriptAPI/VexelEngine/GUI.h"

using VexelEngine::Color;

namespace
{
const Color kFlagWhite(1, 1, 1, 1);
const Color kFlagYellow(1, 0.92156863f, 0.015686275f, 1);
const Color kFlagGray(0.5f, 0.5f, 0.5f, 1);

// Each country's name, led by the digit of the language its name is
// written in; the country's number is its place, from 1.
const char* const kCountries[24] = {
    "2\u9999\u6e2f", "1Argentina", "1Australia", "1Brazil", "4\u4e2d\u56fd", "1Hungary", "1India", "1Ireland",
    "1Israel", "1Italy", "3\u65e5\u672c", "1Malaysia", "1Portugal", "1Romania", "1Russia", "1Saudi Arabia",
    "1Singapore", "1South Korea", "1Spain", "1Thailand", "1Turkey", "1United Kingdom", "1United States",
    "1Uruguay"};

// The country a device's language opens the picker at.
int32_t StartingCountry(int32_t lSystemLanguage)
{
    switch (lSystemLanguage)
    {
    case 6: return 1;    // Chinese
    case 18: return 6;   // Hungarian
    case 19: return 8;   // Icelandic: Ireland
    case 21: return 10;  // Italian
    case 22: return 11;  // Japanese
    case 23: return 18;  // Korean
    case 28: return 13;  // Portuguese
    case 29: return 14;  // Romanian
    case 30: return 15;  // Russian
    case 1: return 16;   // Arabic
    case 34: return 19;  // Spanish
    case 36: return 20;  // Thai
    case 37: return 21;  // Turkish
    default: return 23;
    }
}
}  // namespace

void HorseInfoF::InitFlag()
{
    if (lInitFlag)
        return;
    lInitFlag = true;
    for (int32_t i = 1; i <= 24 && i < lFlagName->Length(); ++i)
        (*lFlagName)[i] = vx::String(kCountries[i - 1]);
    const auto& language = GetGameEngine().systemLanguage;
    lStartFlagNo = StartingCountry(language ? language() : 10) - 1;
    PubF::gLang = getLocationLang(lStartFlagNo + 1);
    ChangeLang();
}

void HorseInfoF::Draw_SelectFlag()
{
    const Color base = PubF::gDefaultColor;
    const int32_t last = Texflag->Length() - 1;
    // The picker keeps its flag within the table, whatever set it.
    if (lStartFlagNo < 0 || lStartFlagNo > last - 1)
        lStartFlagNo = lStartFlagNo < 0 ? 0 : last - 1;
    const int32_t s = lStartFlagNo;
    const auto name = [this](int32_t i) { return i >= 0 && i < lFlagName->Length() ? (*lFlagName)[i] : vx::String(""); };
    PubF::DrawSimpleTexture(TexLO_flag_box, 206, 175);
    PubF::DrawText(TxtF::TXT_SelectRegion, 215, 182, 426, 30, TxtF::gFont_08_08, kFlagWhite, base, 4);
    const int32_t language = getLocationLang(s + 1);
    const vx::String line = TxtF::TXT_DisplayLangOnly && language >= 0 && language < TxtF::TXT_DisplayLangOnly->Length()
                                ? (*TxtF::TXT_DisplayLangOnly)[language]
                                : vx::String("");
    PubF::DrawName(line, 215, 315, 426, 30, 6, kFlagWhite, base, 4);
    PubF::DrawSimpleTexture(TexLO_flag_frame, 236, 214);
    PubF::DrawSimpleTexture(TexLO_flag_frame, 364, 214);
    PubF::DrawSimpleTexture(TexLO_flag_frame, 492, 214);
    PubF::DrawSimpleTexture((*Texflag)[s + 1], 388, 222);
    PubF::DrawName(name(s + 1), 370, 278, 116, 28, 6, kFlagYellow, base, 4);
    VexelEngine::GUI::set_color(kFlagGray);
    if (s > 0)
    {
        PubF::DrawSimpleTexture((*Texflag)[s], 260, 222);
        PubF::DrawName(name(s), 242, 278, 116, 28, 6, kFlagGray, kFlagGray, 4);
    }
    if (s + 2 <= last)
    {
        PubF::DrawSimpleTexture((*Texflag)[s + 2], 516, 222);
        PubF::DrawName(name(s + 2), 498, 278, 116, 28, 6, kFlagGray, kFlagGray, 4);
    }
    VexelEngine::GUI::set_color(base);
    PubF::DrawSimpleTexture(TexLO_flag_selected_light, 364, 214);
    PubF::DrawSimpleTexture(TexLO_flag_confirm_btn, 378, 360);
    PubF::DrawText("OK", 388, 370, 80, 40, TxtF::gFont_12_12_2, kFlagYellow, base, 4);
    if (s > 0)
        PubF::DrawSimpleTexture(TexLO_flag_arrow_L, 221, 251);
    if (s < last - 1)
        PubF::DrawSimpleTexture(TexLO_flag_arrow_R, 621, 251);
}
