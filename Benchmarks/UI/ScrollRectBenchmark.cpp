// 100 frames of a scroll rect over 1,000 items: a view of 200 by 200 whose
// content holds 1,000 rows of 20, each frame a wheel turn followed by the
// late update that coasts, springs and reports the move, over native rect
// transforms and a clock moved by hand at 60 frames a second. There is no
// peer to compare with: the median time of the 100 frames is printed
// against a budget of one millisecond. Before timing, the content's place after the
// frames is checked against its hand value.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <vector>

#include "Benchmarks/Support/MedianRatio.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Runtime/BaseClasses/DestroyAllObjects.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/Tags.h"
#include "Runtime/Containers/ConstantString.h"
#include "Runtime/Engine/EngineRegistration.h"
#include "Runtime/Engine/InternalCallRegistry.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Input/TimeSinceStartup.h"
#include "Runtime/Misc/ComponentRequirement.h"
#include "Runtime/Scripting/MonoBehaviour.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingObjectWrapper.h"
#include "Runtime/UI/RectTransform.h"
#include "Runtime/Utilities/LogAssert.h"
#include "UI/Controls/ScrollRect.h"
#include "UI/EventSystems/EventSystem.h"
#include "UI/EventSystems/InputModules.h"
#include "UI/EventSystems/Raycasters.h"

namespace
{
constexpr int kItemCount = 1000;
constexpr int kFrameCount = 100;
constexpr float kRowHeight = 20.0f;
constexpr float kWheelStep = 3.0f;

bool SwallowLogEntry(LogType, const char*, va_list) { return false; }

double s_Now = 100.0;
double ReadClock() { return s_Now; }

// The object model, the class registry, a script manager over the engine
// and UI assemblies, the wrapper hooks and a time manager on a hand-moved
// clock, for the life of one run.
struct UIEngine
{
    UIEngine()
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
        ComponentRequirements::StaticInitialize();
        MonoManager* manager = New<MonoManager>();
        manager->m_AssemblyNames = {"VexelEngine.dll", "VexelEngine.UI.dll"};
        manager->AwakeFromLoad(kDefaultAwakeFromLoad);
        Scripting::InstallScriptingWrapperHooks();
        Object::CallInitializeClass();
        Vexel::GameObject::InitializeMessageHandlers();
        SetTimeSinceStartupFunction(&ReadClock);
        time = New<TimeManager>();
        SetManagerPtrInContext(ManagerContext::kTimeManager, time);
        for (int i = 0; i < 3; ++i)
            Tick();
        SetLogEntryHandler(nullptr);
    }
    ~UIEngine()
    {
        SetLogEntryHandler(&SwallowLogEntry);
        DestroyAllObjects();
        for (int slot = 0; slot < ManagerContext::kManagerCount; ++slot)
            SetManagerPtrInContext(slot, nullptr);
        SetTimeSinceStartupFunction(nullptr);
        Object::CleanupAllClasses();
        ComponentRequirements::StaticDestroy();
        Scripting::UninstallScriptingWrapperHooks();
        LayerTagManager::StaticDestroy();
        BaseObjectManager::StaticDestroy();
        EventManager::StaticDestroy();
        ConstantStringManager::StaticCleanup();
        SetLogEntryHandler(nullptr);
    }
    UIEngine(const UIEngine&) = delete;
    UIEngine& operator=(const UIEngine&) = delete;

