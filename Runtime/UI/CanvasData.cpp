// Attaching and detaching canvas renderers' records.
#include "Runtime/UI/CanvasData.h"

namespace UI
{
namespace
{
// Keeps a canvas's draw records and its list of renderer handles in step. Attaching appends one
// entry to each array and writes both indices into the handle; detaching only nulls the handle's
// slot, so the indices held by other handles stay valid. Emptying or freeing the arrays first
// resets the handles that still point here, since their indices would otherwise name entries that
// are gone.
void DetachHandlesOf(CanvasData& data)
{
    for (CanvasHandle* handle : data.handles)
        if (handle != nullptr && handle->canvasData == &data)
            handle->Reset();
}
}  // namespace

void AddCanvasRendererToCanvas(CanvasHandle& handle, CanvasData& data)
{
    // A handle moved here from other data would leave a slot there that
    // outlives the renderer: empty it first.
    if (handle.canvasData != nullptr && handle.canvasData != &data && handle.handleIndex >= 0 &&
        static_cast<size_t>(handle.handleIndex) < handle.canvasData->handles.size() &&
        handle.canvasData->handles[handle.handleIndex] == &handle)
        handle.canvasData->handles[handle.handleIndex] = nullptr;
    // Both indices are taken before the pushes: with three handles listed, the new one gets index
    // 3.
    handle.handleIndex = static_cast<int>(data.handles.size());
    handle.instructionIndex = static_cast<int>(data.instructions.size());
    handle.canvasData = &data;
    data.instructions.push_back(UIInstruction());
    data.handles.push_back(&handle);
    data.instructionsDirty = true;
    data.batchOrderDirty = true;
}

void RemoveCanvasRendererFromCanvas(CanvasHandle& handle, CanvasData& data)
{
    if (handle.canvasData != nullptr)
    {
        // The slot is nulled only if it still holds this handle.
        if (handle.handleIndex >= 0 && static_cast<size_t>(handle.handleIndex) < data.handles.size() &&
            data.handles[handle.handleIndex] == &handle)
            data.handles[handle.handleIndex] = nullptr;
        handle.Reset();
    }
    data.instructionsDirty = true;
    data.batchOrderDirty = true;
}

void ClearCanvasData(CanvasData& data)
{
    DetachHandlesOf(data);
    data.handles.resize_uninitialized(0);
    data.instructions.resize_uninitialized(0);
}

void DestroyCanvasData(CanvasData& data)
{
    DetachHandlesOf(data);
    data.handles.clear();
    data.instructions.clear();
}
}  // namespace UI
