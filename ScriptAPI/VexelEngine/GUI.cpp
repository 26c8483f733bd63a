// GUI: skin, colours, labels, boxes, buttons, textures, groups, scroll
// views, windows and the GUI matrix.
#include "ScriptAPI/VexelEngine/GUI.h"

#include <chrono>
#include <cmath>

#if defined(__SSE2__)
#include <xmmintrin.h>
#endif

#include "Runtime/IMGUI/GUIBindings.h"
#include "Runtime/Scripting/InternalCallTable.h"
#include "ScriptAPI/VexelEngine/Debug.h"
#include "ScriptAPI/VexelEngine/Event.h"
#include "ScriptAPI/VexelEngine/GUIClip.h"
#include "ScriptAPI/VexelEngine/GUILayoutUtility.h"
#include "ScriptAPI/VexelEngine/GUILayout.h"
#include "ScriptAPI/VexelEngine/GUINativeHooks.h"
#include "ScriptAPI/VexelEngine/Mathf.h"

namespace VexelEngine
{
// Runs immediate-mode controls: each call does its part of the current event on the spot and keeps
// little between calls. Labels, buttons and windows are handed to native bodies found by
// signature, while boxes, repeat buttons, groups and scroll views are worked out here from the
// event type and a control ID. IDs are reserved even where nothing is drawn, so that a control
// keeps its ID between layout and later events. Begin and End calls must be paired, because they
// push and pop the shared clip stack and, for scroll views, a stack of states. The current skin is
// shared by all controls and is swapped while a window's function runs.
float GUI::scrollStepSize = 10.0f;
int32_t GUI::scrollControlID = 0;
int32_t GUI::hotTextField = -1;
vx::Ref<GUISkin> GUI::s_Skin;
// The hints are worked out once and passed to GetControlID with each request. sliderHash and
// repeatButtonHash also serve BeginScrollView, which reserves a scrollbar's IDs with them.
const int32_t GUI::boxHash = ControlNameHint(u"Box");
const int32_t GUI::repeatButtonHash = ControlNameHint(u"repeatButton");
const int32_t GUI::sliderHash = ControlNameHint(u"Slider");
const int32_t GUI::beginGroupHash = ControlNameHint(u"BeginGroup");
const int32_t GUI::scrollviewHash = ControlNameHint(u"scrollView");
// This runs at start-up and calls through gClock, which is defined further down. It works because
// gClock starts from a constant address, which is set before any initializer that runs code.
int64_t GUI::nextScrollStepTime = SystemClock::now();
int32_t GUI::scrollTroughSide = 0;

namespace
{
// Milliseconds since the system clock's epoch, with no time zone applied. It is wall time, so it
// can jump when the system time is changed.
int64_t LocalNow()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}
// Never null: SetClockForTests puts LocalNow back when it is given null.
int64_t (*gClock)() = &LocalNow;

bool Contains(const Rect& rect, Vector2 point) { return rect.Contains(point); }
Vector2 MousePosition() { return Event::current()->mousePosition(); }

// A label's or button's rectangle for the native body, made while the
// rectangle is still in the two registers it came in and written in one
// store. (Made after the calls the control makes first, it was read back
// from where its halves were put aside, one load of two stores, which the
// processor cannot forward and waits out, in every control of every
// event.)
inline Rectf NativeRectOf(Rect position)
{
#if defined(__SSE2__)
    Rectf rect;
    static_assert(sizeof(Rectf) == 4 * sizeof(float), "a native rectangle is its four floats");
    // setr keeps the arguments in memory order, x first, and storeu asks for no alignment. The
    // store writes 16 bytes from rect.x on, which is why the size is asserted above.
    _mm_storeu_ps(&rect.x, _mm_setr_ps(position.x(), position.y(), position.width(), position.height()));
    return rect;
#else
    return Rectf(position.x(), position.y(), position.width(), position.height());
#endif
}

// A registered native that is not the engine's own body (a test's
// stand-in) is given the script rectangle and the content object, out of
// line of the common road.
template <class Native>
__attribute__((noinline)) auto CallWithObject(Native native, const Rectf& rect, const vx::Ref<GUIContent>& content,
                                              intptr_t style)
{
    // The native takes the rectangle by non-const reference, so it needs a variable of its own;
    // whatever the native writes there is dropped.
    Rect position(rect.x, rect.y, rect.width, rect.height);
    // Works for the void label native as well as the bool button native, since returning a void
    // call from a function whose return type is deduced as void is allowed.
    return native(position, ScriptingObjectPtr(content), reinterpret_cast<void*>(style));
}
}

