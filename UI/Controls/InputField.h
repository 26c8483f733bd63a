// InputField: the text-entry selectable over the editing rules of
// InputFieldModel. It takes the GUI layer's queued key events while it is
// being edited, or reads the on-screen keyboard back every late update; it
// keeps the part of its (masked) string that fits on show, blinks its
// caret, builds the caret and selection quads, and maps pointer presses
// and drags to caret indices. Activation always waits for the next late
// update; deactivation is immediate.
//
// The text the field writes to and the layout it reads back come from its
// text component, a Text, through IInputFieldText (a component that
// implements it itself answers instead, as a fixed-width test text does).
// The caret and the selection are drawn by an object of the field's own,
// made beside the text component with its own canvas renderer. The
// content settings, the text and the mask character are stored fields, so
// scene data sets them. The on-screen keyboard and the input method come
// through InputFieldPlatform. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "Platform/ScriptRuntime/Enumerator.h"
#include "ScriptAPI/VexelEngine/Event.h"
#include "ScriptAPI/VexelEngine/Font.h"
#include "ScriptAPI/VexelEngine/Rect.h"
#include "ScriptAPI/VexelEngine/VexelEvent.h"
#include "UI/Controls/CanvasUpdateRegistry.h"
#include "UI/Controls/Graphic.h"
#include "UI/Controls/InputFieldModel.h"
#include "UI/Controls/Selectable.h"
#include "UI/Controls/SetPropertyUtility.h"

