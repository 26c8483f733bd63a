// The two controls the native side draws itself: the push button, which
// claims the finger on press and reports a click on release inside, and
// the label, which only draws.
#pragma once

#include "Runtime/Math/Rect.h"

class GUIState;
class GUIStyle;
struct GUIContent;

namespace IMGUI
{
// The button's control-id hint; its focus type is kNativeFocus.
constexpr int kButtonHint = 2001146706;

bool GUIButton(GUIState& state, const Rectf& position, GUIContent& content, GUIStyle& style, int id);
bool GUIButton(GUIState& state, const Rectf& position, GUIContent& content, GUIStyle& style);
void GUILabel(GUIState& state, const Rectf& position, GUIContent& content, GUIStyle& style);
}