int64_t SystemClock::now() { return gClock(); }
// Only later readings change; nextScrollStepTime keeps the value it already has.
void SystemClock::SetClockForTests(int64_t (*clock)()) { gClock = clock != nullptr ? clock : &LocalNow; }

const vx::Ref<GenericStack>& GUI::s_ScrollViewStates()
{
    // Made on the first call and shared from then on. The const covers the handle only, so callers
    // can still push and pop.
    static const vx::Ref<GenericStack> states = vx::New<GenericStack>();
    return states;
}

// ---- Skin, colours, matrix ----------------------------------------------------

const vx::Ref<GUISkin>& GUI::skin()
{
    GUIUtility::CheckOnGUI();
    // Returns a reference to the static itself, so a caller who wants the old skin after a
    // set_skin must copy the handle first, as CallWindowDelegate does.
    return s_Skin;
}

void GUI::set_skin(const vx::Ref<GUISkin>& value)
{
    GUIUtility::CheckOnGUI();
    // A local handle lets null be swapped for the default skin without touching the caller's.
    vx::Ref<GUISkin> skin = value;
    if (!skin)
        skin = GUIUtility::GetDefaultSkin();
    s_Skin = skin;
    // The default skin may itself be missing; s_Skin is then left null and nothing is made
    // current.
    if (!skin.IsNull())
        skin->MakeCurrent();
}

Color GUI::color()
{
    Color value;
    // The native writes its answer through the reference. The type given beside the signature must
    // agree with the function registered under that name.
    VX_ICALL("VexelEngine.GUI::INTERNAL_get_color(VexelEngine.Color&)", void (*)(Color&))(value);
    return value;
}

void GUI::set_color(Color value)
{
    VX_ICALL("VexelEngine.GUI::INTERNAL_set_color(VexelEngine.Color&)", void (*)(Color&))(value);
}

void GUI::set_backgroundColor(Color value)
{
    VX_ICALL("VexelEngine.GUI::INTERNAL_set_backgroundColor(VexelEngine.Color&)", void (*)(Color&))(value);
}

void GUI::set_contentColor(Color value)
{
    VX_ICALL("VexelEngine.GUI::INTERNAL_set_contentColor(VexelEngine.Color&)", void (*)(Color&))(value);
}

void GUI::set_changed(bool value) { VX_ICALL("VexelEngine.GUI::set_changed(System.Boolean)", void (*)(bool))(value); }

// The matrix is kept by GUIClip; no copy is held here that could get out of step.
Matrix4x4 GUI::matrix() { return GUIClip::GetMatrix(); }
void GUI::set_matrix(const Matrix4x4& value) { GUIClip::SetMatrix(value); }

// ---- Labels, boxes, buttons, textures -------------------------------------------

void GUI::Label(Rect position, const vx::String& text)
{
    // Reads s_Skin directly, without the CheckOnGUI that skin() makes, so a skin must already have
    // been set.
    DoLabel(position, text, s_Skin->label()->Ptr());
}

void GUI::Label(Rect position, const vx::Ref<GUIContent>& content, const vx::Ref<GUIStyle>& style)
{
    // Only a bare pointer goes on from here, so the caller's handle has to keep the style alive
    // during the call.
    DoLabel(position, content, style->Ptr());
}

