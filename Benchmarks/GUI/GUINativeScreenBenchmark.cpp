// CPU cost of one GUI frame as the player runs it, against Dear ImGui
// building the same screen, at 100 and at 1,000 controls (rows of
// label-and-button pairs, every control on screen): the GUI manager's
// repaint (the Layout event, then the Repaint event, through a GUI
// client's OnGUI) with the script GUI classes over their real native
// bodies, the built-in skin as the data builder makes it (buttons with
// nine-sliced backgrounds), the built-in font (a dynamic font over an
// installed face with its atlas texture). Dear ImGui uses the same face at
// the same size and draws each button's background as the same nine
// quads of the skin's own texture, under the texts. The time of each side
// is the CPU time of its thread over the frame (the driver's own threads,
// which rasterise, do not count; the device's and the driver's work on
// the calling thread does). Two pairs of sides:
//   drawn through Mesa: the engine on the real OpenGL ES 3 device on a
//     headless context, drawing into a render texture; Dear ImGui drawn by
//     its own OpenGL ES 3 renderer on the same context into the same
//     target. Both count their draw calls per frame.
//   writing the same quads: the engine on a device that draws nothing but
//     still writes every vertex the GUI hands it into one frame buffer;
//     Dear ImGui writing its draw lists without a renderer. This leaves
//     the driver out: the GUI's own CPU cost.
// Before timing both sides draw one frame of each kind, checked: the
// engine's draws hold exactly one quad per inked glyph and nine per
// button, and so do Dear ImGui's vertices, the glyphs counted from the
// texts; on Mesa both frames must leave no GL error and light the screen.
// Every frame, checked or timed, must log nothing (the built-in skin each
// frame asks for is found, as in the player). The program prints each
// size's ratios and the growth from 100 to 1,000 controls of each side.
// The repetitions of all the benchmarks (nine of each) run interleaved, so
// that both sides of a ratio see the same load on a shared machine.
#include <benchmark/benchmark.h>

#include "Benchmarks/Support/MedianRatio.h"
#include "Benchmarks/Support/SteadyRepetitions.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "DearImGuiScreen.h"

#include "Runtime/Fonts/Font.h"
#include "Runtime/Fonts/TextMeshGenerator2.h"
#include "Runtime/GfxDevice/GfxDeviceStats.h"
#include "Runtime/GfxDevice/TextureIdMap.h"
#include "Runtime/GfxDevice/opengles/GLESRecorder.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/Shaders/VBO.h"
#include "Runtime/IMGUI/GUIManager.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/Input/TimeManager.h"
#include "ScriptAPI/VexelEngine/GUI.h"
#include "ScriptAPI/VexelEngine/GUILayout.h"
#include "ScriptAPI/VexelEngine/GUILayoutUtility.h"
#include "ScriptAPI/VexelEngine/GUISkin.h"
#include "Tests/Runtime/IMGUI/GLES/GUIScreenFixture.h"
#include "Tests/Runtime/Shaders/RecordingGfxDevice.h"
#include "Tools/DataBuilder/FontAssets.h"

