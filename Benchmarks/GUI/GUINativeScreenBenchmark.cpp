// CPU cost of one frame of the screen of 50 rows of a label and a button
// (100 controls) as the player runs it: the GUI manager's repaint, which
// sends the Layout event and then the Repaint event through a GUI client's
// OnGUI, with the script GUI classes over their real native bodies, styles
// with margins and padding, and a dynamic font read from an installed face
// (text measured and meshed by the text mesh cache). Against Dear ImGui
// building the same screen and its draw lists. No device is started: the
// text meshes are made and found, not sent to a GPU, as the reference
// writes its draw lists without rendering them.
#include <benchmark/benchmark.h>

#include "Benchmarks/Support/BenchmarkFonts.h"
#include "Benchmarks/Support/MedianRatio.h"

#include <cstdio>
#include <string>
#include <vector>

#include "DearImGuiScreen.h"

#include "Runtime/Engine/InternalCallRegistry.h"
#include "Runtime/Fonts/Font.h"
#include "Runtime/Fonts/FontDiscovery.h"
#include "Runtime/Fonts/TextMeshGenerator2.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/IMGUI/GUIBindings.h"
#include "Runtime/IMGUI/GUIManager.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "ScriptAPI/VexelEngine/GUILayout.h"
#include "ScriptAPI/VexelEngine/GUILayoutUtility.h"
#include "ScriptAPI/VexelEngine/GUINativeHooks.h"
#include "ScriptAPI/VexelEngine/GUISkin.h"

namespace
{
namespace VE = VexelEngine;
using guibench::kRows;
using guibench::ThreadCPUNanoseconds;

double gImGuiNanosecondsPerFrame = 0;

void DearImGuiFrame(benchmark::State& state) { gImGuiNanosecondsPerFrame = guibench::DearImGuiScreenFrames(state); }
BENCHMARK(DearImGuiFrame)->Unit(benchmark::kMicrosecond);

// A skin made in the benchmark has no engine object: an instance id makes
// its wrapper live, as a loaded skin's is.
bool LiveByInstanceID(const vx::ScriptWrapper& wrapper) { return wrapper.m_VexelRuntimeReferenceData.instanceID > 0; }

void SetOffset(VE::RectOffset& offset, int32_t left, int32_t right, int32_t top, int32_t bottom)
{
    offset.set_left(left);
    offset.set_right(right);
    offset.set_top(top);
    offset.set_bottom(bottom);
}

// The screen as a GUI client of the manager, run as a behaviour's OnGUI is.
struct NativeScreen
{
    Font* font = nullptr;
    vx::Ref<VE::GUISkin> skin;
    ObjectGUIState objectState;
    std::vector<vx::String> labels, buttons;
    int clicks = 0;
    int layoutEvents = 0;
    int repaintEvents = 0;

    NativeScreen()
    {
        vexel::bench::StartObjectModel();
        RegisterAllStrippedInternalCalls();
        vx::SetWrapperLivenessTest(&LiveByInstanceID);
        SetFontDirs({"/usr/share/fonts/truetype/liberation"});
        Font::s_FrameCount = 1;
        font = vexel::bench::MakeDynamicFont("/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf");

        InitScreenManager();
        GetScreenManagerPtr()->SetupScreenManagerEditor(960.0f, 640.0f);
        InitGUIManager();
        VE::InstallGUINativeHooks();
        GUIStyle::SetDefaultFont(font);

        skin = vx::New<VE::GUISkin>();
        skin->m_VexelRuntimeReferenceData.instanceID = 1;
        skin->BuildStyleCache();
        // The two styles carry the face (a skin's font would reach them as
        // the default; the benchmark links no script class for fonts).
        for (const vx::Ref<VE::GUIStyle>* style : {&skin->label(), &skin->button()})
            GetNativeStyleOfScriptStyle(ScriptingObjectPtr(style->Get()))->m_Font = PPtr<Font>(font);
        // Spacing as a game's skin has it.
        SetOffset(*skin->label()->padding(), 3, 3, 3, 3);
        SetOffset(*skin->label()->margin(), 4, 4, 4, 4);
        SetOffset(*skin->button()->padding(), 6, 6, 3, 3);
        SetOffset(*skin->button()->margin(), 4, 4, 3, 3);
        skin->label()->set_stretchWidth(false);
        skin->button()->set_stretchWidth(false);
        for (int i = 0; i < kRows; ++i)
        {
            labels.push_back(vx::String("Label " + std::to_string(i)));
            buttons.push_back(vx::String("Button " + std::to_string(i)));
        }
        GUIManager::GUIObjectWrapper client;
        client.object = this;
        client.doGUI = &DoGUI;
        client.getObjectGUIState = [](void* object) -> ObjectGUIState& {
            return static_cast<NativeScreen*>(object)->objectState;
        };
        GetGUIManager().AddGUIScript(client);
    }

