// A canvas's draw records and the handles through which its renderers find
// their records again; the four operations that attach, detach and reset
// them.
#pragma once

#include "Runtime/Allocator/dynamic_array.h"
#include "Runtime/UI/UIInstruction.h"

namespace UI
{
struct CanvasData;

// Owned by a canvas renderer: where its record lives.
struct CanvasHandle
{
    CanvasData* canvasData = nullptr;
    int instructionIndex = -1;
    int handleIndex = -1;
    int absoluteDepth = -1;

    void Reset() { *this = CanvasHandle(); }
};

struct CanvasData
{
    Matrix4x4f worldToCanvas = Matrix4x4f::identity;
    // One slot per record appended for a renderer; null once it detached.
    dynamic_array<CanvasHandle*> handles;
    dynamic_array<UIInstruction> instructions;
    bool instructionsDirty = false;
    bool batchOrderDirty = false;
};

void AddCanvasRendererToCanvas(CanvasHandle& handle, CanvasData& data);
void RemoveCanvasRendererFromCanvas(CanvasHandle& handle, CanvasData& data);
// Detaches every handle still pointing here and empties both arrays,
// keeping their storage for the rebuild that follows.
void ClearCanvasData(CanvasData& data);
// Detaches every handle still pointing here and frees both arrays.
void DestroyCanvasData(CanvasData& data);
}  // namespace UI
