// GUI: the script-facing immediate-mode controls. Class-level state (the
// current skin, control-name hints, open scroll views, scrollbar repeat
// timing), the tint colours and changed flag (kept natively), labels,
// boxes, buttons, repeat buttons, textured rectangles, groups, scroll
// views, windows, sliders, scrollbars and text fields. Sliders live in
// SliderHandler.cpp, text fields in TextEditor.cpp.
#pragma once

#include <cstdint>

#include "Runtime/Scripting/ScriptingTypes.h"
#include "ScriptAPI/VexelEngine/Color.h"
#include "ScriptAPI/VexelEngine/GUIContent.h"
#include "ScriptAPI/VexelEngine/GUISkin.h"
#include "ScriptAPI/VexelEngine/GUIStyle.h"
#include "ScriptAPI/VexelEngine/GUIUtility.h"
#include "ScriptAPI/VexelEngine/GenericStack.h"
#include "ScriptAPI/VexelEngine/Matrix4x4.h"
#include "ScriptAPI/VexelEngine/ScriptDelegate.h"

namespace VexelEngine
{
enum ScaleMode : int32_t
{
    ScaleMode_StretchToFill = 0,
    ScaleMode_ScaleAndCrop = 1,
    ScaleMode_ScaleToFit = 2,
};

// The argument record of the textured-rectangle draw, in its field order.
struct InternalDrawTextureArguments
{
    Rect screenRect;
    ScriptingObjectPtr texture;
    Rect sourceRect;
    int32_t leftBorder = 0;
    int32_t rightBorder = 0;
    int32_t topBorder = 0;
    int32_t bottomBorder = 0;
    Color32 color;
    ScriptingObjectPtr mat;
};

// One scroll view's state, kept by its control id.
class ScrollViewState : public vx::ScriptObject
{
    VX_SCRIPT_CLASS(ScrollViewState, vx::ScriptObject)

    Rect position;
    Rect visibleRect;
    Rect viewRect;
    Vector2 scrollPosition;
    bool apply = false;
};

// GUI.WindowFunction: runs a window's contents, given the window id.
class GUIWindowFunction final : public ScriptDelegate<GUIWindowFunction, int32_t>
{
    VX_SCRIPT_CLASS(GUIWindowFunction, vx::ScriptObject)
    using ScriptDelegate::ScriptDelegate;
};

class GUI : public vx::ScriptObject
{
    VX_SCRIPT_CLASS(GUI, vx::ScriptObject)

    using WindowFunction = GUIWindowFunction;

    // Class-level state.
    static float scrollStepSize;
    static int32_t scrollControlID;
    static int32_t hotTextField;
    static vx::Ref<GUISkin> s_Skin;
    static const int32_t boxHash;
    static const int32_t repeatButtonHash;
    static const int32_t sliderHash;
    static const int32_t beginGroupHash;
    static const int32_t scrollviewHash;
    static const vx::Ref<GenericStack>& s_ScrollViewStates();
    static int64_t nextScrollStepTime;
    static int32_t scrollTroughSide;

    // The skin; reading or setting it outside OnGUI raises.
    static const vx::Ref<GUISkin>& skin();
    static void set_skin(const vx::Ref<GUISkin>& value);
    static Color color();
    static void set_color(Color value);
    static void set_backgroundColor(Color value);
    static void set_contentColor(Color value);
    static void set_changed(bool value);
    static Matrix4x4 matrix();
    static void set_matrix(const Matrix4x4& value);

