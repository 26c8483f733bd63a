// The reference screen in Dear ImGui (see DearImGuiScreen.h).
#include "DearImGuiScreen.h"

#include <GLES3/gl3.h>
#include <imgui.h>
#include <imgui_impl_opengl3.h>

#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

// The renderer's draws, counted: its source is built with its one draw
// entry renamed to this (see CMakeLists.txt), which passes each on.
namespace
{
// Lays out a grid of text-and-button pairs in Dear ImGui and reports the vertices, draw calls,
// clicks and thread CPU time of its frames. Each entry point makes a ReferenceScreen of its own,
// checks HasFont, starts the renderer if the frames are to reach GL, and then runs Frame or
// RenderedFrame. Dear ImGui's calls act on whichever context is current, so MakeCurrent must come
// before them. The draw count is a process-wide running total, and a frame's share is the
// difference across its rendering.
int gRendererDraws = 0;
}
extern "C" void guibench_CountedDrawElements(GLenum mode, GLsizei count, GLenum type, const void* indices)
{
    ++gRendererDraws;
    glDrawElements(mode, count, type, indices);
}

namespace guibench
{
namespace
{
// A context with its font atlas built and the screen's texts made once.
class ReferenceScreen
{
public:
    // The layout is copied, but its pointers still refer to the caller's data: buttonBackground is
    // read in every frame and must outlive the screen.
    explicit ReferenceScreen(const ReferenceLayout& layout) : m_Layout(layout), m_Context(ImGui::CreateContext())
    {
        // CreateContext leaves an already current context in place, so without this call the
        // settings below could land in another screen's context.
        MakeCurrent();
        ImGuiIO& io = ImGui::GetIO();
        io.DisplaySize = ImVec2(layout.width, layout.height);
        // Without a file name no window settings are loaded or saved, so one run cannot change the
        // next.
        io.IniFilename = nullptr;
        if (layout.fontPath != nullptr)
        {
            // The first font added is the default, so Frame need not select it. A null result is
            // kept for HasFont to report.
            m_Font = io.Fonts->AddFontFromFileTTF(layout.fontPath, layout.fontSize);
            ImGuiStyle& style = ImGui::GetStyle();
            // With no border and no background alpha the window itself adds no vertices, leaving
            // only glyphs and buttons to count.
            style.WindowBorderSize = 0.0f;
            style.Colors[ImGuiCol_WindowBg].w = 0.0f;
        }
        if (layout.buttonBackground != nullptr)
        {
            // Dear ImGui draws no frame of a colour without alpha: the
            // nine slices are the buttons' only backgrounds.
            ImGuiStyle& style = ImGui::GetStyle();
            for (ImGuiCol colour : {ImGuiCol_Button, ImGuiCol_ButtonHovered, ImGuiCol_ButtonActive})
                style.Colors[colour].w = 0.0f;
        }
        unsigned char* pixels = nullptr;
        int width = 0, height = 0;
        // Asking for the pixels builds the atlas, which a frame without a renderer needs; the
        // returned values are not used.
        io.Fonts->GetTexDataAsRGBA32(&pixels, &width, &height);
        // Pairs are numbered row by row, the order in which Frame walks them: 5 rows of 10 give 0
        // to 49. Making the strings here keeps their allocation out of timed frames, and the
        // differing button texts also give each button its own Dear ImGui id.
        for (int i = 0; i < layout.rows * layout.pairsPerRow; ++i)
        {
            m_Labels.push_back(LabelText(i));
            m_Buttons.push_back(ButtonText(i));
        }
    }
    ~ReferenceScreen()
    {
        if (m_Renderer)
        {
            // The shutdown finds its data through the current Dear ImGui context and deletes GL
            // objects, so the GL context it started on must still be current.
            MakeCurrent();
            ImGui_ImplOpenGL3_Shutdown();
        }
        ImGui::DestroyContext(m_Context);
    }
    // A copy would share m_Context and destroy it a second time.
    ReferenceScreen(const ReferenceScreen&) = delete;
    ReferenceScreen& operator=(const ReferenceScreen&) = delete;

    bool HasFont() const { return m_Layout.fontPath == nullptr || m_Font != nullptr; }

