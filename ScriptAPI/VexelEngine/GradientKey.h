// GradientColorKey and GradientAlphaKey: the script-facing key records of
// a colour gradient, a colour or an alpha at a time.
#pragma once

#include "ScriptAPI/VexelEngine/Color.h"

namespace VexelEngine
{
struct GradientColorKey
{
    VX_SCRIPT_STRUCT(GradientColorKey)

    Color color;
    float time = 0.0f;

    GradientColorKey() = default;
    GradientColorKey(Color inColor, float inTime) : color(inColor), time(inTime) {}
};

struct GradientAlphaKey
{
    VX_SCRIPT_STRUCT(GradientAlphaKey)

    float alpha = 0.0f;
    float time = 0.0f;

    GradientAlphaKey() = default;
    GradientAlphaKey(float inAlpha, float inTime) : alpha(inAlpha), time(inTime) {}
};
}