namespace VexelEngine::UI
{
// A text generator's records: per character its cursor position and width,
// per line its first character and height, and the rectangle laid out in.
struct InputFieldGeneration
{
    std::vector<UICharInfo> characters;
    std::vector<UILineInfo> lines;
    int32_t characterCountVisible = 0;
    Rect rectExtents;
    int32_t fontSizeUsedForBestFit = 0;
};

// What the field needs of its text component.
class IInputFieldText
{
public:
    virtual ~IInputFieldText() = default;
    virtual bool HasFont() = 0;
    virtual bool HasCharacter(char16_t c) = 0;
    virtual void SetText(const vx::String& text) = 0;
    virtual int32_t FontSize() = 0;
    virtual float PixelsPerUnit() = 0;
    virtual Color TextColor() = 0;
    // Whether the text shrinks to fit, so that the size it generated at
    // counts rather than its font size.
    virtual bool ResizeForBestFit() { return false; }
    // The component's rectangle in its own space.
    virtual Rect TextRect() = 0;
    // The pivot of the component's alignment.
    virtual Vector2 AnchorPivot() = 0;
    // Lays text out for the component's rectangle, out of bounds allowed.
    virtual void Populate(const std::u16string& text, InputFieldGeneration& generation) = 0;
    // The layout of what the component shows now.
    virtual const InputFieldGeneration& Displayed() = 0;
    // A screen point in the component's plane, seen through its canvas's
    // camera.
    virtual Vector2 ScreenToLocal(Vector2 screen) = 0;
    // A drag's screen point in the component's rectangle, and whether the
    // rectangle holds it, seen through the camera of the press (null: the
    // screen itself).
    virtual Vector2 DragPointToLocal(Vector2 screen, const vx::Ref<Component>& camera) = 0;
    virtual bool ContainsScreenPoint(Vector2 screen, const vx::Ref<Component>& camera) = 0;
    virtual Vector2 PixelAdjustPoint(Vector2 point) { return point; }
};

// The on-screen keyboard as the field drives it.
class InputFieldKeyboard : public vx::ScriptObject
{
    VX_SCRIPT_CLASS(InputFieldKeyboard, vx::ScriptObject)
    virtual vx::String get_text() = 0;
    virtual void set_text(const vx::String& value) = 0;
    virtual bool get_active() = 0;
    virtual void set_active(bool value) = 0;
    virtual bool get_done() = 0;
    virtual bool get_wasCanceled() = 0;
};

// The platform services the field uses: the on-screen keyboard, the
// input method's composition, the clipboard and the platform's id.
class InputFieldPlatform
{
public:
    virtual ~InputFieldPlatform() = default;
    virtual bool keyboardSupported();
    virtual bool touchSupported();
    virtual void set_hideInput(bool value);
    virtual vx::Ref<InputFieldKeyboard> Open(const vx::String& text, TouchScreenKeyboardType keyboardType,
                                             bool autocorrection, bool multiline, bool secure);
    virtual vx::String compositionString();
    virtual void set_imeCompositionMode(int32_t mode);
    virtual void set_compositionCursorPos(Vector2 value);
    virtual int32_t screenHeight();
    virtual vx::String clipboard();
    virtual void set_clipboard(const vx::String& value);
    virtual int32_t platform();
};
// The engine's services unless a test installs its own; null restores them.
void SetInputFieldPlatform(InputFieldPlatform* platform);

class InputFieldSubmitEvent : public Events::VexelEvent<vx::String>
{
    VX_SCRIPT_CLASS(InputFieldSubmitEvent, Events::VexelEvent<vx::String>)
};
class InputFieldOnChangeEvent : public Events::VexelEvent<vx::String>
{
    VX_SCRIPT_CLASS(InputFieldOnChangeEvent, Events::VexelEvent<vx::String>)
};

class InputField : public Selectable,
                   public EventSystems::IPointerClickHandler,
                   public EventSystems::IBeginDragHandler,
                   public EventSystems::IDragHandler,
                   public EventSystems::IEndDragHandler,
                   public EventSystems::IUpdateSelectedHandler,
                   public EventSystems::ISubmitHandler,
                   public ICanvasElement,
                   public InputFieldSettings,
                   private InputFieldHost
{
    VX_SCRIPT_CLASS(InputField, Selectable)
    using SubmitEvent = InputFieldSubmitEvent;
    using OnChangeEvent = InputFieldOnChangeEvent;
    // The script filter: the character to insert, or 0.
    using OnValidateInput = std::function<char16_t(const vx::String& text, int32_t charIndex, char16_t addedChar)>;

    InputField();

    vx::String get_text();
    void set_text(const vx::String& value);
    bool get_isFocused() const { return m_AllowInput; }
    float get_caretBlinkRate() const { return m_CaretBlinkRate; }
    void set_caretBlinkRate(float value);
    vx::Ref<Component> get_textComponent() const { return m_TextComponent; }
    void set_textComponent(vx::Ref<Component> value);
    vx::Ref<Graphic> get_placeholder() const { return m_Placeholder; }
    void set_placeholder(vx::Ref<Graphic> value);
    Color get_selectionColor() const { return m_SelectionColor; }
    void set_selectionColor(Color value);
    vx::Ref<SubmitEvent> get_onEndEdit() const { return m_EndEdit; }
    void set_onEndEdit(vx::Ref<SubmitEvent> value);
    vx::Ref<OnChangeEvent> get_onValueChange() const { return m_OnValueChange; }
    void set_onValueChange(vx::Ref<OnChangeEvent> value);
    const OnValidateInput& get_onValidateInput() const { return m_OnValidateInput; }
    void set_onValidateInput(OnValidateInput value)
    {
        SetPropertyUtility::SetClass(m_OnValidateInput, std::move(value));
    }
    int32_t get_characterLimit() const { return m_Model.settings.characterLimit; }
    void set_characterLimit(int32_t value);
    ContentType get_contentType() const { return m_Model.settings.contentType; }
    void set_contentType(ContentType value);
    LineType get_lineType() const { return m_Model.settings.lineType; }
    void set_lineType(LineType value);
    InputType get_inputType() const { return m_Model.settings.inputType; }
    void set_inputType(InputType value);
    TouchScreenKeyboardType get_keyboardType() const { return m_Model.settings.keyboardType; }
    void set_keyboardType(TouchScreenKeyboardType value);
    CharacterValidation get_characterValidation() const { return m_Model.settings.characterValidation; }
    void set_characterValidation(CharacterValidation value);
    char16_t get_asteriskChar() const { return char16_t(m_AsteriskChar); }
    void set_asteriskChar(char16_t value);
    bool get_multiLine() const { return m_Model.settings.multiLine(); }
    bool get_wasCanceled() const { return m_Model.m_WasCanceled; }
    bool get_shouldHideMobileInput();
    void set_shouldHideMobileInput(bool value);
    int32_t get_caretPosition() const { return m_Model.get_caretPosition(); }
    void set_caretPosition(int32_t value) { m_Model.set_caretPosition(value); }
    int32_t get_selectionAnchorPosition() const { return m_Model.get_selectionAnchorPosition(); }
    void set_selectionAnchorPosition(int32_t value) { m_Model.set_selectionAnchorPosition(value); }
    int32_t get_selectionFocusPosition() const { return m_Model.get_selectionFocusPosition(); }
    void set_selectionFocusPosition(int32_t value) { m_Model.set_selectionFocusPosition(value); }

    void ProcessEvent(vx::Ref<Event> e);
    void MoveTextStart(bool shift) { m_Model.MoveTextStart(shift); }
    void MoveTextEnd(bool shift) { m_Model.MoveTextEnd(shift); }
    void ActivateInputField();
    void DeactivateInputField();
    Vector2 ScreenToLocal(Vector2 screen);

    void OnEnable() override;
    void OnDisable() override;
    void OnPointerDown(vx::Ref<EventSystems::PointerEventData> eventData) override;
    void OnSelect(vx::Ref<EventSystems::BaseEventData> eventData) override;
    void OnDeselect(vx::Ref<EventSystems::BaseEventData> eventData) override;
    virtual void LateUpdate();
    virtual void OnBeginDrag(vx::Ref<EventSystems::PointerEventData> eventData) override;
    virtual void OnDrag(vx::Ref<EventSystems::PointerEventData> eventData) override;
    virtual void OnEndDrag(vx::Ref<EventSystems::PointerEventData> eventData) override;
    virtual void OnUpdateSelected(vx::Ref<EventSystems::BaseEventData> eventData) override;
    virtual void Rebuild(CanvasUpdate update) override;
    virtual void OnPointerClick(vx::Ref<EventSystems::PointerEventData> eventData) override;
    virtual void OnSubmit(vx::Ref<EventSystems::BaseEventData> eventData) override;
    bool IsDestroyed() override { return UIBehaviour::IsDestroyed(); }
    vx::Ref<Transform> get_transform() override { return Component::get_transform(); }

    // The keyboard that the last activated field opened, if still open.
    static const vx::Ref<InputFieldKeyboard>& keyboard();

protected:
    void DoStateTransition(SelectionState state, bool instant) override;
    EditState KeyPressed(vx::Ref<Event> evt);
    void UpdateLabel() override;
    void OnFillVBO(std::vector<UIVertex>& vbo);
    int32_t GetCharacterIndexFromPosition(Vector2 pos);
    // The caret and selection quads of the latest late pre-render phase.
    const std::vector<UIVertex>& CaretMesh() const { return m_Vbo; }
    int32_t drawStart() const { return m_DrawStart; }
    int32_t drawEnd() const { return m_DrawEnd; }
    bool caretVisible() const { return m_CaretVisible; }
    // The one event object the queued key events are popped into.
    const vx::Ref<Event>& processingEvent() const { return m_ProcessingEvent; }
    // The caret object's renderer and rectangle, once made.
    const vx::Ref<CanvasRenderer>& caretRenderer() const { return m_CachedInputRenderer; }
    const vx::Ref<RectTransform>& caretRect() const { return caretRectTrans; }

private:
    friend struct VxClassMembers_InputField;
    IInputFieldText* textComponent() const;
    bool InPlaceEditing() override;
    bool MayDrag(const vx::Ref<EventSystems::PointerEventData>& eventData);
    void ActivateInputFieldInternal();
    void OnFocus() { m_Model.SelectAll(); }
    void SetToCustom();
    void SetToCustomIfContentTypeIsNot(std::initializer_list<ContentType> allowed);
    void SendOnSubmit();
    void SendOnValueChangedAndUpdateLabel();
    void SetDrawRangeToContainCaretPosition(const InputFieldGeneration& gen, int32_t caretPos, int32_t& drawStart,
                                            int32_t& drawEnd);
    void SetCaretVisible();
    void SetCaretActive();
    vx::Enumerator CaretBlink();
    vx::Enumerator MouseDragOutsideRect(vx::Ref<EventSystems::PointerEventData> eventData);
    void MarkGeometryAsDirty();
    void UpdateGeometry();
    void AssignPositioningIfNeeded();
    // Keeps the stored text equal to the edited one.
    void StoreText();
    void GenerateCursor(std::vector<UIVertex>& vbo, Vector2 roundingOffset);
    void GenerateHightlight(std::vector<UIVertex>& vbo, Vector2 roundingOffset);
    void CreateCursorVerts();
    int32_t GetUnclampedCharacterLineFromPosition(Vector2 pos, const InputFieldGeneration& generator);
    void KeyboardReadBack();

    // InputFieldHost
    int32_t CompositionLength() override;
    int32_t Platform() override;
    bool ValidationEnabled() override { return get_enabled(); }
    bool HasValidateCallback() override { return bool(m_OnValidateInput); }
    char16_t ValidateCallback(const std::u16string& text, int32_t charIndex, char16_t addedChar) override;
    bool FontHasCharacter(char16_t c) override;
    void SendOnValueChanged() override;
    std::u16string GetClipboard() override;
    void SetClipboard(const std::u16string& value) override;
    const InputFieldLines* GeneratedLines() override;

    vx::Ref<Component> m_TextComponent;
    vx::Ref<Graphic> m_Placeholder;
    // Stored as the 16-bit unit it is.
    uint16_t m_AsteriskChar = u'*';
    vx::String m_Text = vx::String(u"");
    bool m_HideMobileInput = false;
    vx::Ref<SubmitEvent> m_EndEdit = vx::New<SubmitEvent>();
    vx::Ref<OnChangeEvent> m_OnValueChange = vx::New<OnChangeEvent>();
    OnValidateInput m_OnValidateInput;
    Color m_SelectionColor{0.65882355f, 0.80784315f, 1.0f, 0.7529412f};
    float m_CaretBlinkRate = 1.7f;
    // The string, the selection and the content settings.
    InputFieldModel m_Model;

    InputFieldGeneration m_InputTextCache;
    InputFieldLines m_InputLines;
    bool m_HasGeneratedInput = false;
    bool m_PreventFontCallback = false;
    std::vector<UIVertex> m_Vbo;
    // The caret quad, empty until first drawn; it keeps the text colour of
    // that moment, only its positions move afterwards.
    std::vector<UIVertex> m_CursorVerts;
    vx::Ref<RectTransform> caretRectTrans;
    vx::Ref<CanvasRenderer> m_CachedInputRenderer;
    // The text component's two dirty-vertices callbacks while enabled.
    vx::Ref<Events::VexelAction<>> m_MarkDirtyAction;
    vx::Ref<Events::VexelAction<>> m_UpdateLabelAction;
    // The answers of a Text component, made for the component it serves.
    mutable std::shared_ptr<IInputFieldText> m_TextAnswers;
    bool m_AllowInput = false;
    bool m_ShouldActivateNextUpdate = false;
    bool m_UpdateDrag = false;
    bool m_DragPositionOutOfBounds = false;
    bool m_CaretVisible = false;
    vx::Ref<Coroutine> m_BlinkCoroutine;
    float m_BlinkStartTime = 0.0f;
    int32_t m_DrawStart = 0;
    int32_t m_DrawEnd = 0;
    vx::Ref<Coroutine> m_DragCoroutine;
    vx::String m_OriginalText = vx::String(u"");
    bool m_HasDoneFocusTransition = false;
    vx::Ref<Event> m_ProcessingEvent;
};
}
