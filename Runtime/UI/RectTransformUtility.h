// Screen-point tests against rect transforms and the snapping of points and
// rectangles of an element to the pixel grid of its canvas.
#pragma once

#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"

class Camera;
class Transform;

namespace UI
{
class Canvas;
class RectTransform;

float DistancePointToLineSegment(const Vector3f& p, const Vector3f& a, const Vector3f& b);
// 0 inside the quadrilateral of the corners' x and y (edges included),
// else the smallest distance to its edges in the xy plane.
float DistanceToRectangle(const Vector3f corners[4], const Vector2f& point);
// A null rect transform contains every point. Without a camera the screen
// point is tested against the xy outline of the world corners.
bool PointInRectangle(const Vector2f& screenPoint, RectTransform* rect, const Camera* camera);

// How far the element's ancestors below stop lie off the pixel grid, in
// local units.
Vector3f GetInheritedPixelAdjustment(Transform& transform, RectTransform* stop, float scaleFactor);

// The snapping of an element's point or rectangle once the canvas has been
// resolved: canvasRect is the rect transform of the canvas's own object and
// scaleFactor the root canvas's (neither checked here).
Vector2f PixelAdjustPointToCanvas(const Vector2f& point, Transform& element, RectTransform& canvasRect,
                                  float scaleFactor);
Rectf PixelAdjustRectToCanvas(RectTransform& rect, RectTransform& canvasRect, float scaleFactor);

// The point or rectangle snapped to the canvas's pixel grid; unchanged
// without an element or canvas, for a world canvas, a root scale factor of
// 0 or a canvas without a rect transform. A null rect gives (0, 0, 0, 0).
Vector2f PixelAdjustPoint(const Vector2f& point, Transform* element, Canvas* canvas);
Rectf PixelAdjustRect(RectTransform* rect, Canvas* canvas);
}  // namespace UI
