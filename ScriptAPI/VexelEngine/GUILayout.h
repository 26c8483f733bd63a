// GUILayout: automatically placed controls. Each asks the layout cache for
// its rectangle and then runs the positioned control of the same kind;
// each group call opens or closes a layout group with the matching GUI
// group, box or scroll view. It keeps no state of its own.
#pragma once

#include "ScriptAPI/VexelEngine/GUI.h"
#include "ScriptAPI/VexelEngine/GUILayoutUtility.h"

namespace VexelEngine
{
// Gives scripts static calls for automatic layout, with short forms that fill in shared none
// objects or skin styles and pass on to a full form. Behavior is therefore changed in the full
// forms, and the short ones follow. Begin calls open something that the End call of the same kind
// must close. The nested adapter carries a window's settings from the call that declares the
// window to the later moment its function runs.
class GUILayout : public vx::ScriptObject
{
    VX_SCRIPT_CLASS(GUILayout, vx::ScriptObject)

    // The adapter that gives a layout window's root group the window's
    // rectangle, options and style before the window function runs.
    class LayoutedWindow : public vx::ScriptObject
    {
    public:
        LayoutedWindow(const vx::Ref<GUI::WindowFunction>& f, Rect screenRect, const vx::Ref<GUIContent>& content,
                       const GUILayoutOptions& options, const vx::Ref<GUIStyle>& style);
        void DoWindow(int32_t windowID);

        // The caller's function, run after the root group is prepared and given the window id.
        vx::Ref<GUI::WindowFunction> func;
        // Copied into the root group during the Layout event only.
        Rect screenRect;
        // May be null, in which case no options are applied to the root group.
        GUILayoutOptions options;
        // Put on the root group after the options, through set_style, which also applies the
        // style's settings.
        vx::Ref<GUIStyle> style;
    };

    // The four option makers return a new object per call, so changing one with SetValue, as
    // FlexibleSpace does, affects no other control.
    static vx::Ref<GUILayoutOption> Width(float width);
    static vx::Ref<GUILayoutOption> Height(float height);
    // Passing false differs from leaving the option out: it sets the weight to 0 even when the
    // style stretches.
    static vx::Ref<GUILayoutOption> ExpandWidth(bool expand);
    static vx::Ref<GUILayoutOption> ExpandHeight(bool expand);

    static void Label(const vx::Ref<Object>& image, const GUILayoutOptions& options);
    static void Label(const vx::String& text, const GUILayoutOptions& options);
    static void DoLabel(const vx::Ref<GUIContent>& content, const vx::Ref<GUIStyle>& style,
                        const GUILayoutOptions& options);
    static bool Button(const vx::String& text, const GUILayoutOptions& options);
    static bool DoButton(const vx::Ref<GUIContent>& content, const vx::Ref<GUIStyle>& style,
                         const GUILayoutOptions& options);
    static void Space(float pixels);
    static void FlexibleSpace();
    static Rect Window(int32_t id, Rect screenRect, const vx::Ref<GUI::WindowFunction>& func, const vx::String& text,
                       const GUILayoutOptions& options);
    static Rect DoWindow(int32_t id, Rect screenRect, const vx::Ref<GUI::WindowFunction>& func,
                         const vx::Ref<GUIContent>& content, const vx::Ref<GUIStyle>& style,
                         const GUILayoutOptions& options);

    // Draws no box, since it passes the very objects that the full form compares against.
    static void BeginHorizontal(const GUILayoutOptions& options)
    {
        BeginHorizontal(GUIContent::none(), GUIStyle::none(), options);
    }
    static void BeginHorizontal(const vx::Ref<GUIStyle>& style, const GUILayoutOptions& options)
    {
        BeginHorizontal(GUIContent::none(), style, options);
    }
    static void BeginHorizontal(const vx::Ref<GUIContent>& content, const vx::Ref<GUIStyle>& style,
                                const GUILayoutOptions& options);
    static void EndHorizontal();
    static void BeginVertical(const GUILayoutOptions& options)
    {
        BeginVertical(GUIContent::none(), GUIStyle::none(), options);
    }
    static void BeginVertical(const vx::Ref<GUIContent>& content, const vx::Ref<GUIStyle>& style,
                              const GUILayoutOptions& options);
    static void EndVertical();
    // Draws on no style of its own but still opens a GUI group, so EndArea is needed just the
    // same.
    static void BeginArea(Rect screenRect) { BeginArea(screenRect, GUIContent::none(), GUIStyle::none()); }
    static void BeginArea(Rect screenRect, const vx::Ref<GUIContent>& content, const vx::Ref<GUIStyle>& style);
    static void EndArea();
    // The returned position is not stored here: the caller keeps it and passes it in with the next
    // call.
    static Vector2 BeginScrollView(Vector2 scrollPosition, const GUILayoutOptions& options);
    static Vector2 BeginScrollView(Vector2 scrollPosition, bool alwaysShowHorizontal, bool alwaysShowVertical,
                                   const vx::Ref<GUIStyle>& horizontalScrollbar,
                                   const vx::Ref<GUIStyle>& verticalScrollbar, const vx::Ref<GUIStyle>& background,
                                   const GUILayoutOptions& options);
    // Lets the scroll view handle the wheel unless the caller says otherwise.
    static void EndScrollView() { EndScrollView(true); }
    static void EndScrollView(bool handleScrollWheel);
};
}
