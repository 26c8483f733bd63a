// WinHorseF's lifecycle and GUI frame: the start (the races run read from
// the store, sound channel, buttons, pictures, the loading bar ended, the
// schedule asked for on the list page), the frame clock, and the order of one GUI call: the page, the
// credits, the lights, the one overlay, the answer to the registration
// question, the way to the race card, then the touch.
#include "Game/DataProcF.h"
#include "Game/HorseInfoF.h"
#include "Game/MsgBoxF.h"
#include "Game/PubF.h"
#include "Game/RunV.h"
#include "Game/ScreenKit.h"
#include "Game/WinHorseF.h"
#include "ScriptAPI/VexelEngine/GUI.h"

void WinHorseF::Start()
{
    // The races the player has run, as the store holds them: a restarted
    // game shows their places and runs none of them again.
    getRunPlaces();
    Init();
    getWinHorseSch();
}

void WinHorseF::Init()
{
    ScreenKit::StartScreen(1);
    Init_Button();
    LoadPrivateTexture();
    MsgBoxF::gShowLoadingBar = false;
}

void WinHorseF::LoadPrivateTexture()
{
#define VX_WINHORSEF_LOAD_TEXTURE(name) Tex##name = ScreenKit::Picture(#name);
    VX_WINHORSEF_TEXTURES(VX_WINHORSEF_LOAD_TEXTURE)
}

void WinHorseF::Update() { ScreenKit::AdvanceClock(); }

void WinHorseF::OnGUI()
{
    if (ScreenKit::ScreenSizeChanged(lLayoutSize))
        Init_Button();
    // The base colour: dimmed while a request or a scene change runs.
    ScreenKit::BeginGUI();
    Draw_Main();
    HorseInfoF::Draw_Credits();
    Draw_ButtonShrink();
    const bool box = !DataProcF::gShowConnectBar && !MsgBoxF::gShowLoadingBar && MsgBoxF::gMessageMode > 0;
    ScreenKit::DrawSharedLayer();
    if (box)
    {
        // The closing of an error box answers no question.
        if (gRegisterError)
        {
            if (MsgBoxF::gMessageMode == 0)
                gRegisterError = false;
        }
        else if (lConfirmRegister && MsgBoxF::gMessageMode == 0)
        {
            if (MsgBoxF::gMessageResult == 1)
                ScreenKit::StartRequest("W02");
            lConfirmRegister = false;
        }
    }
    if (gWinHorseRaceCard)
    {
        gWinHorseRaceCard = false;
        MsgBoxF::gShowLoadingBar = true;
        MsgBoxF::gLoadingScene = "RaceCard";
    }
    VexelEngine::GUI::set_color(PubF::gDefaultColor);
    if (!DataProcF::gShowConnectBar && !MsgBoxF::gShowLoadingBar && MsgBoxF::gMessageMode == 0)
    {
        if (lPressHold > 0)
            lPressHold -= RunV::gTimeElapsed;
        else
        {
            VexelEngine::GUI::set_color(VexelEngine::Color(1, 1, 1, 1));
            if (!MouseDown())
                MouseUp();
            VexelEngine::GUI::set_color(PubF::gDefaultColor);
        }
    }
    if (RunV::gTimeElapsed > 0)
        RunV::gTimeElapsed = 0;
}
