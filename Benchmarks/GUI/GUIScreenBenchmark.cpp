// CPU cost of one frame of a screen of 50 rows, each a label and a button
// (100 controls): the automatic layout's Layout pass followed by its
// Repaint pass, against Dear ImGui building the same screen and its draw
// lists in one frame. The script side runs over the GUI tests' stand-in
// native bodies (fixed-pitch text measure, draws recorded into a list);
// Dear ImGui measures its built-in font and writes vertices.
#include <benchmark/benchmark.h>

#include "Benchmarks/Support/MedianRatio.h"

#include <string>
#include <vector>

#include "DearImGuiScreen.h"

#include "FakeGUINatives.h"
#include "ScriptAPI/VexelEngine/GUILayout.h"

using namespace VexelEngine;

namespace
{
using guibench::kRows;
using guibench::ThreadCPUNanoseconds;

// CPU nanoseconds per frame of the reference, measured for the ratio.
double gImGuiNanosecondsPerFrame = 0;

void DearImGuiFrame(benchmark::State& state) { gImGuiNanosecondsPerFrame = guibench::DearImGuiScreenFrames(state); }
BENCHMARK(DearImGuiFrame)->Unit(benchmark::kMicrosecond);

// The screen's OnGUI, run once per event.
void Screen(const std::vector<vx::String>& labels, const std::vector<vx::String>& buttons, int& clicks)
{
    GUIUtility::BeginGUI(0, 1, 1);
    for (int i = 0; i < kRows; ++i)
    {
        GUILayout::BeginHorizontal(nullptr);
        GUILayout::Label(labels[size_t(i)], nullptr);
        clicks += GUILayout::Button(buttons[size_t(i)], nullptr) ? 1 : 0;
        GUILayout::EndHorizontal();
    }
    GUIUtility::EndGUI(1);
}

void AutomaticLayoutFrame(benchmark::State& state)
{
    guitest::InstallFakeGUINatives();
    guitest::GUIState().depth = 1;
    guitest::GUIState().screenWidth = 960;
    guitest::GUIState().screenHeight = 640;
    vx::Ref<GUISkin> skin = vx::New<GUISkin>();
    skin->m_VexelRuntimeReferenceData.instanceID = 1;
    skin->BuildStyleCache();
    guitest::GUIState().defaultSkin = skin;
    // Script string literals are made once.
    std::vector<vx::String> labels, buttons;
    for (int i = 0; i < kRows; ++i)
    {
        labels.push_back(vx::String("Label " + std::to_string(i)));
        buttons.push_back(vx::String("Button " + std::to_string(i)));
    }
    int clicks = 0;
    size_t draws = 0;
    const double start = ThreadCPUNanoseconds();
    for (auto _ : state)
    {
        guitest::GUIState().draws.clear();
        guitest::GUIState().nextControlID = 1;
        guitest::SetCurrentEvent(EventType_Layout);
        Screen(labels, buttons, clicks);
        guitest::GUIState().nextControlID = 1;
        guitest::SetCurrentEvent(EventType_Repaint);
        Screen(labels, buttons, clicks);
        draws = guitest::GUIState().draws.size();
        benchmark::DoNotOptimize(draws);
    }
    const double elapsed = ThreadCPUNanoseconds() - start;
    guitest::GUIState().depth = 0;
    if (draws != size_t(2 * kRows) || clicks != 0)
        state.SkipWithError("the screen did not draw its 100 controls once per frame");
    if (gImGuiNanosecondsPerFrame > 0)
        state.counters["vs_dear_imgui"] = elapsed / double(state.iterations()) / gImGuiNanosecondsPerFrame;
}
BENCHMARK(AutomaticLayoutFrame)->Unit(benchmark::kMicrosecond);
}

int main(int argc, char** argv)
{
    return vexel::bench::RunBenchmarks(
        argc, argv,
        {{"GUI frame of 100 controls, automatic layout / Dear ImGui", {"AutomaticLayoutFrame"}, {"DearImGuiFrame"}, 2.0}});
}
