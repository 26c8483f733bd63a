// The UI module's interface to the core's transforms: re-parenting a rect
// transform (class 224) while keeping its world position keeps its
// rectangle too, which only the UI module can compute.
#pragma once

#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"

class Transform;

class IRectTransforms
{
public:
    // The world position and the rectangle before the parent changes.
    virtual void GetWorldSpace(Transform& rectTransform, Vector3f& position, Rectf& rect) = 0;
    // Restores them under the new parent.
    virtual void SetWorldSpace(Transform& rectTransform, const Vector3f& position, const Rectf& rect) = 0;
    // The anchored position a merge of transforms hands over.
    virtual void SetAnchoredPosition(Transform& rectTransform, const Vector2f& position) = 0;

protected:
    ~IRectTransforms() = default;
};

// Null until the UI module's rect transform class is initialised.
IRectTransforms* GetIRectTransforms();
void SetIRectTransforms(IRectTransforms* rectTransforms);
