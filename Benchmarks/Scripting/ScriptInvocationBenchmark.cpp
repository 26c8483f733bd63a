// A per-frame behaviour callback called three ways: directly (the
// reference), through its registered method's thunk, and through an
// invocation object as the engine does.
#include <benchmark/benchmark.h>

#include "Benchmarks/Support/MedianRatio.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Runtime/Scripting/ScriptingInvocation.h"

namespace
{
// The callback does almost nothing, so the three timings differ mainly by how the call reaches it.
class Behaviour : public vx::ScriptObject
{
    VX_SCRIPT_CLASS(Behaviour, vx::ScriptObject)
    void Update() { benchmark::DoNotOptimize(++frames); }
    // Passing each increment through DoNotOptimize keeps the compiler from folding the direct loop
    // into a single addition.
    int frames = 0;
};
VX_REGISTER_CLASS(Behaviour, "Bench", "Bench.dll")
{
    VX_METHOD(Update);
}

void DirectCall(benchmark::State& state)
{
    vx::Ref<Behaviour> behaviour = vx::New<Behaviour>();
    // Taken once, so the loop times the bare call without going through the Ref, which still holds
    // the object.
    Behaviour* raw = behaviour.Get();
    for (auto _ : state)
        raw->Update();
}
BENCHMARK(DirectCall);

void ThunkCall(benchmark::State& state)
{
    vx::Ref<Behaviour> behaviour = vx::New<Behaviour>();
    // Looked up before the loop, so the search by name is not timed, only the call through the
    // method's invoke pointer.
    const vx::MethodInfo* update = Behaviour::StaticScriptClass().FindMethod("Update", 0);
    for (auto _ : state)
        update->invoke(*update, behaviour.Get(), {});
}
BENCHMARK(ThunkCall);

void InvocationCall(benchmark::State& state)
{
    vx::Ref<Behaviour> behaviour = vx::New<Behaviour>();
    ScriptingInvocationNoArgs invocation(Behaviour::StaticScriptClass().FindMethod("Update", 0));
    // Update is an instance method, so the invocation gets its target before the first Invoke.
    invocation.object = behaviour;
    for (auto _ : state)
        invocation.Invoke();
}
BENCHMARK(InvocationCall);
}

int main(int argc, char** argv)
{
    // Both rows divide by DirectCall and set no goal.
    return vexel::bench::RunBenchmarks(
        argc, argv,
        {{"Thunk call / direct call", {"ThunkCall"}, {"DirectCall"}},
         {"Invocation call / direct call", {"InvocationCall"}, {"DirectCall"}}});
}
