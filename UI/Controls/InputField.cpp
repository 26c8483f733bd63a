// InputField: properties, the key loop, activation and deactivation, the
// on-screen keyboard's read-back, the label and its window, the caret
// blink, the caret and selection quads, and the pointer.
#include "UI/Controls/InputField.h"

#include <algorithm>
#include <cmath>

#include "ScriptAPI/VexelEngine/Application.h"
#include "ScriptAPI/VexelEngine/GUIContent.h"
#include "ScriptAPI/VexelEngine/GameObject.h"
#include "ScriptAPI/VexelEngine/Mathf.h"
#include "ScriptAPI/VexelEngine/Plane.h"
#include "ScriptAPI/VexelEngine/RectTransformUtility.h"
#include "ScriptAPI/VexelEngine/ScriptAttributes.h"
#include "ScriptAPI/VexelEngine/TextEditor.h"
#include "ScriptAPI/VexelEngine/TimeInput.h"
#include "ScriptAPI/VexelEngine/TouchScreenKeyboard.h"
#include "ScriptAPI/VexelEngine/YieldInstructions.h"
#include "UI/Controls/LayoutElement.h"
#include "UI/Controls/SetPropertyUtility.h"
#include "UI/Controls/Text.h"
#include "UI/EventSystems/EventSystem.h"
#include "UI/EventSystems/InputModules.h"

namespace VexelEngine::UI
{
namespace
{
// Seconds between two steps of MouseDragOutsideRect in a single-line field, despite the name: a
// larger value scrolls more slowly. At 0.05 the selection grows by up to 20 characters a second.
constexpr float kHScrollSpeed = 0.05f;
// The same wait for a multi-line field, where a step is a whole line: up to ten lines a second.
constexpr float kVScrollSpeed = 0.1f;

// The engine's on-screen keyboard behind the field's view of it.
class EngineKeyboard final : public InputFieldKeyboard
{
    // The accessors dereference m_Keyboard without a test, so an instance can be used only once it
    // holds a keyboard.
    VX_SCRIPT_CLASS(EngineKeyboard, InputFieldKeyboard)
    explicit EngineKeyboard(vx::Ref<TouchScreenKeyboard> keyboard = nullptr) : m_Keyboard(std::move(keyboard)) {}
    vx::String get_text() override { return m_Keyboard->text(); }
    void set_text(const vx::String& value) override { m_Keyboard->set_text(value); }
    bool get_active() override { return m_Keyboard->active(); }
    void set_active(bool value) override { m_Keyboard->set_active(value); }
    bool get_done() override { return m_Keyboard->done(); }
    bool get_wasCanceled() override { return m_Keyboard->wasCanceled(); }

private:
    vx::Ref<TouchScreenKeyboard> m_Keyboard;
};

InputFieldPlatform s_EnginePlatform;
// What the field asks of the device goes through this pointer, so a replacement takes effect at
// the next call. It is not owned: whoever installs a platform keeps it alive until another one is
// set.
InputFieldPlatform* s_Platform = &s_EnginePlatform;

// One slot for every field: whichever opened the keyboard last owns it.
vx::Ref<InputFieldKeyboard>& KeyboardSlot()
{
    // Callers get a reference to the slot itself, so a reference they hold changes when the slot
    // is emptied or refilled. Code that may end editing while it uses the keyboard takes a copy
    // instead.
    static vx::Ref<InputFieldKeyboard> keyboard;
    return keyboard;
}

// Lengths and caret positions in this file count these UTF-16 units, so a character outside the
// basic plane counts as two.
std::u16string UnitsOf(const vx::String& text) { return std::u16string(text.View()); }

void CopyGeneration(const vx::Ref<TextGenerator>& generator, InputFieldGeneration& out)
{
    // The target is reused from one layout to the next. Without this reset the records below would
    // be appended to those of the previous text.
    out = InputFieldGeneration();
    const vx::Ref<vx::List<UICharInfo>> characters = generator->get_characters();
    for (int32_t i = 0; i < characters->Count(); ++i)
        out.characters.push_back((*characters->Items())[i]);
    const vx::Ref<vx::List<UILineInfo>> lines = generator->get_lines();
    for (int32_t i = 0; i < lines->Count(); ++i)
        out.lines.push_back((*lines->Items())[i]);
    out.characterCountVisible = generator->get_characterCountVisible();
    out.rectExtents = generator->get_rectExtents();
    out.fontSizeUsedForBestFit = generator->get_fontSizeUsedForBestFit();
}

// What the field asks of a Text: its own generator lays the whole string
// out, and the text's generator holds the part on show.
class TextAnswers final : public IInputFieldText
{
public:
    // Holds one text for its whole life. textComponent() builds a new instance when the field's
    // component changes, which also drops the generator made for the old one.
    explicit TextAnswers(vx::Ref<Text> text) : m_Text(std::move(text)) {}
    const vx::Ref<Text>& text() const { return m_Text; }

