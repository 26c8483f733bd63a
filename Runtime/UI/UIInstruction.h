// The draw record that a canvas keeps for each of its renderers (and for
// each nested canvas and mask end).
#pragma once

#include <cstdint>

#include "Runtime/Fonts/UIVertex.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Rect.h"

namespace UI
{
enum MaskMode : int32_t
{
    kNoMask = 0,
    kMaskBegin = 1,
    kMaskEnd = 2,
};

struct UIInstruction
{
    int32_t material = 0;  // instance id of the material; 0: never drawn
    int32_t texture = 0;   // instance id of the texture bound as "_MainTex"; 0: none
    // The position of the renderer's primary record in the canvas's list
    // (a mask end carries its mask's); 0 in a nested-canvas record.
    int32_t depth = 0;
    Matrix4x4f transform;
    MinMaxAABB bounds;
    Rectf worldRect;
    ColorRGBAf color = ColorRGBAf(1, 1, 1, 1);
    float inheritedAlpha = 1;
    const UIVertex* vertices = nullptr;
    int32_t vertexCount = 0;
    MaskMode maskMode = kNoMask;
    bool nestedCanvas = false;
};

// A nested-canvas record, or a record with vertices and a material.
inline bool IsDrawable(const UIInstruction& instruction)
{
    return instruction.nestedCanvas || (instruction.vertexCount != 0 && instruction.material != 0);
}
}  // namespace UI
