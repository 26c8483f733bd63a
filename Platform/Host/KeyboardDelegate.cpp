// The on-screen keyboard's controller and the engine's keyboard object
// (see KeyboardDelegate.h).
#include "Platform/Host/KeyboardDelegate.h"

#include <algorithm>
#include <memory>

#include "Platform/Host/DeviceInfo.h"
#include "Platform/Host/MainRunLoop.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// Runs one on-screen keyboard, shared through _keyboard by the engine's entry points, the
// KeyboardOnScreen objects and the platform. show() fills an input and queues showUI(), which
// gives it the focus; the platform then reports a keyboard frame, and positionInput() places the
// edit bar and reveals it. Hiding goes the same way round: hideUI() drops the focus, and m_Active
// falls when the platform's notification reaches systemHideKeyboard(). The hide-input request
// lives outside the object, so it can be made before a keyboard exists and outlasts Destroy().
std::unique_ptr<KeyboardDelegate> _keyboard;
// Not owned: the platform object must stay valid until SetPlatform() replaces it.
KeyboardPlatform* gPlatform = nullptr;
bool _shouldHideInput = false;
// Set while a request still has to be applied by updateInputHidden(), which clears it.
bool _shouldHideInputChanged = false;

const float kToolbarHeight = 48.0f;

// The smallest rectangle holding both. It works on edges, so any gap between the two is covered as
// well.
KeyboardRect Union(const KeyboardRect& a, const KeyboardRect& b)
{
    const float left = std::min(a.x, b.x);
    const float top = std::min(a.y, b.y);
    const float right = std::max(a.x + a.width, b.x + b.width);
    const float bottom = std::max(a.y + a.height, b.y + b.height);
    KeyboardRect rect;
    rect.x = left;
    rect.y = top;
    rect.width = right - left;
    rect.height = bottom - top;
    return rect;
}

// Keyboards without a return key keep the edit bar with Done.
bool TypeHasReturnKey(int keyboardType)
{
    // Accepts 0 to 3 and 7. The pads 4 to 6 fail, as does a value outside the enum.
    return (keyboardType >= kKeyboardDefault && keyboardType <= kKeyboardURL) || keyboardType == kKeyboardEmailAddress;
}
}

float KeyboardPlatform::DeviceDPI() const { return VexelDeviceDPI(); }

KeyboardDelegate::KeyboardDelegate()
{
    m_ViewToolbar.frame.height = kToolbarHeight;
    m_TextView.hidden = true;
    m_FieldToolbar.hidden = true;
    m_TextField.frame.height = 30.0f;
}

// Must come before the first Instance(), which also creates the keyboard. A late call reports the
// assertion and leaves the existing keyboard and its text alone.
void KeyboardDelegate::Initialize()
{
    if (_keyboard)
    {
        AssertString("[KeyboardDelegate Initialize] called after creating keyboard");
        return;
    }
    _keyboard.reset(new KeyboardDelegate());
}

KeyboardDelegate& KeyboardDelegate::Instance()
{
    if (!_keyboard)
        _keyboard.reset(new KeyboardDelegate());
    return *_keyboard;
}

KeyboardDelegate* KeyboardDelegate::InstancePtr() { return _keyboard.get(); }

void KeyboardDelegate::Destroy() { _keyboard.reset(); }

void KeyboardDelegate::SetPlatform(KeyboardPlatform* platform) { gPlatform = platform; }

// Takes the keyboard down for a rotation but keeps the input, so FinishReorientation() can give
// the focus back to the same one with its text intact.
void KeyboardDelegate::StartReorientation()
{
    if (!_keyboard || !_keyboard->m_Active)
        return;
    _keyboard->hideUI();
    _keyboard->m_Rotating = true;
}

void KeyboardDelegate::FinishReorientation()
{
    // Tests m_Rotating, not m_Active: the focus loss in StartReorientation() may have led the
    // platform to report the keyboard gone, which clears m_Active.
    if (!_keyboard || !_keyboard->m_Rotating)
        return;
    _keyboard->showUI();
    _keyboard->m_Rotating = false;
}

