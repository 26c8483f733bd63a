// RaycastHit: the engine's record of one ray-cast hit, as the ray-cast
// interface fills it. The script side's hit record has the same fields in
// the same order, the collider's address in the last one.
#pragma once

#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"

class Collider;

struct RaycastHit
{
    Vector3f m_Point = Vector3f::zero;
    Vector3f m_Normal = Vector3f::zero;
    int m_FaceID = 0;
    float m_Distance = 0.0f;
    Vector2f m_UV = Vector2f(0.0f, 0.0f);
    Collider* m_Collider = nullptr;
};
