// The engine's 3D physics for a benchmark's engine side: the object model
// with the physics module's classes, the physics manager in its slot over
// the main kit scene, and game objects with a transform at a place; and the
// fixed sequence the physics benchmarks spread their scenes by.
#pragma once

#include <cstdint>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Dynamics/DynamicsRegistration.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Misc/ComponentRequirement.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Tests/Support/FakeNeighbours/ObjectModelTest.h"

// The next number in [0, 1) of the sequence the seed holds.
inline float NextBenchmarkUniform(uint32_t& seed)
{
    seed = seed * 1664525u + 1013904223u;
    return static_cast<float>(seed >> 8) / 16777216.0f;
}

struct DynamicsBenchmarkWorld
{
    FakePersistentManager loader;
    FakeScriptingWrappers scripting;
    PhysicsManager* manager = nullptr;

    DynamicsBenchmarkWorld()
    {
        StartObjectModel(loader, scripting, [] { RegisterDynamicsModuleOnlyClasses(); });
        Vexel::GameObject::InitializeMessageIdentifiers();
        Object::CallInitializeClass();
        Vexel::GameObject::InitializeMessageHandlers();
        ComponentRequirements::StaticInitialize();
        InitComponentRequirements();
        manager = static_cast<PhysicsManager*>(
            Object::Produce(PhysicsManager::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        SetManagerPtrInContext(ManagerContext::kPhysicsManager, manager);
    }
    ~DynamicsBenchmarkWorld()
    {
        SetManagerPtrInContext(ManagerContext::kPhysicsManager, nullptr);
        StopObjectModel();
        ComponentRequirements::StaticDestroy();
    }
    DynamicsBenchmarkWorld(const DynamicsBenchmarkWorld&) = delete;
    DynamicsBenchmarkWorld& operator=(const DynamicsBenchmarkWorld&) = delete;

    // An active game object on the layer with its transform at the place.
    Vexel::GameObject& Node(const Vector3f& position, int layer = 0)
    {
        Vexel::GameObject& go = *static_cast<Vexel::GameObject*>(
            Object::Produce(Vexel::GameObject::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        Vexel::AddComponent(go, Transform::kClassID, nullptr, nullptr);
        go.SetLayer(layer);
        go.Activate();
        go.QueryComponent<Transform>()->SetPosition(position);
        return go;
    }
};