namespace
{
namespace VE = VexelEngine;
using guibench::ThreadCPUNanoseconds;

constexpr int kWidth = 1920;
constexpr int kHeight = 1400;
constexpr float kFontSize = 16.0f;

// 100 controls: 5 rows of 10 pairs; 1,000: 50 rows of 10 pairs.
constexpr int kPairsPerRow = 10;
int RowsFor(int controls) { return controls / (2 * kPairsPerRow); }

// The skin's button background as Dear ImGui draws it (see
// ButtonBackground).
guibench::NineSlicedBackground gButtonBackground;

guibench::ReferenceLayout Layout(int controls)
{
    guibench::ReferenceLayout layout;
    layout.rows = RowsFor(controls);
    layout.pairsPerRow = kPairsPerRow;
    layout.width = float(kWidth);
    layout.height = float(kHeight);
    layout.fontPath = kBuiltinFontFace;
    layout.fontSize = kFontSize;
    layout.buttonBackground = &gButtonBackground;
    return layout;
}

// The quads one frame of the screen must draw: one per inked glyph, and
// nine per button (its nine-sliced background).
int ExpectedQuads(int controls)
{
    int quads = 0;
    for (int pair = 0; pair < controls / 2; ++pair)
        quads += guibench::InkedGlyphs(guibench::LabelText(pair)) + guibench::InkedGlyphs(guibench::ButtonText(pair)) + 9;
    return quads;
}

// A device that draws nothing and keeps no record of state calls, but
// writes every vertex and index of each dynamic chunk into one frame
// buffer and counts what is drawn. Installed for its lifetime.
class WritingGfxDevice : public RecordingGfxDevice
{
public:
    // Its matrices start as identities, as a real device's do.
    WritingGfxDevice()
    {
        m_Writer.frame.resize((size_t(64) << 20) + 64);
        SetWorldMatrix(Matrix4x4f::identity.GetPtr());
        SetViewMatrix(Matrix4x4f::identity.GetPtr());
        SetProjectionMatrix(Matrix4x4f::identity);
    }

    void SetBlendState(const DeviceBlendState* state, float alphaRef) override
    {
        currentBlend = state;
        currentAlphaRef = alphaRef;
    }
    void SetDepthState(const DeviceDepthState* state) override { currentDepth = state; }
    void SetRasterState(const DeviceRasterState* state) override { currentRaster = state; }
    void SetStencilState(const DeviceStencilState* state, int stencilRef) override
    {
        currentStencil = state;
        currentStencilRef = stencilRef;
    }
    void SetColor(const float* color) override { std::memcpy(currentColor, color, sizeof(currentColor)); }
    void SetFFLighting(bool on, bool, ColorMaterialMode) override { lighting = on; }
    void SetMaterial(const float*, const float* diffuse, const float*, const float*, float) override
    {
        std::memcpy(materialDiffuse, diffuse, sizeof(materialDiffuse));
    }
    void EnableFog(const GfxFogParams& params) override { m_FogParams = params; }
    void DisableFog() override { m_FogParams.mode = kFogDisabled; }
    void SetTextureCombiners(TextureCombinersHandle, const Facetry::PropertySheet*) override {}
    void SetShadersThreadable(const ChannelAssigns* channels, GpuProgram* programs[kShaderTypeCount],
                              const GpuProgramParameters* params[kShaderTypeCount],
                              const uint8_t* const[kShaderTypeCount]) override
    {
        lastProgramChannels = channels;
        for (int i = 0; i < kShaderTypeCount; ++i)
        {
            lastPrograms[i] = programs[i];
            lastParams[i] = params[i];
        }
    }
    DynamicVBO& GetDynamicVBO() override { return m_Writer; }

    // Starts a frame's buffer and counts.
    void StartFrame() { m_Writer.used = m_Writer.vertices = m_Writer.triangles = m_Writer.draws = 0; }
    int Vertices() const { return m_Writer.vertices; }
    int Triangles() const { return m_Writer.triangles; }
    bool Overflowed() const { return m_Writer.overflowed; }

private:
    class Writer : public DynamicVBO
    {
    public:
        bool GetChunk(uint32_t channelMask, uint32_t maxVertices, uint32_t maxIndices, RenderMode, void** outVertices,
                      void** outIndices) override
        {
            stride = 0;
            for (int channel = 0; channel < kShaderChannelCount; ++channel)
                if (channelMask & (1u << channel))
                    stride += size_t(VBO::GetDefaultChannelByteSize(channel));
            // The vertices and the indices each start on a line of 64
            // bytes, as in a buffer of their own that the GL ES 3 device
            // maps: packed behind the last chunk's indices, the vertices
            // started on any even byte, and the GUI's vector stores of
            // them straddled lines no device's memory makes them straddle.
            const size_t start = RoundUp64(used), indexStart = RoundUp64(start + stride * maxVertices);
            const size_t bytes = indexStart - start + sizeof(uint16_t) * maxIndices;
            if (start + bytes > frame.size() - 64)
            {
                overflowed = true;
                return false;
            }
            uint8_t* const base = AlignedBase();
            *outVertices = base + start;
            *outIndices = maxIndices != 0 ? base + indexStart : nullptr;
            chunkStart = start;
            chunkVertices = maxVertices;
            return true;
        }
        void ReleaseChunk(uint32_t actualVertices, uint32_t actualIndices) override
        {
            used = RoundUp64(chunkStart + stride * chunkVertices) + sizeof(uint16_t) * actualIndices;
            vertices += int(actualVertices);
            lastIndices = int(actualIndices);
        }
        void DrawChunk(const ChannelAssigns&) override
        {
            triangles += lastIndices / 3;
            ++draws;
        }

