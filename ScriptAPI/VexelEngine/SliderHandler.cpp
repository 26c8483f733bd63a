// The slider handler, and GUI's sliders, scrollbars and scroller buttons.
#include "ScriptAPI/VexelEngine/SliderHandler.h"

#include "Runtime/Scripting/InternalCallTable.h"
#include "ScriptAPI/VexelEngine/Event.h"

namespace VexelEngine
{
namespace
{
// Runs sliders and scrollbars one GUI event at a time: the caller passes the current value in and
// gets the possibly changed value back. Handle picks the action by event type; between events only
// the drag origin survives, in the SliderState found by control id, together with GUI's shared
// scroll side, step time and scroller id. The hot control ties a press to the drags, repaints and
// release that follow. Scroller puts a slider between two repeat buttons and clamps the combined
// result.
const vx::Ref<Event>& Current() { return Event::current(); }
// Milliseconds of the repeat timing.
constexpr int64_t kFirstRepeat = 250;
// Holding the mouse steps once, pauses for the longer first delay, then repeats at this shorter
// one.
constexpr int64_t kNextRepeat = 30;
}

// A slider of size 0 has no page to move by, so a press on its trough jumps to the pointer
// instead.
bool SliderHandler::SupportsPageMovements() const { return size != 0.0f && GUI::usePageScrollbars(); }

vx::Ref<SliderState> SliderHandler::State() const { return GUIStateObjects::GetStateObject<SliderState>(id); }

// Records where the drag began, so OnMouseDrag can compute each value from that origin instead of
// adding up small steps.
void SliderHandler::StartDraggingWithValue(float dragStartValue) const
{
    vx::Ref<SliderState> state = State();
    state->dragStartPos = MousePosition();
    state->dragStartValue = dragStartValue;
    state->isDragging = true;
}

float SliderHandler::MinValue() const { return start < end ? start : end; }
// The value marks the lower edge of the visible part, so it must stop one size short of the upper
// end: 0 to 100 with size 20 allows 0 to 80, in either direction.
float SliderHandler::MaxValue() const { return (start > end ? start : end) - size; }

// A thumb larger than its range (size beyond end - start) leaves no room
// to move: the value stays at the start instead of going below it.
float SliderHandler::Clamp(float value) const
{
    if (value < MinValue() || MaxValue() < MinValue())
        return MinValue();
    if (value > MaxValue())
        return MaxValue();
    return value;
}

// Measured from the control's own edge, not from the screen or the thumb; PageUpMovementBound uses
// the same origin so the two can be compared.
float SliderHandler::MousePosition() const
{
    const Vector2 pointer = Current()->mousePosition();
    return horiz ? pointer.x - position.x() : pointer.y - position.y();
}

float SliderHandler::ThumbSize() const
{
    if (horiz)
        return thumb->fixedWidth() != 0.0f ? thumb->fixedWidth() : float(thumb->padding()->horizontal());
    return thumb->fixedHeight() != 0.0f ? thumb->fixedHeight() : float(thumb->padding()->vertical());
}

// Despite its name this is pixels per unit of value, so pixel distances are divided by it. A width
// of 220 with padding 10 and thumb 10 over 0 to 100 gives 200 / 100 = 2. It is negative when end
// is below start.
float SliderHandler::ValuesPerPixel() const
{
    if (horiz)
        return (position.width() - float(slider->padding()->horizontal()) - ThumbSize()) / (end - start);
    return (position.height() - float(slider->padding()->vertical()) - ThumbSize()) / (end - start);
}

Rect SliderHandler::ThumbRect() const
{
    const float ppv = ValuesPerPixel();
    // Drawing uses the clamped value, so the thumb stays in its track even when the caller's value
    // is out of range.
    const float v = ClampedCurrentValue();
    RectOffset& pad = *slider->padding();
    if (horiz)
    {
        // With 2 pixels per unit, start 0, value 30 and size 20, the thumb begins 60 pixels past
        // the padding and is 40 pixels plus ThumbSize wide.
        if (start < end)
            return Rect((v - start) * ppv + position.x() + float(pad.left()), position.y() + float(pad.top()),
                        size * ppv + ThumbSize(), position.height() - float(pad.vertical()));
        // On a reversed range the factor is negative, so the thumb's near edge comes from value
        // plus size, and subtracting makes the width positive. Start 100, end 0, factor -2, value
        // 30 and size 20 give an offset of (50 - 100) * -2 = 100 and a width of ThumbSize + 40.
        return Rect((v + size - start) * ppv + position.x() + float(pad.left()), position.y(),
                    ThumbSize() - size * ppv, position.height());
    }
    if (start < end)
        return Rect(position.x() + float(pad.left()), (v - start) * ppv + position.y() + float(pad.top()),
                    position.width() - float(pad.horizontal()), size * ppv + ThumbSize());
    return Rect(position.x() + float(pad.left()), (v + size - start) * ppv + position.y() + float(pad.top()),
                position.width() - float(pad.horizontal()), ThumbSize() - size * ppv);
}

Rect SliderHandler::ThumbSelectionRect() const
{
    Rect rect = ThumbRect();
    if (rect.width() < 12.0f)
    {
        // Widens a small thumb evenly around its centre to ease grabbing: a width of 6 moves x
        // left by 3 and becomes 12. The shift must come first, as it reads the old width.
        rect.set_x(rect.x() - (12.0f - rect.width()) / 2.0f);
        rect.set_width(12.0f);
    }
    if (rect.height() < 12.0f)
    {
        rect.set_y(rect.y() - (12.0f - rect.height()) / 2.0f);
        rect.set_height(12.0f);
    }
    return rect;
}

float SliderHandler::PageUpMovementBound() const
{
    const Rect thumbRect = ThumbRect();
    return horiz ? thumbRect.xMax() - position.x() : thumbRect.yMax() - position.y();
}

int32_t SliderHandler::CurrentScrollTroughSide() const
{
    const Vector2 pointer = Current()->mousePosition();
    const Rect thumbRect = ThumbRect();
    const float along = horiz ? pointer.x : pointer.y;
    // Compares with the thumb's near edge only, so the answer tells the two trough sides apart
    // just when the pointer is off the thumb. It is never 0, the value that stands for no trough
    // scrolling.
    return along > (horiz ? thumbRect.x() : thumbRect.y()) ? 1 : -1;
}

float SliderHandler::ValueForCurrentMousePosition() const
{
    const Rect thumbRect = ThumbRect();
    const float half = (horiz ? thumbRect.width() : thumbRect.height()) * 0.5f;
    // Takes off half the thumb so that it centres on the pointer. With size 0, start 0, a 10 pixel
    // thumb and 2 pixels per unit, a pointer at 105 gives (105 - 5) / 2 = 50.
    return (MousePosition() - half) / ValuesPerPixel() + start - size * 0.5f;
}

float SliderHandler::PageMovementValue() const
{
    const float sign = start > end ? -1.0f : 1.0f;
    // A page is nine tenths of the visible size, so a little of the old view stays in sight: value
    // 30 and size 20 move to 48 or 12. On a reversed range the sign flips the step, so the thumb
    // still moves towards the pointer.
    const float step = size * sign * 0.9f;
    return Clamp(MousePosition() > PageUpMovementBound() ? currentValue + step : currentValue - step);
}

float SliderHandler::Handle()
{
    // Without both styles nothing can be measured or drawn, so the event is left unused and the
    // value unchanged.
    if (slider.IsNull() || thumb.IsNull())
        return currentValue;
    switch (Current()->GetTypeForControl(id))
    {
    case EventType_MouseDown:
        return OnMouseDown();
    case EventType_MouseDrag:
        return OnMouseDrag();
    case EventType_MouseUp:
        return OnMouseUp();
    case EventType_Repaint:
        return OnRepaint();
    default:
        return currentValue;
    }
}

float SliderHandler::OnMouseDown() const
{
    const Vector2 pointer = Current()->mousePosition();
    if (!position.Contains(pointer) || IsEmptySlider())
        return currentValue;
    // Cleared on every press, since OnRepaint takes a nonzero side as a trough press and would let
    // go of a grabbed thumb.
    GUI::scrollTroughSide = 0;
    // Being the hot control is what lets the later drag, release and repaint handling recognise
    // this slider's press.
    GUIUtility::set_hotControl(id);
    Current()->Use();
    if (ThumbSelectionRect().Contains(pointer))
    {
        // Grabbing the thumb only records the origin; the value does not change until the mouse
        // moves.
        StartDraggingWithValue(ClampedCurrentValue());
        return currentValue;
    }
    GUI::set_changed(true);
    if (SupportsPageMovements())
    {
        // Makes OnMouseDrag ignore mouse movement while the trough is held, so paging and dragging
        // do not mix.
        State()->isDragging = false;
        GUI::nextScrollStepTime = SystemClock::now() + kFirstRepeat;
        GUI::scrollTroughSide = CurrentScrollTroughSide();
        return PageMovementValue();
    }
    const float value = ValueForCurrentMousePosition();
    // The drag origin keeps the unclamped value, which matches the pointer's position, while the
    // caller gets the clamped one.
    StartDraggingWithValue(value);
    return Clamp(value);
}

float SliderHandler::OnMouseDrag() const
{
    const vx::Ref<SliderState> state = State();
    if (GUIUtility::hotControl() != id || !state->isDragging)
        return currentValue;
    GUI::set_changed(true);
    Current()->Use();
    // With start value 30, a move from 80 to 100 and 2 pixels per unit, the result is 30 + 20 / 2
    // = 40. Clamping applies to the result only, so a pointer that overshoots and comes back finds
    // the thumb where it expects it.
    return Clamp(state->dragStartValue + (MousePosition() - state->dragStartPos) / ValuesPerPixel());
}

float SliderHandler::OnMouseUp() const
{
    // A release that belongs to another control is left unused for that control.
    if (GUIUtility::hotControl() == id)
    {
        Current()->Use();
        GUIUtility::set_hotControl(0);
    }
    return currentValue;
}

float SliderHandler::OnRepaint() const
{
    slider->Draw(position, GUIContent::none(), id);
    thumb->Draw(ThumbRect(), GUIContent::none(), id);
    // From here on the repaint works as the repeat timer of a held trough press, as no mouse event
    // need arrive while the pointer rests.
    const Vector2 pointer = Current()->mousePosition();
    if (GUIUtility::hotControl() != id || !position.Contains(pointer) || IsEmptySlider())
        return currentValue;
    if (ThumbRect().Contains(pointer))
    {
        // The thumb has paged up to the pointer, so the press is given up and paging ends. With
        // side 0 the user is dragging the thumb and must keep hold of it.
        if (GUI::scrollTroughSide != 0)
            GUIUtility::set_hotControl(0);
        return currentValue;
    }
    // Asks for another repaint before the time check; otherwise the wait for the next step could
    // end with nothing running to notice it.
    GUI::InternalRepaintEditorWindow();
    if (SystemClock::now() < GUI::nextScrollStepTime)
        return currentValue;
    // Stops paging once the thumb has passed the pointer, which would otherwise make it jump back
    // and forth. A thumb drag has side 0 and so always stops here too.
    if (CurrentScrollTroughSide() != GUI::scrollTroughSide)
        return currentValue;
    GUI::nextScrollStepTime = SystemClock::now() + kNextRepeat;
    if (SupportsPageMovements())
    {
        State()->isDragging = false;
        GUI::set_changed(true);
        return PageMovementValue();
    }
    return ClampedCurrentValue();
}

// ---- GUI members ---------------------------------------------------------------

float GUI::Slider(Rect position, float value, float size, float start, float end, const vx::Ref<GUIStyle>& slider,
                  const vx::Ref<GUIStyle>& thumb, bool horiz, int32_t id)
{
    GUIUtility::CheckOnGUI();
    return SliderHandler(position, value, size, start, end, slider, thumb, horiz, id).Handle();
}

float GUI::HorizontalScrollbar(Rect position, float value, float size, float leftValue, float rightValue,
                               const vx::Ref<GUIStyle>& style)
{
    const vx::String name = style->name();
    const vx::Ref<GUISkin>& skin = GUI::skin();
    // The part styles are found by name: a style called "bar" needs "barthumb", "barleftbutton"
    // and "barrightbutton" in the current skin.
    return Scroller(position, value, size, leftValue, rightValue, style, skin->GetStyle(name + vx::String("thumb")),
                    skin->GetStyle(name + vx::String("leftbutton")), skin->GetStyle(name + vx::String("rightbutton")),
                    true);
}

float GUI::VerticalScrollbar(Rect position, float value, float size, float topValue, float bottomValue,
                             const vx::Ref<GUIStyle>& style)
{
    const vx::String name = style->name();
    const vx::Ref<GUISkin>& skin = GUI::skin();
    return Scroller(position, value, size, topValue, bottomValue, style, skin->GetStyle(name + vx::String("thumb")),
                    skin->GetStyle(name + vx::String("upbutton")), skin->GetStyle(name + vx::String("downbutton")),
                    false);
}

float GUI::Scroller(Rect position, float value, float size, float leftValue, float rightValue,
                    const vx::Ref<GUIStyle>& slider, const vx::Ref<GUIStyle>& thumb,
                    const vx::Ref<GUIStyle>& leftButton, const vx::Ref<GUIStyle>& rightButton, bool horiz)
{
    GUIUtility::CheckOnGUI();
    const int32_t id = GUIUtility::GetControlID(sliderHash, FocusType_Passive, position);
    Rect sliderRect, minButton, maxButton;
    if (horiz)
    {
        // The buttons' fixed sizes are cut from the track: a bar 200 wide with two 15 pixel
        // buttons leaves 170 for the slider, starting at 15.
        sliderRect = Rect(position.x() + leftButton->fixedWidth(), position.y(),
                          position.width() - leftButton->fixedWidth() - rightButton->fixedWidth(), position.height());
        minButton = Rect(position.x(), position.y(), leftButton->fixedWidth(), position.height());
        maxButton = Rect(position.xMax() - rightButton->fixedWidth(), position.y(), rightButton->fixedWidth(),
                         position.height());
    }
    else
    {
        sliderRect = Rect(position.x(), position.y() + leftButton->fixedHeight(), position.width(),
                          position.height() - leftButton->fixedHeight() - rightButton->fixedHeight());
        minButton = Rect(position.x(), position.y(), position.width(), leftButton->fixedHeight());
        maxButton = Rect(position.x(), position.yMax() - rightButton->fixedHeight(), position.width(),
                         rightButton->fixedHeight());
    }
    value = Slider(sliderRect, value, size, leftValue, rightValue, slider, thumb, horiz, id);
    // Read after the slider and before the buttons, so a release the slider has used does not
    // count, and one used by a button can be told by the change of type.
    const bool wasMouseUp = Event::CurrentType() == EventType_MouseUp;
    // The first button moves towards leftValue and the second towards rightValue, so on a reversed
    // range the first one raises the value.
    const float sign = leftValue < rightValue ? 1.0f : -1.0f;
    if (ScrollerRepeatButton(id, minButton, leftButton))
        value -= scrollStepSize * sign;
    if (ScrollerRepeatButton(id, maxButton, rightButton))
        value += scrollStepSize * sign;
    // A button consumed the release, so the id is forgotten and the next press counts as a first
    // one, with an immediate step and the long delay.
    if (wasMouseUp && Event::CurrentType() == EventType_Used)
        scrollControlID = 0;
    // Clamped again because the button steps come after the slider's own clamping: 0 to 100 with
    // size 20 turns 85 into 80.
    const float low = leftValue < rightValue ? leftValue : rightValue;
    const float high = (leftValue < rightValue ? rightValue : leftValue) - size;
    // A view larger than its content leaves the bar nowhere to go: the
    // start, never a position before the content.
    if (value < low || high < low)
        return low;
    if (value > high)
        return high;
    return value;
}

bool GUI::ScrollerRepeatButton(int32_t scrollerID, Rect rect, const vx::Ref<GUIStyle>& style)
{
    if (!DoRepeatButton(rect, GUIContent::none(), style, FocusType_Passive))
        return false;
    // Both buttons pass the scroller's id, so a change of id marks a new press on this scroller,
    // not on one button.
    const bool first = scrollControlID != scrollerID;
    scrollControlID = scrollerID;
    bool result = false;
    const int64_t now = SystemClock::now();
    if (first)
    {
        result = true;
        nextScrollStepTime = now + kFirstRepeat;
    }
    else if (now >= nextScrollStepTime)
    {
        result = true;
        // Counted from now rather than from the missed deadline, so a late frame gives one step
        // and no burst. A press at 1000 steps at once and is due at 1250; if that is seen at 1260,
        // the next is due at 1290.
        nextScrollStepTime = now + kNextRepeat;
    }
    // Keeps repaints coming while the button is held, so the due time is looked at again.
    if (Event::CurrentType() == EventType_Repaint)
        InternalRepaintEditorWindow();
    return result;
}

bool GUI::usePageScrollbars() { return VX_ICALL("VexelEngine.GUI::get_usePageScrollbars()", bool (*)())(); }

void GUI::InternalRepaintEditorWindow() { VX_ICALL("VexelEngine.GUI::InternalRepaintEditorWindow()", void (*)())(); }

// The state holds the drag origin and flag but not the slider's value, which stays with the
// caller.
VX_REGISTER_CLASS(SliderState, "VexelEngine", vx::kEngineAssemblyName)
{
    VX_FIELD(dragStartPos);
    VX_FIELD(dragStartValue);
    VX_FIELD(isDragging);
}
}
