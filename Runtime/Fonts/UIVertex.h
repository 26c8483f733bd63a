// UI::UIVertex: the vertex that text layout, the UI's canvas renderers and
// their batched meshes share with scripts (60 bytes, the script value type
// has the same layout).
#pragma once

#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"

namespace UI
{
struct UIVertex
{
    Vector3f position;
    Vector3f normal;
    ColorRGBA32 color;
    Vector2f uv0;
    Vector2f uv1;
    float tangent[4];
};
static_assert(sizeof(UIVertex) == 60, "UIVertex is shared with scripts byte for byte");
}  // namespace UI