// Once per control of every event. When the registered native is the
// engine's own body and the engine's reader reads contents, the body is
// given the fields of the content the caller holds: the handle the call
// takes by value would cost the content's count two changes. Any other
// native (a test's stand-in) is given the object as before.
void GUI::DoLabel(Rect position, const vx::Ref<GUIContent>& content, intptr_t style)
{
    using Native = void (*)(Rect&, ScriptingObjectPtr, void*);
    const Rectf rect = NativeRectOf(position);
    const Native native =
        VX_ICALL("VexelEngine.GUI::INTERNAL_CALL_DoLabel(VexelEngine.Rect&,VexelEngine.GUIContent,System.IntPtr)", Native);
    // Both locals must outlive the body's call below, since the body receives only a pointer to
    // the fields.
    ScriptGUIContentFields fields;
    const ScriptGUIContentFields* read = nullptr;
    if (ReadForOwnBody(native, &GUI_CUSTOM_INTERNAL_CALL_DoLabel, content.Get(), read, fields))
    {
        GUI_DoLabelOfFields(rect, read, style);
        return;
    }
    CallWithObject(native, rect, content, style);
}

void GUI::DoLabel(Rect position, const vx::String& text, intptr_t style)
{
    using Native = void (*)(Rect&, ScriptingObjectPtr, void*);
    const Native native =
        VX_ICALL("VexelEngine.GUI::INTERNAL_CALL_DoLabel(VexelEngine.Rect&,VexelEngine.GUIContent,System.IntPtr)", Native);
    ScriptGUIContentFields fields;
    const ScriptGUIContentFields* read = nullptr;
    if (IsOwnBody(native, &GUI_CUSTOM_INTERNAL_CALL_DoLabel) && ReadTextTempFields(text, read, fields))
    {
        GUI_DoLabelOfFields(NativeRectOf(position), read, style);
        return;
    }
    // The overload taking a content object looks the native up again and builds the rectangle
    // itself, so neither is passed on.
    DoLabel(position, GUIContent::Temp(text), style);
}

vx::Ref<Object> GUI::blendMaterial()
{
    return vx::RefCast<Object>(VX_ICALL("VexelEngine.GUI::get_blendMaterial()", ScriptingObjectPtr (*)())());
}

vx::Ref<Object> GUI::blitMaterial()
{
    return vx::RefCast<Object>(VX_ICALL("VexelEngine.GUI::get_blitMaterial()", ScriptingObjectPtr (*)())());
}

