/*
 * Pushes physics settings into a kit scene and turns stored material values into kit descriptions.
 * No state is kept here; results live in the scene or the returned description. SetupDynamicsScene
 * must run before SetupCollisionLayerMatrix, since it would otherwise overwrite the matrix's
 * answer for layer 3 against itself.
 */
#include "Runtime/Dynamics/DynamicsScene.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr uint32_t kGroupReportFlags[3] = {0, 6, 14};
constexpr int kLayerCount = 32;
}  // namespace

void SetupDynamicsScene(PhysicsKit::Scene& scene)
{
    scene.setGravity({0.0f, -9.81f, 0.0f});
    // Each group's bits include those of the group before, so the OR gives a pair the reports of
    // its more demanding group: 1 with 2 gives 6 | 14 = 14.
    for (uint16_t i = 0; i < 3; ++i)
        for (uint16_t j = 0; j < 3; ++j)
            scene.setActorGroupPairFlags(i, j, kGroupReportFlags[i] | kGroupReportFlags[j]);
    scene.setGroupCollisionFlag(3, 3, false);
    PhysicsKit::MaterialDesc still;
    still.dynamicFriction = 0.0f;
    still.staticFriction = 0.0f;
    still.restitution = 0.0f;
    // Nothing is kept from the two createMaterial calls, so the material numbers 1 and 2 rest on
    // their order.
    scene.createMaterial(still);
    PhysicsKit::MaterialDesc frictionless = still;
    frictionless.flags = PhysicsKit::kMaterialDisableFriction;
    scene.createMaterial(frictionless);
}

void SetupCollisionLayerMatrix(PhysicsKit::Scene& scene, const std::vector<uint32_t>& matrix)
{
    for (int i = 0; i < kLayerCount; ++i)
    {
        const uint32_t row = static_cast<size_t>(i) < matrix.size() ? matrix[static_cast<size_t>(i)] : 0xFFFFFFFFu;
        // The lower layer's row decides a pair: layers 2 and 5 read bit 5 of row 2, and bit 2 of
        // row 5 is ignored.
        for (int j = i; j < kLayerCount; ++j)
            scene.setGroupCollisionFlag(static_cast<uint16_t>(i), static_cast<uint16_t>(j), (row >> j) & 1u);
    }
}

void LoadBuiltinDefaultMaterial(PhysicsKit::Scene& scene)
{
    PhysicsKit::MaterialDesc desc;
    desc.dynamicFriction = 0.6f;
    desc.staticFriction = 0.6f;
    desc.restitution = 0.0f;
    scene.loadFromDesc(0, desc);
}

int ClampSolverIterationCount(int count)
{
    return std::clamp(count, 1, 100);
}

PhysicsKit::MaterialDesc MakeKitMaterialDesc(const PhysicMaterialValues& values)
{
    PhysicsKit::MaterialDesc desc;
    desc.dynamicFriction = values.dynamicFriction;
    desc.staticFriction = values.staticFriction;
    // NaN from data counts as no bounce, as a negative value does.
    desc.restitution = values.bounciness > 0.0f ? std::min(values.bounciness, 1.0f) : 0.0f;
    // Copied whether or not anisotropy ends up on; the else branch below resets only the direction
    // and the flag.
    desc.dynamicFrictionV = values.dynamicFriction2;
    desc.staticFrictionV = values.staticFriction2;
    desc.frictionCombine = values.frictionCombine;
    desc.restitutionCombine = values.bounceCombine;
    const PhysicsKit::Vec3& d = values.frictionDirection2;
    // For example, (0, 3, 4) has length 5 and becomes (0, 0.6, 0.8). The lower bound also keeps
    // the division away from zero.
    const float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    // A direction that is not finite switches anisotropy off rather than
    // handing the kit a NaN direction.
    if (std::isfinite(length) && length >= 0.1f)
    {
        desc.dirOfAnisotropy = PhysicsKit::Vec3{d.x / length, d.y / length, d.z / length};
        desc.flags |= PhysicsKit::kMaterialAnisotropic;
    }
    else
    {
        desc.dirOfAnisotropy = PhysicsKit::Vec3{};
        desc.flags &= ~PhysicsKit::kMaterialAnisotropic;
    }
    return desc;
}