    template <class T>
    static T* New()
    {
        return static_cast<T*>(Object::Produce(T::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    }
    void Tick()
    {
        s_Now += 1.0 / 64.0;
        time->Update();
    }
    // An active game object with a rect transform of the size.
    static vx::Ref<VexelEngine::RectTransform> Rect(VexelEngine::Vector2 size,
                                                    const vx::Ref<VexelEngine::RectTransform>& parent)
    {
        Vexel::GameObject& go = *New<Vexel::GameObject>();
        UI::RectTransform& rect = *New<UI::RectTransform>();
        rect.Reset();
        go.AddComponentInternal(&rect);
        go.Activate();
        vx::Ref<VexelEngine::RectTransform> script =
            vx::RefCast<VexelEngine::RectTransform>(Scripting::ScriptingWrapperFor(&rect));
        if (parent)
            script->SetParent(parent, false);
        script->set_sizeDelta(size);
        return script;
    }

    TimeManager* time = nullptr;
};

// The view, its content of 1,000 rows, and the scroll rect.
struct ScrollScene
{
    explicit ScrollScene(UIEngine& engine) : engine(engine)
    {
        view = UIEngine::Rect(VexelEngine::Vector2(200, 200), nullptr);
        content = UIEngine::Rect(VexelEngine::Vector2(200, kRowHeight * kItemCount), view);
        for (int i = 0; i < kItemCount; ++i)
        {
            vx::Ref<VexelEngine::RectTransform> row = UIEngine::Rect(VexelEngine::Vector2(200, kRowHeight), content);
            row->set_anchoredPosition(VexelEngine::Vector2(0, kRowHeight * (float(kItemCount) * 0.5f - float(i) - 0.5f)));
        }
        scroll = view->get_gameObject()->AddComponent<VexelEngine::UI::ScrollRect>();
        scroll->set_content(content);
        scroll->set_movementType(VexelEngine::UI::ScrollRectMovementType::Clamped);
        scroll->set_inertia(false);
        // Start at the top end.
        scroll->set_verticalNormalizedPosition(1.0f);
        wheel = vx::New<VexelEngine::EventSystems::PointerEventData>();
        wheel->scrollDelta = VexelEngine::Vector2(0, -kWheelStep);
    }
    // One frame: a wheel turn down the list, the clock, the late update.
    void Frame()
    {
        scroll->OnScroll(wheel);
        engine.Tick();
        scroll->LateUpdate();
    }

    UIEngine& engine;
    vx::Ref<VexelEngine::RectTransform> view;
    vx::Ref<VexelEngine::RectTransform> content;
    vx::Ref<VexelEngine::UI::ScrollRect> scroll;
    vx::Ref<VexelEngine::EventSystems::PointerEventData> wheel;
};

void ScrollRectHundredFrames(benchmark::State& state)
{
    UIEngine engine;
    ScrollScene scene(engine);
    const float start = scene.content->get_anchoredPosition().y;
    for (auto _ : state)
    {
        state.PauseTiming();
        scene.scroll->set_verticalNormalizedPosition(1.0f);
        state.ResumeTiming();
        for (int frame = 0; frame < kFrameCount; ++frame)
            scene.Frame();
        benchmark::DoNotOptimize(scene.content->get_anchoredPosition());
    }
    // Each turn moves the content up by the wheel step: 300 after the run.
    const float moved = scene.content->get_anchoredPosition().y - start;
    if (std::fabs(moved - kWheelStep * kFrameCount) > 0.01f)
        state.SkipWithError("the content did not move by the wheel turns");
    state.SetItemsProcessed(int64_t(state.iterations()) * kFrameCount);
}
BENCHMARK(ScrollRectHundredFrames)->Unit(benchmark::kMillisecond);

// The hand value before timing: 100 turns of 3 move the content by 300,
// and the content never leaves the view.
bool CheckScrolling()
{
    UIEngine engine;
    ScrollScene scene(engine);
    const float start = scene.content->get_anchoredPosition().y;
    for (int frame = 0; frame < kFrameCount; ++frame)
        scene.Frame();
    const float moved = scene.content->get_anchoredPosition().y - start;
    const float position = scene.scroll->get_verticalNormalizedPosition();
    const float expected = 1.0f - kWheelStep * kFrameCount / (kRowHeight * kItemCount - 200.0f);
    if (std::fabs(moved - kWheelStep * kFrameCount) > 0.01f || std::fabs(position - expected) > 1e-4f)
    {
        std::fprintf(stderr, "scroll check: moved %g (want %g), position %g (want %g)\n", moved,
                     kWheelStep * kFrameCount, position, expected);
        return false;
    }
    return true;
}
}

int main(int argc, char** argv)
{
    return vexel::bench::RunBenchmarks(argc, argv,
                                       {{"100 frames of a 1,000-item scroll rect / 1 ms budget",
                                         {"ScrollRectHundredFrames"},
                                         {"", "", 0.001},
                                         1.0}},
                                       &CheckScrolling);
}
