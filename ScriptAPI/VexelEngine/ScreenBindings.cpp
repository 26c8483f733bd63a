// Bodies of the Screen, CaptureScreenshot, Display and TouchScreenKeyboard
// native functions.
#include "ScriptAPI/VexelEngine/ScreenBindings.h"

#include "Platform/Host/DisplayEntryPoints.h"
#include "Platform/Host/KeyboardDelegate.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Misc/CaptureScreenshot.h"

namespace
{
ScreenManager* Screen() { return GetScreenManagerPtr(); }
}

int32_t Screen_Get_Custom_PropWidth() { return Screen() != nullptr ? Screen()->GetWidth() : 0; }
int32_t Screen_Get_Custom_PropHeight() { return Screen() != nullptr ? Screen()->GetHeight() : 0; }
float Screen_Get_Custom_PropDpi() { return Screen() != nullptr ? Screen()->GetDPI() : 0.0f; }
int32_t Screen_Get_Custom_PropOrientation() { return Screen() != nullptr ? Screen()->GetScreenOrientation() : 0; }

void Screen_Set_Custom_PropSleepTimeout(int32_t value)
{
    if (Screen() != nullptr)
        Screen()->SetScreenTimeout(value);
}

void Application_CUSTOM_CaptureScreenshot(ICallString filename, int32_t superSize)
{
    QueueScreenshot(filename.AsUTF8(), superSize);
}

void Display_CUSTOM_GetSystemExtImpl(void* nativeDisplay, int& width, int& height)
{
    VexelDisplayManager_DisplaySystemResolution(nativeDisplay, &width, &height);
}

void Display_CUSTOM_GetRenderingExtImpl(void* nativeDisplay, int& width, int& height)
{
    VexelDisplayManager_DisplaySystemResolution(nativeDisplay, &width, &height);
}

void Display_CUSTOM_GetRenderingBuffersImpl(void* nativeDisplay, VexelEngine::RenderBuffer& color,
                                            VexelEngine::RenderBuffer& depth)
{
    color.m_RenderTextureInstanceID = 0;
    depth.m_RenderTextureInstanceID = 0;
    VexelDisplayManager_DisplayRenderingBuffers(nativeDisplay, &color.m_BufferPtr, &depth.m_BufferPtr);
}

void Display_CUSTOM_SetRenderingResolutionImpl(void* nativeDisplay, int width, int height)
{
    VexelDisplayManager_SetRenderingResolution(nativeDisplay, width, height);
}

void Display_CUSTOM_ActivateDisplayImpl(void*) {}

void TouchScreenKeyboard_CUSTOM_TouchScreenKeyboard_InternalConstructorHelper(
    ScriptKeyboard self, TouchScreenKeyboard_InternalConstructorHelperArguments& arguments, ICallString text,
    ICallString textPlaceholder)
{
    KeyboardOnScreen* keyboard =
        new KeyboardOnScreen(text.AsUTF8(), arguments.keyboardType, arguments.autocorrection != 0,
                             arguments.multiline != 0, arguments.secure != 0, arguments.alert != 0,
                             textPlaceholder.AsUTF8());
    if (self.GetScriptingObject())
        self.SetPtr(keyboard);
    else
        delete keyboard;
}

void TouchScreenKeyboard_CUSTOM_Destroy(ScriptKeyboard self)
{
    if (KeyboardOnScreen* keyboard = self.GetPtr())
    {
        delete keyboard;
        self.SetPtr(nullptr);
    }
}

ScriptingStringPtr TouchScreenKeyboard_Get_Custom_PropText(ScriptKeyboard self)
{
    const KeyboardOnScreen* keyboard = self.GetPtr();
    const std::string text = keyboard != nullptr ? keyboard->getText() : std::string();
    return vx::String(text.data(), text.size()).Object();
}

void TouchScreenKeyboard_Set_Custom_PropText(ScriptKeyboard self, ICallString text)
{
    if (KeyboardOnScreen* keyboard = self.GetPtr())
        keyboard->setText(text.AsUTF8());
}

void TouchScreenKeyboard_Set_Custom_PropHideInput(bool hidden) { VexelKeyboard_SetInputHidden(hidden); }

bool TouchScreenKeyboard_Get_Custom_PropActive(ScriptKeyboard self)
{
    const KeyboardOnScreen* keyboard = self.GetPtr();
    return keyboard != nullptr && keyboard->isActive();
}

void TouchScreenKeyboard_Set_Custom_PropActive(ScriptKeyboard self, bool active)
{
    if (KeyboardOnScreen* keyboard = self.GetPtr())
        keyboard->setActive(active);
}

bool TouchScreenKeyboard_Get_Custom_PropDone(ScriptKeyboard self)
{
    const KeyboardOnScreen* keyboard = self.GetPtr();
    return keyboard != nullptr && keyboard->isDone();
}

bool TouchScreenKeyboard_Get_Custom_PropWasCanceled(ScriptKeyboard self)
{
    const KeyboardOnScreen* keyboard = self.GetPtr();
    return keyboard != nullptr && keyboard->wasCanceled();
}
