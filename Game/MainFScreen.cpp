// MainF as the race scene's behaviour: the scene's start in the order the
// race screen needs it (the field taken over from the set-up's hand-over
// texts first), the frame step at the engine's frame time, and the
// GUI pass (the race displays or the result board, the result request, the
// overlays and the input).
#include "Game/MainF.h"

#include <cmath>

#include "Game/AdmobF.h"
#include "Game/DataProcF.h"
#include "Game/EngineRaceScene.h"
#include "Game/MsgBoxF.h"
#include "Game/PubF.h"
#include "Game/RunF.h"
#include "Game/RunV.h"
#include "Game/SoundF.h"
#include "Game/WinHorseF.h"
#include "Runtime/Utilities/LogAssert.h"
#include "ScriptAPI/VexelEngine/GUI.h"

void MainF::Start()
{
    // The race scene is entered once a race's field is set up; without one
    // (no distance, no course) there is nothing to run, and the scene stays
    // as it was loaded.
    if (!(RunV::gRacDistance > 0) || (RunV::gRacLand != 1 && RunV::gRacLand != 3))
    {
        WarningString("The race scene was entered without a race: nothing runs");
        return;
    }
    // The behaviour of the loaded race scene drives that scene, unless the
    // one who made it gave it another seam.
    if (scene == lMadeWithScene)
        scene = std::make_shared<EngineRaceScene>(*this);
    DevedaScr_Start();
    RunV::gRacStatus = 0;
    AdmobF::Admob_destroyBanner();
    if (scene->SupportsGyroscope())
        scene->EnableGyroscope();
    // The field as the set-up handed it over; one that cannot be taken
    // over is not raced, and the scene is left as the result board's close
    // button leaves it. The entry stays open: the horse's racing mark
    // settles it as an abandoned race when the horse is next loaded.
    if (!getRacingHorseFromCheckStr())
    {
        LeaveRaceScene();
        return;
    }
    for (int32_t g = 1; g <= RunV::gNoofRacingHorse; ++g)
        RunF::CalHorseRunningValue(g);
    SetDisplayLevel();
    LoadPrivateTexture();
    Init_Variable();
    FillActionTables();
    Init_Sound();
    Init_Button();
    Prepare_HorseJockey();
    SoundF::Prepare_AudioChannel(PubF::gDisplayLevel == 0 ? 2 : 4);
    Prepare_BlackBoard();
    Prepare_Tree();
    Prepare_Building();
    Prepare_OutsideGround();
    Prepare_Lugger();
    MsgBoxF::gShowLoadingBar = false;
    RunV::gRacMode = 1;
    RunV::gRacStatus = 6;
}

void MainF::LeaveRaceScene()
{
    vx::String next = "HorseInfo";
    if (WinHorseF::gWinHorseRun)
    {
        WinHorseF::gWinHorseRun = false;
        next = "WinHorse";
    }
    MsgBoxF::gShowLoadingBar = true;
    MsgBoxF::gLoadingScene = next;
}

void MainF::Update()
{
    // The frame's time is assigned, never added to what the last frame
    // left: every timer of the race counts this frame once. A time that is
    // none (not a number, below 0, or infinite in milliseconds) counts as
    // no time: an infinite one would stay in every timer that took it.
    const float milliseconds = scene->DeltaTime() * 1000.0f;
    Step(std::isfinite(milliseconds) && milliseconds > 0 ? milliseconds : 0.0f);
}

void MainF::OnGUI()
{
    if (ScreenKit::ScreenSizeChanged(lLayoutSize))
        Init_Button();
    static const VexelEngine::Color kWhite(1, 1, 1, 1), kDim(0.3f, 0.3f, 0.3f, 1);
    PubF::gDefaultColor = DataProcF::gShowConnectBar || MsgBoxF::gShowLoadingBar ? kDim : kWhite;
    VexelEngine::GUI::set_color(PubF::gDefaultColor);
    if (lResultScreen)
    {
        Draw_RacingResult();
        if (!lSendResultToServer)
        {
            ++gSendTry5Time;
            lSendResultToServer = true;
            DataProcF::gShowConnectBar = true;
            DataProcF::gConnectBarInterval = 0;
            DataProcF::gConnectType = WinHorseF::gWinHorseRun ? "W04" : "D02";
        }
    }
    else
    {
        Draw_GateControl();
        Draw_MiniMap();
        Draw_BottomNo();
        Draw_SpeedPowerBar(RunV::gRacUserControlHorse);
        Draw_Button();
        Display_RacTime();
    }
    Draw_ButtonShrink();
    if (DataProcF::gShowConnectBar)
        DataProcF::Draw_ConnectBar();
    else if (MsgBoxF::gShowLoadingBar)
        MsgBoxF::Draw_LoadingBar();
    else if (MsgBoxF::gMessageMode > 0)
    {
        MsgBoxF::Draw_MsgBox(VexelEngine::Vector2(0, 460));
        // Yes on the box that reported a failed result sends it again, at
        // most five times a race.
        if (MsgBoxF::gMessageMode == 0 && MsgBoxF::gMessageResult == 1 && gSendTry5Time < 5)
            lSendResultToServer = false;
    }
    VexelEngine::GUI::set_color(PubF::gDefaultColor);
    if (DataProcF::gShowConnectBar || MsgBoxF::gShowLoadingBar || MsgBoxF::gMessageMode != 0)
        return;
    if (lPressHold > 0)
        lPressHold -= RunV::gTimeElapsed;
    else
    {
        VexelEngine::GUI::set_color(kWhite);
        if (!MouseDown())
            MouseUp();
        DeviceGryo();
        VexelEngine::GUI::set_color(kWhite);
    }
    if (RunV::gTimeElapsed > 0)
        RunV::gTimeElapsed = 0;
}
