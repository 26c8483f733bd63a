// GUI windows: rectangles with a title, a style and a script window
// function, declared every frame and kept across frames by id. They are
// ordered front to back; the window clicked last has the keyboard focus;
// each event goes to the window it concerns before the ordinary OnGUI
// passes; windows are laid out and painted back to front after them; one
// window may be modal.
#pragma once

#include <memory>
#include <vector>

#include "Runtime/IMGUI/GUIContent.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Scripting/ScriptingTypes.h"

class GUIStyle;

namespace IMGUI
{
// The script's GUI.CallWindowDelegate: (function, id, skin, forceRect 0 or
// 1, width, height, style). Filled by the script side; a script exception
// stays inside it.
typedef void (*CallWindowDelegateFunction)(const ScriptingObjectPtr& function, int id, const ScriptingObjectPtr& skin,
                                           int forceRect, float width, float height,
                                           const ScriptingObjectPtr& style);
void SetCallWindowDelegate(CallWindowDelegateFunction function);
// The native style of a window's style script object; filled by the script
// side. Without it, window frames are not drawn.
typedef GUIStyle* (*GetNativeStyleFunction)(const ScriptingObjectPtr& style);
void SetWindowStyleResolver(GetNativeStyleFunction function);

class GUIWindow
{
public:
    void OnGUI(GUIState& state);
    void ReleaseScriptingObjects();

    int m_ID = 0;
    ObjectGUIState m_ObjectGUIState;
    Rectf m_Rect{0, 0, 0, 0};
    int m_Depth = -1;
    GUIContent m_Title;
    bool m_Used = false;
    bool m_MovedByLayout = false;
    bool m_ForceRect = false;
    ScriptingObjectPtr m_Function;
    ScriptingObjectPtr m_Skin;
    ScriptingObjectPtr m_Style;
    ColorRGBAf m_Color{1, 1, 1, 1};
    ColorRGBAf m_BackgroundColor{1, 1, 1, 1};
    ColorRGBAf m_ContentColor{1, 1, 1, 1};
    Matrix4x4f m_Matrix = Matrix4x4f::identity;
    bool m_Enabled = true;
};

class GUIWindowState
{
public:
    GUIWindowState();
    ~GUIWindowState();
    void SortWindows();
    GUIWindow* FindWindowUnderMouse(GUIState& state);
    void ReleaseScriptingObjects();
    GUIWindow* FindWindow(int id);

    // Owned; index 0 is the front after sorting.
    std::vector<std::unique_ptr<GUIWindow>> m_Windows;
    int m_FocusedWindow = -1;
    bool m_NeedsSort = false;
    GUIWindow* m_CurrentWindow = nullptr;
    std::unique_ptr<GUIWindow> m_ModalWindow;
};

Rectf DoWindow(GUIState& state, int id, const Rectf& clientRect, const ScriptingObjectPtr& function,
               const GUIContent& title, const ScriptingObjectPtr& style, const ScriptingObjectPtr& skin,
               bool forceRectOnLayout, bool isModal);
void BeginWindows(GUIState& state, bool setupClipping, bool ignoreModalWindow);
void EndWindows(GUIState& state, bool ignoreModalWindow);
void RepaintModalWindow(GUIState& state);
GUIWindow* GetFocusedWindow(GUIState& state);
void MoveWindowFromLayout(GUIState& state, int id, const Rectf& rect);
Rectf GetWindowRect(GUIState& state, int id);
}
