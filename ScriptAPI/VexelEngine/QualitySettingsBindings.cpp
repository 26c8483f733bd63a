// Native bodies of QualitySettings.
#include "ScriptAPI/VexelEngine/QualitySettingsBindings.h"

#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Misc/QualitySettings.h"

void QualitySettings_CUSTOM_SetQualityLevel(int index, bool applyExpensiveChanges)
{
    if (QualitySettings* settings = GetQualitySettingsPtr())
        settings->SetCurrentIndex(index, applyExpensiveChanges);
}

int QualitySettings_Get_Custom_PropActiveColorSpace()
{
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    return settings != nullptr ? settings->GetValidatedColorSpace() : 0;
}
