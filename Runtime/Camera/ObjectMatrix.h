// Loading an object's world matrix and its transform type into the device
// before a direct draw.
#pragma once

#include "Runtime/GfxDevice/GfxDevice.h"

// Defined once, in LightmapSettings.cpp (whose header declares it too): an
// inline copy here beside that definition broke the one-definition rule.
void SetupObjectMatrix(const Matrix4x4f& matrix, TransformType transformType);
