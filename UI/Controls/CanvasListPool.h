// Lists of canvases for the canvas look-ups of graphics and masks, borrowed
// and given back so that a warm frame allocates none. A list must be given
// back before its borrower returns; it comes back empty.
#pragma once

#include "Platform/ScriptRuntime/ScriptArray.h"
#include "ScriptAPI/VexelEngine/Canvas.h"

namespace VexelEngine::UI
{
using CanvasList = vx::List<vx::Ref<Canvas>>;

class CanvasListPool
{
public:
    static vx::Ref<CanvasList> Get();
    static void Release(const vx::Ref<CanvasList>& toRelease);
};

// A list borrowed for one scope.
class PooledCanvasList
{
public:
    PooledCanvasList() : list(CanvasListPool::Get()) {}
    ~PooledCanvasList() { CanvasListPool::Release(list); }
    PooledCanvasList(const PooledCanvasList&) = delete;
    PooledCanvasList& operator=(const PooledCanvasList&) = delete;

    vx::Ref<CanvasList> list;
};
}  // namespace VexelEngine::UI
