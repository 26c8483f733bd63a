// Loading an object's world matrix and its transform type into the device
// before a direct draw.
#pragma once

#include "Runtime/GfxDevice/GfxDevice.h"

inline void SetupObjectMatrix(const Matrix4x4f& matrix, TransformType transformType)
{
    GetGfxDevice().SetWorldMatrixAndType(matrix.GetPtr(), transformType);
}
