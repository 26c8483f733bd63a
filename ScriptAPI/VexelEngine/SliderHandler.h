// Sliders and scrollbars: SliderHandler, a record built afresh for every
// slider call that maps pointer events onto a value range (drag, jump,
// page and repeat), and SliderState, what survives between events.
#pragma once

#include "ScriptAPI/VexelEngine/GUI.h"

namespace VexelEngine
{
class SliderState : public vx::ScriptObject
{
    VX_SCRIPT_CLASS(SliderState, vx::ScriptObject)

    float dragStartPos = 0.0f;
    float dragStartValue = 0.0f;
    bool isDragging = false;
};

// OnMouseDown, OnMouseDrag, OnMouseUp and OnRepaint are const, so they cannot write to
// currentValue: the value goes back as the returned float, and what must outlast the call belongs
// in SliderState.
struct SliderHandler
{
    // Parameters and fields share names: in the initialiser list the name outside the parentheses
    // is the field, the one inside the parameter. Nothing is clamped or swapped here.
    SliderHandler(Rect position, float currentValue, float size, float start, float end,
                  const vx::Ref<GUIStyle>& slider, const vx::Ref<GUIStyle>& thumb, bool horiz, int32_t id)
        : position(position), currentValue(currentValue), size(size), start(start), end(end), slider(slider),
          thumb(thumb), horiz(horiz), id(id)
    {
    }

    float Handle();

    // An exact float comparison: 5 to 5 is empty, while a reversed range such as 5 to 0 is not.
    bool IsEmptySlider() const { return start == end; }
    bool SupportsPageMovements() const;
    vx::Ref<SliderState> State() const;
    void StartDraggingWithValue(float dragStartValue) const;
    float MinValue() const;
    float MaxValue() const;
    float Clamp(float value) const;
    // The constructor keeps currentValue as given, so the clamping happens on each read and the
    // field stays unchanged.
    float ClampedCurrentValue() const { return Clamp(currentValue); }
    float MousePosition() const;
    float ThumbSize() const;
    float ValuesPerPixel() const;
    Rect ThumbRect() const;
    Rect ThumbSelectionRect() const;
    float PageUpMovementBound() const;
    int32_t CurrentScrollTroughSide() const;
    float ValueForCurrentMousePosition() const;
    float PageMovementValue() const;

    Rect position;
    float currentValue;
    float size;
    float start;
    float end;
    vx::Ref<GUIStyle> slider;
    vx::Ref<GUIStyle> thumb;
    bool horiz;
    int32_t id;

private:
    float OnMouseDown() const;
    float OnMouseDrag() const;
    float OnMouseUp() const;
    float OnRepaint() const;
};
}
