// Scene costs: sending a message over the ten components of a game object
// (against a plain loop of ten virtual calls, the reference; goal 3), and
// setting local positions on a 1000-node transform hierarchy and then
// reading every world matrix (against a plain tree over index arrays that
// caches its world matrices and tells a node's descendants of a change as
// the engine's transforms do, the reference; goal 2). Before timing, both
// sides' world matrices are compared.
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

// The reference's tree: each node's local position and world matrix, and
// the change notification a hierarchy of cached world matrices needs (as
// the engine's transforms have): setting a local position tells the node
// and its descendants that their world matrices are stale, and a world
// matrix is made again when it is read. A node holds a valid matrix only
// while its parent does (a matrix is made from the parent's), so the walk
// stops at a node already stale: its descendants were told with it.
class ReferenceTree
{
public:
    ReferenceTree() : m_Nodes(kNodeCount)
    {
        // Children in ascending order, as the engine's transforms list them.
        for (int i = kNodeCount - 1; i > 0; --i)
        {
            Node& parent = m_Nodes[size_t(ParentOf(i))];
            m_Nodes[size_t(i)].nextSibling = parent.firstChild;
            parent.firstChild = i;
        }
    }

    void SetLocalPosition(int i, const Vector3f& position)
    {
        m_Nodes[size_t(i)].position = position;
        MakeStale(i);
    }

    const Matrix4x4f& GetLocalToWorldMatrix(int i)
    {
        Node& node = m_Nodes[size_t(i)];
        if (!node.valid)
        {
            Matrix4x4f local;
            local.SetTR(node.position, Quaternionf::identity());
            if (ParentOf(i) >= 0)
            {
                node.world = GetLocalToWorldMatrix(ParentOf(i));
                node.world *= local;
            }
            else
                node.world = local;
            node.valid = true;
        }
        return node.world;
    }

private:
    struct Node
    {
        Vector3f position = Vector3f(0, 0, 0);
        Matrix4x4f world;
        int firstChild = -1, nextSibling = -1;
        bool valid = false;
    };

    void MakeStale(int i)
    {
        Node& node = m_Nodes[size_t(i)];
        if (!node.valid)
            return;
        node.valid = false;
        for (int child = node.firstChild; child >= 0; child = m_Nodes[size_t(child)].nextSibling)
            MakeStale(child);
    }

    std::vector<Node> m_Nodes;
};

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

void ReferenceNotifiedMatrixProducts(benchmark::State& state)
{
    ReferenceTree tree;
    float step = 0;
    for (auto _ : state)
    {
        step += 0.001f;
        for (int i = 0; i < kNodeCount; ++i)
            tree.SetLocalPosition(i, Vector3f(step, 1, 0));
        for (int i = 0; i < kNodeCount; ++i)
            benchmark::DoNotOptimize(tree.GetLocalToWorldMatrix(i));
    }
    state.SetItemsProcessed(state.iterations() * kNodeCount);
}
BENCHMARK(ReferenceNotifiedMatrixProducts);

// Both sides' world matrices after two steps of local positions agree.
bool WorldMatricesAgree()
{
    Engine engine;
    const std::vector<Transform*> nodes = MakeTransformTree();
    ReferenceTree tree;
    for (float step : {0.25f, 0.5f})
    {
        for (Transform* t : nodes)
            t->SetLocalPosition(Vector3f(step, 1, 0));
        for (int i = 0; i < kNodeCount; ++i)
            tree.SetLocalPosition(i, Vector3f(step, 1, 0));
        for (int i = 0; i < kNodeCount; ++i)
        {
            const Matrix4x4f engineMatrix = nodes[i]->GetLocalToWorldMatrix();
            const Matrix4x4f& referenceMatrix = tree.GetLocalToWorldMatrix(i);
            for (int e = 0; e < 16; ++e)
            {
                if (std::fabs(engineMatrix.m_Data[e] - referenceMatrix.m_Data[e]) > 1e-4f)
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
    return vexel::bench::RunInterleavedBenchmarks(
        argc, argv,
        {{"A message to ten components, engine / ten virtual calls", {"SendMessageOverTenComponents"}, {"ReferenceTenVirtualCalls"}, 3.0},
         {"Local positions and world matrices, engine / matrix products with the same change notification",
          {"SetLocalPositionsAndReadWorldMatrices"}, {"ReferenceNotifiedMatrixProducts"}, 2.0}},
        &WorldMatricesAgree);
}
