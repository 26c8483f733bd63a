// The main kit scene as the physics manager sets it up, and the settings
// it pushes into the kit: the layer collision matrix, the built-in default
// material, the solver iteration bounds, and the kit description of a
// physic material's values.
#pragma once

#include <cstdint>
#include <vector>

#include "Platform/PhysicsKit/PhysicsKit.h"

// Gravity (0, -9.81, 0); actor group pair flags for groups 0 to 2 from
// {0, 6, 14} (group 0 reports nothing, group 1 the start and end of a
// touch, group 2 also every step of it); layers 3 and 3 apart until the
// matrix says otherwise; kit materials 1 (no friction, no bounce) and 2
// (the same with friction switched off, for wheels).
void SetupDynamicsScene(PhysicsKit::Scene& scene);

// Row i bit j: layer i collides with layer j. Only the upper triangle,
// diagonal included, is read; rows missing from stored data collide with
// everything.
void SetupCollisionLayerMatrix(PhysicsKit::Scene& scene, const std::vector<uint32_t>& matrix);

// Kit material 0 with the built-in values, used while no default material
// is named.
void LoadBuiltinDefaultMaterial(PhysicsKit::Scene& scene);

// The solver iteration count kept within 1 to 100.
int ClampSolverIterationCount(int count);

// A physic material's stored values.
struct PhysicMaterialValues
{
    float dynamicFriction = 0.4f;
    float staticFriction = 0.4f;
    float bounciness = 0.0f;
    int frictionCombine = 0;
    int bounceCombine = 0;
    PhysicsKit::Vec3 frictionDirection2;
    float dynamicFriction2 = 0.0f;
    float staticFriction2 = 0.0f;
};

// Restitution = bounciness clamped to 0..1; the second frictions along
// frictionDirection2, which switches anisotropy on (normalised) from a
// length of 0.1 and off below it.
PhysicsKit::MaterialDesc MakeKitMaterialDesc(const PhysicMaterialValues& values);
