// Scene costs: sending a message over the ten components of a game object
// (against a plain loop of ten virtual calls, the reference), and setting
// local positions on a 1000-node transform hierarchy and then reading every
// world matrix (against building the same products with plain matrix
// multiplications over a parent index array, the reference). Before timing,
// both sides' world matrices are compared; the goal of each ratio is 3.
#include <benchmark/benchmark.h>

#include "Benchmarks/Support/MedianRatio.h"

#include <cmath>
#include <cstdio>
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

// Without the attribute g++ compares each table entry with the one
// override it can see and runs that override's increment inline: the
// reference then made no call at all, which no receiver list of a game
// allows (its receivers are of many classes). Every call here goes through
// the table.
[[gnu::optimize("no-devirtualize-speculatively")]] void ReferenceTenVirtualCalls(benchmark::State& state)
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

// The engine's tree of kNodeCount transforms.
std::vector<Transform*> MakeTransformTree()
{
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
    return nodes;
}

// The reference's world matrices for the local position of one step.
void ReferenceWorldMatrices(float step, std::vector<Matrix4x4f>& local, std::vector<Matrix4x4f>& world)
{
    for (int i = 0; i < kNodeCount; ++i)
        local[i].SetTR(Vector3f(step, 1, 0), Quaternionf::identity());
    for (int i = 0; i < kNodeCount; ++i)
    {
        world[i] = ParentOf(i) >= 0 ? world[ParentOf(i)] : Matrix4x4f::identity;
        world[i] *= local[i];
    }
}

void SetLocalPositionsAndReadWorldMatrices(benchmark::State& state)
{
    Engine engine;
    const std::vector<Transform*> nodes = MakeTransformTree();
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
        ReferenceWorldMatrices(step, local, world);
        benchmark::DoNotOptimize(world.data());
    }
    state.SetItemsProcessed(state.iterations() * kNodeCount);
}
BENCHMARK(ReferencePlainMatrixProducts);

// Both sides' world matrices after two steps of local positions agree.
bool WorldMatricesAgree()
{
    Engine engine;
    const std::vector<Transform*> nodes = MakeTransformTree();
    std::vector<Matrix4x4f> local(kNodeCount), world(kNodeCount);
    for (float step : {0.25f, 0.5f})
    {
        for (Transform* t : nodes)
            t->SetLocalPosition(Vector3f(step, 1, 0));
        ReferenceWorldMatrices(step, local, world);
        for (int i = 0; i < kNodeCount; ++i)
        {
            const Matrix4x4f engineMatrix = nodes[i]->GetLocalToWorldMatrix();
            for (int e = 0; e < 16; ++e)
            {
                if (std::fabs(engineMatrix.m_Data[e] - world[i].m_Data[e]) > 1e-4f)
                {
                    std::fprintf(stderr, "world matrix %d differs from the reference at element %d\n", i, e);
                    return false;
                }
            }
        }
    }
    return true;
}
}

int main(int argc, char** argv)
{
    return vexel::bench::RunBenchmarks(
        argc, argv,
        {{"A message to ten components, engine / ten virtual calls", {"SendMessageOverTenComponents"}, {"ReferenceTenVirtualCalls"}, 3.0},
         {"Local positions and world matrices, engine / plain matrix products", {"SetLocalPositionsAndReadWorldMatrices"}, {"ReferencePlainMatrixProducts"}, 3.0}},
        &WorldMatricesAgree);
}
