// The pool behind CanvasListPool.
#include "UI/Controls/CanvasListPool.h"

#include "UI/Controls/ObjectPool.h"

namespace VexelEngine::UI
{
namespace
{
// Holds the one pool both static methods share, built on first use; its second callback empties
// lists, keeping old canvases out of later loans.
ObjectPool<CanvasList>& CanvasLists()
{
    static ObjectPool<CanvasList> pool(nullptr, [](CanvasList& list) { list.Clear(); });
    return pool;
}
}  // namespace

vx::Ref<CanvasList> CanvasListPool::Get() { return CanvasLists().Get(); }

void CanvasListPool::Release(const vx::Ref<CanvasList>& toRelease) { CanvasLists().Release(toRelease); }
}  // namespace VexelEngine::UI