    void OnGUI()
    {
        VE::GUI::set_skin(skin);
        for (int i = 0; i < kRows; ++i)
        {
            VE::GUILayout::BeginHorizontal(nullptr);
            VE::GUILayout::Label(labels[size_t(i)], nullptr);
            clicks += VE::GUILayout::Button(buttons[size_t(i)], nullptr) ? 1 : 0;
            VE::GUILayout::EndHorizontal();
        }
    }

    // What a behaviour's DoGUI does around its OnGUI.
    static bool DoGUI(void* object, int layoutType, int skinMode)
    {
        NativeScreen& screen = *static_cast<NativeScreen*>(object);
        GUIState& state = GetGUIState();
        const int type = state.GetCurrentEvent().type;
        screen.layoutEvents += type == InputEvent::kLayout ? 1 : 0;
        screen.repaintEvents += type == InputEvent::kRepaint ? 1 : 0;
        state.GetClipState().BeginOnGUI(state.GetCurrentEvent());
        state.BeginOnGUI(screen.objectState);
        VE::GUIUtility::BeginGUI(skinMode, 1, layoutType);
        screen.OnGUI();
        VE::GUIUtility::EndGUI(layoutType);
        state.EndOnGUI();
        state.GetClipState().EndOnGUI(state.GetCurrentEvent());
        return state.GetCurrentEvent().type == InputEvent::kUsed;
    }

    // The placed screen: 50 rows under each other, each a label left of its
    // button, both as wide as their text in the font with padding, and one
    // cached text mesh per text (the repaint finds what the layout made).
    std::string Check()
    {
        if (clicks != 0)
            return "the screen saw a click";
        const vx::Ref<VE::GUILayoutGroup> root = VE::GUILayoutUtility::current()->topLevel;
        if (root.IsNull() || root->entries.size() != size_t(kRows))
            return "the layout has no row per label and button";
        float lastY = -1.0f;
        for (const vx::Ref<VE::GUILayoutEntry>& entry : root->entries)
        {
            auto* row = vx::CastSelf<VE::GUILayoutGroup>(entry.Get());
            if (row == nullptr || row->entries.size() != 2)
                return "a row is not a label and a button";
            const VE::Rect label = row->entries[0]->rect;
            const VE::Rect button = row->entries[1]->rect;
            // "Label 10" in a 16-pixel face is wider than its padding alone.
            if (!(label.width() > 30.0f && button.width() > label.width() && button.x() > label.xMax()))
                return "a row's controls are not measured in the font";
            if (!(row->rect.y() > lastY))
                return "the rows are not placed under each other";
            lastY = row->rect.y();
        }
        if (TextMeshGenerator2::GetCacheSize() != size_t(2 * kRows))
            return "the text mesh cache does not hold one mesh per text (" +
                   std::to_string(TextMeshGenerator2::GetCacheSize()) + ")";
        return std::string();
    }
};

NativeScreen& GetScreen()
{
    static NativeScreen screen;
    return screen;
}

void NativeLayoutFrame(benchmark::State& state)
{
    NativeScreen& screen = GetScreen();
    screen.layoutEvents = screen.repaintEvents = 0;
    const double start = ThreadCPUNanoseconds();
    for (auto _ : state)
    {
        // The player's repaint step: a Layout event, then the Repaint.
        GetGUIManager().Repaint();
    }
    const double elapsed = ThreadCPUNanoseconds() - start;
    const std::string problem = screen.Check();
    if (!problem.empty())
        state.SkipWithError(problem.c_str());
    else if (screen.layoutEvents != int(state.iterations()) || screen.repaintEvents != int(state.iterations()))
        state.SkipWithError("a frame did not send one Layout and one Repaint event");
    if (gImGuiNanosecondsPerFrame > 0)
        state.counters["vs_dear_imgui"] = elapsed / double(state.iterations()) / gImGuiNanosecondsPerFrame;
}
BENCHMARK(NativeLayoutFrame)->Unit(benchmark::kMicrosecond);
}

int main(int argc, char** argv)
{
    return vexel::bench::RunBenchmarks(
        argc, argv,
        {{"GUI frame of 100 controls, native side and a real font / Dear ImGui", {"NativeLayoutFrame"},
          {"DearImGuiFrame"}, 2.0}},
        [] {
            // One frame of each side before timing: the reference must draw,
            // the screen must be placed and meshed.
            if (!guibench::DearImGuiScreenDraws())
            {
                std::fprintf(stderr, "the reference screen drew nothing or saw a click\n");
                return false;
            }
            NativeScreen& screen = GetScreen();
            GetGUIManager().Repaint();
            const std::string problem = screen.Check();
            if (!problem.empty())
                std::fprintf(stderr, "GUI screen: %s\n", problem.c_str());
            return problem.empty();
        });
}
