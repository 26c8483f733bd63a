// The reference screen in Dear ImGui (see DearImGuiScreen.h).
#include "DearImGuiScreen.h"

#include <imgui.h>

#include <ctime>
#include <string>
#include <vector>

namespace guibench
{
namespace
{
// A context with its font atlas built and the screen's texts made once.
class ReferenceScreen
{
public:
    explicit ReferenceScreen(const ReferenceLayout& layout) : m_Layout(layout), m_Context(ImGui::CreateContext())
    {
        ImGuiIO& io = ImGui::GetIO();
        io.DisplaySize = ImVec2(layout.width, layout.height);
        io.IniFilename = nullptr;
        if (layout.fontPath != nullptr)
        {
            m_Font = io.Fonts->AddFontFromFileTTF(layout.fontPath, layout.fontSize);
            ImGuiStyle& style = ImGui::GetStyle();
            style.WindowBorderSize = 0.0f;
            style.Colors[ImGuiCol_WindowBg].w = 0.0f;
        }
        unsigned char* pixels = nullptr;
        int width = 0, height = 0;
        io.Fonts->GetTexDataAsRGBA32(&pixels, &width, &height);
        for (int i = 0; i < layout.rows * layout.pairsPerRow; ++i)
        {
            m_Labels.push_back(LabelText(i));
            m_Buttons.push_back(ButtonText(i));
        }
    }
    ~ReferenceScreen() { ImGui::DestroyContext(m_Context); }
    ReferenceScreen(const ReferenceScreen&) = delete;
    ReferenceScreen& operator=(const ReferenceScreen&) = delete;

    bool HasFont() const { return m_Layout.fontPath == nullptr || m_Font != nullptr; }

    // One frame; the vertices its draw lists hold.
    int Frame(int& clicks)
    {
        ImGuiIO& io = ImGui::GetIO();
        io.DeltaTime = 1.0f / 60.0f;
        ImGui::NewFrame();
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::SetNextWindowSize(io.DisplaySize);
        ImGui::Begin("screen", nullptr, ImGuiWindowFlags_NoDecoration);
        size_t pair = 0;
        for (int row = 0; row < m_Layout.rows; ++row)
            for (int column = 0; column < m_Layout.pairsPerRow; ++column, ++pair)
            {
                if (column > 0)
                    ImGui::SameLine();
                ImGui::TextUnformatted(m_Labels[pair].c_str());
                ImGui::SameLine();
                clicks += ImGui::Button(m_Buttons[pair].c_str()) ? 1 : 0;
            }
        ImGui::End();
        ImGui::Render();
        return ImGui::GetDrawData()->TotalVtxCount;
    }

private:
    ReferenceLayout m_Layout;
    ImGuiContext* m_Context;
    ImFont* m_Font = nullptr;
    std::vector<std::string> m_Labels, m_Buttons;
};
}

std::string LabelText(int pair) { return "Label " + std::to_string(pair); }
std::string ButtonText(int pair) { return "Button " + std::to_string(pair); }

int InkedGlyphs(const std::string& text)
{
    int count = 0;
    for (char c : text)
        count += c != ' ' ? 1 : 0;
    return count;
}

double ThreadCPUNanoseconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e9 + double(now.tv_nsec);
}

bool DearImGuiScreenDraws(const ReferenceLayout& layout)
{
    ReferenceScreen screen(layout);
    int clicks = 0;
    return screen.HasFont() && screen.Frame(clicks) > 0 && clicks == 0;
}

int DearImGuiScreenVertices(const ReferenceLayout& layout)
{
    ReferenceScreen screen(layout);
    int clicks = 0;
    return screen.HasFont() ? screen.Frame(clicks) : 0;
}

double DearImGuiScreenFrames(benchmark::State& state, const ReferenceLayout& layout, bool manualTime)
{
    ReferenceScreen screen(layout);
    if (!screen.HasFont())
    {
        state.SkipWithError("the reference's font face cannot be read");
        return 0;
    }
    int clicks = 0;
    int vertices = 0;
    const double start = ThreadCPUNanoseconds();
    for (auto _ : state)
    {
        const double frameStart = ThreadCPUNanoseconds();
        vertices = screen.Frame(clicks);
        benchmark::DoNotOptimize(vertices);
        if (manualTime)
            state.SetIterationTime((ThreadCPUNanoseconds() - frameStart) * 1e-9);
    }
    const double perFrame = (ThreadCPUNanoseconds() - start) / double(state.iterations());
    if (vertices == 0 || clicks != 0)
        state.SkipWithError("the reference screen drew nothing or saw a click");
    state.counters["vertices"] = double(vertices);
    return perFrame;
}
}
