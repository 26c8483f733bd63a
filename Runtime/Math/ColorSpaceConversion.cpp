// The active colour space, from the player settings.
#include "Runtime/Math/ColorSpaceConversion.h"

#include "Runtime/Misc/PlayerSettings.h"

int GetActiveColorSpace()
{
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    return settings != nullptr ? settings->GetValidatedColorSpace() : -1;
}
