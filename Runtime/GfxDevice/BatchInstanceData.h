// One draw of a batch as the batch renderer queues it: the matrix to draw
// with, the renderer, the sub-mesh and the matrix's transform type.
#pragma once

#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/TransformType.h"

class BaseRenderer;

struct BatchInstanceData
{
    Matrix4x4f xform;
    BaseRenderer* renderer = nullptr;
    int subsetIndex = 0;
    TransformType xformType = kNoScaleTransform;
};