    // Dear ImGui's OpenGL ES 3 renderer started on the current GL context,
    // its shaders, buffers and font texture made (a first frame would make
    // them): empty, or what failed.
    std::string StartRenderer()
    {
        MakeCurrent();
        if (!ImGui_ImplOpenGL3_Init("#version 300 es"))
            return "Dear ImGui's OpenGL ES 3 renderer did not start";
        // Set before the device objects are made, so the destructor shuts the renderer down even
        // if that step fails.
        m_Renderer = true;
        if (!ImGui_ImplOpenGL3_CreateDeviceObjects())
            return "Dear ImGui's OpenGL ES 3 renderer could not make its shaders and buffers";
        if (glGetError() != GL_NO_ERROR)
            return "Dear ImGui's OpenGL ES 3 renderer left a GL error as it started";
        return std::string();
    }

    // One frame drawn by the renderer: its draw lists' vertices; draws
    // counts the renderer's draw calls.
    int RenderedFrame(int& clicks, int& draws)
    {
        ImGui_ImplOpenGL3_NewFrame();
        const int vertices = Frame(clicks);
        // The counter is never reset: if it goes from 7 to 9, this frame made 2 draws.
        const int before = gRendererDraws;
        ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
        draws = gRendererDraws - before;
        return vertices;
    }

