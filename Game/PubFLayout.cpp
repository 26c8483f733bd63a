// PubF layout in design units of the 960 x 640 canvas, and the hit tests
// of the screens' buttons.
#include "Game/PubF.h"

#include "ScriptAPI/VexelEngine/Application.h"

namespace
{
// Scales design units to the screen, each axis by its own factor, and tests points against
// rectangles. Button presses are told apart by a text the caller passes, and the last one is
// remembered in state shared by all buttons, so a press on another button starts the repeat timing
// afresh.
float Scale(float value, float design, int32_t screen)
{
    // At the design size the value passes through without rounding.
    if (screen == int32_t(design))
        return value;
    // Divide first, then multiply: the order the screens' numbers follow.
    return value / design * float(screen);
}
}  // namespace

float PubF::ALeft(float lValue) { return Scale(lValue, 960.0f, VexelEngine::Screen::width()); }
float PubF::AWidth(float lValue) { return Scale(lValue, 960.0f, VexelEngine::Screen::width()); }
float PubF::ATop(float lValue) { return Scale(lValue, 640.0f, VexelEngine::Screen::height()); }
float PubF::AHeight(float lValue) { return Scale(lValue, 640.0f, VexelEngine::Screen::height()); }

VexelEngine::Rect PubF::ARect(int32_t lLeft, int32_t lTop, int32_t lWidth, int32_t lHeight)
{
    return VexelEngine::Rect(ALeft(float(lLeft)), ATop(float(lTop)), AWidth(float(lWidth)), AHeight(float(lHeight)));
}

bool PubF::isButtonDown(VexelEngine::Rect lRect, float lMX, float lMY)
{
    const float xMax = lRect.m_XMin + lRect.m_Width;
    const float yMax = lRect.m_YMin + lRect.m_Height;
    // All four edges are outside, so touching buttons never both react and an empty rectangle is
    // never hit.
    return lRect.m_XMin < lMX && lMX < xMax && lRect.m_YMin < lMY && lMY < yMax;
}

bool PubF::isMouseOver(VexelEngine::Rect lRect, float lMX, float lMY) { return isButtonDown(lRect, lMX, lMY); }

bool PubF::isButtonUp(VexelEngine::Rect lRect, float lMX, float lMY, const vx::String& lButUpCurStr, float)
{
    // The same text is refused until gButUpLastStr holds another one.
    if (!isButtonDown(lRect, lMX, lMY) || gButUpLastStr == lButUpCurStr)
        return false;
    gButUpLastStr = lButUpCurStr;
    return true;
}

bool PubF::isButton(VexelEngine::Rect lRect, float lMX, float lMY, const vx::String& lButCurStr, float lTimeElapsed)
{
    // Leaving the rectangle stops the timing but does not reset it.
    if (!isButtonDown(lRect, lMX, lMY))
        return false;
    bool fired = false;
    if (gButLastStr != lButCurStr)
    {
        gButLastStr = lButCurStr;
        gButInterval = 0;
        gButStatus = 1;
        fired = true;
    }
    else if (gButStatus == 1)
    {
        // The limits count from the first press, as the interval runs on through the stages. At
        // 100 per call, calls 1, 10, 18 and 26 fire, then every call.
        if (gButInterval > 800)
        {
            fired = true;
            gButStatus = 2;
        }
    }
    else if (gButStatus == 2)
    {
        if (gButInterval > 1600)
        {
            fired = true;
            gButStatus = 3;
        }
    }
    else if (gButStatus == 3)
    {
        if (gButInterval > 2400)
        {
            fired = true;
            gButInterval = 0;
            gButStatus = 4;
        }
    }
    else if (gButStatus >= 4)
        fired = true;
    gButInterval += lTimeElapsed;
    return fired;
}
