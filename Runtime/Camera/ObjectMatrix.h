// Loading an object's world matrix and its transform type into the device
// before a direct draw.
#pragma once

#include "Runtime/GfxDevice/GfxDevice.h"

// Defined once, in ObjectMatrix.cpp (LightmapSettings.h declares it too).
void SetupObjectMatrix(const Matrix4x4f& matrix, TransformType transformType);