void GUI::DrawTexture(Rect position, const vx::Ref<Object>& image, ScaleMode scaleMode, bool alphaBlend,
                      float imageAspect)
{
    // Tested before anything else, so a null texture is reported on repaints only and not once for
    // every event.
    if (Event::CurrentType() != EventType_Repaint)
        return;
    if (!image)
    {
        Debug::LogWarning(vx::String("null texture passed to GUI.DrawTexture"));
        return;
    }
    // Only the two fitting modes read the aspect; stretching never asks
    // the texture its size.
    if (imageAspect == 0.0f && (scaleMode == ScaleMode_ScaleAndCrop || scaleMode == ScaleMode_ScaleToFit))
    {
        // An aspect of 0 stands for the texture's own: 512 by 256 gives 2. The sizes are converted
        // to float first, so the division keeps its fraction.
        const float width = float(VX_ICALL("VexelEngine.Texture::Internal_GetWidth(VexelEngine.Texture)",
                                           int32_t (*)(ScriptingObjectPtr))(image));
        const float height = float(VX_ICALL("VexelEngine.Texture::Internal_GetHeight(VexelEngine.Texture)",
                                            int32_t (*)(ScriptingObjectPtr))(image));
        imageAspect = width / height;
    }
    InternalDrawTextureArguments arguments;
    arguments.mat = alphaBlend ? blendMaterial() : blitMaterial();
    // Width over height of the target, compared with the image's aspect below to tell which side
    // has to give: 200 by 100 gives 2.
    const float destAspect = position.width() / position.height();
    arguments.texture = image;
    // Takes the GUI colour as it is at this moment, narrowed to bytes.
    arguments.color = Color32(color());
    switch (scaleMode)
    {
    case ScaleMode_StretchToFill:
        arguments.screenRect = position;
        // Source rectangles are fractions of the texture, so this is the whole of it.
        arguments.sourceRect = Rect(0.0f, 0.0f, 1.0f, 1.0f);
        break;
    case ScaleMode_ScaleAndCrop:
        arguments.screenRect = position;
        if (destAspect > imageAspect)
        {
            // The target is wider than the image, so the full width is used and top and bottom are
            // cut. Target aspect 2 and image aspect 1 give s = 0.5 and the source (0, 0.25, 1,
            // 0.5), the middle half.
            const float s = imageAspect / destAspect;
            arguments.sourceRect = Rect(0.0f, (1.0f - s) * 0.5f, 1.0f, s);
        }
        else
        {
            // The target is narrower, so the sides are cut: target aspect 0.5 and image aspect 1
            // give s = 0.5 and the source (0.25, 0, 0.5, 1).
            const float s = destAspect / imageAspect;
            arguments.sourceRect = Rect(0.5f - s * 0.5f, 0.0f, s, 1.0f);
        }
        break;
    case ScaleMode_ScaleToFit:
        arguments.sourceRect = Rect(0.0f, 0.0f, 1.0f, 1.0f);
        if (destAspect > imageAspect)
        {
            // The image keeps the full height and is centred across. A square image in 200 by 100
            // at x = 0 gives s = 0.5, so it is drawn 100 wide from x = 50.
            const float s = imageAspect / destAspect;
            arguments.screenRect = Rect(position.x() + position.width() * (1.0f - s) * 0.5f, position.y(),
                                        s * position.width(), position.height());
        }
        else
        {
            // The mirrored case: full width, centred down. A square image in 100 by 200 at y = 0
            // is drawn 100 high from y = 50.
            const float s = destAspect / imageAspect;
            arguments.screenRect = Rect(position.x(), position.y() + position.height() * (1.0f - s) * 0.5f,
                                        position.width(), s * position.height());
        }
        break;
    default:
        // A mode outside the three draws nothing, since no rectangles were set for it.
        return;
    }
    VX_ICALL("VexelEngine.Graphics::DrawTexture(VexelEngine.InternalDrawTextureArguments&)",
             void (*)(InternalDrawTextureArguments&))(arguments);
}

void GUI::Box(Rect position, const vx::Ref<GUIContent>& content, const vx::Ref<GUIStyle>& style)
{
    GUIUtility::CheckOnGUI();
    // Taken on every event, not just on repaint, so that the controls after this one get the same
    // IDs each time.
    const int32_t id = GUIUtility::GetControlID(boxHash, FocusType_Passive);
    if (Event::CurrentType() == EventType_Repaint)
        style->Draw(position, content, id);
}

bool GUI::Button(Rect position, const vx::String& text)
{
    return DoButton(position, text, s_Skin->button()->Ptr());
}

bool GUI::Button(Rect position, const vx::Ref<GUIContent>& content, const vx::Ref<GUIStyle>& style)
{
    return DoButton(position, content, style->Ptr());
}

// As DoLabel: the engine's own body is given the held content's fields.
bool GUI::DoButton(Rect position, const vx::Ref<GUIContent>& content, intptr_t style)
{
    using Native = bool (*)(Rect&, ScriptingObjectPtr, void*);
    const Rectf rect = NativeRectOf(position);
    const Native native = VX_ICALL(
        "VexelEngine.GUI::INTERNAL_CALL_DoButton(VexelEngine.Rect&,VexelEngine.GUIContent,System.IntPtr)", Native);
    ScriptGUIContentFields fields;
    const ScriptGUIContentFields* read = nullptr;
    // As with labels, but the body's answer is passed back; the rectangle was made before the
    // lookup for the reason given at NativeRectOf.
    if (ReadForOwnBody(native, &GUI_CUSTOM_INTERNAL_CALL_DoButton, content.Get(), read, fields))
        return GUI_DoButtonOfFields(rect, read, style);
    return CallWithObject(native, rect, content, style);
}

