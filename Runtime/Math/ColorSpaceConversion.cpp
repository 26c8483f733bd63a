// The active colour space, from the player settings.
#include "Runtime/Math/ColorSpaceConversion.h"

#include <cmath>

#include "Runtime/Misc/PlayerSettings.h"

// Looks the colour space up through the settings pointer on each call, keeping no copy, and
// converts single components with stateless piecewise functions.
int GetActiveColorSpace()
{
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    return settings != nullptr ? settings->GetValidatedColorSpace() : -1;
}

float GammaToLinearSpace(float value)
{
    // Negative input also takes this branch, so pow gets no negative base: -0.1292 gives -0.01.
    if (value <= 0.04045f)
        return value / 12.92f;
    if (value < 1.0f)
        return std::pow((value + 0.055f) / 1.055f, 2.4f);
    return std::pow(value, 2.4f);
}

float LinearToGammaSpace(float value)
{
    if (value <= 0.0f)
        return 0.0f;
    if (value <= 0.0031308f)
        return 12.92f * value;
    if (value <= 1.0f)
        return 1.055f * std::pow(value, 0.41666f) - 0.055f;
    return std::pow(value, 0.41666f);
}
