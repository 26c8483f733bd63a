// HorseInfoF's shared screen bars: pictures and balances every screen
// draws around its own controls.
#include "Game/HorseInfoF.h"
#include "Game/LangF.h"
#include "Game/PubF.h"
#include "Game/TxtF.h"
#include "ScriptAPI/VexelEngine/Application.h"

void HorseInfoF::DrawLogoBar() { PubF::DrawSimpleTexture(TexPU_logo_bar, 0, 571); }
void HorseInfoF::DrawButtonBar() { PubF::DrawSimpleTexture(TexPU_list_bar, 856, 0); }
// Shares its corner (856, 0) with the other list bar, so a screen that draws both gets the later
// one on top.
void HorseInfoF::DrawButtonBar2() { PubF::DrawSimpleTexture(TexPU_list_bar2, 856, 0); }

// Both number boxes start at x 865, 9 right of the list bars' left edge at 856; move them
// together.
void HorseInfoF::Draw_Credits()
{
    // In bytes this is 255, 235, 4.
    const VexelEngine::Color yellow(1, 0.92156863f, 0.015686275f, 1);
    PubF::DrawText(PubF::CStr(gCoin), 865, 460, 83, 26, TxtF::gFont_1_1_2, yellow, PubF::gDefaultColor, 4);
    PubF::DrawText(PubF::CStr(gCredits), 865, 531, 83, 26, TxtF::gFont_1_1_2, yellow, PubF::gDefaultColor, 4);
}

void HorseInfoF::LinkToStore() { VexelEngine::Application::OpenURL(LangF::gIOSDownloadLink); }
