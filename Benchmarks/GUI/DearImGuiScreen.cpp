// The reference screen in Dear ImGui (see DearImGuiScreen.h).
#include "DearImGuiScreen.h"

#include <imgui.h>

#include <ctime>
#include <string>
#include <vector>

namespace guibench
{
double ThreadCPUNanoseconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e9 + double(now.tv_nsec);
}

double DearImGuiScreenFrames(benchmark::State& state)
{
    ImGuiContext* context = ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.DisplaySize = ImVec2(960.0f, 640.0f);
    io.IniFilename = nullptr;
    unsigned char* pixels = nullptr;
    int width = 0, height = 0;
    io.Fonts->GetTexDataAsRGBA32(&pixels, &width, &height);
    std::vector<std::string> labels, buttons;
    for (int i = 0; i < kRows; ++i)
    {
        labels.push_back("Label " + std::to_string(i));
        buttons.push_back("Button " + std::to_string(i));
    }
    int clicks = 0;
    int vertices = 0;
    const double start = ThreadCPUNanoseconds();
    for (auto _ : state)
    {
        io.DeltaTime = 1.0f / 60.0f;
        ImGui::NewFrame();
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::SetNextWindowSize(io.DisplaySize);
        ImGui::Begin("screen", nullptr, ImGuiWindowFlags_NoDecoration);
        for (int i = 0; i < kRows; ++i)
        {
            ImGui::TextUnformatted(labels[size_t(i)].c_str());
            ImGui::SameLine();
            clicks += ImGui::Button(buttons[size_t(i)].c_str()) ? 1 : 0;
        }
        ImGui::End();
        ImGui::Render();
        vertices = ImGui::GetDrawData()->TotalVtxCount;
        benchmark::DoNotOptimize(vertices);
    }
    const double perFrame = (ThreadCPUNanoseconds() - start) / double(state.iterations());
    if (vertices == 0 || clicks != 0)
        state.SkipWithError("the reference screen drew nothing or saw a click");
    ImGui::DestroyContext(context);
    return perFrame;
}
}