        static size_t RoundUp64(size_t bytes) { return (bytes + 63) & ~size_t(63); }
        // The frame's first byte on a line of 64 (the vector has a line
        // more than the frame's room).
        uint8_t* AlignedBase()
        {
            const uintptr_t address = reinterpret_cast<uintptr_t>(frame.data());
            return frame.data() + (RoundUp64(address) - address);
        }

        std::vector<uint8_t> frame;
        size_t used = 0, chunkStart = 0, stride = 0;
        uint32_t chunkVertices = 0;
        int vertices = 0, triangles = 0, draws = 0, lastIndices = 0;
        bool overflowed = false;
    };
    Writer m_Writer;
};

// The GUI screen fixture of the GUI tests, run by hand: the device, the
// object model with script components, the GUI shaders, the built-in font
// and skin, and the render texture the GUI draws on.
class ScreenHost : public GUIScreenTest
{
public:
    void TestBody() override {}
    bool Start()
    {
        SetUp();
        if (::testing::Test::HasFailure())
            return false;
        StartScreen(kWidth, kHeight);
        return !::testing::Test::HasFailure();
    }
    void Stop() { TearDown(); }
    GfxDevice& GetDevice() { return Device(); }
    RenderTexture* Screen() { return screen; }
    ScreenImage Read() { return ReadScreen(); }
    // What was logged since the last call (errors, warnings): empty, or
    // the count and the first message. A frame that logs is not the
    // player's frame (the log's work, a stack trace each, counts in it).
    std::string TakeLogged()
    {
        std::string logged;
        if (!host->log.lines.empty())
            logged = std::to_string(host->log.lines.size()) + " messages logged, the first: " + host->log.lines[0].text;
        host->log.lines.clear();
        return logged;
    }
};

// The screen as a GUI client of the manager, run as a behaviour's OnGUI is.
struct NativeScreen
{
    vx::Ref<VE::GUISkin> skin;
    ObjectGUIState objectState;
    std::vector<vx::String> labels, buttons;
    int rows = 0;
    int clicks = 0;
    int layoutEvents = 0;
    int repaintEvents = 0;

