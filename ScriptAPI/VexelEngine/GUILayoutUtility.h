// GUILayoutUtility: the automatic layout's caches and passes. In a Layout
// event every request records an entry in a tree of groups and answers a
// dummy rectangle; at the end of the event the tree is sized and placed
// against the screen (or a window); the later events of the frame make
// the same requests and read back the placed rectangles in order.
#pragma once

#include <cstdint>
#include <map>

#include "ScriptAPI/VexelEngine/GenericStack.h"
#include "ScriptAPI/VexelEngine/GUILayoutGroup.h"

namespace VexelEngine
{
class GUILayoutUtility : public vx::ScriptObject
{
    VX_SCRIPT_CLASS(GUILayoutUtility, vx::ScriptObject)

    class LayoutCache : public vx::ScriptObject
    {
    public:
        LayoutCache();
        vx::Ref<GUILayoutGroup> topLevel;
        vx::Ref<GenericStack> layoutGroups;
        vx::Ref<GUILayoutGroup> windows;
    };

    // Which group kind a request opens.
    enum LayoutType
    {
        kGroup,
        kScrollGroup,
    };

    static vx::Ref<LayoutCache> SelectIDList(int32_t instanceID, bool isWindow);
    static void Begin(int32_t instanceID);
    static void BeginWindow(int32_t windowID, const vx::Ref<GUIStyle>& style, const GUILayoutOptions& options);
    static void Layout();
    static void LayoutFromEditorWindow();
    static void LayoutFreeGroup(const vx::Ref<GUILayoutGroup>& toplevel);
    static void LayoutSingleGroup(const vx::Ref<GUILayoutGroup>& i);
    static Rect Internal_GetWindowRect(int32_t windowID);
    static void Internal_MoveWindow(int32_t windowID, Rect r);
    static vx::Ref<GUILayoutGroup> CreateGUILayoutGroupInstanceOfType(LayoutType layoutType);
    static vx::Ref<GUILayoutGroup> BeginLayoutGroup(const vx::Ref<GUIStyle>& style, const GUILayoutOptions& options,
                                                   LayoutType layoutType);
    // BeginLayoutGroup for callers that only use the group during the call:
    // the cache's innermost group, which stays valid until the group ends.
    static GUILayoutGroup& OpenLayoutGroup(const vx::Ref<GUIStyle>& style, const GUILayoutOptions& options,
                                           LayoutType layoutType);
    static void EndLayoutGroup();
    static vx::Ref<GUILayoutGroup> BeginLayoutArea(const vx::Ref<GUIStyle>& style, LayoutType layoutType);
    static void EndGroup(const vx::String&) {}
    static Rect GetRect(const vx::Ref<GUIContent>& content, const vx::Ref<GUIStyle>& style,
                        const GUILayoutOptions& options)
    {
        return DoGetRect(content, style, options);
    }
    static Rect GetRect(float width, float height, const vx::Ref<GUIStyle>& style, const GUILayoutOptions& options)
    {
        return DoGetRect(width, width, height, height, style, options);
    }
    static Rect DoGetRect(const vx::Ref<GUIContent>& content, const vx::Ref<GUIStyle>& style,
                          const GUILayoutOptions& options);
    // DoGetRect for a caller that has just checked that it runs inside
    // OnGUI (reading the skin checks it): the depth is asked once a control.
    static Rect DoGetRectInsideOnGUI(const vx::Ref<GUIContent>& content, const vx::Ref<GUIStyle>& style,
                                     const GUILayoutOptions& options);
    // DoGetRectInsideOnGUI given the text temporary refilled with the
    // text, without the refill where the engine's own bodies measure.
    static Rect DoGetRectForText(const vx::String& text, const vx::Ref<GUIStyle>& style,
                                 const GUILayoutOptions& options);
    static Rect DoGetRect(float minWidth, float maxWidth, float minHeight, float maxHeight,
                          const vx::Ref<GUIStyle>& style, const GUILayoutOptions& options);
    // A style that never stretches; the groups know space entries by it.
    static const vx::Ref<GUIStyle>& spaceStyle();
    // Whether the style is the space style (without touching it).
    static bool IsSpaceStyle(const GUIStyle* style);

    static const vx::Ref<LayoutCache>& current();
    static constexpr Rect kDummyRect = Rect(0.0f, 0.0f, 1.0f, 1.0f);
};
}