bool GUI::DoButton(Rect position, const vx::String& text, intptr_t style)
{
    using Native = bool (*)(Rect&, ScriptingObjectPtr, void*);
    const Native native = VX_ICALL(
        "VexelEngine.GUI::INTERNAL_CALL_DoButton(VexelEngine.Rect&,VexelEngine.GUIContent,System.IntPtr)", Native);
    ScriptGUIContentFields fields;
    const ScriptGUIContentFields* read = nullptr;
    if (IsOwnBody(native, &GUI_CUSTOM_INTERNAL_CALL_DoButton) && ReadTextTempFields(text, read, fields))
        return GUI_DoButtonOfFields(NativeRectOf(position), read, style);
    return DoButton(position, GUIContent::Temp(text), style);
}

// Reports true on every repaint while the button is held with the pointer over it, and once more
// when it is released there. The press itself reports false.
bool GUI::DoRepeatButton(Rect position, const vx::Ref<GUIContent>& content, const vx::Ref<GUIStyle>& style,
                         FocusType focusType)
{
    GUIUtility::CheckOnGUI();
    const int32_t id = GUIUtility::GetControlID(repeatButtonHash, focusType, position);
    const vx::Ref<Event>& event = Event::current();
    // The type is asked for this control's ID, not taken raw from the event.
    switch (event->GetTypeForControl(id))
    {
    case EventType_MouseDown:
        if (Contains(position, event->mousePosition()))
        {
            // Being hot is how the press is remembered between events: the release and repaint
            // cases both compare against this ID.
            GUIUtility::set_hotControl(id);
            event->Use();
        }
        return false;
    case EventType_MouseUp:
        // Only the control that took the press handles the release. It gives up being hot even
        // when the pointer has left it, but then returns false.
        if (GUIUtility::hotControl() == id)
        {
            GUIUtility::set_hotControl(0);
            event->Use();
            return Contains(position, event->mousePosition());
        }
        return false;
    case EventType_Repaint:
        style->Draw(position, content, id);
        return id == GUIUtility::hotControl() && Contains(position, event->mousePosition());
    default:
        return false;
    }
}

// ---- Groups and scroll views ------------------------------------------------------

void GUI::BeginGroup(Rect position, const vx::Ref<GUIContent>& content, const vx::Ref<GUIStyle>& style)
{
    GUIUtility::CheckOnGUI();
    const int32_t id = GUIUtility::GetControlID(beginGroupHash, FocusType_Passive);
    // Compared by identity with the shared none objects, so another content that happens to be
    // empty still counts as something to draw.
    if (content.Get() != GUIContent::none().Get() || style.Get() != GUIStyle::none().Get())
    {
        if (Event::CurrentType() == EventType_Repaint)
            style->Draw(position, content, id);
        else if (Contains(position, MousePosition()))
            GUIUtility::set_mouseUsed(true);
    }
    // Pushed on every event, drawn or not, because EndGroup pops without a condition.
    GUIClip::Push(position, Vector2(0.0f, 0.0f), Vector2(0.0f, 0.0f), false);
}

void GUI::EndGroup() { GUIClip::Pop(); }