    // One frame; the vertices its draw lists hold.
    int Frame(int& clicks)
    {
        ImGuiIO& io = ImGui::GetIO();
        // A fixed step stands in for a clock, so frames do not depend on how fast they run.
        io.DeltaTime = 1.0f / 60.0f;
        ImGui::NewFrame();
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::SetNextWindowSize(io.DisplaySize);
        ImGui::Begin("screen", nullptr, ImGuiWindowFlags_NoDecoration);
        const NineSlicedBackground* background = m_Layout.buttonBackground;
        ImDrawList* drawList = ImGui::GetWindowDrawList();
        if (background != nullptr)
        {
            // The button's rectangle is known only after the button is submitted, so its
            // background is added later than its text. The merge joins the channels in index
            // order, which puts channel 0 underneath; it must happen before the window ends.
            drawList->ChannelsSplit(2);
            drawList->ChannelsSetCurrent(kTextChannel);
        }
        size_t pair = 0;
        for (int row = 0; row < m_Layout.rows; ++row)
            for (int column = 0; column < m_Layout.pairsPerRow; ++column, ++pair)
            {
                // The first column skips this call, which is what starts a new line for each row.
                if (column > 0)
                    ImGui::SameLine();
                ImGui::TextUnformatted(m_Labels[pair].c_str());
                ImGui::SameLine();
                clicks += ImGui::Button(m_Buttons[pair].c_str()) ? 1 : 0;
                if (background != nullptr)
                {
                    drawList->ChannelsSetCurrent(kBackgroundChannel);
                    AddNineSlices(*drawList, *background, ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
                    drawList->ChannelsSetCurrent(kTextChannel);
                }
            }
        if (background != nullptr)
            drawList->ChannelsMerge();
        ImGui::End();
        ImGui::Render();
        // Valid only after Render; RenderedFrame hands the same draw data to the renderer.
        return ImGui::GetDrawData()->TotalVtxCount;
    }

    // The screen's context made current (a benchmark may hold two).
    void MakeCurrent() { ImGui::SetCurrentContext(m_Context); }

private:
    static constexpr int kBackgroundChannel = 0;
    static constexpr int kTextChannel = 1;

    // The nine quads of the background over the rectangle: the corners at
    // the texture's size, the edges and the middle stretched between them.
    // The texture's rows lie bottom first, as the engine uploads them.
    static void AddNineSlices(ImDrawList& list, const NineSlicedBackground& background, ImVec2 min, ImVec2 max)
    {
        // For x from 100 to 180 with borders of 6 the cuts are 100, 106, 174 and 180. A rectangle
        // narrower than both borders together would make the cuts cross.
        const float xs[4] = {min.x, min.x + background.left, max.x - background.right, max.x};
        const float ys[4] = {min.y, min.y + background.top, max.y - background.bottom, max.y};
        const float us[4] = {0.0f, background.left / background.width, 1.0f - background.right / background.width,
                             1.0f};
        // v runs from 1 at the top to 0 at the bottom: height 16 with borders of 4 gives 1, 0.75,
        // 0.25 and 0.
        const float vs[4] = {1.0f, 1.0f - background.top / background.height, background.bottom / background.height,
                             0.0f};
        const ImTextureID texture = reinterpret_cast<ImTextureID>(static_cast<intptr_t>(background.textureName));
        // Each image is one quad of four vertices, so a button's background adds 36.
        for (int row = 0; row < 3; ++row)
            for (int column = 0; column < 3; ++column)
                list.AddImage(texture, ImVec2(xs[column], ys[row]), ImVec2(xs[column + 1], ys[row + 1]),
                              ImVec2(us[column], vs[row]), ImVec2(us[column + 1], vs[row + 1]));
    }

    ReferenceLayout m_Layout;
    ImGuiContext* m_Context;
    ImFont* m_Font = nullptr;
    bool m_Renderer = false;
    std::vector<std::string> m_Labels, m_Buttons;
};
}

std::string LabelText(int pair) { return "Label " + std::to_string(pair); }
std::string ButtonText(int pair) { return "Button " + std::to_string(pair); }

int InkedGlyphs(const std::string& text)
{
    int count = 0;
    // "Label 12" counts 7.
    for (char c : text)
        count += c != ' ' ? 1 : 0;
    return count;
}

double ThreadCPUNanoseconds()
{
    // This clock advances only while the thread runs, so waiting adds nothing; only differences
    // between two readings mean anything.
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e9 + double(now.tv_nsec);
}

bool DearImGuiScreenDraws(const ReferenceLayout& layout)
{
    ReferenceScreen screen(layout);
    int clicks = 0;
    // The order matters: no frame runs without the font, and clicks is read after Frame has added
    // to it.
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
        // The state expects seconds, hence the factor from nanoseconds.
        if (manualTime)
            state.SetIterationTime((ThreadCPUNanoseconds() - frameStart) * 1e-9);
    }
    // Unlike the manual times, this average also includes the loop's own work between frames.
    const double perFrame = (ThreadCPUNanoseconds() - start) / double(state.iterations());
    // clicks adds up over all frames, while vertices holds the last frame's count.
    if (vertices == 0 || clicks != 0)
        state.SkipWithError("the reference screen drew nothing or saw a click");
    state.counters["vertices"] = double(vertices);
    return perFrame;
}

RenderedFrame DearImGuiRenderedFrame(const ReferenceLayout& layout)
{
    RenderedFrame frame;
    ReferenceScreen screen(layout);
    if (!screen.HasFont())
    {
        frame.failure = "the reference's font face cannot be read";
        return frame;
    }
    // On failure the counts keep their zeros and the text says why.
    frame.failure = screen.StartRenderer();
    if (!frame.failure.empty())
        return frame;
    frame.vertices = screen.RenderedFrame(frame.clicks, frame.draws);
    frame.glError = glGetError();
    return frame;
}

void DearImGuiRenderedFrames(benchmark::State& state, const ReferenceLayout& layout,
                             const std::function<void()>& prepare, const std::function<void()>& drain)
{
    ReferenceScreen screen(layout);
    if (!screen.HasFont())
    {
        state.SkipWithError("the reference's font face cannot be read");
        return;
    }
    if (const std::string failure = screen.StartRenderer(); !failure.empty())
    {
        state.SkipWithError(failure.c_str());
        return;
    }
    int clicks = 0, vertices = 0, draws = 0;
    int64_t allDraws = 0;
    for (auto _ : state)
    {
        prepare();
        // prepare is the caller's code and may leave another Dear ImGui context current.
        screen.MakeCurrent();
        const double start = ThreadCPUNanoseconds();
        vertices = screen.RenderedFrame(clicks, draws);
        // Taken before drain, so the wait for the driver stays out of the frame's time.
        state.SetIterationTime((ThreadCPUNanoseconds() - start) * 1e-9);
        allDraws += draws;
        drain();
    }
    if (vertices == 0 || draws == 0 || clicks != 0)
        state.SkipWithError("the reference screen drew nothing or saw a click");
    else if (glGetError() != GL_NO_ERROR)
        state.SkipWithError("the reference's frames left a GL error");
    state.counters["vertices"] = double(vertices);
    // An average over the run, whereas the vertices are those of the last frame.
    state.counters["draws"] = double(allDraws) / double(state.iterations());
}
}
