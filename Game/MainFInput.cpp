// MainF's race input: the press that stops the gate start's marker and the
// touch highlights, the releases of the riding buttons (the action codes
// appended to the player's queue, which the race step consumes), of the
// last-400 button and of the result screen's close and change buttons, and
// steering by the device's tilt.
#include <cmath>

#include "Game/MainF.h"
#include "Game/MsgBoxF.h"
#include "Game/PubF.h"
#include "Game/RunV.h"
#include "Game/ScreenKit.h"
#include "Game/SoundF.h"
#include "Game/WinHorseF.h"

namespace
{
void AppendRiderAction(int32_t gate, const char* code)
{
    vx::String& queue = (*RunV::gRacUserAction)[gate];
    queue = queue + vx::String(code);
}

// The player's distance inside the steering window (both ends included)
// of a race that has one.
bool InSteeringWindow(float d)
{
    return RunV::gRacDistance != 1000 && RunV::gRacControlLFStart <= d && d <= RunV::gRacControlLFEnd;
}
}  // namespace

bool MainF::MouseDown()
{
    lPressPos = ScreenKit::PressPosition();
    isPress = false;
    const float x = lPressPos.x, y = lPressPos.y;
    if (RunV::gRacStatus == 6 && RunV::gRacMode == 1 && !lGateDelateOK && PubF::isButtonDown(ButGateControl, x, y))
    {
        lGateHitPosX = lGateMovePosX;
        lGateDelateOK = true;
        isPress = true;
    }
    if (!RunV::gRacControlView && !lLast400 && LeaderBeforeLast400() && PubF::isButtonDown(ButLast400, x, y))
        lSHKLast400 = 50;
    if (lResultScreen)
    {
        if (PubF::isButtonDown(ButCloseResult, x, y))
            lSHKCloseResult = 100;
        if (RunV::gRaceListSelectJockeyAI == 1 && !WinHorseF::gWinHorseRun && PubF::isButtonDown(ButChange, x, y))
            lSHKChange = 100;
    }
    return isPress;
}

void MainF::MouseUp()
{
    lPressPos = ScreenKit::PointerPosition();
    lButtonUp = ScreenKit::Released();
    isPress = false;
    // At most one button a pass, each release taken once per button.
    const auto take = [this](const VexelEngine::Rect& rect, const char* name) {
        if (isPress || !lButtonUp ||
            !PubF::isButtonUp(rect, lPressPos.x, lPressPos.y, vx::String(name), RunV::gTimeElapsed))
            return false;
        isPress = true;
        return true;
    };

    if (lResultScreen)
    {
        if (take(ButCloseResult, "ButCloseResult"))
        {
            ReleaseTexture();
            LeaveRaceScene();
            SoundF::SoundPlay(1, SoundF::AudBETSelect, 1.0f, false);
            lPressHold = 500;
        }
        if (RunV::gRaceListSelectJockeyAI == 1 && !WinHorseF::gWinHorseRun && take(ButChange, "ButChange"))
        {
            lDisplayJockey = !lDisplayJockey;
            SoundF::SoundPlay(0, SoundF::AudBETSelect, 1.0f, false);
        }
        return;
    }

    if (!RunV::gRacControlView && !lLast400 && LeaderBeforeLast400() && take(ButLast400, "ButLast400"))
        lLast400 = true;

    if (!lGateDelateOK || RunV::gRacMode != 1 || !RunV::gRacControlView)
        return;
    const int32_t g = RunV::gRacUserControlHorse;
    const float d = (*RunV::gRacRunHor)[g];
    const bool running = RunV::gRacStatus == 8;
    const bool whip = !(d < (*RunV::gRacRunDistance)[4]);
    if (InSteeringWindow(d))
    {
        if (take(ButLeft, "ButLeft"))
        {
            if (running)
                AppendRiderAction(g, "2");
            lButtonLeftInterval = 200;
        }
        if (take(ButRight, "ButRight"))
        {
            if (running)
                AppendRiderAction(g, "3");
            lButtonRightInterval = 200;
        }
    }
    if (take(ButUp, "ButUp"))
    {
        if (running)
            AppendRiderAction(g, whip ? "5" : "1");
        lButtonUpInterval = 200;
    }
    if (take(ButDown, "ButDown"))
    {
        if (running)
            AppendRiderAction(g, whip ? "6" : "4");
        lButtonDownInterval = 200;
    }
}

void MainF::DeviceGryo()
{
    if (RunV::gRacStatus != 8 || RunV::gRacMode != 1 || !RunV::gRacControlView)
        return;
    if (!InSteeringWindow((*RunV::gRacRunHor)[RunV::gRacUserControlHorse]))
        return;
    if (!scene->SupportsGyroscope() || scene->ScreenOrientation() != 3)
        return;
    const float gx = scene->GravityX();
    // A reading that is no number steers nothing and turns nothing: turned
    // by it, the GUI's matrix would stay unusable for every later picture.
    if (!std::isfinite(gx))
        return;
    liphone_iconAngle = gx * 45;
    if (gx >= lGryoCenter + 0.15f)
    {
        lButtonRightInterval = 200;
        AppendRiderAction(RunV::gRacUserControlHorse, "3");
    }
    else if (gx <= lGryoCenter - 0.15f)
    {
        lButtonLeftInterval = 200;
        AppendRiderAction(RunV::gRacUserControlHorse, "2");
    }
    liphone_iconAngle = PubF::DrawTextureRotate(TexRA_iphone_icon, 480, 242, liphone_iconAngle);
}