void KeyboardDelegate::show(const KeyboardShowParam& param)
{
    // Close the old session before any field changes. SetFocus() picks its input by
    // m_InputIsTextView, so switching that first would leave the old input focused.
    if (m_Active)
        hide();
    m_InitialText = param.text != nullptr ? param.text : "";
    m_Multiline = param.multiline;
    m_KeyboardType = param.keyboardType;
    KeyboardInput& input = m_Multiline ? m_TextView : m_TextField;
    if (!m_Multiline)
        input.placeholder = param.placeholder != nullptr ? param.placeholder : "";
    input.text = m_InitialText;
    input.keyboardType = param.keyboardType;
    input.autocorrectionType = param.autocorrectionType;
    input.secure = param.secure;
    input.appearance = param.appearance;
    m_InputIsTextView = m_Multiline;
    m_HaveInput = true;
    // Needs m_KeyboardType from above, since the type decides whether the request is honoured.
    shouldHideInput(_shouldHideInput);
    // hide() above may have set m_Done, so the flags are cleared after it.
    m_Done = false;
    m_Canceled = false;
    m_Active = true;
    // The focus waits for the next turn. The keyboard is looked up again then, because Destroy()
    // may have run in between.
    PerformOnNextTurn([] {
        if (_keyboard)
            _keyboard->showUI();
    });
}

// m_Done is set at once, while m_Active waits for the platform's notification; a poller can see
// both true for a while.
void KeyboardDelegate::hide()
{
    hideUI();
    m_Done = true;
}

// For multi-line input the edit view is the text view itself; for a single line it is the toolbar
// around the field.
void KeyboardDelegate::SetEditViewHidden(bool hidden)
{
    if (m_Multiline)
        m_TextView.hidden = hidden;
    else
        m_FieldToolbar.hidden = hidden;
}

bool KeyboardDelegate::IsEditViewHidden() const { return m_Multiline ? m_TextView.hidden : m_FieldToolbar.hidden; }

KeyboardRect KeyboardDelegate::EditViewFrame() const { return m_Multiline ? m_TextView.frame : m_FieldToolbar.frame; }

void KeyboardDelegate::SetFocus(bool focused)
{
    if (!m_HaveInput)
        return;
    KeyboardInput& input = m_InputIsTextView ? m_TextView : m_TextField;
    // The platform hears of changes, not repeats, so calling hideUI() twice is harmless.
    if (input.hasFocus == focused)
        return;
    // Stored before the platform is told, so a notification sent from inside the call already sees
    // the new focus in isInputViewStillEditing().
    input.hasFocus = focused;
    if (gPlatform != nullptr)
        gPlatform->InputFocusChanged(input, focused);
}

void KeyboardDelegate::showUI()
{
    // The bar stays hidden until positionInput() has a keyboard frame to place it by.
    SetEditViewHidden(true);
    m_EditViewAttached = true;
    SetFocus(true);
}

void KeyboardDelegate::hideUI()
{
    SetFocus(false);
    m_EditViewAttached = false;
    SetEditViewHidden(true);
}

void KeyboardDelegate::systemHideKeyboard()
{
    // A keyboard that goes away while its input keeps the focus still counts as active. The area
    // is emptied below either way, so queryArea() gives a zero rectangle.
    m_Active = isInputViewStillEditing();
    SetEditViewHidden(true);
    m_Area = KeyboardRect();
}

void KeyboardDelegate::updateInputHidden()
{
    if (_shouldHideInputChanged)
    {
        shouldHideInput(_shouldHideInput);
        _shouldHideInputChanged = false;
    }
    m_TextField.returnKeyType = m_InputHidden ? kReturnKeyDone : kReturnKeyDefault;
    // During a rotation the bar stays as hideUI() left it; the request above has still been taken
    // in.
    if (m_Rotating)
        return;
    if (m_Multiline)
        m_ViewToolbar.hidden = m_InputHidden;
    SetEditViewHidden(m_InputHidden);
}

void KeyboardDelegate::positionInput(const KeyboardRect& keyboard, float x, float y)
{
    if (m_Multiline)
    {
        // The text view rests directly on the keyboard: with the keyboard at y 600 and 320 dpi it
        // spans 525 to 600, at 160 dpi 500 to 600.
        const float height = (gPlatform != nullptr ? gPlatform->DeviceDPI() : VexelDeviceDPI()) > 300.0f ? 75.0f : 100.0f;
        m_TextView.frame = KeyboardRect{0.0f, y - height, keyboard.width, height};
    }
    else
    {
        const float statusBar = gPlatform != nullptr ? float(int(gPlatform->StatusBarHeight())) : 0.0f;
        // The status bar's height, cut to whole points, lifts the bar further: keyboard at y 400
        // and status bar 20 give 400 - 48 - 20 = 332.
        m_FieldToolbar.frame = KeyboardRect{0.0f, y - kToolbarHeight - statusBar, keyboard.width, kToolbarHeight};
        m_TextField.frame.width = keyboard.width - 100.0f - 54.0f;
    }
    m_Area = KeyboardRect{x, y, keyboard.width, keyboard.height};
    updateInputHidden();
}

