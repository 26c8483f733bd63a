// Instantiation of a 100-object hierarchy (50 game objects with their
// transforms, three children per node) against producing and linking the
// same 100 objects directly, the reference. Both loops also destroy what
// they made, in the same way, so the difference is the cost of cloning.
#include <benchmark/benchmark.h>

#include "Benchmarks/Support/MedianRatio.h"

#include <vector>

#include "Runtime/Engine/EngineRegistration.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Containers/ConstantString.h"
#include "Runtime/GameCode/CloneObject.h"
#include "Runtime/Graphics/Transform.h"

namespace
{
// Both benchmarks start their own Engine and use BuildTree to make the tree, one as the source to
// clone, the other as the measured work itself. Each pass collects the pointers of the objects it
// made and hands them to Engine::DestroyAll, so the object count is the same at the start of every
// pass. The source tree outlives the loop and is left to the destructor of Engine.
constexpr int kNodeCount = 50;
constexpr int kChildrenPerNode = 3;

struct Engine
{
    // The managers start before the classes are registered and initialized; the destructor takes
    // them down in the reverse order.
    Engine()
    {
        ConstantStringManager::StaticInitialize();
        EventManager::StaticInitialize();
        BaseObjectManager::StaticInitialize();
        RegisterAllClasses();
        Object::InitializeAllClasses();
        Vexel::GameObject::InitializeMessageIdentifiers();
        Object::CallInitializeClass();
        Vexel::GameObject::InitializeMessageHandlers();
    }
    ~Engine()
    {
        // Whatever is still alive goes before the classes and managers do, here the source tree of
        // the cloning benchmark.
        std::vector<Object*> objects;
        Object::FindObjectsOfType(Object::kClassID, &objects, true);
        DestroyAll(objects);
        Object::CleanupAllClasses();
        BaseObjectManager::StaticDestroy();
        EventManager::StaticDestroy();
        ConstantStringManager::StaticCleanup();
    }
    static void DestroyAll(const std::vector<Object*>& objects)
    {
        // The lock is taken once around the whole batch, not per object.
        LockObjectCreation();
        for (Object* object : objects)
            delete_object_internal(object);
        UnlockObjectCreation();
    }
};

// Node i hangs under node (i - 1) / kChildrenPerNode; every object made is
// appended to made.
Vexel::GameObject* BuildTree(std::vector<Object*>& made)
{
    std::vector<Transform*> transforms;
    for (int i = 0; i < kNodeCount; ++i)
    {
        Vexel::GameObject* go = static_cast<Vexel::GameObject*>(
            Object::Produce(Vexel::GameObject::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        Transform* transform =
            static_cast<Transform*>(Object::Produce(Transform::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        Vexel::GameObject::AddComponentInternal(*go, *transform);
        // Node 0 is the root and gets no parent. The parent's index is always below i, so its
        // transform is already in the list: nodes 1 to 3 go under 0, node 4 under (4 - 1) / 3 = 1,
        // node 49 under 16.
        if (i > 0)
            transform->SetParent(transforms[(i - 1) / kChildrenPerNode], Transform::kDisableTransformMessage);
        transform->SetLocalPosition(Vector3f(static_cast<float>(i), 0, 0));
        transforms.push_back(transform);
        made.push_back(go);
        made.push_back(transform);
    }
    return &transforms[0]->GetGameObject();
}

void InstantiateHierarchyOf100Objects(benchmark::State& state)
{
    Engine engine;
    std::vector<Object*> sources;
    Vexel::GameObject* root = BuildTree(sources);
    std::vector<Object*> copies;
    for (auto _ : state)
    {
        // A new table per pass, so that it lists this pass's copies alone.
        TempRemapTable remap;
        Object* copy = InstantiateObject(*root, Vector3f(1, 2, 3), Quaternionf(0, 0, 0, 1), remap);
        AwakeAndActivateClonedObjects(remap);
        benchmark::DoNotOptimize(copy);
        // The pointers from the pass before are dangling by now and must not be deleted again.
        copies.clear();
        // The table holds instance IDs, which are turned into pointers for DestroyAll.
        for (const TempRemapTable::Pair& pair : remap)
            copies.push_back(Object::IDToPointerNoThreadCheck(pair.copy));
        Engine::DestroyAll(copies);
    }
    // Two objects per node, 50 * 2 = 100 per pass.
    state.SetItemsProcessed(state.iterations() * kNodeCount * 2);
}
BENCHMARK(InstantiateHierarchyOf100Objects);

void ReferenceCreate100ObjectsDirectly(benchmark::State& state)
{
    Engine engine;
    std::vector<Object*> made;
    for (auto _ : state)
    {
        made.clear();
        benchmark::DoNotOptimize(BuildTree(made));
        Engine::DestroyAll(made);
    }
    state.SetItemsProcessed(state.iterations() * kNodeCount * 2);
}
BENCHMARK(ReferenceCreate100ObjectsDirectly);
}

int main(int argc, char** argv)
{
    return vexel::bench::RunBenchmarks(
        argc, argv,
        {{"Instantiating 100 objects, engine / direct creation", {"InstantiateHierarchyOf100Objects"}, {"ReferenceCreate100ObjectsDirectly"}}});
}
