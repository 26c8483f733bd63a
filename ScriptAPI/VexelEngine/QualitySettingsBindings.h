// The native functions behind QualitySettings: switching the quality
// level (clamped, remembered in the engine preferences, applied) and the
// colour space the player settings validated.
#pragma once

// Clamps the level to the defined ones, stores it under
// "VexelGraphicsQuality" and applies it. Does nothing before the quality
// settings are loaded.
void QualitySettings_CUSTOM_SetQualityLevel(int index, bool applyExpensiveChanges);
// ColorSpace as an int: 0 (gamma) until the player settings have validated
// a colour space, and while there are no player settings.
int QualitySettings_Get_Custom_PropActiveColorSpace();
