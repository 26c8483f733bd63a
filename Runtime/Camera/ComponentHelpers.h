// Small helpers the camera-side components share: the transform of a
// component's game object, and an authored (gamma-space) colour in the
// active colour space.
#pragma once

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/ColorSpaceConversion.h"

// Null when the component has no game object or no transform.
inline Transform* GetTransformOf(const Vexel::Component& component)
{
    Vexel::GameObject* gameObject = component.GetGameObjectPtr();
    return gameObject != nullptr ? static_cast<Transform*>(gameObject->QueryComponentTransform()) : nullptr;
}

// Red, green and blue made linear in a linear colour space; alpha as is.
inline ColorRGBAf GammaToActiveColorSpace(const ColorRGBAf& color)
{
    if (GetActiveColorSpace() != 1)
        return color;
    return ColorRGBAf(GammaToLinearSpace(color.r), GammaToLinearSpace(color.g), GammaToLinearSpace(color.b), color.a);
}
