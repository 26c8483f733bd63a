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
    ReferenceScreen() : m_Context(ImGui::CreateContext())
    {
        ImGuiIO& io = ImGui::GetIO();
        io.DisplaySize = ImVec2(960.0f, 640.0f);
        io.IniFilename = nullptr;
        unsigned char* pixels = nullptr;
        int width = 0, height = 0;
        io.Fonts->GetTexDataAsRGBA32(&pixels, &width, &height);
        for (int i = 0; i < kRows; ++i)
        {
            m_Labels.push_back("Label " + std::to_string(i));
            m_Buttons.push_back("Button " + std::to_string(i));
        }
    }
    ~ReferenceScreen() { ImGui::DestroyContext(m_Context); }
    ReferenceScreen(const ReferenceScreen&) = delete;
    ReferenceScreen& operator=(const ReferenceScreen&) = delete;

    // One frame; the vertices its draw lists hold.
    int Frame(int& clicks)
    {
        ImGuiIO& io = ImGui::GetIO();
        io.DeltaTime = 1.0f / 60.0f;
        ImGui::NewFrame();
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::SetNextWindowSize(io.DisplaySize);
        ImGui::Begin("screen", nullptr, ImGuiWindowFlags_NoDecoration);
        for (int i = 0; i < kRows; ++i)
        {
            ImGui::TextUnformatted(m_Labels[size_t(i)].c_str());
            ImGui::SameLine();
            clicks += ImGui::Button(m_Buttons[size_t(i)].c_str()) ? 1 : 0;
        }
        ImGui::End();
        ImGui::Render();
        return ImGui::GetDrawData()->TotalVtxCount;
    }

private:
    ImGuiContext* m_Context;
    std::vector<std::string> m_Labels, m_Buttons;
};
}

double ThreadCPUNanoseconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e9 + double(now.tv_nsec);
}

bool DearImGuiScreenDraws()
{
    ReferenceScreen screen;
    int clicks = 0;
    return screen.Frame(clicks) > 0 && clicks == 0;
}

double DearImGuiScreenFrames(benchmark::State& state)
{
    ReferenceScreen screen;
    int clicks = 0;
    int vertices = 0;
    const double start = ThreadCPUNanoseconds();
    for (auto _ : state)
    {
        vertices = screen.Frame(clicks);
        benchmark::DoNotOptimize(vertices);
    }
    const double perFrame = (ThreadCPUNanoseconds() - start) / double(state.iterations());
    if (vertices == 0 || clicks != 0)
        state.SkipWithError("the reference screen drew nothing or saw a click");
    return perFrame;
}
}