Vector2 GUI::BeginScrollView(Rect position, Vector2 scrollPosition, Rect viewRect, bool alwaysShowHorizontal,
                             bool alwaysShowVertical, const vx::Ref<GUIStyle>& horizontalScrollbar,
                             const vx::Ref<GUIStyle>& verticalScrollbar, const vx::Ref<GUIStyle>& background)
{
    GUIUtility::CheckOnGUI();
    const int32_t id = GUIUtility::GetControlID(scrollviewHash, FocusType_Passive);
    // Found again by control ID on later events, which is how a wheel movement seen in
    // EndScrollView reaches the next call here.
    vx::Ref<ScrollViewState> state = GUIStateObjects::GetStateObject<ScrollViewState>(id);
    // A wheel movement overrides the caller's position once. Clearing the flag makes later calls
    // follow the caller again.
    if (state->apply)
    {
        scrollPosition = state->scrollPosition;
        state->apply = false;
    }
    state->position = position;
    // Stored before the scrollbars below can change it; EndScrollView adds the wheel movement to
    // this value.
    state->scrollPosition = scrollPosition;
    state->viewRect = viewRect;
    // Takes the origin of the content and then the size of the view: a 600 by 800 content shown in
    // 300 by 200 starts with a visible area of 300 by 200.
    state->visibleRect = viewRect;
    state->visibleRect.set_width(position.width());
    state->visibleRect.set_height(position.height());
    // EndScrollView finds its view on top of this stack, so nested views must end in reverse
    // order.
    s_ScrollViewStates()->Push(state);

    // Starts as the whole view and loses the room of each scrollbar that turns out to be needed.
    Rect clip = position;
    // Takes three IDs, for one slider and two repeat buttons, in place of a scrollbar that is not
    // run.
    const auto reserveBar = [] {
        GUIUtility::GetControlID(sliderHash, FocusType_Passive);
        GUIUtility::GetControlID(repeatButtonHash, FocusType_Passive);
        GUIUtility::GetControlID(repeatButtonHash, FocusType_Passive);
    };
    const EventType type = Event::CurrentType();
    // In the layout event no bar is run, but the IDs of both are still taken. An event already
    // used takes neither branch and leaves the clip at full size.
    if (type == EventType_Layout)
    {
        reserveBar();
        reserveBar();
    }
    else if (type != EventType_Used)
    {
        bool needH = alwaysShowHorizontal;
        bool needV = alwaysShowVertical;
        // Captures by reference: it shrinks the clip and the visible height and sets needH, which
        // the tests after it depend on.
        const auto makeHorizontalRoom = [&] {
            state->visibleRect.set_height(position.height() - horizontalScrollbar->fixedHeight() +
                                          float(horizontalScrollbar->margin()->top()));
            clip.set_height(clip.height() -
                            (horizontalScrollbar->fixedHeight() + float(horizontalScrollbar->margin()->top())));
            needH = true;
        };
        if (needH || viewRect.width() > clip.width())
            makeHorizontalRoom();
        // Tested against a clip that a horizontal bar may already have made lower, so that bar
        // alone can make this one necessary.
        if (needV || viewRect.height() > clip.height())
        {
            state->visibleRect.set_width(position.width() - verticalScrollbar->fixedWidth() +
                                         float(verticalScrollbar->margin()->left()));
            clip.set_width(clip.width() -
                           (verticalScrollbar->fixedWidth() + float(verticalScrollbar->margin()->left())));
            needV = true;
            // The vertical bar may have taken the width the content needed. A content 295 wide
            // fits a 300 view, but not the 285 left beside a 15-wide bar. The needH test keeps the
            // room from being taken twice.
            if (!needH && viewRect.width() > clip.width())
                makeHorizontalRoom();
        }
        if (type == EventType_Repaint && background.Get() != GUIStyle::none().Get())
            background->Draw(position, Contains(position, MousePosition()), false, needH && needV, false);

        // The bar returns the new position. It is given the clip's width as the visible part and
        // the content's width as the end of its range.
        if (needH && horizontalScrollbar.Get() != GUIStyle::none().Get())
            scrollPosition.x = HorizontalScrollbar(
                Rect(position.x(), position.yMax() - horizontalScrollbar->fixedHeight(), clip.width(),
                     horizontalScrollbar->fixedHeight()),
                scrollPosition.x, clip.width(), 0.0f, viewRect.width(), horizontalScrollbar);
        else
        {
            // Without these, every control after the scroll view would change its ID as the bar
            // comes and goes.
            reserveBar();
            // With a real style the bar is absent because the content fits, so the position
            // returns to 0. With the none style the view can still be scrolled without a bar:
            // content 600 in a view of 300 holds the position within 0 to 300, and Max keeps that
            // limit from going negative.
            scrollPosition.x = horizontalScrollbar.Get() != GUIStyle::none().Get()
                                   ? 0.0f
                                   : Mathf::Clamp(scrollPosition.x, 0.0f,
                                                  Mathf::Max(viewRect.width() - position.width(), 0.0f));
        }
        // The same choice for the other axis, with the bar placed to the right of the reduced
        // clip.
        if (needV && verticalScrollbar.Get() != GUIStyle::none().Get())
            scrollPosition.y = VerticalScrollbar(
                Rect(clip.xMax() + float(verticalScrollbar->margin()->left()), clip.y(),
                     verticalScrollbar->fixedWidth(), clip.height()),
                scrollPosition.y, clip.height(), 0.0f, viewRect.height(), verticalScrollbar);
        else
        {
            reserveBar();
            scrollPosition.y = verticalScrollbar.Get() != GUIStyle::none().Get()
                                   ? 0.0f
                                   : Mathf::Clamp(scrollPosition.y, 0.0f,
                                                  Mathf::Max(viewRect.height() - position.height(), 0.0f));
        }
    }
    // The offset moves the content against the scroll and is rounded to whole units: a scroll of
    // 10.4 with the content at 0 gives -10. The returned position keeps its fraction.
    GUIClip::Push(clip,
                  Vector2(std::round(-scrollPosition.x - viewRect.x()), std::round(-scrollPosition.y - viewRect.y())),
                  Vector2(0.0f, 0.0f), false);
    // The caller must store this and pass it in again; apart from a pending wheel movement, the
    // view follows what it is given.
    return scrollPosition;
}