    void Install(int controls)
    {
        rows = RowsFor(controls);
        skin = ScreenSkin();
        labels.clear();
        buttons.clear();
        for (int i = 0; i < controls / 2; ++i)
        {
            labels.push_back(vx::String(guibench::LabelText(i)));
            buttons.push_back(vx::String(guibench::ButtonText(i)));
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
        size_t pair = 0;
        for (int row = 0; row < rows; ++row)
        {
            VE::GUILayout::BeginHorizontal(nullptr);
            for (int column = 0; column < kPairsPerRow; ++column, ++pair)
            {
                VE::GUILayout::Label(labels[pair], nullptr);
                clicks += VE::GUILayout::Button(buttons[pair], nullptr) ? 1 : 0;
            }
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
};

// One process-wide host: the fixture starts the object model once.
struct Bench
{
    ScreenHost host;
    NativeScreen screen;
    bool started = false;
    int controls = 0;
};

Bench& GetBench()
{
    static Bench* bench = new Bench;
    return *bench;
}

// What the player's loop does at the start of every frame that is not
// the GUI's: the clock's frame count (which the text mesh cache ages its
// entries by: without it no entry ever ages, and texts of a screen shown
// before stay in the cache) and the fonts' frame count.
void NextFrame()
{
    GetTimeManager().Update();
    ++Font::s_FrameCount;
}

// The screen of the given size installed (the only GUI client).
bool UseSize(int controls)
{
    Bench& bench = GetBench();
    if (!bench.started)
    {
        if (!bench.host.Start())
            return false;
        bench.started = true;
        // The screens are shown as a player shows a screen after its first
        // frames, whatever ran before: a text entry made in the first five
        // frames outlives its frame even when it is not asked for again,
        // one made later goes at the frame's end unless it is.
        for (int frame = 0; frame < 6; ++frame)
            NextFrame();
    }
    if (bench.controls != controls)
    {
        if (bench.controls != 0)
            GetGUIManager().RemoveGUIScript(&bench.screen);
        bench.screen.Install(controls);
        bench.controls = controls;
    }
    return true;
}

// What the player does around the GUI's repaint that is not the GUI's:
// the target bound and cleared.
void PrepareTarget()
{
    Bench& bench = GetBench();
    RenderTexture::SetActive(bench.host.Screen());
    const float clear[4] = {float(GUIScreenTest::kClear[0]) / 255.0f, float(GUIScreenTest::kClear[1]) / 255.0f,
                            float(GUIScreenTest::kClear[2]) / 255.0f, 1.0f};
    bench.host.GetDevice().Clear(kGfxClearAll, clear, 1.0f, 0);
}

// The GUI's part of a player frame: the repaint and the text mesh cache's
// upkeep.
void GUIFrame()
{
    GetGUIManager().Repaint();
    TextMeshGenerator2::GarbageCollect();
}

// The device's draw calls so far (the frame's are the difference).
int DeviceDraws() { return GetGfxDevice().GetFrameStats().GetDrawStats().calls; }

// The skin's button background made into Dear ImGui's nine slices: its
// normal look's texture (uploaded by the engine's first frame), that
// texture's size and the style's border. Empty, or what is missing.
std::string FindButtonBackground()
{
    const ::GUIStyle* style = reinterpret_cast<const ::GUIStyle*>(GetBench().screen.skin->button()->Ptr());
    Texture2D* texture = style != nullptr ? static_cast<Texture2D*>(style->m_Normal.m_Background) : nullptr;
    if (texture == nullptr)
        return "the skin's button has no background";
    const intptr_t name = TextureIdMap::QueryNativeTexture(texture->GetTextureID());
    if (name == 0)
        return "the skin's button background is not on the device";
    const RectOffset& border = style->m_Border;
    if (border.m_Left + border.m_Right <= 0 || border.m_Top + border.m_Bottom <= 0)
        return "the skin's button background is not nine-sliced";
    gButtonBackground.textureName = unsigned(name);
    gButtonBackground.width = float(texture->GetDataWidth());
    gButtonBackground.height = float(texture->GetDataHeight());
    gButtonBackground.left = float(border.m_Left);
    gButtonBackground.right = float(border.m_Right);
    gButtonBackground.top = float(border.m_Top);
    gButtonBackground.bottom = float(border.m_Bottom);
    return std::string();
}

// The screen's lit pixels: a frame that draws must light at least this
// many per control (a button's background alone lights hundreds).
constexpr int kLitPerControl = 50;

// One checked frame of both sides on Mesa and of Dear ImGui writing its
// draw lists: empty, or what is wrong. engineDraws: the engine's draw
// calls.
std::string CheckFrame(int controls, int* engineDraws = nullptr)
{
    if (!UseSize(controls))
        return "the GUI screen set-up failed";
    NativeScreen& screen = GetBench().screen;
    PrepareTarget();
    screen.layoutEvents = screen.repaintEvents = 0;
    int triangles = 0, draws = 0, deviceDraws = 0;
    {
        NextFrame();
        GLESRecorder recorder;
        const int before = DeviceDraws();
        GUIFrame();
        deviceDraws = DeviceDraws() - before;
        for (const GLESCall& call : recorder.Calls("glDrawElements"))
            if (call.Int(0) == GL_TRIANGLES)
                triangles += int(call.Int(1)) / 3;
        draws = recorder.Count("glDrawElements") + recorder.Count("glDrawArrays") +
                recorder.Count("glDrawElementsInstanced") + recorder.Count("glDrawArraysInstanced") +
                recorder.Count("glDrawRangeElements");
    }
    gGL.glFinish();
    if (const GLenum error = gGL.glGetError(); error != GL_NO_ERROR)
        return "the engine's frame left GL error " + std::to_string(error);
    if (const std::string logged = GetBench().host.TakeLogged(); !logged.empty())
        return "the frame logged: " + logged;
    if (screen.clicks != 0)
        return "the screen saw a click";
    if (screen.layoutEvents != 1 || screen.repaintEvents != 1)
        return "a frame did not send one Layout and one Repaint event";
    const int expected = ExpectedQuads(controls);
    if (triangles != 2 * expected)
        return "the engine drew " + std::to_string(triangles) + " triangles where its " + std::to_string(controls) +
               " controls make " + std::to_string(2 * expected);
    if (draws != deviceDraws)
        return "the engine made " + std::to_string(draws) + " GL draw calls where the device counted " +
               std::to_string(deviceDraws);
    const int engineLit = GetBench().host.Read().CountLit(0, 0, kWidth, kHeight);
    if (engineLit < kLitPerControl * controls)
        return "the engine's frame lit " + std::to_string(engineLit) + " pixels";
    if (engineDraws != nullptr)
        *engineDraws = draws;

    if (const std::string missing = FindButtonBackground(); !missing.empty())
        return missing;
    const int vertices = guibench::DearImGuiScreenVertices(Layout(controls));
    if (vertices != 4 * expected)
        return "Dear ImGui wrote " + std::to_string(vertices) + " vertices where its " + std::to_string(controls) +
               " controls make " + std::to_string(4 * expected);
    PrepareTarget();
    const guibench::RenderedFrame rendered = guibench::DearImGuiRenderedFrame(Layout(controls));
    gGL.glFinish();
    if (!rendered.failure.empty())
        return rendered.failure;
    if (rendered.glError != GL_NO_ERROR)
        return "Dear ImGui's frame left GL error " + std::to_string(rendered.glError);
    if (rendered.vertices != 4 * expected || rendered.draws == 0 || rendered.clicks != 0)
        return "Dear ImGui's renderer drew " + std::to_string(rendered.vertices) + " vertices in " +
               std::to_string(rendered.draws) + " draws where its " + std::to_string(controls) + " controls make " +
               std::to_string(4 * expected) + ", or saw a click";
    const int referenceLit = GetBench().host.Read().CountLit(0, 0, kWidth, kHeight);
    if (referenceLit < kLitPerControl * controls)
        return "Dear ImGui's frame lit " + std::to_string(referenceLit) + " pixels";
    if (const GLenum error = gGL.glGetError(); error != GL_NO_ERROR)
        return "reading Dear ImGui's frame left GL error " + std::to_string(error);
    // Said once a size: every benchmark's repetition checks its frame.
    static bool reported[2] = {false, false};
    if (!std::exchange(reported[controls == 100 ? 0 : 1], true))
        std::printf("checked, %d controls: the engine %d quads in %d draws, %d pixels lit; Dear ImGui %d quads in %d "
                "draws, %d pixels lit\n",
                controls, expected, draws, engineLit, rendered.vertices / 4, rendered.draws, referenceLit);
    return std::string();
}

// One checked frame on the writing device: empty, or what is wrong.
std::string CheckWritingFrame(int controls, WritingGfxDevice& device)
{
    NativeScreen& screen = GetBench().screen;
    screen.layoutEvents = screen.repaintEvents = 0;
    NextFrame();
    device.StartFrame();
    GUIFrame();
    if (const std::string logged = GetBench().host.TakeLogged(); !logged.empty())
        return "the frame on the writing device logged: " + logged;
    if (screen.clicks != 0 || screen.layoutEvents != 1 || screen.repaintEvents != 1)
        return "a frame on the writing device did not send one Layout and one Repaint event, or saw a click";
    const int expected = ExpectedQuads(controls);
    // A text is held as its drawn glyphs, four corners each (its mesh's
    // corners of spaces and of the end, which no triangle names, are left
    // out); a nine-sliced background has sixteen.
    int corners = 0;
    for (int pair = 0; pair < controls / 2; ++pair)
        corners += 4 * guibench::InkedGlyphs(guibench::LabelText(pair)) +
                   4 * guibench::InkedGlyphs(guibench::ButtonText(pair)) + 16;
    if (device.Overflowed() || device.Triangles() != 2 * expected || device.Vertices() != corners)
        return "on the writing device the engine drew " + std::to_string(device.Triangles()) + " triangles of " +
               std::to_string(device.Vertices()) + " vertices where its " + std::to_string(controls) +
               " controls make " + std::to_string(2 * expected) + " of " + std::to_string(corners);
    return std::string();
}

void EngineFrameWritingDevice(benchmark::State& state)
{
    const int controls = int(state.range(0));
    std::string problem = CheckFrame(controls);
    if (!problem.empty())
    {
        state.SkipWithError(problem.c_str());
        return;
    }
    {
        WritingGfxDevice device;
        problem = CheckWritingFrame(controls, device);
        if (problem.empty())
        {
            NativeScreen& screen = GetBench().screen;
            screen.layoutEvents = screen.repaintEvents = 0;
            for (auto _ : state)
            {
                NextFrame();
                const double start = ThreadCPUNanoseconds();
                device.StartFrame();
                GUIFrame();
                state.SetIterationTime((ThreadCPUNanoseconds() - start) * 1e-9);
            }
            if (screen.clicks != 0 || screen.layoutEvents != int(state.iterations()) ||
                screen.repaintEvents != int(state.iterations()))
                problem = "a frame did not send one Layout and one Repaint event, or saw a click";
            if (const std::string logged = GetBench().host.TakeLogged(); !logged.empty())
                problem = "the timed frames logged: " + logged;
            state.counters["vertices"] = double(device.Vertices());
        }
    }
    if (!problem.empty())
        state.SkipWithError(problem.c_str());
}
BENCHMARK(EngineFrameWritingDevice)->Arg(100)->Arg(1000)->UseManualTime()->Unit(benchmark::kMicrosecond);

// Dear ImGui writing its draw lists, without a renderer.
void DearImGuiFrame(benchmark::State& state)
{
    const int controls = int(state.range(0));
    if (const std::string problem = CheckFrame(controls); !problem.empty())
    {
        state.SkipWithError(problem.c_str());
        return;
    }
    guibench::DearImGuiScreenFrames(state, Layout(controls), true);
}
BENCHMARK(DearImGuiFrame)->Arg(100)->Arg(1000)->UseManualTime()->Unit(benchmark::kMicrosecond);

// Dear ImGui drawn by its OpenGL ES 3 renderer on the engine's context,
// into the engine's target, bound and cleared before each frame and
// drained after it as the engine's are.
void DearImGuiMesaFrame(benchmark::State& state)
{
    const int controls = int(state.range(0));
    if (const std::string problem = CheckFrame(controls); !problem.empty())
    {
        state.SkipWithError(problem.c_str());
        return;
    }
    guibench::DearImGuiRenderedFrames(state, Layout(controls), PrepareTarget, [] { gGL.glFinish(); });
}
BENCHMARK(DearImGuiMesaFrame)->Arg(100)->Arg(1000)->UseManualTime()->Unit(benchmark::kMicrosecond);

void EngineFrame(benchmark::State& state)
{
    const int controls = int(state.range(0));
    int checkedDraws = 0;
    const std::string problem = CheckFrame(controls, &checkedDraws);
    if (!problem.empty())
    {
        state.SkipWithError(problem.c_str());
        return;
    }
    NativeScreen& screen = GetBench().screen;
    screen.layoutEvents = screen.repaintEvents = 0;
    int64_t draws = 0;
    bool sameDraws = true;
    for (auto _ : state)
    {
        PrepareTarget();
        NextFrame();
        const int before = DeviceDraws();
        const double start = ThreadCPUNanoseconds();
        GUIFrame();
        state.SetIterationTime((ThreadCPUNanoseconds() - start) * 1e-9);
        const int frameDraws = DeviceDraws() - before;
        draws += frameDraws;
        sameDraws = sameDraws && frameDraws == checkedDraws;
        // The driver drains outside the frame's time.
        gGL.glFinish();
    }
    if (screen.clicks != 0 || screen.layoutEvents != int(state.iterations()) ||
        screen.repaintEvents != int(state.iterations()))
        state.SkipWithError("a frame did not send one Layout and one Repaint event, or saw a click");
    else if (!sameDraws)
        state.SkipWithError("a timed frame drew in another number of draws than the checked one");
    else if (const std::string logged = GetBench().host.TakeLogged(); !logged.empty())
        state.SkipWithError(("the timed frames logged: " + logged).c_str());
    else if (gGL.glGetError() != GL_NO_ERROR)
        state.SkipWithError("the timed frames left a GL error");
    state.counters["draws"] = double(draws) / double(state.iterations());
}
BENCHMARK(EngineFrame)->Arg(100)->Arg(1000)->UseManualTime()->Unit(benchmark::kMicrosecond);
}

int main(int argc, char** argv)
{
    using vexel::bench::Measure;
    const int result = vexel::bench::RunInterleavedBenchmarks(
        argc, argv,
        {{"GUI frame of 100 controls, both drawn through Mesa, engine / Dear ImGui",
          {"EngineFrame/100/manual_time"},
          {"DearImGuiMesaFrame/100/manual_time"},
          2.0},
         {"GUI frame of 1,000 controls, both drawn through Mesa, engine / Dear ImGui",
          {"EngineFrame/1000/manual_time"},
          {"DearImGuiMesaFrame/1000/manual_time"},
          2.0},
         {"GUI draw calls per frame, 100 controls, engine / Dear ImGui",
          Measure("EngineFrame/100/manual_time", "draws"), Measure("DearImGuiMesaFrame/100/manual_time", "draws"), 2.0},
         {"GUI draw calls per frame, 1,000 controls, engine / Dear ImGui",
          Measure("EngineFrame/1000/manual_time", "draws"), Measure("DearImGuiMesaFrame/1000/manual_time", "draws"),
          2.0},
         {"GUI frame of 100 controls, both writing the same quads, engine / Dear ImGui",
          {"EngineFrameWritingDevice/100/manual_time"},
          {"DearImGuiFrame/100/manual_time"},
          1.5},
         {"GUI frame of 1,000 controls, both writing the same quads, engine / Dear ImGui",
          {"EngineFrameWritingDevice/1000/manual_time"},
          {"DearImGuiFrame/1000/manual_time"},
          1.5},
         {"Growth 100 -> 1,000 controls, engine on the GL ES 3 device",
          {"EngineFrame/1000/manual_time"},
          {"EngineFrame/100/manual_time"}},
         {"Growth 100 -> 1,000 controls, Dear ImGui through its GL ES 3 renderer",
          {"DearImGuiMesaFrame/1000/manual_time"},
          {"DearImGuiMesaFrame/100/manual_time"}},
         {"Growth 100 -> 1,000 controls, engine on the writing device",
          {"EngineFrameWritingDevice/1000/manual_time"},
          {"EngineFrameWritingDevice/100/manual_time"}},
         {"Growth 100 -> 1,000 controls, Dear ImGui writing its draw lists",
          {"DearImGuiFrame/1000/manual_time"},
          {"DearImGuiFrame/100/manual_time"}}},
        [] {
            // One checked frame of each size before timing.
            for (int controls : {100, 1000})
            {
                const std::string problem = CheckFrame(controls);
                if (!problem.empty())
                {
                    std::fprintf(stderr, "GUI screen: %s\n", problem.c_str());
                    return false;
                }
            }
            return true;
        },
        vexel::bench::kSteadyRepetitions);
    return result;
}
