// The native functions behind Screen, Application.CaptureScreenshot,
// Display and TouchScreenKeyboard: the screen manager, the screenshot
// queue, the shell's display manager and the on-screen keyboard.
#pragma once

#include <cstdint>

#include "Runtime/Scripting/ScriptingArgumentWrappers.h"
#include "ScriptAPI/VexelEngine/Display.h"

class KeyboardOnScreen;

int32_t Screen_Get_Custom_PropWidth();
int32_t Screen_Get_Custom_PropHeight();
float Screen_Get_Custom_PropDpi();
int32_t Screen_Get_Custom_PropOrientation();
void Screen_Set_Custom_PropSleepTimeout(int32_t value);

void Application_CUSTOM_CaptureScreenshot(ICallString filename, int32_t superSize);

// A display handle that the display manager does not list gives zeros and
// null buffers; Activate does nothing on this platform.
void Display_CUSTOM_GetSystemExtImpl(void* nativeDisplay, int& width, int& height);
void Display_CUSTOM_GetRenderingExtImpl(void* nativeDisplay, int& width, int& height);
void Display_CUSTOM_GetRenderingBuffersImpl(void* nativeDisplay, VexelEngine::RenderBuffer& color,
                                            VexelEngine::RenderBuffer& depth);
void Display_CUSTOM_SetRenderingResolutionImpl(void* nativeDisplay, int width, int height);
void Display_CUSTOM_ActivateDisplayImpl(void* nativeDisplay);

// The record the script constructor passes by reference: five unsigned
// 32-bit words, a non-zero flag counting as true.
struct TouchScreenKeyboard_InternalConstructorHelperArguments
{
    uint32_t keyboardType;
    uint32_t autocorrection;
    uint32_t multiline;
    uint32_t secure;
    uint32_t alert;
};

typedef ScriptingObjectWithIntPtrField<KeyboardOnScreen> ScriptKeyboard;

// The keyboard natives never raise: a missing object or keyboard gives the
// empty text or false, and setters do nothing.
void TouchScreenKeyboard_CUSTOM_TouchScreenKeyboard_InternalConstructorHelper(
    ScriptKeyboard self, TouchScreenKeyboard_InternalConstructorHelperArguments& arguments, ICallString text,
    ICallString textPlaceholder);
void TouchScreenKeyboard_CUSTOM_Destroy(ScriptKeyboard self);
ScriptingStringPtr TouchScreenKeyboard_Get_Custom_PropText(ScriptKeyboard self);
void TouchScreenKeyboard_Set_Custom_PropText(ScriptKeyboard self, ICallString text);
void TouchScreenKeyboard_Set_Custom_PropHideInput(bool hidden);
bool TouchScreenKeyboard_Get_Custom_PropActive(ScriptKeyboard self);
void TouchScreenKeyboard_Set_Custom_PropActive(ScriptKeyboard self, bool active);
bool TouchScreenKeyboard_Get_Custom_PropDone(ScriptKeyboard self);
bool TouchScreenKeyboard_Get_Custom_PropWasCanceled(ScriptKeyboard self);
