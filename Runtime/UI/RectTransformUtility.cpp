// The point-in-rectangle test and the pixel snapping of canvas elements.
#include "Runtime/UI/RectTransformUtility.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Geometry/Intersection.h"
#include "Runtime/UI/Canvas.h"
#include "Runtime/UI/RectTransform.h"

namespace UI
{
namespace
{
// The snapping's matrices: element space to canvas space and back, and
// the canvas's pixel grid origin and density.
struct CanvasGrid
{
    Matrix4x4f toCanvas;
    Matrix4x4f fromCanvas;
    float cx = 0;
    float cy = 0;
    float scale = 1;
};

CanvasGrid MakeCanvasGrid(Transform& element, RectTransform& canvasRect, float scaleFactor)
{
    CanvasGrid grid;
    grid.toCanvas = canvasRect.GetWorldToLocalMatrix();
    grid.toCanvas *= element.GetLocalToWorldMatrix();
    InvertMatrix4x4_Full(grid.toCanvas.GetPtr(), grid.fromCanvas.GetPtr());
    const Rectf r = canvasRect.GetRect();
    grid.cx = r.x;
    grid.cy = r.y;
    grid.scale = scaleFactor;
    return grid;
}

Vector3f MultiplyPointPerspective(const Matrix4x4f& m, const Vector3f& q)
{
    const float w = m.Get(3, 0) * q.x + m.Get(3, 1) * q.y + m.Get(3, 2) * q.z + m.Get(3, 3);
    if (!(std::fabs(w) > 1e-7f))
        return Vector3f(0, 0, 0);
    return m.MultiplyPoint3(q) * (1.0f / w);
}

Vector3f SnapThroughCanvas(const CanvasGrid& grid, const Vector3f& q)
{
    Vector3f v = MultiplyPointPerspective(grid.toCanvas, q);
    v.x = (std::floor(v.x * grid.scale - grid.cx + 0.5f) + grid.cx) / grid.scale;
    v.y = (std::floor(v.y * grid.scale - grid.cy + 0.5f) + grid.cy) / grid.scale;
    return MultiplyPointPerspective(grid.fromCanvas, v);
}
}  // namespace

float DistancePointToLineSegment(const Vector3f& p, const Vector3f& a, const Vector3f& b)
{
    const Vector3f ab = b - a;
    const float l = SqrMagnitude(ab);
    if (l == 0)
        return Magnitude(p - a);
    const float t = Dot(p - a, ab) / l;
    if (t < 0)
        return Magnitude(p - a);
    if (t > 1)
        return Magnitude(p - b);
    return Magnitude(p - (a + ab * t));
}

float DistanceToRectangle(const Vector3f corners[4], const Vector2f& point)
{
    bool inside = false;
    for (int i = 0, j = 3; i < 4; j = i++)
    {
        const Vector3f& ci = corners[i];
        const Vector3f& cj = corners[j];
        if ((ci.y > point.y) != (cj.y > point.y) &&
            point.x < ci.x + (point.y - ci.y) * (cj.x - ci.x) / (cj.y - ci.y))
            inside = !inside;
    }
    if (inside)
        return 0;
    const Vector3f p(point.x, point.y, 0);
    float best = INFINITY;
    for (int i = 0; i < 4; ++i)
    {
        const int n = (i + 1) % 4;
        best = std::min(best, DistancePointToLineSegment(p, Vector3f(corners[i].x, corners[i].y, 0),
                                                         Vector3f(corners[n].x, corners[n].y, 0)));
    }
    return best;
}

bool PointInRectangle(const Vector2f& screenPoint, RectTransform* rect, const Camera* camera)
{
    if (rect == nullptr)
        return true;
    const Rectf r = rect->GetRect();
    Vector3f corners[4] = {Vector3f(r.x, r.y, 0), Vector3f(r.x, r.y + r.height, 0),
                           Vector3f(r.x + r.width, r.y + r.height, 0), Vector3f(r.x + r.width, r.y, 0)};
    for (Vector3f& corner : corners)
        corner = rect->TransformPoint(corner);
    if (camera != nullptr)
    {
        const Ray ray = camera->ScreenPointToRay(screenPoint);
        return IntersectRayTriangle(ray, corners[0], corners[1], corners[2]) ||
               IntersectRayTriangle(ray, corners[0], corners[2], corners[3]);
    }
    return DistanceToRectangle(corners, screenPoint) == 0;
}

Vector3f GetInheritedPixelAdjustment(Transform& transform, RectTransform* stop, float scaleFactor)
{
    Vector3f sum(0, 0, 0);
    for (Transform* ancestor = transform.GetParent(); ancestor != nullptr && ancestor != stop;
         ancestor = ancestor->GetParent())
    {
        const float lx = ancestor->GetLocalPosition().x * scaleFactor;
        const float ly = ancestor->GetLocalPosition().y * scaleFactor;
        sum.x += std::floor(lx + 0.4999f) - lx;
        sum.y += std::floor(ly + 0.4999f) - ly;
    }
    return sum * (1.0f / scaleFactor);
}

Vector2f PixelAdjustPointToCanvas(const Vector2f& point, Transform& element, RectTransform& canvasRect,
                                  float scaleFactor)
{
    const CanvasGrid grid = MakeCanvasGrid(element, canvasRect, scaleFactor);
    const Vector3f q = Vector3f(point.x, point.y, 0) + GetInheritedPixelAdjustment(element, &canvasRect, scaleFactor);
    const Vector3f snapped = SnapThroughCanvas(grid, q);
    return Vector2f(snapped.x, snapped.y);
}

Rectf PixelAdjustRectToCanvas(RectTransform& rect, RectTransform& canvasRect, float scaleFactor)
{
    const Rectf r = rect.GetRect();
    const CanvasGrid grid = MakeCanvasGrid(rect, canvasRect, scaleFactor);
    const Vector3f a = GetInheritedPixelAdjustment(rect, &canvasRect, scaleFactor);
    const Vector3f left = SnapThroughCanvas(grid, Vector3f(r.x, r.y + r.height / 2, 0) + a);
    const Vector3f bottom = SnapThroughCanvas(grid, Vector3f(r.x + r.width / 2, r.y, 0) + a);
    const Vector3f right = SnapThroughCanvas(grid, Vector3f(r.x + r.width, r.y + r.height / 2, 0) + a);
    const Vector3f top = SnapThroughCanvas(grid, Vector3f(r.x + r.width / 2, r.y + r.height, 0) + a);
    return Rectf(left.x, bottom.y, right.x - left.x, top.y - bottom.y);
}
namespace
{
// The canvas's rect transform and the root's scale factor when snapping
// applies at all.
RectTransform* SnappingCanvasRect(Canvas* canvas, float& scaleFactor)
{
    if (canvas == nullptr || canvas->GetRenderMode() == Canvas::kWorldSpace)
        return nullptr;
    scaleFactor = canvas->GetRootCanvas().GetScaleFactor();
    if (scaleFactor == 0 || canvas->GetGameObjectPtr() == nullptr)
        return nullptr;
    return static_cast<RectTransform*>(
        canvas->GetGameObject().QueryComponentExactTypeImplementation(RectTransform::kClassID));
}
}  // namespace

Vector2f PixelAdjustPoint(const Vector2f& point, Transform* element, Canvas* canvas)
{
    float scaleFactor = 1;
    RectTransform* canvasRect = element != nullptr ? SnappingCanvasRect(canvas, scaleFactor) : nullptr;
    return canvasRect != nullptr ? PixelAdjustPointToCanvas(point, *element, *canvasRect, scaleFactor) : point;
}

Rectf PixelAdjustRect(RectTransform* rect, Canvas* canvas)
{
    if (rect == nullptr)
        return Rectf(0, 0, 0, 0);
    float scaleFactor = 1;
    RectTransform* canvasRect = SnappingCanvasRect(canvas, scaleFactor);
    return canvasRect != nullptr ? PixelAdjustRectToCanvas(*rect, *canvasRect, scaleFactor) : rect->GetRect();
}
}  // namespace UI