    bool HasFont() override { return !m_Text->get_font().IsNull(); }
    // The font test comes first because a text may have no font, and the second half dereferences
    // it.
    bool HasCharacter(char16_t c) override { return HasFont() && m_Text->get_font()->HasCharacter(int32_t(c)); }
    void SetText(const vx::String& value) override { m_Text->set_text(value); }
    int32_t FontSize() override { return m_Text->get_fontSize(); }
    float PixelsPerUnit() override { return m_Text->get_pixelsPerUnit(); }
    Color TextColor() override { return m_Text->get_color(); }
    bool ResizeForBestFit() override { return m_Text->get_resizeTextForBestFit(); }
    Rect TextRect() override { return m_Text->get_rectTransform()->get_rect(); }
    Vector2 AnchorPivot() override { return Text::GetTextAnchorPivot(m_Text->get_alignment()); }
    void Populate(const std::u16string& value, InputFieldGeneration& generation) override
    {
        // The private generator is made on first use and kept. Laying out the whole string here
        // leaves the text's own generator, which describes the visible part, untouched.
        if (m_Generator.IsNull())
        {
            m_Generator = vx::New<TextGenerator>();
            m_Generator->Construct();
        }
        TextGenerationSettings settings = m_Text->GetGenerationSettings(TextRect().size());
        // Characters beyond the rectangle are to be generated too:
        // SetDrawRangeToContainCaretPosition needs the widths and lines of the whole string to
        // choose the part that fits.
        settings.generateOutOfBounds = true;
        m_Generator->Populate(vx::String(value), settings);
        CopyGeneration(m_Generator, generation);
    }
    const InputFieldGeneration& Displayed() override
    {
        // Copied afresh on each call into the same member, so a later call overwrites what an
        // earlier reference shows. Drawing and hit testing fetch it once and then work on that
        // reference.
        CopyGeneration(m_Text->get_cachedTextGenerator(), m_Displayed);
        return m_Displayed;
    }
    Vector2 ScreenToLocal(Vector2 screen) override
    {
        const vx::Ref<Canvas> canvas = m_Text->get_canvas();
        // Without a canvas the screen point goes back unchanged. In render mode 0 it is taken
        // directly as a world point; in other modes a ray from the canvas's camera is met with the
        // plane of the text, and without a camera the result stays at the origin.
        if (canvas.IsNull())
            return screen;
        const vx::Ref<Transform> transform = m_Text->get_transform();
        Vector3 local(0.0f, 0.0f, 0.0f);
        if (canvas->get_renderMode() == 0)
            local = transform->InverseTransformPoint(Vector3(screen.x, screen.y, 0.0f));
        else if (const vx::Ref<Camera> camera = canvas->get_worldCamera())
        {
            const Ray ray = EventSystems::GetEventCameras().ScreenPointToRay(EventSystems::EventCameraRef(camera),
                                                                             Vector3(screen.x, screen.y, 0.0f));
            float distance = 0.0f;
            Plane(transform->get_forward(), transform->get_position()).Raycast(ray, distance);
            local = transform->InverseTransformPoint(ray.GetPoint(distance));
        }
        return Vector2(local.x, local.y);
    }
    Vector2 DragPointToLocal(Vector2 screen, const vx::Ref<Component>& camera) override
    {
        // A miss leaves the point at the origin.
        Vector2 local(0.0f, 0.0f);
        RectTransformUtility::ScreenPointToLocalPointInRectangle(m_Text->get_rectTransform(), screen,
                                                                 vx::RefCast<Camera>(camera), local);
        return local;
    }
    bool ContainsScreenPoint(Vector2 screen, const vx::Ref<Component>& camera) override
    {
        return RectTransformUtility::RectangleContainsScreenPoint(m_Text->get_rectTransform(), screen,
                                                                  vx::RefCast<Camera>(camera));
    }
    Vector2 PixelAdjustPoint(Vector2 point) override { return m_Text->PixelAdjustPoint(point); }

private:
    vx::Ref<Text> m_Text;
    vx::Ref<TextGenerator> m_Generator;
    InputFieldGeneration m_Displayed;
};
}

bool InputFieldPlatform::keyboardSupported() { return TouchScreenKeyboard::isSupported(); }
bool InputFieldPlatform::touchSupported() { return Input::touchSupported(); }
void InputFieldPlatform::set_hideInput(bool value) { TouchScreenKeyboard::set_hideInput(value); }
vx::Ref<InputFieldKeyboard> InputFieldPlatform::Open(const vx::String& text, TouchScreenKeyboardType keyboardType,
                                                     bool autocorrection, bool multiline, bool secure)
{
    return vx::New<EngineKeyboard>(
        TouchScreenKeyboard::Open(text, keyboardType, autocorrection, multiline, secure, false, vx::String("")));
}
vx::String InputFieldPlatform::compositionString() { return Input::compositionString(); }
void InputFieldPlatform::set_imeCompositionMode(int32_t mode) { Input::imeCompositionMode(IMECompositionMode(mode)); }
void InputFieldPlatform::set_compositionCursorPos(Vector2 value) { Input::compositionCursorPos(value); }
int32_t InputFieldPlatform::screenHeight() { return Screen::height(); }
vx::String InputFieldPlatform::clipboard()
{
    // The clipboard is reached through a throwaway text editor: pasting into an empty one leaves
    // the clipboard's text as its content.
    vx::Ref<TextEditor> editor = vx::New<TextEditor>();
    editor->Paste();
    return editor->content->get_text();
}
void InputFieldPlatform::set_clipboard(const vx::String& value)
{
    vx::Ref<TextEditor> editor = vx::New<TextEditor>();
    // The content has to be in place before Copy, which takes no argument and works on what the
    // editor holds.
    editor->content = vx::New<GUIContent>(value);
    editor->OnFocus();
    editor->Copy();
}
int32_t InputFieldPlatform::platform() { return int32_t(Application::platform()); }

// Null brings the engine's platform back, so s_Platform can be dereferenced everywhere without a
// test.
void SetInputFieldPlatform(InputFieldPlatform* platform) { s_Platform = platform ? platform : &s_EnginePlatform; }

const vx::Ref<InputFieldKeyboard>& InputField::keyboard() { return KeyboardSlot(); }

// The model calls back into the field through the host functions further down. It receives the
// field while the field is still being built, so its constructor may keep the references but must
// not call through them. One Event object serves every key read in OnUpdateSelected.
InputField::InputField() : m_Model(*this, *this), m_ProcessingEvent(vx::New<Event>()) {}

IInputFieldText* InputField::textComponent() const
{
    // Two kinds of component can serve as the text: a Text, which is wrapped in a TextAnswers, or
    // a component that implements IInputFieldText itself. Anything else gives null, as no
    // component does, and callers treat that as a field without a text.
    if (m_TextComponent.IsNull())
        return nullptr;
    if (vx::Ref<Text> text = vx::RefCast<Text>(m_TextComponent))
    {
        // Made again for another component, so its generator is its own.
        auto* answers = static_cast<TextAnswers*>(m_TextAnswers.get());
        // The wrapper is kept between calls because it owns the layout generator. The returned
        // pointer stays good until a call made after m_TextComponent has been changed to another
        // Text.
        if (answers == nullptr || answers->text().Get() != text.Get())
            m_TextAnswers = std::make_shared<TextAnswers>(text);
        return m_TextAnswers.get();
    }
    return dynamic_cast<IInputFieldText*>(m_TextComponent.Get());
}

// ---- properties ----

vx::String InputField::get_text()
{
    const vx::Ref<InputFieldKeyboard>& keyboard = KeyboardSlot();
    // While the on-screen keyboard is active its text is the newest. The model catches up in
    // KeyboardReadBack, so the two can differ until the next late update.
    if (keyboard && keyboard->get_active() && !InPlaceEditing())
        return keyboard->get_text();
    return vx::String(m_Model.m_Text);
}

void InputField::set_text(const vx::String& value)
{
    // The comparison is with get_text(), so it is made against the keyboard's text while one is
    // active. An equal value returns before any event is sent, which also stops a listener that
    // sets the same text again from recursing.
    if (UnitsOf(value) == UnitsOf(get_text()))
        return;
    m_Model.m_Text = UnitsOf(value);
    // The keyboard must get the new text as well: otherwise KeyboardReadBack would find a
    // difference and put the old text back.
    if (const vx::Ref<InputFieldKeyboard>& keyboard = KeyboardSlot())
        keyboard->set_text(vx::String(m_Model.m_Text));
    const int32_t length = int32_t(m_Model.m_Text.size());
    // A caret at 8 in a text that now has 5 units moves to 5 and takes the selection's other end
    // with it. A caret still inside the text keeps its place.
    if (m_Model.m_CaretPosition > length)
        m_Model.m_CaretPosition = m_Model.m_CaretSelectPosition = length;
    StoreText();
    SendOnValueChangedAndUpdateLabel();
}

void InputField::StoreText()
{
    // m_Text is the serialized copy and the model's string the working one. Comparing first avoids
    // making a new string object when nothing changed, as UpdateLabel comes through here on each
    // call.
    if (UnitsOf(m_Text) != m_Model.m_Text)
        m_Text = vx::String(m_Model.m_Text);
}

void InputField::set_caretBlinkRate(float value)
{
    // A running blink reads the rate at each step and needs no restart. This call matters when the
    // rate rises from zero, where no blink is running, or falls to zero, where the caret has to be
    // left showing.
    if (SetPropertyUtility::SetStruct(m_CaretBlinkRate, value) && m_AllowInput)
        SetCaretActive();
}

void InputField::set_textComponent(vx::Ref<Component> value) { SetPropertyUtility::SetClass(m_TextComponent, value); }
void InputField::set_placeholder(vx::Ref<Graphic> value) { SetPropertyUtility::SetClass(m_Placeholder, value); }
void InputField::set_selectionColor(Color value) { SetPropertyUtility::SetColor(m_SelectionColor, value); }
void InputField::set_onEndEdit(vx::Ref<SubmitEvent> value) { SetPropertyUtility::SetClass(m_EndEdit, value); }
void InputField::set_onValueChange(vx::Ref<OnChangeEvent> value)
{
    SetPropertyUtility::SetClass(m_OnValueChange, value);
}
void InputField::set_characterLimit(int32_t value)
{
    // The text already held is not cut here. The limit is applied as text comes in, and a limit of
    // zero or less means none, as KeyboardReadBack tests for a value above zero.
    SetPropertyUtility::SetStruct(m_Model.settings.characterLimit, value);
}

void InputField::set_contentType(ContentType value)
{
    // A content type stands for a set of the other settings, so a change of it is followed by
    // EnforceContentType. The setters below go the opposite way: changing one of those settings by
    // hand turns the content type to Custom.
    if (SetPropertyUtility::SetStruct(m_Model.settings.contentType, value))
        m_Model.settings.EnforceContentType();
}

void InputField::set_lineType(LineType value)
{
    if (SetPropertyUtility::SetStruct(m_Model.settings.lineType, value))
        SetToCustomIfContentTypeIsNot({ContentType::Standard, ContentType::Autocorrected});
}

void InputField::set_inputType(InputType value)
{
    if (SetPropertyUtility::SetStruct(m_Model.settings.inputType, value))
        SetToCustom();
}

void InputField::set_keyboardType(TouchScreenKeyboardType value)
{
    if (SetPropertyUtility::SetStruct(m_Model.settings.keyboardType, value))
        SetToCustom();
}

void InputField::set_characterValidation(CharacterValidation value)
{
    if (SetPropertyUtility::SetStruct(m_Model.settings.characterValidation, value))
        SetToCustom();
}

// Stored as a 16-bit number, the type of the serialized field; UpdateLabel casts it back to a
// character.
void InputField::set_asteriskChar(char16_t value) { SetPropertyUtility::SetStruct(m_AsteriskChar, uint16_t(value)); }

bool InputField::get_shouldHideMobileInput()
{
    // On the three listed platform values the field's own setting decides. On the others the
    // answer is true whatever m_HideMobileInput holds, so UpdateGeometry goes on drawing the caret
    // and selection there.
    switch (s_Platform->platform())
    {
        case 8:
        case 11:
        case 22: return m_HideMobileInput;
        default: return true;
    }
}

void InputField::set_shouldHideMobileInput(bool value) { SetPropertyUtility::SetStruct(m_HideMobileInput, value); }

void InputField::SetToCustom()
{
    // The test spares a field that is already Custom another pass through set_contentType.
    if (m_Model.settings.contentType != ContentType::Custom)
        set_contentType(ContentType::Custom);
}

void InputField::SetToCustomIfContentTypeIsNot(std::initializer_list<ContentType> allowed)
{
    if (m_Model.settings.contentType == ContentType::Custom)
        return;
    for (ContentType type : allowed)
        if (m_Model.settings.contentType == type)
            return;
    SetToCustom();
}

// ---- the host side of the editing rules ----

int32_t InputField::CompositionLength() { return s_Platform->compositionString().Length(); }
int32_t InputField::Platform() { return s_Platform->platform(); }
// This splits the field's two ways of working. True, without an on-screen keyboard, keys arrive
// through OnUpdateSelected; false, the text is read back from the keyboard in LateUpdate.
bool InputField::InPlaceEditing() { return !s_Platform->keyboardSupported(); }

char16_t InputField::ValidateCallback(const std::u16string& text, int32_t charIndex, char16_t addedChar)
{
    // A copy: the callback may replace itself.
    const OnValidateInput callback = m_OnValidateInput;
    // Called without a test for null, so the caller checks m_OnValidateInput first, as
    // KeyboardReadBack does. The returned character replaces the typed one, and 0 drops it.
    return callback(vx::String(text), charIndex, addedChar);
}

bool InputField::FontHasCharacter(char16_t c)
{
    IInputFieldText* text = textComponent();
    return text != nullptr && text->HasFont() && text->HasCharacter(c);
}

void InputField::SendOnValueChanged()
{
    // The serialized copy is brought up to date before listeners run, so one that reads or saves
    // the field finds the new text.
    StoreText();
    if (m_OnValueChange)
        m_OnValueChange->Invoke(get_text());
}

void InputField::SendOnSubmit()
{
    // Sends the model's text rather than get_text(). DeactivateInputField has restored a cancelled
    // text and released the keyboard by the time it calls this.
    if (m_EndEdit)
        m_EndEdit->Invoke(vx::String(m_Model.m_Text));
}

void InputField::SendOnValueChangedAndUpdateLabel()
{
    // The event goes first so that a listener may still change the text; the label then shows what
    // the listener left.
    SendOnValueChanged();
    UpdateLabel();
}

std::u16string InputField::GetClipboard() { return UnitsOf(s_Platform->clipboard()); }

void InputField::SetClipboard(const std::u16string& value)
{
    // Copying an empty selection leaves the clipboard as it was instead of wiping it.
    if (!value.empty())
        s_Platform->set_clipboard(vx::String(value));
}

// Null until UpdateLabel has laid out a non-empty text for the first time.
const InputFieldLines* InputField::GeneratedLines() { return m_HasGeneratedInput ? &m_InputLines : nullptr; }

// ---- keys ----

void InputField::ProcessEvent(vx::Ref<Event> e) { KeyPressed(e); }

EditState InputField::KeyPressed(vx::Ref<Event> evt)
{
    // The result tells whether the key ends editing. OnUpdateSelected acts on Finish, while
    // ProcessEvent drops it, so a key fed in by script does not close the field through this
    // result.
    return m_Model.KeyPressed(evt->keyCode(), evt->modifiers(), evt->character());
}

void InputField::OnUpdateSelected(vx::Ref<EventSystems::BaseEventData> eventData)
{
    if (!get_isFocused())
        return;
    bool consumedEvent = false;
    // Events are drained in one go into the shared m_ProcessingEvent. Those that are not key
    // presses are taken from the queue as well and skipped.
    while (Event::PopEvent(m_ProcessingEvent))
    {
        if (m_ProcessingEvent->rawType() != EventType_KeyDown)
            continue;
        consumedEvent = true;
        if (KeyPressed(m_ProcessingEvent) == EditState::Finish)
        {
            // Leaving the loop here keeps the events after the finishing key in the queue for
            // whoever reads it next.
            DeactivateInputField();
            break;
        }
        // A listener ended editing or destroyed the field: the keys left
        // are not this field's to take.
        if (!get_isFocused())
            break;
    }
    // One label update covers the whole burst of keys, since laying out the full text for each of
    // them would repeat the costly part.
    if (consumedEvent)
        UpdateLabel();
    // The event is used up whenever the field is focused, even in a frame without keys.
    eventData->Use();
}

// ---- activation ----

void InputField::ActivateInputField()
{
    IInputFieldText* text = textComponent();
    // A request is refused when there is nothing to lay out with or the field may not be edited.
    // No error is raised.
    if (text == nullptr || !text->HasFont() || !IsActive() || !IsInteractable())
        return;
    const vx::Ref<InputFieldKeyboard>& keyboard = KeyboardSlot();
    // An already focused field whose keyboard was put away only needs it shown again. It then
    // receives the model's text, since its own may be stale.
    if (get_isFocused() && keyboard && !keyboard->get_active())
    {
        keyboard->set_active(true);
        keyboard->set_text(vx::String(m_Model.m_Text));
    }
    // This is a request: LateUpdate does the opening. OnSelect comes through here, so the
    // selection in progress can finish before ActivateInputFieldInternal looks at the selected
    // object and perhaps selects this one.
    m_ShouldActivateNextUpdate = true;
}

void InputField::ActivateInputFieldInternal()
{
    vx::Ref<EventSystems::EventSystem> system = EventSystems::EventSystem::get_current();
    // Activation can also be asked for by script or by a click, without a selection. Editing needs
    // the field to be the selected object, because OnUpdateSelected is how its keys arrive.
    if (system && system->get_currentSelectedGameObject() != get_gameObject())
        system->SetSelectedGameObject(get_gameObject());
    if (s_Platform->keyboardSupported())
    {
        if (s_Platform->touchSupported())
            s_Platform->set_hideInput(get_shouldHideMobileInput());
        const bool password = m_Model.settings.inputType == InputType::Password;
        // The new keyboard takes the shared slot, replacing whatever was there. It starts from the
        // model's text, and autocorrection is asked for only with the AutoCorrect input type.
        KeyboardSlot() = s_Platform->Open(vx::String(m_Model.m_Text), m_Model.settings.keyboardType,
                                          !password && m_Model.settings.inputType == InputType::AutoCorrect,
                                          get_multiLine(), password);
    }
    else
    {
        // Without an on-screen keyboard the keys come from a physical one, so the input method is
        // switched on. DeactivateInputField sets it back to Auto.
        s_Platform->set_imeCompositionMode(int32_t(IMECompositionMode::On));
        OnFocus();
    }
    // This has to precede SetCaretVisible below, which returns at once while input is not allowed.
    m_AllowInput = true;
    // The text to go back to if editing is cancelled; DeactivateInputField hands it to set_text.
    m_OriginalText = get_text();
    m_Model.m_WasCanceled = false;
    SetCaretVisible();
    UpdateLabel();
}

void InputField::DeactivateInputField()
{
    // Makes a second call harmless. Deselecting, disabling, finishing by key and the keyboard
    // closing all lead here, often more than one of them for the same end of editing.
    if (!m_AllowInput)
        return;
    m_HasDoneFocusTransition = false;
    // Lowered before any event goes out, so a listener that deselects or deactivates the field in
    // turn stops at the guard above.
    m_AllowInput = false;
    // Without a text, or once the field is not interactable, editing ends without the restore and
    // without the end event.
    if (textComponent() != nullptr && IsInteractable())
    {
        // Goes through set_text, so listeners hear of the value changing back. It comes before the
        // keyboard is released, so that get_text() inside it still compares with what the keyboard
        // shows.
        if (m_Model.m_WasCanceled)
            set_text(m_OriginalText);
        // A copy, which keeps the keyboard alive after the slot is emptied. The slot must be empty
        // before SendOnSubmit, since MayDrag refuses the pointer while a keyboard is in it.
        if (vx::Ref<InputFieldKeyboard> keyboard = KeyboardSlot())
        {
            keyboard->set_active(false);
            KeyboardSlot() = nullptr;
        }
        m_Model.m_CaretPosition = m_Model.m_CaretSelectPosition = 0;
        // Sent after a cancel too, then with the restored text.
        SendOnSubmit();
        s_Platform->set_imeCompositionMode(int32_t(IMECompositionMode::Auto));
    }
    // The rebuild that follows finds the field unfocused and produces no quads, which takes the
    // caret or selection off the screen.
    MarkGeometryAsDirty();
}

void InputField::OnSelect(vx::Ref<EventSystems::BaseEventData> eventData)
{
    Selectable::OnSelect(eventData);
    ActivateInputField();
}

void InputField::OnDeselect(vx::Ref<EventSystems::BaseEventData> eventData)
{
    // Ending the edit first clears m_HasDoneFocusTransition. In the opposite order
    // DoStateTransition would turn the transition started by the base class into Highlighted.
    DeactivateInputField();
    Selectable::OnDeselect(eventData);
}

void InputField::OnSubmit(vx::Ref<EventSystems::BaseEventData>)
{
    if (!IsActive() || !IsInteractable())
        return;
    // As with a click, submitting only raises the request; a field already being edited needs
    // nothing.
    if (!get_isFocused())
        m_ShouldActivateNextUpdate = true;
}

void InputField::OnPointerClick(vx::Ref<EventSystems::PointerEventData> eventData)
{
    if (eventData->button != EventSystems::InputButton::Left)
        return;
    ActivateInputField();
}

// ---- the late update and the keyboard ----

void InputField::LateUpdate()
{
    // Opening happens here at most once a frame, however many events asked for it.
    if (m_ShouldActivateNextUpdate)
    {
        if (!get_isFocused())
        {
            // The flag is lowered after the call and not before, because selecting the object
            // inside it can run OnSelect, which raises the flag again. The return leaves the
            // keyboard's first read-back to the next frame.
            ActivateInputFieldInternal();
            m_ShouldActivateNextUpdate = false;
            return;
        }
        m_ShouldActivateNextUpdate = false;
    }
    // What follows serves the on-screen keyboard alone; in-place editing gets its keys from
    // OnUpdateSelected.
    if (InPlaceEditing() || !get_isFocused())
        return;
    // Done each frame while editing, so the caret's object follows a text that layout or animation
    // moves.
    AssignPositioningIfNeeded();
    KeyboardReadBack();
}

void InputField::KeyboardReadBack()
{
    // A copy, because OnDeselect empties the slot and the keyboard is still used around the calls
    // below.
    const vx::Ref<InputFieldKeyboard> keyboard = KeyboardSlot();
    if (!keyboard || !keyboard->get_active())
    {
        // The cancel is recorded before OnDeselect, which ends in DeactivateInputField; that is
        // where the flag decides between keeping the text and restoring the original.
        if (keyboard && keyboard->get_wasCanceled())
            m_Model.m_WasCanceled = true;
        OnDeselect(nullptr);
        return;
    }
    const std::u16string val = UnitsOf(keyboard->get_text());
    // Equal texts mean nothing was typed since the last frame, so validation and events are
    // skipped.
    if (val != m_Model.m_Text)
    {
        // The text is rebuilt from nothing, one unit at a time, so the validator sees what has
        // been accepted so far and an insertion point at its end. With a callback that returns 0
        // for digits, "a1b" becomes "ab".
        m_Model.m_Text.clear();
        for (char16_t c : val)
        {
            // A carriage return and the value 3 both count as a line break from here on, so
            // validation and the submit test meet a single form of it.
            if (c == u'\r' || c == 3)
                c = u'\n';
            // A callback takes the place of the built-in validation; the two are not combined.
            if (m_OnValidateInput)
                c = ValidateCallback(m_Model.m_Text, int32_t(m_Model.m_Text.size()), c);
            else if (m_Model.settings.characterValidation != CharacterValidation::None)
                c = m_Model.Validate(m_Model.m_Text, int32_t(m_Model.m_Text.size()), c);
            // In a MultiLineSubmit field a line break ends editing. What stood before it is kept
            // and given back to the keyboard, and what follows it is dropped.
            if (m_Model.settings.lineType == LineType::MultiLineSubmit && c == u'\n')
            {
                keyboard->set_text(vx::String(m_Model.m_Text));
                OnDeselect(nullptr);
                return;
            }
            if (c != 0)
                m_Model.m_Text.push_back(c);
        }
        const int32_t limit = m_Model.settings.characterLimit;
        // With a limit of 5, four plain letters and a pair make 6 units. Unit 4, the last that
        // would be kept, is the pair's high half, so the text is cut to 4 rather than 5.
        if (limit > 0 && int32_t(m_Model.m_Text.size()) > limit)
        {
            // A high half at the cut would lose its low half past the limit:
            // the pair goes whole, as typing refuses a pair without room.
            const char16_t last = m_Model.m_Text[size_t(limit - 1)];
            const bool halvesAPair = last >= 0xD800 && last <= 0xDBFF;
            m_Model.m_Text.resize(size_t(halvesAPair ? limit - 1 : limit));
        }
        // Both ends go behind the last unit, which leaves no selection: the caret is taken to
        // follow what was typed.
        m_Model.set_caretSelectPositionInternal(int32_t(m_Model.m_Text.size()));
        m_Model.set_caretPositionInternal(int32_t(m_Model.m_Text.size()));
        // Written back only when validation, the line break rule or the limit changed something.
        // After that both texts agree, and the next frame finds no difference.
        if (m_Model.m_Text != val)
            keyboard->set_text(vx::String(m_Model.m_Text));
        SendOnValueChangedAndUpdateLabel();
    }
    // Checked after the text was taken over, so what was typed in the same frame as the
    // confirmation is not lost.
    if (keyboard->get_done())
    {
        if (keyboard->get_wasCanceled())
            m_Model.m_WasCanceled = true;
        OnDeselect(nullptr);
    }
}

// ---- the label and its window ----

void InputField::UpdateLabel()
{
    StoreText();
    IInputFieldText* text = textComponent();
    // OnEnable registers this method for the text's dirty-vertices callback. The flag, raised
    // around the layout below, turns away a call that comes back while the text is being laid out.
    if (text == nullptr || !text->HasFont() || m_PreventFontCallback)
        return;
    const std::u16string current = UnitsOf(get_text());
    const std::u16string composition = UnitsOf(s_Platform->compositionString());
    std::u16string fullText = current;
    if (!composition.empty())
    {
        // The unfinished input-method text is shown at the caret without entering the model:
        // "abcd" with the caret at 2 and "xy" being composed gives "abxycd". The clamp is needed
        // because the keyboard's text can be shorter than the model's caret position.
        const size_t at = size_t(std::clamp<int32_t>(m_Model.m_CaretPosition, 0, int32_t(current.size())));
        fullText = current.substr(0, at) + composition + current.substr(at);
    }
    // One mask character stands for each unit, so positions in the masked text and in the real one
    // stay the same.
    std::u16string processed = m_Model.settings.inputType == InputType::Password
                                   ? std::u16string(fullText.size(), char16_t(m_AsteriskChar))
                                   : fullText;
    // Judged by the text with the composition in it, so the placeholder goes as soon as composing
    // begins.
    if (m_Placeholder)
        m_Placeholder->set_enabled(fullText.empty());
    if (!get_isFocused())
    {
        // An unfocused field has no caret to follow, so the window opens to the whole text.
        m_DrawStart = 0;
        m_DrawEnd = int32_t(m_Model.m_Text.size());
    }
    if (!fullText.empty())
    {
        m_PreventFontCallback = true;
        text->Populate(processed, m_InputTextCache);
        m_PreventFontCallback = false;
        // The model works on plain numbers. The cursor offsets and line starts are copied out for
        // it, and GeneratedLines hands them over.
        m_InputLines.cursorX.clear();
        for (const UICharInfo& info : m_InputTextCache.characters)
            m_InputLines.cursorX.push_back(info.cursorPos.x);
        m_InputLines.lineStart.clear();
        for (const UILineInfo& line : m_InputTextCache.lines)
            m_InputLines.lineStart.push_back(line.startCharIdx);
        m_InputLines.characterCountVisible = m_InputTextCache.characterCountVisible;
        m_HasGeneratedInput = true;
        // This comes after the line data has been refilled, because the multi-line case looks the
        // caret's line up in m_InputLines.
        SetDrawRangeToContainCaretPosition(m_InputTextCache, m_Model.caretSelectPositionInternal(), m_DrawStart,
                                           m_DrawEnd);
        const int32_t length = int32_t(processed.size());
        // The window can reach past the text in either direction after a deletion. With 10 units
        // and a window of 3 to 20, start is 3, end is 10 and 7 units are shown; an end before the
        // start gives an empty string.
        const int32_t start = std::clamp(m_DrawStart, 0, length);
        const int32_t end = std::max(start, std::min(m_DrawEnd, length));
        processed = processed.substr(size_t(start), size_t(end - start));
        // Restarts the blink, so the caret stays lit for a moment after each edit or move.
        SetCaretVisible();
    }
    text->SetText(vx::String(processed));
    MarkGeometryAsDirty();
}

void InputField::SetDrawRangeToContainCaretPosition(const InputFieldGeneration& gen, int32_t caretPos,
                                                     int32_t& drawStart, int32_t& drawEnd)
{
    // The window runs from drawStart up to but not including drawEnd, in units of the laid-out
    // string. It keeps its old bounds where it can, so the text does not jump as the caret moves
    // inside it.
    const Vector2 extents = gen.rectExtents.size();
    // Bounded by the records as well, since this count is used to index them.
    const int32_t visible = std::min<int32_t>(gen.characterCountVisible, int32_t(gen.characters.size()));
    if (!get_multiLine())
    {
        float width = extents.x;
        // The caret has reached or passed the right end, so the window is made to end at it and
        // grows leftwards. With a width of 100, characters of 30 and the caret at 5, the budget
        // goes 70, 40, 10, -20; the last belongs to index 1, so the window is 2 to 5.
        if (drawEnd <= caretPos)
        {
            drawEnd = std::min(caretPos, visible);
            drawStart = 0;
            for (int32_t i = drawEnd; i > 0; --i)
            {
                width -= gen.characters[size_t(i - 1)].charWidth;
                if (width < 0.0f)
                {
                    drawStart = i;
                    break;
                }
            }
        }
        else
        {
            // A caret left of the window becomes its start, and the window then grows to the
            // right. With the same widths and the caret at 1, characters 1, 2 and 3 fit and
            // drawEnd becomes 4.
            if (drawStart > caretPos)
                drawStart = caretPos;
            drawEnd = visible;
            for (int32_t i = std::max(drawStart, 0); i < visible; ++i)
            {
                width -= gen.characters[size_t(i)].charWidth;
                if (width < 0.0f)
                {
                    drawEnd = i;
                    break;
                }
            }
        }
        return;
    }
    if (gen.lines.empty())
        return;
    // Line heights are whole numbers, so the budget is one too.
    int32_t height = int32_t(extents.y);
    const int32_t caretLine = m_Model.DetermineCharacterLine(caretPos, m_InputLines);
    const int32_t lineCount = int32_t(gen.lines.size());
    auto lineHeight = [&](int32_t line) { return gen.lines[size_t(line)].height; };
    if (drawEnd <= caretPos)
    {
        drawEnd = InputFieldModel::GetLineEndPosition(m_InputLines, caretLine);
        for (int32_t i = caretLine; i >= 0 && i < lineCount; --i)
        {
            height -= lineHeight(i);
            if (height < 0)
                break;
            drawStart = InputFieldModel::GetLineStartPosition(m_InputLines, i);
        }
        return;
    }
    // The caret is above the window, so its line becomes the first one shown.
    if (drawStart > caretPos)
        drawStart = InputFieldModel::GetLineStartPosition(m_InputLines, caretLine);
    int32_t startLine = m_Model.DetermineCharacterLine(drawStart, m_InputLines);
    int32_t endLine = startLine;
    drawEnd = InputFieldModel::GetLineEndPosition(m_InputLines, endLine);
    // The first line is charged without asking whether it fits. One line is thus kept even in a
    // rectangle lower than a line, and the loop below stops at its first test.
    height -= lineHeight(std::clamp(endLine, 0, lineCount - 1));
    while (true)
    {
        if (endLine < lineCount - 1)
        {
            ++endLine;
            if (height < lineHeight(endLine))
                break;
            drawEnd = InputFieldModel::GetLineEndPosition(m_InputLines, endLine);
            height -= lineHeight(endLine);
        }
        else if (startLine > 0)
        {
            --startLine;
            if (height < lineHeight(startLine))
                break;
            drawStart = InputFieldModel::GetLineStartPosition(m_InputLines, startLine);
            height -= lineHeight(startLine);
        }
        else
        {
            break;
        }
    }
}

// ---- the caret blink ----

void InputField::SetCaretVisible()
{
    if (!m_AllowInput)
        return;
    m_CaretVisible = true;
    // Restarting the clock puts the blink at the beginning of its lit half. Unscaled time keeps it
    // going while game time is paused.
    m_BlinkStartTime = Time::unscaledTime();
    SetCaretActive();
}

void InputField::SetCaretActive()
{
    if (!m_AllowInput)
        return;
    if (m_CaretBlinkRate > 0.0f)
    {
        // The handle shows whether a blink is running; testing it keeps repeated calls from
        // starting several that would toggle the same flag.
        if (m_BlinkCoroutine.IsNull())
            m_BlinkCoroutine = StartCoroutine(CaretBlink());
    }
    else
    {
        // A rate of zero or less means a steady caret. A blink still running sees the rate in its
        // loop condition and ends.
        m_CaretVisible = true;
    }
}

vx::Enumerator InputField::CaretBlink()
{
    m_CaretVisible = true;
    // Stopping here on the first step means the end of the coroutine cannot be reached before
    // StartCoroutine has returned the handle. Otherwise the stored handle could overwrite the null
    // set at the end.
    co_yield nullptr;
    while (get_isFocused() && m_CaretBlinkRate > 0.0f)
    {
        const float blinkPeriod = 1.0f / m_CaretBlinkRate;
        // The caret is lit for the first half of a period. At a rate of 2 the period is 0.5
        // seconds: 0.6 seconds after the start the remainder is 0.1, below 0.25, so it shows; at
        // 0.8 the remainder is 0.3 and it is hidden.
        const bool blinkState = std::fmod(Time::unscaledTime() - m_BlinkStartTime, blinkPeriod) < blinkPeriod * 0.5f;
        // The quads are rebuilt on a change of state and not each frame.
        if (m_CaretVisible != blinkState)
        {
            m_CaretVisible = blinkState;
            Rebuild(CanvasUpdate::LatePreRender);
        }
        co_yield nullptr;
    }
    // Ends here by itself; stopping it from inside its own step would
    // free the frame that runs.
    m_BlinkCoroutine = nullptr;
}

// ---- the mesh ----

void InputField::MarkGeometryAsDirty()
{
    // Only queues the field. The registry calls Rebuild later, so several changes in a frame cost
    // one rebuild, and OnDisable has to take the field out of the queue again.
    CanvasUpdateRegistry::RegisterCanvasElementForGraphicRebuild(vx::Ref<InputField>(this));
}

void InputField::Rebuild(CanvasUpdate update)
{
    // The registry goes through several phases; the quads wait for this one, when layout and the
    // text's own mesh can be read.
    if (update != CanvasUpdate::LatePreRender)
        return;
    UpdateGeometry();
}

void InputField::UpdateGeometry()
{
    m_Vbo.clear();
    // With the keyboard's own text line showing, the field draws nothing.
    if (!get_shouldHideMobileInput())
        return;
    // The object that draws the caret is made on first need and then kept. It has its own
    // renderer, so a blink redraws the caret without touching the text's mesh.
    if (m_CachedInputRenderer.IsNull() && m_TextComponent)
    {
        vx::Ref<GameObject> go = GameObject::Create(get_gameObject()->get_name() + vx::String(u" Input Caret"));
        go->set_hideFlags(4);
        // Beside the text and first among its siblings: drawn before it.
        go->get_transform()->SetParent(m_TextComponent->get_transform()->get_parent());
        go->get_transform()->SetAsFirstSibling();
        // The same layer as the field, so that a camera which shows the field shows the caret too.
        go->set_layer(get_gameObject()->get_layer());
        caretRectTrans = go->AddComponent<RectTransform>();
        m_CachedInputRenderer = go->AddComponent<CanvasRenderer>();
        m_CachedInputRenderer->SetMaterial(Graphic::get_defaultGraphicMaterial(), nullptr);
        // Its parent may be a layout group, which would otherwise give the caret a place of its
        // own and shift the text.
        go->AddComponent<LayoutElement>()->set_ignoreLayout(true);
        AssignPositioningIfNeeded();
    }
    if (m_CachedInputRenderer.IsNull())
        return;
    if (textComponent() != nullptr)
        OnFillVBO(m_Vbo);
    // The quads stay in m_Vbo until the next rebuild, to be read back.
    if (m_Vbo.empty())
    {
        // A null array with a count of 0 clears the renderer; without it the last caret or
        // selection would stay visible.
        m_CachedInputRenderer->SetVertices(vx::Ref<vx::Array<UIVertex>>(), 0);
        return;
    }
    vx::Ref<vx::Array<UIVertex>> vertices = vx::New<vx::Array<UIVertex>>(int(m_Vbo.size()));
    for (size_t i = 0; i < m_Vbo.size(); ++i)
        (*vertices)[int32_t(i)] = m_Vbo[i];
    m_CachedInputRenderer->SetVertices(vertices, int32_t(m_Vbo.size()));
}

void InputField::AssignPositioningIfNeeded()
{
    if (m_TextComponent.IsNull() || caretRectTrans.IsNull())
        return;
    const vx::Ref<RectTransform> source = vx::RefCast<RectTransform>(m_TextComponent->get_transform());
    if (source.IsNull())
        return;
    RectTransform& caret = *caretRectTrans;
    // Compared before writing, because this runs each frame while an on-screen keyboard is in use
    // and writing to a transform can trigger further layout work even when the values are equal.
    // Both objects share a parent, so equal local values put them in the same place.
    if (caret.get_localPosition() != source->get_localPosition() ||
        caret.get_localRotation() != source->get_localRotation() ||
        caret.get_localScale() != source->get_localScale() || caret.get_anchorMin() != source->get_anchorMin() ||
        caret.get_anchorMax() != source->get_anchorMax() ||
        caret.get_anchoredPosition() != source->get_anchoredPosition() ||
        caret.get_sizeDelta() != source->get_sizeDelta() || caret.get_pivot() != source->get_pivot())
    {
        caret.set_localPosition(source->get_localPosition());
        caret.set_localRotation(source->get_localRotation());
        caret.set_localScale(source->get_localScale());
        caret.set_anchorMin(source->get_anchorMin());
        caret.set_anchorMax(source->get_anchorMax());
        caret.set_anchoredPosition(source->get_anchoredPosition());
        caret.set_sizeDelta(source->get_sizeDelta());
        caret.set_pivot(source->get_pivot());
    }
}

void InputField::OnFillVBO(std::vector<UIVertex>& vbo)
{
    IInputFieldText* text = textComponent();
    // An unfocused field adds nothing, and UpdateGeometry then clears the renderer.
    if (!get_isFocused() || text == nullptr)
        return;
    const Rect rect = text->TextRect();
    const Vector2 size = rect.size();
    const Vector2 pivot = text->AnchorPivot();
    const Vector2 reference(Mathf::Lerp(rect.xMin(), rect.xMax(), pivot.x),
                            Mathf::Lerp(rect.yMin(), rect.yMax(), pivot.y));
    // The offset shifts the quads by the same fraction of a pixel as the text, so that the caret
    // lines up with the glyphs.
    Vector2 roundingOffset = text->PixelAdjustPoint(reference) - reference + Vector2::Scale(size, pivot);
    // Leaves the signed distance to the nearest whole number, from -0.5 up to but not including
    // 0.5: 3.3 gives 0.3 and 3.7 gives -0.3.
    roundingOffset.x = roundingOffset.x - std::floor(0.5f + roundingOffset.x);
    roundingOffset.y = roundingOffset.y - std::floor(0.5f + roundingOffset.y);
    // A selection replaces the caret; the two are not drawn together.
    if (m_Model.caretPositionInternal() != m_Model.caretSelectPositionInternal())
        GenerateHightlight(vbo, roundingOffset);
    else
        GenerateCursor(vbo, roundingOffset);
}

void InputField::GenerateCursor(std::vector<UIVertex>& vbo, Vector2 roundingOffset)
{
    if (!m_CaretVisible)
        return;
    if (m_CursorVerts.empty())
        CreateCursorVerts();
    IInputFieldText& text = *textComponent();
    const float width = 1.0f;
    float height = float(text.FontSize());
    // The displayed text begins at m_DrawStart, so a caret at 7 in a window starting at 5 is
    // character 2 of what is drawn.
    const int32_t adjustedPos = std::max(0, m_Model.caretPositionInternal() - m_DrawStart);
    const InputFieldGeneration& gen = text.Displayed();
    // Best fit may have chosen another size than the one set on the text, so the size actually
    // used gives the caret's height.
    if (text.ResizeForBestFit())
        height = float(gen.fontSizeUsedForBestFit) / text.PixelsPerUnit();
    Vector2 startPosition(0.0f, 0.0f);
    // A caret past the records (more drawn than generated) stays at the
    // origin rather than reading beyond them.
    if ((adjustedPos < gen.characterCountVisible + 1 || adjustedPos == 0) &&
        size_t(adjustedPos) < gen.characters.size())
        startPosition = gen.characters[size_t(adjustedPos)].cursorPos;
    startPosition.x /= text.PixelsPerUnit();
    // A caret behind trailing spaces can lie beyond the text's rectangle; it is held at the right
    // edge.
    if (startPosition.x > text.TextRect().xMax())
        startPosition.x = text.TextRect().xMax();
    // The cursor position is the top of the character, so the quad hangs down from it. The corners
    // go round from the lower left, the order the selection's quads use too.
    const Vector2 corners[4] = {
        {startPosition.x, startPosition.y - height},
        {startPosition.x + width, startPosition.y - height},
        {startPosition.x + width, startPosition.y},
        {startPosition.x, startPosition.y},
    };
    for (size_t i = 0; i < 4; ++i)
    {
        // The stored vertices keep the position without the rounding offset, which is applied to
        // the copy that is drawn.
        m_CursorVerts[i].position = Vector3(corners[i].x, corners[i].y, 0.0f);
        UIVertex vertex = m_CursorVerts[i];
        vertex.position = Vector3(corners[i].x + roundingOffset.x, corners[i].y + roundingOffset.y, 0.0f);
        vbo.push_back(vertex);
    }
    // The input method counts from the top of the screen while the position counts upwards, hence
    // the subtraction: with a height of 600, 100 becomes 500.
    s_Platform->set_compositionCursorPos(Vector2(startPosition.x, float(s_Platform->screenHeight()) - startPosition.y));
}

void InputField::CreateCursorVerts()
{
    UIVertex vertex = SimpleVert();
    vertex.color = Color32(textComponent()->TextColor());
    vertex.uv0 = Vector2(0.0f, 0.0f);
    m_CursorVerts.assign(4, vertex);
}

void InputField::GenerateHightlight(std::vector<UIVertex>& vbo, Vector2 roundingOffset)
{
    IInputFieldText& text = *textComponent();
    int32_t startChar = std::max(0, m_Model.caretPositionInternal() - m_DrawStart);
    int32_t endChar = std::max(0, m_Model.caretSelectPositionInternal() - m_DrawStart);
    // A selection made backwards has its moving end in front; from here on the order in the text
    // is what counts.
    if (startChar > endChar)
        std::swap(startChar, endChar);
    // From here endChar is the last selected character itself: ends at 2 and 5 select characters
    // 2, 3 and 4.
    endChar -= 1;
    const InputFieldGeneration& gen = text.Displayed();
    // Line starts of the displayed part, not m_InputLines, which describes the whole string: the
    // indices here are relative to m_DrawStart.
    InputFieldLines lines;
    for (const UILineInfo& line : gen.lines)
        lines.lineStart.push_back(line.startCharIdx);
    lines.characterCountVisible = gen.characterCountVisible;
    int32_t currentLine = m_Model.DetermineCharacterLine(startChar, lines);
    const float pixelsPerUnit = text.PixelsPerUnit();
    const bool bestFit = text.ResizeForBestFit();
    float height = float(text.FontSize());
    if (bestFit)
        height = float(gen.fontSizeUsedForBestFit) / pixelsPerUnit;
    if (m_HasGeneratedInput && !m_InputTextCache.lines.empty())
        height = float(m_InputTextCache.lines[0].height);
    if (bestFit && m_HasGeneratedInput)
        height = float(m_InputTextCache.fontSizeUsedForBestFit);
    int32_t nextLineStartIdx = InputFieldModel::GetLineEndPosition(lines, currentLine);
    UIVertex vertex = SimpleVert();
    vertex.uv0 = Vector2(0.0f, 0.0f);
    vertex.color = Color32(m_SelectionColor);
    const int32_t visible = std::min<int32_t>(gen.characterCountVisible, int32_t(gen.characters.size()));
    int32_t currentChar = startChar;
    while (currentChar <= endChar && currentChar < visible)
    {
        // A quad is closed at the end of a line or of the selection. If the first line ends at 4
        // and characters 2 to 5 are selected, character 3 closes a quad over 2 and 3, and
        // character 5 closes one over 4 and 5.
        if (currentChar + 1 == nextLineStartIdx || currentChar == endChar)
        {
            const UICharInfo& startInfo = gen.characters[size_t(startChar)];
            const UICharInfo& endInfo = gen.characters[size_t(currentChar)];
            const Vector2 start(startInfo.cursorPos.x / pixelsPerUnit, startInfo.cursorPos.y);
            Vector2 end((endInfo.cursorPos.x + endInfo.charWidth) / pixelsPerUnit, start.y - height / pixelsPerUnit);
            const Rect rect = text.TextRect();
            // An end outside the rectangle on either side is drawn to the right edge.
            if (end.x > rect.xMax() || end.x < rect.xMin())
                end.x = rect.xMax();
            const Vector2 corners[4] = {{start.x, end.y}, {end.x, end.y}, {end.x, start.y}, {start.x, start.y}};
            for (const Vector2& corner : corners)
            {
                vertex.position = Vector3(corner.x + roundingOffset.x, corner.y + roundingOffset.y, 0.0f);
                vbo.push_back(vertex);
            }
            startChar = currentChar + 1;
            ++currentLine;
            nextLineStartIdx = InputFieldModel::GetLineEndPosition(lines, currentLine);
        }
        ++currentChar;
    }
}

// ---- the pointer ----

bool InputField::MayDrag(const vx::Ref<EventSystems::PointerEventData>& eventData)
{
    // The slot is shared, so the pointer does not move carets while a keyboard opened by any field
    // is held in it.
    return IsActive() && IsInteractable() && eventData->button == EventSystems::InputButton::Left &&
           textComponent() != nullptr && KeyboardSlot().IsNull();
}

void InputField::OnPointerDown(vx::Ref<EventSystems::PointerEventData> eventData)
{
    if (!MayDrag(eventData))
        return;
    if (vx::Ref<EventSystems::EventSystem> system = EventSystems::EventSystem::get_current())
        system->SetSelectedGameObject(get_gameObject(), eventData);
    // Still the state from before this press, although the selection above may have run OnSelect:
    // that only requests activation, which happens in LateUpdate.
    const bool hadFocusBefore = m_AllowInput;
    Selectable::OnPointerDown(eventData);
    const vx::Ref<InputFieldKeyboard>& keyboard = KeyboardSlot();
    // With an on-screen keyboard the press serves to open it, and the caret is not placed by the
    // pointer.
    if (!InPlaceEditing() && (!keyboard || !keyboard->get_active()))
    {
        OnSelect(eventData);
        return;
    }
    // The press that gives focus leaves the caret alone; a further press in the field being edited
    // places it and drops the selection.
    if (hadFocusBefore)
    {
        // The hit test counts within the displayed part: a hit on character 2 with the window
        // starting at 5 is position 7 of the text.
        const int32_t index = GetCharacterIndexFromPosition(ScreenToLocal(eventData->position)) + m_DrawStart;
        m_Model.set_caretPositionInternal(index);
        m_Model.set_caretSelectPositionInternal(index);
    }
    UpdateLabel();
    eventData->Use();
}

void InputField::OnBeginDrag(vx::Ref<EventSystems::PointerEventData> eventData)
{
    if (MayDrag(eventData))
        m_UpdateDrag = true;
}

void InputField::OnDrag(vx::Ref<EventSystems::PointerEventData> eventData)
{
    if (!MayDrag(eventData))
        return;
    IInputFieldText& text = *textComponent();
    // Through the camera that took the press, not the canvas's: the drag
    // belongs to the view it started in.
    const vx::Ref<Component> camera = eventData->get_pressEventCamera();
    const Vector2 localMousePos = text.DragPointToLocal(eventData->position, camera);
    // Only the moving end follows the pointer. The caret position set by the press stays as the
    // selection's fixed end.
    m_Model.set_caretSelectPositionInternal(GetCharacterIndexFromPosition(localMousePos) + m_DrawStart);
    MarkGeometryAsDirty();
    m_DragPositionOutOfBounds = !text.ContainsScreenPoint(eventData->position, camera);
    // Drag events stop coming when the pointer rests, so the coroutine keeps scrolling while it is
    // held outside. The test for null allows one at a time.
    if (m_DragPositionOutOfBounds && m_DragCoroutine.IsNull())
        m_DragCoroutine = StartCoroutine(MouseDragOutsideRect(eventData));
    eventData->Use();
}

void InputField::OnEndDrag(vx::Ref<EventSystems::PointerEventData> eventData)
{
    // The coroutine sees the lowered flag at its next step and ends by itself.
    if (MayDrag(eventData))
        m_UpdateDrag = false;
}

vx::Enumerator InputField::MouseDragOutsideRect(vx::Ref<EventSystems::PointerEventData> eventData)
{
    while (m_UpdateDrag && m_DragPositionOutOfBounds)
    {
        IInputFieldText* text = textComponent();
        if (text == nullptr)
            break;
        // The event data is read again at each step, so scrolling follows the pointer as it moves
        // around outside.
        const Vector2 localMousePos = text->DragPointToLocal(eventData->position, eventData->get_pressEventCamera());
        const Rect rect = text->TextRect();
        if (get_multiLine())
        {
            if (localMousePos.y > rect.yMax())
                m_Model.MoveUp(true, true);
            else if (localMousePos.y < rect.yMin())
                m_Model.MoveDown(true, true);
        }
        else
        {
            if (localMousePos.x < rect.xMin())
                m_Model.MoveLeft(true, false);
            else if (localMousePos.x > rect.xMax())
                m_Model.MoveRight(true, false);
        }
        // Moving the selection's end alone would leave it out of sight; the label update moves the
        // window to it.
        UpdateLabel();
        co_yield vx::New<WaitForSeconds>(get_multiLine() ? kVScrollSpeed : kHScrollSpeed);
    }
    // Lets a later drag start scrolling again.
    m_DragCoroutine = nullptr;
}

Vector2 InputField::ScreenToLocal(Vector2 screen)
{
    IInputFieldText* text = textComponent();
    return text != nullptr ? text->ScreenToLocal(screen) : screen;
}

int32_t InputField::GetUnclampedCharacterLineFromPosition(Vector2 pos, const InputFieldGeneration& generator)
{
    // A single-line field has one line, so any height counts as being on it.
    if (!get_multiLine())
        return 0;
    IInputFieldText& text = *textComponent();
    float currentLineTop = text.TextRect().yMax();
    if (pos.y > currentLineTop)
        return -1;
    for (size_t i = 0; i < generator.lines.size(); ++i)
    {
        const float lineHeight = float(generator.lines[i].height) / text.PixelsPerUnit();
        if (pos.y <= currentLineTop && pos.y > currentLineTop - lineHeight)
            return int32_t(i);
        currentLineTop -= lineHeight;
    }
    return int32_t(generator.lines.size());
}

int32_t InputField::GetCharacterIndexFromPosition(Vector2 pos)
{
    IInputFieldText* text = textComponent();
    // The result is an index into the displayed text, which callers shift by m_DrawStart. A point
    // above the text gives its start, and a point below gives its visible end.
    if (text == nullptr)
        return 0;
    const InputFieldGeneration& gen = text->Displayed();
    if (gen.lines.empty())
        return 0;
    const int32_t line = GetUnclampedCharacterLineFromPosition(pos, gen);
    if (line < 0)
        return 0;
    if (line >= int32_t(gen.lines.size()))
        return gen.characterCountVisible;
    InputFieldLines lines;
    for (const UILineInfo& info : gen.lines)
        lines.lineStart.push_back(info.startCharIdx);
    lines.characterCountVisible = gen.characterCountVisible;
    const int32_t startCharIndex = gen.lines[size_t(line)].startCharIdx;
    const int32_t endCharIndex = InputFieldModel::GetLineEndPosition(lines, line);
    const int32_t visible = std::min<int32_t>(gen.characterCountVisible, int32_t(gen.characters.size()));
    const float pixelsPerUnit = text->PixelsPerUnit();
    for (int32_t i = std::max(startCharIndex, 0); i < endCharIndex && i < visible; ++i)
    {
        const UICharInfo& info = gen.characters[size_t(i)];
        const Vector2 charPos = info.cursorPos / pixelsPerUnit;
        const float distToCharStart = pos.x - charPos.x;
        const float distToCharEnd = charPos.x + info.charWidth / pixelsPerUnit - pos.x;
        // Picks the nearer edge of the character. For one from 10 to 18, a point at 13 is 3 from
        // the start and 5 from the end and gives this character; a point at 15 goes on and gives
        // the next.
        if (distToCharStart < distToCharEnd)
            return i;
    }
    // The point lies right of the last character's middle, so the caret goes to the end of the
    // line.
    return endCharIndex;
}

// ---- enable, disable and the state transition ----

void InputField::OnEnable()
{
    Selectable::OnEnable();
    // The stored text, as scene data may have set it.
    if (m_Text.IsNull())
        m_Text = vx::String(u"");
    // The model starts from the serialized text and the window covers all of it; UpdateLabel
    // narrows the window once there is a caret to follow.
    m_Model.m_Text = UnitsOf(m_Text);
    m_DrawStart = 0;
    m_DrawEnd = int32_t(m_Model.m_Text.size());
    if (textComponent() == nullptr)
        return;
    if (vx::Ref<Graphic> graphic = vx::RefCast<Graphic>(m_TextComponent))
    {
        // The callbacks are bound by name, so both methods must stay registered with VX_METHOD
        // under these names and without parameters. A text that is not a Graphic gets no
        // callbacks.
        const vx::ScriptClass& klass = InputField::StaticScriptClass();
        m_MarkDirtyAction = vx::New<Events::VexelAction<>>(vx::Ref<vx::ScriptObject>(this),
                                                           klass.FindMethod("MarkGeometryAsDirty", 0));
        m_UpdateLabelAction =
            vx::New<Events::VexelAction<>>(vx::Ref<vx::ScriptObject>(this), klass.FindMethod("UpdateLabel", 0));
        // The actions are kept in members because OnDisable has to pass the same objects to take
        // them off again.
        graphic->RegisterDirtyVerticesCallback(m_MarkDirtyAction);
        graphic->RegisterDirtyVerticesCallback(m_UpdateLabelAction);
    }
    UpdateLabel();
}

void InputField::OnDisable()
{
    // Let go here rather than by the coroutine's own last line, so that the next activation can
    // start a blink even if that line is not reached.
    m_BlinkCoroutine = nullptr;
    DeactivateInputField();
    // Left even when the text's engine object is gone (it tests as null
    // then): the text's script object would hold this field's actions, and
    // through them this field, for good.
    if (vx::Ref<Graphic> graphic = vx::RefCast<Graphic>(m_TextComponent); !graphic.IsNull())
    {
        if (m_MarkDirtyAction)
            graphic->UnregisterDirtyVerticesCallback(m_MarkDirtyAction);
        if (m_UpdateLabelAction)
            graphic->UnregisterDirtyVerticesCallback(m_UpdateLabelAction);
    }
    m_MarkDirtyAction = nullptr;
    m_UpdateLabelAction = nullptr;
    // After DeactivateInputField, which may have queued a rebuild; in the opposite order the
    // registry would be left holding a disabled field.
    CanvasUpdateRegistry::UnRegisterCanvasElementForRebuild(vx::Ref<InputField>(this));
    // No rebuild will follow to remove the quads, so the renderer is cleared directly.
    if (m_CachedInputRenderer)
        m_CachedInputRenderer->SetVertices(vx::Ref<vx::Array<UIVertex>>(), 0);
    m_Vbo.clear();
    Selectable::OnDisable();
}

void InputField::DoStateTransition(SelectionState state, bool instant)
{
    // The first press is shown as such and raises the flag; later changes then appear as
    // Highlighted until DeactivateInputField lowers it. The field thus looks highlighted during
    // editing even when the pointer leaves it.
    if (m_HasDoneFocusTransition)
        state = SelectionState::Highlighted;
    else if (state == SelectionState::Pressed)
        m_HasDoneFocusTransition = true;
    Selectable::DoStateTransition(state, instant);
}

VX_REGISTER_CLASS(InputFieldKeyboard, "VexelEngine.UI", EventSystems::kUIAssembly)
{
    VX_CLASS_FLAGS(vx::kClassAbstract);
}
VX_REGISTER_CLASS(EngineKeyboard, "VexelEngine.UI", EventSystems::kUIAssembly) {}
VX_REGISTER_CLASS(InputFieldSubmitEvent, "VexelEngine.UI", EventSystems::kUIAssembly) {}
VX_REGISTER_CLASS(InputFieldOnChangeEvent, "VexelEngine.UI", EventSystems::kUIAssembly) {}
VX_REGISTER_CLASS(InputField, "VexelEngine.UI", EventSystems::kUIAssembly)
{
    // Registration order is the stored order.
    VX_FIELD(m_TextComponent, vx::kFieldPrivate);
    VX_FIELD_ATTRIBUTE(SerializeField);
    // Data stored under the old name "text" is read into the component reference, not into the
    // string; the string's own old name is further down.
    VX_FIELD_ATTRIBUTE(FormerlySerializedAsAttribute, vx::String("text"));
    VX_FIELD(m_Placeholder, vx::kFieldPrivate);
    VX_FIELD_ATTRIBUTE(SerializeField);
    // This setting goes by another name in C++ than in stored data, so the stored name is spelled
    // out. Changing the string would lose the value in existing scenes unless the old name is
    // added as an attribute.
    builder.template Field<&Self::contentType>("m_ContentType", vx::kFieldPrivate);
    VX_FIELD_ATTRIBUTE(SerializeField);
    builder.template Field<&Self::inputType>("m_InputType", vx::kFieldPrivate);
    VX_FIELD_ATTRIBUTE(SerializeField);
    VX_FIELD_ATTRIBUTE(FormerlySerializedAsAttribute, vx::String("inputType"));
    VX_FIELD(m_AsteriskChar, vx::kFieldPrivate);
    VX_FIELD_ATTRIBUTE(SerializeField);
    VX_FIELD_ATTRIBUTE(FormerlySerializedAsAttribute, vx::String("asteriskChar"));
    builder.template Field<&Self::keyboardType>("m_KeyboardType", vx::kFieldPrivate);
    VX_FIELD_ATTRIBUTE(SerializeField);
    VX_FIELD_ATTRIBUTE(FormerlySerializedAsAttribute, vx::String("keyboardType"));
    builder.template Field<&Self::lineType>("m_LineType", vx::kFieldPrivate);
    VX_FIELD_ATTRIBUTE(SerializeField);
    VX_FIELD(m_HideMobileInput, vx::kFieldPrivate);
    VX_FIELD_ATTRIBUTE(SerializeField);
    VX_FIELD_ATTRIBUTE(FormerlySerializedAsAttribute, vx::String("hideMobileInput"));
    builder.template Field<&Self::characterValidation>("m_CharacterValidation", vx::kFieldPrivate);
    VX_FIELD_ATTRIBUTE(SerializeField);
    VX_FIELD_ATTRIBUTE(FormerlySerializedAsAttribute, vx::String("validation"));
    builder.template Field<&Self::characterLimit>("m_CharacterLimit", vx::kFieldPrivate);
    VX_FIELD_ATTRIBUTE(SerializeField);
    VX_FIELD_ATTRIBUTE(FormerlySerializedAsAttribute, vx::String("characterLimit"));
    VX_FIELD(m_EndEdit, vx::kFieldPrivate);
    VX_FIELD_ATTRIBUTE(SerializeField);
    // Two older names lead to the same event, so data saved under either one still loads.
    VX_FIELD_ATTRIBUTE(FormerlySerializedAsAttribute, vx::String("m_OnSubmit"));
    VX_FIELD_ATTRIBUTE(FormerlySerializedAsAttribute, vx::String("onSubmit"));
    VX_FIELD(m_OnValueChange, vx::kFieldPrivate);
    VX_FIELD_ATTRIBUTE(SerializeField);
    VX_FIELD_ATTRIBUTE(FormerlySerializedAsAttribute, vx::String("onValueChange"));
    VX_FIELD(m_SelectionColor, vx::kFieldPrivate);
    VX_FIELD_ATTRIBUTE(SerializeField);
    VX_FIELD_ATTRIBUTE(FormerlySerializedAsAttribute, vx::String("selectionColor"));
    VX_FIELD(m_Text, vx::kFieldPrivate);
    VX_FIELD_ATTRIBUTE(SerializeField);
    VX_FIELD_ATTRIBUTE(FormerlySerializedAsAttribute, vx::String("mValue"));
    VX_FIELD(m_CaretBlinkRate, vx::kFieldPrivate);
    VX_FIELD_ATTRIBUTE(SerializeField);
    VX_METHOD(get_text);
    VX_METHOD(set_text);
    VX_METHOD(ActivateInputField);
    VX_METHOD(DeactivateInputField);
    VX_METHOD(OnPointerDown);
    VX_METHOD(OnSelect);
    VX_METHOD(OnDeselect);
    VX_METHOD(OnBeginDrag);
    VX_METHOD(OnDrag);
    VX_METHOD(OnEndDrag);
    VX_METHOD(OnUpdateSelected);
    VX_METHOD(OnPointerClick);
    VX_METHOD(OnSubmit);
    VX_METHOD(LateUpdate);
    // OnEnable looks this method and UpdateLabel up by name; without these two entries its
    // callbacks would have nothing to call.
    VX_METHOD(MarkGeometryAsDirty);
    VX_METHOD(UpdateLabel);
    VX_METHOD(OnEnable);
    VX_METHOD(OnDisable);
}
}
