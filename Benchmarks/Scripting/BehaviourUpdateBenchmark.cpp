// One frame of Update on 1,000 script behaviours: 1,000 game objects, each
// with a script component bound to a game behaviour class (derived from the
// engine's MonoBehaviour) whose Update moves a point one fixed step,
// updated by the behaviour manager's pass exactly as the player loop runs
// it. The reference is a plain loop of 1,000 virtual calls doing the same
// step on the same data: the calls go through the vtable (the class is not
// the only one overriding Update, so the compiler cannot guess the target),
// and the point wraps around instead of slowing down, so that its values
// never become denormal numbers whose arithmetic would slow the reference
// down. Both run in turn in every iteration of one benchmark, counted in
// the thread's CPU time so that other work on a shared machine does not
// skew them.
#include <benchmark/benchmark.h>

#include "Benchmarks/Support/MedianRatio.h"
#include <time.h>

#include <cstdarg>
#include <memory>
#include <vector>

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Runtime/Engine/EngineRegistration.h"
#include "Runtime/BaseClasses/DestroyAllObjects.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/Tags.h"
#include "Runtime/Containers/ConstantString.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Engine/InternalCallRegistry.h"
#include "Runtime/Scripting/MonoBehaviour.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingObjectWrapper.h"
#include "Runtime/Utilities/LogAssert.h"
#include "ScriptAPI/VexelEngine/Behaviour.h"

namespace
{
constexpr int kBehaviourCount = 1000;

// The work of one Update: a point moving one 60 Hz step inside a box whose
// opposite walls meet, so it keeps its speed and stays in range forever.
struct Motion
{
    float position[3] = {0.0f, 0.0f, 0.0f};
    float velocity[3] = {1.0f, 2.0f, 3.0f};
    int64_t updates = 0;

    void Step()
    {
        for (int axis = 0; axis < 3; ++axis)
        {
            position[axis] += velocity[axis] * (1.0f / 60.0f);
            if (position[axis] > 100.0f)
                position[axis] -= 200.0f;
        }
        ++updates;
    }
};

// ---- the script side ----------------------------------------------------------
class Mover : public VexelEngine::MonoBehaviour
{
    VX_SCRIPT_CLASS(Mover, VexelEngine::MonoBehaviour)
    void Update() { motion.Step(); }
    Motion motion;
};
VX_REGISTER_CLASS(Mover, "", "Bench.dll")
{
    VX_METHOD(Update);
}

// ---- the reference --------------------------------------------------------------
class NativeBehaviour
{
public:
    virtual ~NativeBehaviour() = default;
    virtual void Update() = 0;
};

class NativeMover : public NativeBehaviour
{
public:
    // Placed at the start of a 64-byte block: the step's loop then never
    // straddles two of the processor's fetch blocks, which made the same
    // code a fifth slower in builds where the linker happened to put it
    // across one. The reference runs at its best whatever the build.
    [[gnu::aligned(64)]] void Update() override { motion.Step(); }
    Motion motion;
};

// A second override of Update that the frame never calls: with it, the
// compiler cannot turn the reference's virtual calls into direct ones.
class NativeIdler : public NativeBehaviour
{
public:
    void Update() override { ++idle; }
    int64_t idle = 0;
};

// Where the reference's behaviours come from; the idler is made too.
std::unique_ptr<NativeBehaviour> MakeNativeBehaviour(bool mover)
{
    if (mover)
        return std::make_unique<NativeMover>();
    return std::make_unique<NativeIdler>();
}

// ---- the engine ------------------------------------------------------------------
// Set-up keeps the console quiet: the script manager reports the engine
// script classes that this small assembly does not have.
bool SwallowLogEntry(LogType, const char*, va_list) { return false; }

// The object model, the class registry with the script component, a script
// manager over the engine and benchmark assemblies, the wrapper hooks and
// the behaviour managers, for the life of one run.
struct ScriptEngine
{
    ScriptEngine()
    {
        SetLogEntryHandler(&SwallowLogEntry);
        ConstantStringManager::StaticInitialize();
        EventManager::StaticInitialize();
        BaseObjectManager::StaticInitialize();
        LayerTagManager::StaticInitialize();
        RegisterAllClasses();
        RegisterInitializeClassCallback(MonoBehaviour::kClassID, &MonoBehaviour::RegisterClass,
                                        &MonoBehaviour::InitializeClass, nullptr, &MonoBehaviour::CleanupClass);
        Object::InitializeAllClasses();
        ManagerContextInitializeClasses();
        Vexel::GameObject::InitializeMessageIdentifiers();
        RegisterAllInternalCalls();
        MonoManager* manager = New<MonoManager>();
        manager->m_AssemblyNames = {"VexelEngine.dll", "Bench.dll"};
        manager->AwakeFromLoad(kDefaultAwakeFromLoad);
        Scripting::InstallScriptingWrapperHooks();
        Object::CallInitializeClass();
        Vexel::GameObject::InitializeMessageHandlers();
        SetLogEntryHandler(nullptr);
    }
    ~ScriptEngine()
    {
        SetLogEntryHandler(&SwallowLogEntry);
        DestroyAllObjects();
        for (int slot = 0; slot < ManagerContext::kManagerCount; ++slot)
            SetManagerPtrInContext(slot, nullptr);
        Object::CleanupAllClasses();
        Scripting::UninstallScriptingWrapperHooks();
        LayerTagManager::StaticDestroy();
        BaseObjectManager::StaticDestroy();
        EventManager::StaticDestroy();
        ConstantStringManager::StaticCleanup();
        SetLogEntryHandler(nullptr);
    }
    ScriptEngine(const ScriptEngine&) = delete;
    ScriptEngine& operator=(const ScriptEngine&) = delete;