void GUI::EndScrollView(bool handleScrollWheel)
{
    // Read before the pop, and held by its own handle so the state stays usable after leaving the
    // stack.
    const vx::Ref<ScrollViewState> state = vx::RefCast<ScrollViewState>(s_ScrollViewStates()->Peek());
    GUIUtility::CheckOnGUI();
    // Popped before the pointer test below, because the stored position was given in the
    // coordinates outside the scroll view.
    GUIClip::Pop();
    s_ScrollViewStates()->Pop();
    // Comes after both pops, so the stacks stay balanced whether or not the wheel is handled.
    if (!handleScrollWheel || Event::CurrentType() != EventType_ScrollWheel)
        return;
    const vx::Ref<Event>& event = Event::current();
    if (!Contains(state->position, event->mousePosition()))
        return;
    const Vector2 delta = event->delta();
    // One unit of wheel delta scrolls 20 units of content. Vertically, with content 800 high and
    // 200 visible, 580 plus a delta of 3 would be 640 and is held at 600.
    state->scrollPosition.x = Mathf::Clamp(state->scrollPosition.x + delta.x * 20.0f, 0.0f,
                                           state->viewRect.width() - state->visibleRect.width());
    state->scrollPosition.y = Mathf::Clamp(state->scrollPosition.y + delta.y * 20.0f, 0.0f,
                                           state->viewRect.height() - state->visibleRect.height());
    // This method returns nothing to the caller, so the new position waits in the state for the
    // next BeginScrollView with the same ID.
    state->apply = true;
    event->Use();
}

// ---- Windows -------------------------------------------------------------------------

Rect GUI::Window(int32_t id, Rect clientRect, const vx::Ref<WindowFunction>& func, const vx::String& text)
{
    // The text goes into a content made by GUIContent::Temp, and the style comes from the current
    // skin, which is also the skin the window is given.
    return DoWindow(id, clientRect, func, GUIContent::Temp(text), skin()->window(), skin(), true);
}

Rect GUI::Window(int32_t id, Rect clientRect, const vx::Ref<WindowFunction>& func, const vx::Ref<GUIContent>& content,
                 const vx::Ref<GUIStyle>& style)
{
    return DoWindow(id, clientRect, func, content, style, skin(), true);
}

