// TouchScreenKeyboard: the script handle of the device's one on-screen
// keyboard. Opening shows the keyboard at once; every handle that still
// has its native record reports the state of the keyboard opened last.
#pragma once

#include <cstdint>

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/ScriptRuntime/ScriptString.h"
#include "Platform/ScriptRuntime/ScriptWrapper.h"

namespace VexelEngine
{
enum TouchScreenKeyboardType : int32_t
{
    TouchScreenKeyboardType_Default = 0,
    TouchScreenKeyboardType_ASCIICapable = 1,
    TouchScreenKeyboardType_NumbersAndPunctuation = 2,
    TouchScreenKeyboardType_URL = 3,
    TouchScreenKeyboardType_NumberPad = 4,
    TouchScreenKeyboardType_PhonePad = 5,
    TouchScreenKeyboardType_NamePhonePad = 6,
    TouchScreenKeyboardType_EmailAddress = 7,
};
VX_SCRIPT_ENUM(TouchScreenKeyboardType)

class TouchScreenKeyboard : public vx::NativeOwnedObject
{
    VX_SCRIPT_CLASS(TouchScreenKeyboard, vx::NativeOwnedObject)

    TouchScreenKeyboard(const vx::String& text, TouchScreenKeyboardType keyboardType, bool autocorrection,
                        bool multiline, bool secure, bool alert, const vx::String& textPlaceholder);
    ~TouchScreenKeyboard() override;

    // Any trailing arguments may be left out: a default keyboard with
    // autocorrection, one line, not secure, no alert look and no
    // placeholder.
    static vx::Ref<TouchScreenKeyboard> Open(const vx::String& text,
                                             TouchScreenKeyboardType keyboardType = TouchScreenKeyboardType_Default,
                                             bool autocorrection = true, bool multiline = false, bool secure = false,
                                             bool alert = false, const vx::String& textPlaceholder = vx::String(""));

    vx::String text();
    void set_text(const vx::String& value);
    static void set_hideInput(bool value);
    bool active();
    void set_active(bool value);
    bool done();
    bool wasCanceled();
    static bool isSupported();

private:
    void Destroy();
};
}
