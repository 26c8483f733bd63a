// The automatically placed controls, groups, areas, scroll views and windows.
#include "ScriptAPI/VexelEngine/GUILayout.h"

#include "ScriptAPI/VexelEngine/Event.h"

namespace VexelEngine
{
namespace
{
// Turns layout calls into rectangles and hands these to the positioned GUI calls. Labels, buttons
// and spaces ask for one rectangle each, while groups, areas, scroll views and windows set up a
// layout group that later requests fall into. Areas, scroll views and windows write their sizes
// and options to the group only during the Layout event; in other events they work with what the
// group already holds. The End calls take no group argument, so Begin and End calls must nest
// properly.
GUILayoutOptions One(const vx::Ref<GUILayoutOption>& option)
{
    GUILayoutOptions options = vx::New<GUILayoutOptionArray>(1);
    (*options)[0] = option;
    return options;
}

// Reads the flag that BeginHorizontal, BeginVertical and BeginScrollView set on their group; Space
// and FlexibleSpace choose their axis by it.
bool InnermostIsVertical() { return GUILayoutUtility::current()->topLevel->isVertical; }
}

vx::Ref<GUILayoutOption> GUILayout::Width(float width)
{
    return vx::New<GUILayoutOption>(GUILayoutOption::fixedWidth, width);
}
vx::Ref<GUILayoutOption> GUILayout::Height(float height)
{
    return vx::New<GUILayoutOption>(GUILayoutOption::fixedHeight, height);
}
vx::Ref<GUILayoutOption> GUILayout::ExpandWidth(bool expand)
{
    // The weight must be stored as an integer, because ApplyOptions reads stretch options through
    // IntValue, which raises on a float.
    return vx::New<GUILayoutOption>(GUILayoutOption::stretchWidth, int32_t(expand ? 1 : 0));
}
vx::Ref<GUILayoutOption> GUILayout::ExpandHeight(bool expand)
{
    return vx::New<GUILayoutOption>(GUILayoutOption::stretchHeight, int32_t(expand ? 1 : 0));
}

// The image travels in the shared image temporary, which the next Temp call with an image refills,
// so the content is good for this call only.
void GUILayout::Label(const vx::Ref<Object>& image, const GUILayoutOptions& options)
{
    DoLabel(GUIContent::Temp(image), GUI::skin()->label(), options);
}

void GUILayout::Label(const vx::String& text, const GUILayoutOptions& options)
{
    // The skin's getter checks that this runs inside OnGUI.
    const vx::Ref<GUIStyle>& style = GUI::skin()->label();
    const Rect position = GUILayoutUtility::DoGetRectForText(text, style, options);
    // The string itself goes down both to the layout and to the drawing, so the shared text
    // temporary is not filled here.
    GUI::DoLabel(position, text, style->Ptr());
}

void GUILayout::DoLabel(const vx::Ref<GUIContent>& content, const vx::Ref<GUIStyle>& style,
                        const GUILayoutOptions& options)
{
    GUI::Label(GUILayoutUtility::GetRect(content, style, options), content, style);
}

bool GUILayout::Button(const vx::String& text, const GUILayoutOptions& options)
{
    // The skin's getter checks that this runs inside OnGUI.
    const vx::Ref<GUIStyle>& style = GUI::skin()->button();
    const Rect position = GUILayoutUtility::DoGetRectForText(text, style, options);
    // One style both sizes the rectangle and draws the button, so the two agree on fonts and
    // padding.
    return GUI::DoButton(position, text, style->Ptr());
}

bool GUILayout::DoButton(const vx::Ref<GUIContent>& content, const vx::Ref<GUIStyle>& style,
                         const GUILayoutOptions& options)
{
    return GUI::Button(GUILayoutUtility::GetRect(content, style, options), content, style);
}

void GUILayout::Space(float pixels)
{
    // Checked explicitly because a space never asks for the skin, whose getter makes this check
    // for labels and buttons.
    GUIUtility::CheckOnGUI();
    // Space(10) asks for 0 by 10 with a fixed height in a vertical group, and for 10 by 0 with a
    // fixed width in a horizontal one. The other axis adds no size.
    if (InnermostIsVertical())
        GUILayoutUtility::GetRect(0.0f, pixels, GUILayoutUtility::spaceStyle(), One(Height(pixels)));
    else
        GUILayoutUtility::GetRect(pixels, 0.0f, GUILayoutUtility::spaceStyle(), One(Width(pixels)));
}

void GUILayout::FlexibleSpace()
{
    GUIUtility::CheckOnGUI();
    vx::Ref<GUILayoutOption> option = InnermostIsVertical() ? ExpandHeight(true) : ExpandWidth(true);
    // Raises the weight from the 1 that the Expand call gave to 10000, far above a control
    // expanded in the ordinary way. The option was made for this call, so no other control sees
    // the change.
    option->SetValue(10000);
    GUILayoutUtility::GetRect(0.0f, 0.0f, GUILayoutUtility::spaceStyle(), One(option));
}

void GUILayout::BeginHorizontal(const vx::Ref<GUIContent>& content, const vx::Ref<GUIStyle>& style,
                                const GUILayoutOptions& options)
{
    GUILayoutGroup& group = GUILayoutUtility::OpenLayoutGroup(style, options, GUILayoutUtility::kGroup);
    // Set in every event and not only in Layout, since spaces inside the group read the direction
    // whenever they run.
    group.isVertical = false;
    // Compared by object and not by value: a separately made empty content still gets a box, and
    // only the two shared none objects together draw nothing.
    if (style.Get() != GUIStyle::none().Get() || content.Get() != GUIContent::none().Get())
        GUI::Box(group.rect, content, style);
}

void GUILayout::EndHorizontal()
{
    // Made once: a script string is immutable, and converting the name on
    // every end of a group cost about as much as the rest of the call.
    static const vx::String name("GUILayout.EndHorizontal");
    GUILayoutUtility::EndGroup(name);
    GUILayoutUtility::EndLayoutGroup();
}

void GUILayout::BeginVertical(const vx::Ref<GUIContent>& content, const vx::Ref<GUIStyle>& style,
                              const GUILayoutOptions& options)
{
    GUILayoutGroup& group = GUILayoutUtility::OpenLayoutGroup(style, options, GUILayoutUtility::kGroup);
    group.isVertical = true;
    // The style alone decides here, so a content given with the none style draws no box.
    if (style.Get() != GUIStyle::none().Get())
        GUI::Box(group.rect, content, style);
}

void GUILayout::EndVertical()
{
    static const vx::String name("GUILayout.EndVertical");
    GUILayoutUtility::EndGroup(name);
    GUILayoutUtility::EndLayoutGroup();
}

void GUILayout::BeginArea(Rect screenRect, const vx::Ref<GUIContent>& content, const vx::Ref<GUIStyle>& style)
{
    GUIUtility::CheckOnGUI();
    vx::Ref<GUILayoutGroup> group = GUILayoutUtility::BeginLayoutArea(style, GUILayoutUtility::kGroup);
    if (Event::CurrentType() == EventType_Layout)
    {
        group->resetCoords = true;
        // Equal minimum and maximum pin the area's size: a screen rectangle 300 wide gives a width
        // of 300 to 300.
        group->minWidth = group->maxWidth = screenRect.width();
        group->minHeight = group->maxHeight = screenRect.height();
        // Only the left and top edges come from the screen rectangle. The right and bottom edges
        // stay as the group had them; the wished size is carried by the minimum and maximum set
        // above.
        group->rect = Rect::MinMaxRect(screenRect.x(), screenRect.y(), group->rect.xMax(), group->rect.yMax());
    }
    // Opened on the group's rectangle and not on screenRect, so outside the Layout event a changed
    // screenRect has no effect yet.
    GUI::BeginGroup(group->rect, content, style);
}

void GUILayout::EndArea()
{
    GUIUtility::CheckOnGUI();
    if (Event::CurrentType() == EventType_Used)
        return;
    GUILayoutUtility::EndLayoutGroup();
    GUI::EndGroup();
}

Vector2 GUILayout::BeginScrollView(Vector2 scrollPosition, const GUILayoutOptions& options)
{
    const vx::Ref<GUISkin>& skin = GUI::skin();
    return BeginScrollView(scrollPosition, false, false, skin->horizontalScrollbar(), skin->verticalScrollbar(),
                           skin->scrollView(), options);
}

Vector2 GUILayout::BeginScrollView(Vector2 scrollPosition, bool alwaysShowHorizontal, bool alwaysShowVertical,
                                   const vx::Ref<GUIStyle>& horizontalScrollbar,
                                   const vx::Ref<GUIStyle>& verticalScrollbar, const vx::Ref<GUIStyle>& background,
                                   const GUILayoutOptions& options)
{
    GUIUtility::CheckOnGUI();
    // The caller's options are not passed here but applied further down, after the scroll view's
    // defaults.
    vx::Ref<GUIScrollGroup> group = vx::RefCast<GUIScrollGroup>(
        GUILayoutUtility::BeginLayoutGroup(background, nullptr, GUILayoutUtility::kScrollGroup));
    if (Event::CurrentType() == EventType_Layout)
    {
        group->resetCoords = true;
        group->isVertical = true;
        group->stretchWidth = 1;
        group->stretchHeight = 1;
        group->verticalScrollbar = verticalScrollbar;
        group->horizontalScrollbar = horizontalScrollbar;
        group->needsVerticalScrollbar = alwaysShowVertical;
        group->needsHorizontalScrollbar = alwaysShowHorizontal;
        // Must follow the stretch defaults, or these would overwrite the options. With Height(200)
        // the height becomes 200 to 200 with weight 0, while the width keeps its weight of 1.
        group->ApplyOptions(options);
    }
    // The scrolled area starts at 0, 0 and takes its size from the group's client size, while the
    // visible part is the group's own rectangle.
    return GUI::BeginScrollView(group->rect, scrollPosition,
                                Rect(0.0f, 0.0f, group->clientWidth, group->clientHeight), alwaysShowHorizontal,
                                alwaysShowVertical, horizontalScrollbar, verticalScrollbar, background);
}

void GUILayout::EndScrollView(bool handleScrollWheel)
{
    static const vx::String name("GUILayout.EndScrollView");
    GUILayoutUtility::EndGroup(name);
    GUILayoutUtility::EndLayoutGroup();
    GUI::EndScrollView(handleScrollWheel);
}

Rect GUILayout::Window(int32_t id, Rect screenRect, const vx::Ref<GUI::WindowFunction>& func, const vx::String& text,
                       const GUILayoutOptions& options)
{
    return DoWindow(id, screenRect, func, GUIContent::Temp(text), GUI::skin()->window(), options);
}

Rect GUILayout::DoWindow(int32_t id, Rect screenRect, const vx::Ref<GUI::WindowFunction>& func,
                         const vx::Ref<GUIContent>& content, const vx::Ref<GUIStyle>& style,
                         const GUILayoutOptions& options)
{
    GUIUtility::CheckOnGUI();
    vx::Ref<LayoutedWindow> window = vx::New<LayoutedWindow>(func, screenRect, content, options, style);
    // The lambda holds a counted handle to the adapter, so the adapter lives for as long as the
    // window function does.
    vx::Ref<GUI::WindowFunction> function =
        vx::New<GUI::WindowFunction>([window](int32_t windowID) { window->DoWindow(windowID); });
    return GUI::Window(id, screenRect, function, content, style);
}

// The content is taken but not stored; it reaches the window through GUI::Window instead.
GUILayout::LayoutedWindow::LayoutedWindow(const vx::Ref<GUI::WindowFunction>& f, Rect rect,
                                          const vx::Ref<GUIContent>&, const GUILayoutOptions& o,
                                          const vx::Ref<GUIStyle>& s)
    : func(f), screenRect(rect), options(o), style(s)
{
}

void GUILayout::LayoutedWindow::DoWindow(int32_t windowID)
{
    const vx::Ref<GUILayoutGroup> g = GUILayoutUtility::current()->topLevel;
    if (Event::CurrentType() == EventType_Layout)
    {
        g->resetCoords = true;
        g->rect = screenRect;
        if (!options.IsNull())
            g->ApplyOptions(options);
        g->isWindow = true;
        g->windowID = windowID;
        g->set_style(style);
    }
    else
        g->ResetCursor();
    // Runs last in every event, when the root group has either been set up for Layout or had its
    // cursor reset, so the caller's controls find it ready.
    func->Invoke(windowID);
}

VX_REGISTER_CLASS(GUILayout, "VexelEngine", vx::kEngineAssemblyName)
{
    VX_METHOD(Width);
    VX_METHOD(Height);
    VX_METHOD(ExpandWidth);
    VX_METHOD(ExpandHeight);
    VX_METHOD(Space);
    VX_METHOD(FlexibleSpace);
    // The function type selects the signature to register: a text and options, returning bool.
    VX_OVERLOAD(Button, bool (*)(const vx::String&, const GUILayoutOptions&));
    VX_METHOD(EndHorizontal);
    VX_METHOD(EndVertical);
    VX_METHOD(EndArea);
}
}