Rect GUI::DoWindow(int32_t id, Rect clientRect, const vx::Ref<WindowFunction>& func, const vx::Ref<GUIContent>& title,
                   const vx::Ref<GUIStyle>& style, const vx::Ref<GUISkin>& skin, bool forceRectOnLayout)
{
    // The native gets the address of this call's own copy of the rectangle, so a moved or resized
    // window is known to the caller only through the returned value.
    return VX_ICALL("VexelEngine.GUI::INTERNAL_CALL_DoWindow(System.Int32,VexelEngine.Rect&,VexelEngine.GUI/"
                    "WindowFunction,VexelEngine.GUIContent,VexelEngine.GUIStyle,VexelEngine.GUISkin,System.Boolean)",
                    Rect (*)(int32_t, Rect&, ScriptingObjectPtr, ScriptingObjectPtr, ScriptingObjectPtr,
                             ScriptingObjectPtr, bool))(id, clientRect, ScriptingObjectPtr(func),
                                                        ScriptingObjectPtr(title), ScriptingObjectPtr(style),
                                                        ScriptingObjectPtr(skin), forceRectOnLayout);
}

// Runs a window's script function with the window's own layout list and skin, and puts the earlier
// skin back afterwards.
void GUI::CallWindowDelegate(const vx::Ref<WindowFunction>& func, int32_t id, const vx::Ref<GUISkin>& _skin,
                             int32_t forceRect, float width, float height, const vx::Ref<GUIStyle>& style)
{
    // Comes first, so that BeginWindow and the function's layout calls work on this window's list.
    GUILayoutUtility::SelectIDList(id, true);
    // Must be a copy: skin() returns a reference to s_Skin, which set_skin overwrites below.
    const vx::Ref<GUISkin> kept = skin();
    if (Event::CurrentType() == EventType_Layout)
    {
        // Stays null unless the size is forced; BeginWindow then gets no width or height option.
        GUILayoutOptions options;
        if (forceRect != 0)
        {
            options = vx::New<GUILayoutOptionArray>(2);
            (*options)[0] = GUILayout::Width(width);
            (*options)[1] = GUILayout::Height(height);
        }
        GUILayoutUtility::BeginWindow(id, style, options);
    }
    set_skin(_skin);
    // Called for every event type, not for layout alone.
    func->Invoke(id);
    // The event type is asked again, as the function may have used the event in the meantime.
    if (Event::CurrentType() == EventType_Layout)
        GUILayoutUtility::Layout();
    set_skin(kept);
}

// Registers the state's fields by name, the pending wheel flag among them.
VX_REGISTER_CLASS(ScrollViewState, "VexelEngine", vx::kEngineAssemblyName)
{
    VX_FIELD(position);
    VX_FIELD(visibleRect);
    VX_FIELD(viewRect);
    VX_FIELD(scrollPosition);
    VX_FIELD(apply);
}

// The name with the slash marks the type as nested in GUI, and is the spelling used in the
// DoWindow signature.
VX_REGISTER_CLASS_NAMED(GUIWindowFunction, "GUI/WindowFunction", "VexelEngine", vx::kEngineAssemblyName) {}

VX_REGISTER_CLASS(GUI, "VexelEngine", vx::kEngineAssemblyName)
{
    // Only some of the statics are listed; the control hints, the next scroll time and the state
    // stack are not registered.
    VX_FIELD(scrollStepSize);
    VX_FIELD(scrollControlID, vx::kFieldPrivate);
    VX_FIELD(hotTextField, vx::kFieldPrivate);
    VX_FIELD(s_Skin, vx::kFieldPrivate);
    VX_FIELD(scrollTroughSide, vx::kFieldPrivate);
    // The getters have a shorter name in C++, so the script-side property name is given
    // explicitly.
    VX_METHOD_NAMED(skin, "get_skin");
    VX_METHOD(set_skin);
    VX_METHOD_NAMED(color, "get_color");
    VX_METHOD(set_color);
    VX_METHOD(set_changed);
    // The function type picks the overload: of Label and Button only the forms taking plain text
    // are registered, and of BeginGroup only the one taking just a rectangle.
    VX_OVERLOAD(Label, void (*)(Rect, const vx::String&));
    VX_OVERLOAD(Button, bool (*)(Rect, const vx::String&));
    VX_OVERLOAD(BeginGroup, void (*)(Rect));
    VX_METHOD(EndGroup);
    VX_METHOD(CallWindowDelegate);
    VX_METHOD(TextField);
}
}