KeyboardRect KeyboardDelegate::queryArea() const
{
    // A keyboard at y 400, 200 high, with a bar at y 352, 48 high, gives one area from y 352, 248
    // high.
    return IsEditViewHidden() ? m_Area : Union(m_Area, EditViewFrame());
}

std::string KeyboardDelegate::getText() const
{
    // After a cancel the typed text stays in the input but is no longer reported, until show()
    // clears m_Canceled.
    if (m_Canceled)
        return m_InitialText;
    return m_Multiline ? m_TextView.text : m_TextField.text;
}

void KeyboardDelegate::setText(const std::string& text) { CurrentInput().text = text; }

void KeyboardDelegate::shouldHideInput(bool hide)
{
    m_InputHidden = hide && TypeHasReturnKey(m_KeyboardType);
}

bool KeyboardDelegate::isInputViewStillEditing() const
{
    return m_HaveInput && (m_InputIsTextView ? m_TextView.hasFocus : m_TextField.hasFocus);
}

bool KeyboardDelegate::textFieldShouldReturn()
{
    hide();
    return true;
}

void KeyboardDelegate::textInputDone() { hide(); }

void KeyboardDelegate::textInputCancel()
{
    // hide() also sets m_Done, so a cancelled session reports both done and canceled; callers must
    // check canceled to tell them apart.
    m_Canceled = true;
    hide();
}

void KeyboardDelegate::keyboardDidShow(const KeyboardRect* endFrame)
{
    // Without a show() there is no input to place, so a keyboard raised for something else does
    // not make this one active.
    if (endFrame == nullptr || !m_HaveInput)
        return;
    positionInput(*endFrame, endFrame->x, endFrame->y);
    m_Active = true;
}

void KeyboardDelegate::keyboardWillHide() { systemHideKeyboard(); }

void KeyboardDelegate::keyboardDidChangeFrame(const KeyboardRect* endFrame)
{
    // Set first, because systemHideKeyboard() below may clear it again.
    m_Active = true;
    if (endFrame == nullptr)
        return;
    const float viewHeight = gPlatform != nullptr ? gPlatform->GameViewHeight() : 0.0f;
    // A keyboard whose top is at or below the view's bottom edge is off screen and treated as
    // hidden. With no platform the height is 0, so a frame at y 0 or more counts as hidden.
    if (endFrame->y >= viewHeight)
        systemHideKeyboard();
    else
        positionInput(*endFrame, endFrame->x, endFrame->y);
}

void KeyboardDelegate::InsertText(const std::string& text)
{
    if (isInputViewStillEditing())
        CurrentInput().text += text;
}

void KeyboardDelegate::DeleteBackward()
{
    if (!isInputViewStillEditing())
        return;
    // For "é", bytes C3 A9, the loop drops A9 and the last step C3. A combining accent is a
    // character of its own and goes alone.
    std::string& text = CurrentInput().text;
    // One character back: drop UTF-8 continuation bytes, then the lead.
    while (!text.empty() && (static_cast<unsigned char>(text.back()) & 0xC0) == 0x80)
        text.pop_back();
    if (!text.empty())
        text.pop_back();
}

extern "C" void VexelKeyboard_Show(unsigned keyboardType, bool autocorrection, bool multiline, bool secure, bool alert,
                                   const char* text, const char* placeholder)
{
    // The parameters borrow the caller's strings for this call; show() copies them.
    KeyboardShowParam param;
    param.text = text;
    param.placeholder = placeholder;
    // Unsigned, so one comparison is enough: a value above 7 becomes the default keyboard.
    param.keyboardType = keyboardType <= kKeyboardEmailAddress ? int(keyboardType) : kKeyboardDefault;
    // The sense flips here: 0 leaves autocorrection at its default, 1 turns it off.
    param.autocorrectionType = autocorrection ? 0 : 1;
    param.appearance = alert ? 1 : 0;
    param.multiline = multiline;
    param.secure = secure;
    KeyboardDelegate::Instance().show(param);
}

