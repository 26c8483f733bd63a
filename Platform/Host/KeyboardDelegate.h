// The on-screen keyboard: the controller behind the engine's touch-screen
// keyboard API. It owns an invisible multi-line text view and a
// single-line text field, gives one of them the input focus so that the
// platform shows its keyboard, and shows an edit bar above the keyboard
// with the text being typed and Done and Cancel. The engine polls it each
// frame for active, done, cancelled and the text; nothing is pushed.
//
// The platform side (which shows a keyboard for the focused input and
// reports when it appeared, moved or went) is a KeyboardPlatform: the
// window host's text input, or the headless host's scripted keyboard. It
// answers focus changes with the keyboard notifications below.
//
// Main thread only.
#pragma once

#include <string>

struct KeyboardRect
{
    float x = 0, y = 0, width = 0, height = 0;
    bool operator==(const KeyboardRect& other) const
    {
        return x == other.x && y == other.y && width == other.width && height == other.height;
    }
};

enum KeyboardType
{
    kKeyboardDefault = 0,
    kKeyboardASCIICapable = 1,
    kKeyboardNumbersAndPunctuation = 2,
    kKeyboardURL = 3,
    kKeyboardNumberPad = 4,
    kKeyboardPhonePad = 5,
    kKeyboardNamePhonePad = 6,
    kKeyboardEmailAddress = 7,
};

enum ReturnKeyType
{
    kReturnKeyDefault = 0,
    kReturnKeyDone = 9,
};

// One of the controller's two inputs (the text view or the text field).
struct KeyboardInput
{
    std::string text;
    std::string placeholder;
    KeyboardRect frame;
    int keyboardType = 0;
    int autocorrectionType = 0;  // 0 default, 1 off
    int appearance = 0;          // 0 default, 1 alert
    bool secure = false;
    bool hidden = false;
    bool hasFocus = false;
    int returnKeyType = kReturnKeyDefault;
};

// A toolbar (the edit bar of a single-line input, or the Done/Cancel bar
// above a multi-line one).
struct KeyboardToolbar
{
    KeyboardRect frame;
    bool hidden = false;
};

struct KeyboardShowParam
{
    const char* text = nullptr;
    const char* placeholder = "";
    int keyboardType = 0;
    int autocorrectionType = 0;
    int appearance = 0;
    bool multiline = false;
    bool secure = false;
};

class KeyboardPlatform
{
public:
    virtual ~KeyboardPlatform() = default;
    // The input gained or lost the focus; the platform shows or takes away
    // its keyboard and reports it through the delegate's notifications.
    virtual void InputFocusChanged(KeyboardInput& input, bool focused) = 0;
    // The game view's height in points (for the keyboard's frame).
    virtual float GameViewHeight() const = 0;
    // The status bar's height in points.
    virtual float StatusBarHeight() const { return 0.0f; }
    // The screen density in dots per inch.
    virtual float DeviceDPI() const;

protected:
    // For a host drawing no keyboard of its own: on the next turn, as a
    // system keyboard's notifications come, the delegate hears that a
    // keyboard covering the lower two fifths of a screen of this size was
    // shown (focused) or is about to hide.
    static void AnnounceKeyboardOnNextTurn(bool focused, float screenWidth, float screenHeight);
};

class KeyboardDelegate
{
public:
    // Once at launch; reports an assertion when the keyboard exists.
    static void Initialize();
    // The keyboard, made on first use.
    static KeyboardDelegate& Instance();
    static KeyboardDelegate* InstancePtr();
    static void Destroy();
    static void StartReorientation();
    static void FinishReorientation();

    // The platform side; null: focus changes go nowhere (no keyboard ever
    // appears, as on a device without one).
    static void SetPlatform(KeyboardPlatform* platform);