    static void Label(Rect position, const vx::String& text);
    static void Label(Rect position, const vx::Ref<GUIContent>& content, const vx::Ref<GUIStyle>& style);
    static void DoLabel(Rect position, const vx::Ref<GUIContent>& content, intptr_t style);
    // As DoLabel given the text temporary refilled with the text; the
    // engine's own body is given the text without the refill.
    static void DoLabel(Rect position, const vx::String& text, intptr_t style);
    static void DrawTexture(Rect position, const vx::Ref<Object>& image)
    {
        DrawTexture(position, image, ScaleMode_StretchToFill, true, 0.0f);
    }
    static void DrawTexture(Rect position, const vx::Ref<Object>& image, ScaleMode scaleMode, bool alphaBlend,
                            float imageAspect);
    static vx::Ref<Object> blendMaterial();
    static vx::Ref<Object> blitMaterial();
    static void Box(Rect position, const vx::Ref<GUIContent>& content, const vx::Ref<GUIStyle>& style);
    static bool Button(Rect position, const vx::String& text);
    static bool Button(Rect position, const vx::Ref<GUIContent>& content, const vx::Ref<GUIStyle>& style);
    static bool DoButton(Rect position, const vx::Ref<GUIContent>& content, intptr_t style);
    static bool DoButton(Rect position, const vx::String& text, intptr_t style);
    static bool DoRepeatButton(Rect position, const vx::Ref<GUIContent>& content, const vx::Ref<GUIStyle>& style,
                               FocusType focusType);

    static void BeginGroup(Rect position) { BeginGroup(position, GUIContent::none(), GUIStyle::none()); }
    static void BeginGroup(Rect position, const vx::Ref<GUIContent>& content, const vx::Ref<GUIStyle>& style);
    static void EndGroup();
    static Vector2 BeginScrollView(Rect position, Vector2 scrollPosition, Rect viewRect, bool alwaysShowHorizontal,
                                   bool alwaysShowVertical, const vx::Ref<GUIStyle>& horizontalScrollbar,
                                   const vx::Ref<GUIStyle>& verticalScrollbar, const vx::Ref<GUIStyle>& background);
    static void EndScrollView(bool handleScrollWheel);

    static Rect Window(int32_t id, Rect clientRect, const vx::Ref<WindowFunction>& func, const vx::String& text);
    static Rect Window(int32_t id, Rect clientRect, const vx::Ref<WindowFunction>& func,
                       const vx::Ref<GUIContent>& content, const vx::Ref<GUIStyle>& style);
    static Rect DoWindow(int32_t id, Rect clientRect, const vx::Ref<WindowFunction>& func,
                         const vx::Ref<GUIContent>& title, const vx::Ref<GUIStyle>& style,
                         const vx::Ref<GUISkin>& skin, bool forceRectOnLayout);
    static void CallWindowDelegate(const vx::Ref<WindowFunction>& func, int32_t id, const vx::Ref<GUISkin>& _skin,
                                   int32_t forceRect, float width, float height, const vx::Ref<GUIStyle>& style);

    // Sliders and scrollbars (SliderHandler.cpp).
    static float Slider(Rect position, float value, float size, float start, float end,
                        const vx::Ref<GUIStyle>& slider, const vx::Ref<GUIStyle>& thumb, bool horiz, int32_t id);
    static float HorizontalScrollbar(Rect position, float value, float size, float leftValue, float rightValue,
                                     const vx::Ref<GUIStyle>& style);
    static float VerticalScrollbar(Rect position, float value, float size, float topValue, float bottomValue,
                                   const vx::Ref<GUIStyle>& style);
    static float Scroller(Rect position, float value, float size, float leftValue, float rightValue,
                          const vx::Ref<GUIStyle>& slider, const vx::Ref<GUIStyle>& thumb,
                          const vx::Ref<GUIStyle>& leftButton, const vx::Ref<GUIStyle>& rightButton, bool horiz);
    static bool ScrollerRepeatButton(int32_t scrollerID, Rect rect, const vx::Ref<GUIStyle>& style);
    static bool usePageScrollbars();
    static void InternalRepaintEditorWindow();

    // Text fields (TextEditor.cpp).
    static vx::String TextField(Rect position, const vx::String& text);
    static void DoTextField(Rect position, int32_t id, const vx::Ref<GUIContent>& content, bool multiline,
                            int32_t maxLength, const vx::Ref<GUIStyle>& style, const vx::String& secureText,
                            char16_t maskChar);
    static vx::String PasswordFieldGetStrToShow(const vx::String& password, char16_t maskChar);
};

// The local date and time in milliseconds, for the scrollbars' repeat
// timing; tests may put a clock of their own in place (null restores).
class SystemClock
{
public:
    static int64_t now();
    static void SetClockForTests(int64_t (*clock)());
};
}