    template <class T>
    static T* New()
    {
        return static_cast<T*>(Object::Produce(T::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    }

    // An active game object with an enabled script component of the class.
    static MonoBehaviour& AddScriptedGameObject(ScriptingClassPtr klass)
    {
        Vexel::GameObject& go = *New<Vexel::GameObject>();
        MonoBehaviour& behaviour = *New<MonoBehaviour>();
        behaviour.SetClass(klass);
        go.AddComponentInternal(&behaviour);
        go.Activate();
        return behaviour;
    }
};

double ThreadCPUNanoseconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e9 + double(now.tv_nsec);
}

// The reference's behaviours, with an idler made too. The movers lie side
// by side in one block made for them, as a native program that knows its
// objects' count keeps them: the reference's memory does not depend on
// what the engine's set-up allocated and freed before it (its objects
// landing in the holes the engine's growing arrays left behind, straddling
// cache lines, slowed it by a fifth).
struct NativeFrame
{
    NativeFrame() : idler(MakeNativeBehaviour(false))
    {
        benchmark::DoNotOptimize(idler.get());
        movers.reserve(kBehaviourCount);
        for (int i = 0; i < kBehaviourCount; ++i)
            behaviours.push_back(&movers.emplace_back());
        benchmark::DoNotOptimize(behaviours.data());
    }
    void Run()
    {
        for (NativeBehaviour* behaviour : behaviours)
            behaviour->Update();
        benchmark::ClobberMemory();
    }
    int64_t Updates() const
    {
        int64_t updates = 0;
        for (const NativeMover& mover : movers)
            updates += mover.motion.updates;
        return updates;
    }
    std::unique_ptr<NativeBehaviour> idler;
    // Reserved once: the behaviours point into it.
    std::vector<NativeMover> movers;
    std::vector<NativeBehaviour*> behaviours;
};

// Each iteration runs a few frames of the reference and then as many of
// the behaviour manager's pass, so that both see the same state of the
// machine (a clock that changes between two separate benchmarks would
// otherwise move the ratio); each repetition reports both times per frame,
// in the thread's CPU time (script_ns, virtual_ns), and the program prints
// the ratio of their medians.
void ScriptUpdateFrame(benchmark::State& state)
{
    constexpr int kFramesPerStep = 8;
    ScriptEngine engine;
    std::vector<MonoBehaviour*> behaviours;
    for (int i = 0; i < kBehaviourCount; ++i)
        behaviours.push_back(&ScriptEngine::AddScriptedGameObject(&Mover::StaticScriptClass()));
    // The first pass starts every behaviour; the frames measured are the
    // ones after it.
    GetBehaviourManager().Update();

    std::vector<Mover*> movers;
    for (MonoBehaviour* behaviour : behaviours)
    {
        Mover* mover = static_cast<Mover*>(behaviour->GetInstance().Get());
        if (mover == nullptr || !behaviour->IsAddedToManager())
        {
            state.SkipWithError("a script component has no instance or is not in the update list");
            return;
        }
        movers.push_back(mover);
    }
    NativeFrame native;

    BehaviourManager& manager = GetBehaviourManager();
    double scriptNanoseconds = 0, virtualNanoseconds = 0;
    for (auto _ : state)
    {
        const double start = ThreadCPUNanoseconds();
        for (int frame = 0; frame < kFramesPerStep; ++frame)
            native.Run();
        const double middle = ThreadCPUNanoseconds();
        for (int frame = 0; frame < kFramesPerStep; ++frame)
            manager.Update();
        const double end = ThreadCPUNanoseconds();
        virtualNanoseconds += middle - start;
        scriptNanoseconds += end - middle;
        state.SetIterationTime((end - middle) * 1e-9);
    }

    const int64_t frames = int64_t(state.iterations()) * kFramesPerStep;
    int64_t updates = 0;
    for (Mover* mover : movers)
        updates += mover->motion.updates;
    if (updates != (frames + 1) * kBehaviourCount)
        state.SkipWithError("a script behaviour was not updated once per frame");
    if (native.Updates() != frames * kBehaviourCount)
        state.SkipWithError("a reference behaviour was not updated once per frame");
    state.SetItemsProcessed(frames * kBehaviourCount);
    state.counters["script_ns"] = scriptNanoseconds / double(frames);
    state.counters["virtual_ns"] = virtualNanoseconds / double(frames);
}
BENCHMARK(ScriptUpdateFrame)->UseManualTime()->Unit(benchmark::kMicrosecond);
}

int main(int argc, char** argv)
{
    return vexel::bench::RunBenchmarks(argc, argv,
                                       {{"Update on 1,000 script behaviours / 1,000 virtual calls",
                                         {"ScriptUpdateFrame/manual_time", "script_ns"},
                                         {"ScriptUpdateFrame/manual_time", "virtual_ns"},
                                         1.2}});
}