extern "C" void VexelKeyboard_Hide()
{
    if (KeyboardDelegate* keyboard = KeyboardDelegate::InstancePtr())
        keyboard->hide();
}

// Creates the keyboard if needed, unlike Hide and the state queries. Text set before a show is
// replaced by the one show() is given.
extern "C" void VexelKeyboard_SetText(const char* text) { KeyboardDelegate::Instance().setText(text != nullptr ? text : ""); }

void VexelKeyboard_GetText(std::string* text)
{
    if (text != nullptr)
        *text = KeyboardDelegate::Instance().getText();
}

extern "C" bool VexelKeyboard_IsActive()
{
    return KeyboardDelegate::InstancePtr() != nullptr && KeyboardDelegate::InstancePtr()->active();
}

extern "C" bool VexelKeyboard_IsDone()
{
    return KeyboardDelegate::InstancePtr() != nullptr && KeyboardDelegate::InstancePtr()->done();
}

extern "C" bool VexelKeyboard_WasCanceled()
{
    return KeyboardDelegate::InstancePtr() != nullptr && KeyboardDelegate::InstancePtr()->canceled();
}

extern "C" void VexelKeyboard_SetInputHidden(bool hidden)
{
    _shouldHideInput = hidden;
    _shouldHideInputChanged = true;
    KeyboardDelegate* keyboard = KeyboardDelegate::InstancePtr();
    // An inactive keyboard picks the request up later, in show() and in its first
    // updateInputHidden().
    if (keyboard != nullptr && keyboard->active())
        keyboard->updateInputHidden();
}

void ResetKeyboardHideInputRequest()
{
    _shouldHideInput = false;
    _shouldHideInputChanged = false;
}

KeyboardOnScreen::KeyboardOnScreen(const std::string& text, unsigned keyboardType, bool autocorrection, bool multiline,
                                   bool secure, bool alert, const std::string& placeholder)
    : m_KeyboardType(keyboardType), m_Placeholder(placeholder), m_Autocorrection(autocorrection),
      m_Multiline(multiline), m_Secure(secure), m_Alert(alert)
{
    // Opens the keyboard at once. The object keeps the settings for setActive(), not the text;
    // state and text come from the one shared keyboard, so two such objects report the same.
    VexelKeyboard_Show(keyboardType, autocorrection, multiline, secure, alert, text.c_str(), placeholder.c_str());
}

bool KeyboardOnScreen::isActive() const { return VexelKeyboard_IsActive(); }
bool KeyboardOnScreen::isDone() const { return VexelKeyboard_IsDone(); }
bool KeyboardOnScreen::wasCanceled() const { return VexelKeyboard_WasCanceled(); }

std::string KeyboardOnScreen::getText() const
{
    std::string text;
    VexelKeyboard_GetText(&text);
    return text;
}

void KeyboardOnScreen::setText(const std::string& text) { VexelKeyboard_SetText(text.c_str()); }

void KeyboardOnScreen::setInputHidden(bool hidden) { VexelKeyboard_SetInputHidden(hidden); }

void KeyboardOnScreen::setActive(bool active)
{
    if (active)
        VexelKeyboard_Show(m_KeyboardType, m_Autocorrection, m_Multiline, m_Secure, m_Alert, nullptr,
                           m_Placeholder.c_str());
    else
        VexelKeyboard_Hide();
}

void KeyboardOnScreen::Hide() { VexelKeyboard_Hide(); }

void KeyboardPlatform::AnnounceKeyboardOnNextTurn(bool focused, float screenWidth, float screenHeight)
{
    // The sizes are copied, so the work does not need the platform object. A screen 1000 high
    // gives a keyboard from y 600, 400 high.
    PerformOnNextTurn([focused, screenWidth, screenHeight] {
        KeyboardDelegate* keyboard = KeyboardDelegate::InstancePtr();
        if (keyboard == nullptr)
            return;
        if (focused)
        {
            const KeyboardRect frame{0.0f, screenHeight * 0.6f, screenWidth, screenHeight * 0.4f};
            keyboard->keyboardDidShow(&frame);
        }
        else
            keyboard->keyboardWillHide();
    });
}
