/*
 * Registers the Font class with its start-up and clean-up hooks.
 */
#include "Runtime/Fonts/FontRegistration.h"

#include "Runtime/BaseClasses/ClassRegistration.h"

#include "Runtime/Fonts/Font.h"

void RegisterFontClasses() { VX_REGISTER_ENGINE_CLASS(Font, &Font::InitializeClass, nullptr, &Font::CleanupClass); }