    void show(const KeyboardShowParam& param);
    void hide();
    void showUI();
    void hideUI();
    void systemHideKeyboard();
    void updateInputHidden();
    void positionInput(const KeyboardRect& keyboard, float x, float y);
    KeyboardRect queryArea() const;
    std::string getText() const;
    void setText(const std::string& text);
    void shouldHideInput(bool hide);
    bool isInputViewStillEditing() const;
    bool active() const { return m_Active; }
    bool done() const { return m_Done; }
    bool canceled() const { return m_Canceled; }

    // The edit bar's buttons and the text field's return key.
    bool textFieldShouldReturn();
    void textInputDone();
    void textInputCancel();

    // The platform's keyboard notifications: its end frame in game-view
    // points (none when the notification had no frame).
    void keyboardDidShow(const KeyboardRect* endFrame);
    void keyboardWillHide();
    void keyboardDidChangeFrame(const KeyboardRect* endFrame);

    // Typing into the focused input.
    void InsertText(const std::string& text);
    void DeleteBackward();

    KeyboardInput& TextView() { return m_TextView; }
    KeyboardInput& TextField() { return m_TextField; }
    const KeyboardToolbar& ViewToolbar() const { return m_ViewToolbar; }
    const KeyboardToolbar& FieldToolbar() const { return m_FieldToolbar; }
    bool IsMultiline() const { return m_Multiline; }
    bool IsInputHidden() const { return m_InputHidden; }
    bool IsRotating() const { return m_Rotating; }
    // The edit bar shown above the keyboard: hidden, and its frame.
    bool IsEditViewHidden() const;
    bool IsEditViewShown() const { return m_EditViewAttached; }
    KeyboardRect EditViewFrame() const;

private:
    KeyboardDelegate();
    KeyboardInput& CurrentInput() { return m_Multiline ? m_TextView : m_TextField; }
    void SetEditViewHidden(bool hidden);
    void SetFocus(bool focused);

    KeyboardInput m_TextView;
    KeyboardInput m_TextField;
    KeyboardToolbar m_ViewToolbar;
    KeyboardToolbar m_FieldToolbar;
    bool m_InputIsTextView = false;
    bool m_EditViewAttached = false;
    KeyboardRect m_Area;
    std::string m_InitialText;
    int m_KeyboardType = 0;
    bool m_Multiline = false;
    bool m_InputHidden = false;
    bool m_Active = false;
    bool m_Done = false;
    bool m_Canceled = false;
    bool m_Rotating = false;
    bool m_HaveInput = false;
};

// The shell's entry points for the engine.
extern "C"
{
void VexelKeyboard_Show(unsigned keyboardType, bool autocorrection, bool multiline, bool secure, bool alert,
                        const char* text, const char* placeholder);
void VexelKeyboard_Hide();
void VexelKeyboard_SetText(const char* text);
void VexelKeyboard_SetInputHidden(bool hidden);
bool VexelKeyboard_IsActive();
bool VexelKeyboard_IsDone();
bool VexelKeyboard_WasCanceled();
}
void VexelKeyboard_GetText(std::string* text);

// The engine's keyboard object behind a script TouchScreenKeyboard.
class KeyboardOnScreen
{
public:
    KeyboardOnScreen(const std::string& text, unsigned keyboardType, bool autocorrection, bool multiline, bool secure,
                     bool alert, const std::string& placeholder);

    bool isActive() const;
    bool isDone() const;
    bool wasCanceled() const;
    std::string getText() const;
    void setText(const std::string& text);
    void setInputHidden(bool hidden);
    // true reopens the keyboard with an empty text and the stored settings.
    void setActive(bool active);
    // Hides the keyboard (every level load does).
    static void Hide();

private:
    unsigned m_KeyboardType;
    std::string m_Placeholder;
    bool m_Autocorrection;
    bool m_Multiline;
    bool m_Secure;
    bool m_Alert;
};

// The hide-input request that waits for the next keyboard (tests).
void ResetKeyboardHideInputRequest();
