// Scene costs: sending a message over the ten components of a game object
// (against a plain loop of ten virtual calls, the reference), and setting
// local positions on a 1000-node transform hierarchy and then reading every
// world matrix (against building the same products with plain matrix
// multiplications over a parent index array, the reference).
#include <benchmark/benchmark.h>

#include "Benchmarks/Support/MedianRatio.h"

#include <vector>

#include "Runtime/Engine/EngineRegistration.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Containers/ConstantString.h"
#include "Runtime/Graphics/Transform.h"

// Outside an anonymous namespace: a class of internal linkage has no
// overriders the compiler cannot see, and it would turn the reference's
// virtual calls into inlined increments.
namespace scene_benchmark
{
class CountingComponent : public Vexel::Component
{
    VX_DECLARE_OBJECT(CountingComponent, Vexel::Component, 226, false)
public:
    CountingComponent(MemLabelId label, ObjectCreationMode mode) : Vexel::Component(label, mode) {}
    virtual void Receive(int value) { count += value; }
    static void OnMessage(void* receiver, int, MessageData& data)
    {
        static_cast<CountingComponent*>(static_cast<Object*>(receiver))->count += data.GetInt();
    }
    int count = 0;
};
}

namespace
{
using scene_benchmark::CountingComponent;

struct Engine
{
    Engine()
    {
        ConstantStringManager::StaticInitialize();
        EventManager::StaticInitialize();
        BaseObjectManager::StaticInitialize();
        RegisterAllClasses();
        RegisterInitializeClassCallback(CountingComponent::kClassID, &CountingComponent::RegisterClass, nullptr,
                                        nullptr, nullptr);
        Object::InitializeAllClasses();
        Vexel::GameObject::InitializeMessageIdentifiers();
        Object::CallInitializeClass();
        Vexel::GameObject::RegisterMessageHandler(CountingComponent::kClassID, kTransformChanged,
                                                  &CountingComponent::OnMessage, kMessageParamInt);
        Vexel::GameObject::InitializeMessageHandlers();
    }
    ~Engine()
    {
        std::vector<Object*> objects;
        Object::FindObjectsOfType(Object::kClassID, &objects, true);
        for (Object* object : objects)
            DestroySingleObject(object);
        Object::CleanupAllClasses();
        BaseObjectManager::StaticDestroy();
        EventManager::StaticDestroy();
        ConstantStringManager::StaticCleanup();
    }
    template <class T>
    static T* New()
    {
        return static_cast<T*>(Object::Produce(T::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    }
};

void SendMessageOverTenComponents(benchmark::State& state)
{
    Engine engine;
    Vexel::GameObject& go = *Engine::New<Vexel::GameObject>();
    for (int i = 0; i < 10; ++i)
        go.AddComponentInternal(Engine::New<CountingComponent>());
    for (auto _ : state)
    {
        MessageData data;
        data.SetInt(1);
        go.SendMessageAny(kTransformChanged, data);
    }
    int received = 0;
    for (int i = 0; i < go.GetComponentCount(); ++i)
        if (CountingComponent* component = dynamic_cast<CountingComponent*>(&go.GetComponentAtIndex(i)))
            received += component->count;
    if (received != int(state.iterations()) * 10)
        state.SkipWithError("a message did not arrive at every component");
    state.SetItemsProcessed(state.iterations() * 10);
}
BENCHMARK(SendMessageOverTenComponents);

void ReferenceTenVirtualCalls(benchmark::State& state)
{
    Engine engine;
    std::vector<CountingComponent*> components;
    for (int i = 0; i < 10; ++i)
        components.push_back(Engine::New<CountingComponent>());
    for (auto _ : state)
    {
        for (CountingComponent* component : components)
        {
            // The object is unknown to the compiler here, as the receivers of
            // a message are: the call goes through the table.
            asm volatile("" : "+r"(component));
            component->Receive(1);
        }
        benchmark::ClobberMemory();
    }
    int received = 0;
    for (CountingComponent* component : components)
        received += component->count;
    if (received != int(state.iterations()) * 10)
        state.SkipWithError("a virtual call did not arrive");
    state.SetItemsProcessed(state.iterations() * 10);
}
BENCHMARK(ReferenceTenVirtualCalls);

// A tree of 1000 nodes, each node's parent chosen among the earlier ones so
// that depths vary (parent of i is i / 3).
constexpr int kNodeCount = 1000;
int ParentOf(int i) { return i == 0 ? -1 : i / 3; }

void SetLocalPositionsAndReadWorldMatrices(benchmark::State& state)
{
    Engine engine;
    std::vector<Transform*> nodes;
    for (int i = 0; i < kNodeCount; ++i)
    {
        Vexel::GameObject& go = *Engine::New<Vexel::GameObject>();
        Transform& t = *Engine::New<Transform>();
        t.Reset();
        go.AddComponentInternal(&t);
        if (ParentOf(i) >= 0)
            t.SetParent(nodes[ParentOf(i)], Transform::kNoParentOptions);
        nodes.push_back(&t);
    }
    float step = 0;
    for (auto _ : state)
    {
        step += 0.001f;
        for (Transform* t : nodes)
            t->SetLocalPosition(Vector3f(step, 1, 0));
        for (Transform* t : nodes)
            benchmark::DoNotOptimize(t->GetLocalToWorldMatrix());
    }
    state.SetItemsProcessed(state.iterations() * kNodeCount);
}
BENCHMARK(SetLocalPositionsAndReadWorldMatrices);

void ReferencePlainMatrixProducts(benchmark::State& state)
{
    std::vector<Matrix4x4f> local(kNodeCount), world(kNodeCount);
    float step = 0;
    for (auto _ : state)
    {
        step += 0.001f;
        for (int i = 0; i < kNodeCount; ++i)
            local[i].SetTR(Vector3f(step, 1, 0), Quaternionf::identity());
        for (int i = 0; i < kNodeCount; ++i)
        {
            world[i] = ParentOf(i) >= 0 ? world[ParentOf(i)] : Matrix4x4f::identity;
            world[i] *= local[i];
        }
        benchmark::DoNotOptimize(world.data());
    }
    state.SetItemsProcessed(state.iterations() * kNodeCount);
}
BENCHMARK(ReferencePlainMatrixProducts);
}

int main(int argc, char** argv)
{
    return vexel::bench::RunBenchmarks(
        argc, argv,
        {{"A message to ten components, engine / ten virtual calls", {"SendMessageOverTenComponents"}, {"ReferenceTenVirtualCalls"}},
         {"Local positions and world matrices, engine / plain matrix products", {"SetLocalPositionsAndReadWorldMatrices"}, {"ReferencePlainMatrixProducts"}}});
}
