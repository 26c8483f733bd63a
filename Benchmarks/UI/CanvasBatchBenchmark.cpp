// One frame of 500 coloured rectangles on the OpenGL ES 3 device over a
// headless context, two ways. The retained side: one overlay canvas of 500
// images, every one marked dirty, then the rebuild registry's pass (each
// image makes its quad again for its canvas renderer), the canvas's update
// (dirty renderers, batch order, batch generation) and its draw. The
// reference: the immediate-mode GUI drawing the same rectangles (same
// places, sizes and colours) as clipped textures in one repaint pass. Both
// frames clear the back buffer first and wait for the driver at the end.
// Before timing, each side draws two frames whose every rectangle must show
// its colour at its centre and leave the gaps black; the canvas must have
// made one batch of 2,000 vertices.
#include <benchmark/benchmark.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "Benchmarks/Support/CameraSceneSetup.h"
#include "Benchmarks/Support/MedianRatio.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/BuiltinTextures.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/IMGUI/GUIClipState.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/UI/Canvas.h"
#include "Runtime/UI/CanvasManager.h"
#include "Runtime/UI/CanvasRenderer.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/UI/RectTransform.h"
#include "Runtime/UI/CanvasBindings.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Engine/InternalCallRegistry.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingObjectWrapper.h"
#include "Platform/ScriptRuntime/CycleCollector.h"
#include "UI/Controls/CanvasUpdateRegistry.h"
#include "UI/Controls/Image.h"
#include "UI/EventSystems/EventSystem.h"
#include "UI/EventSystems/InputModules.h"
#include "UI/EventSystems/Raycasters.h"
#include "Tools/DataBuilder/Shaders/DataFolderShaders.h"

namespace
{
constexpr int kScreenSize = 256;
constexpr int kColumns = 25;
constexpr int kRectangles = 500;
constexpr float kPitch = 10.0f;
constexpr float kSide = 8.0f;
constexpr float kMargin = 3.0f;

// The rectangle's place in GUI pixels (origin top left, y down).
Rectf GUIRectOf(int i)
{
    return Rectf(kMargin + kPitch * float(i % kColumns), kMargin + kPitch * float(i / kColumns), kSide, kSide);
}
// Opaque and different for neighbours, so that a shifted or missing
// rectangle shows in the check.
ColorRGBA32 ColourOf(int i)
{
    return ColorRGBA32(uint8_t(40 + (i * 37) % 216), uint8_t(40 + (i * 91) % 216), uint8_t(40 + (i * 13) % 216), 255);
}

bool SwallowLogEntry(LogType, const char*, va_list) { return false; }

class BenchmarkScreen : public ScreenManager
{
public:
    int GetWidth() const override { return kScreenSize; }
    int GetHeight() const override { return kScreenSize; }
};

template <class T>
T* Produce()
{
    return static_cast<T*>(Object::Produce(T::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
}

// The device, the object model, the built-in textures, the canvas's
// material and the GUI's shaders (entered as built-in resources where the
// GUI looks for them), for the life of one benchmark run.
struct RectangleScene
{
    RectangleScene() : setup(3, kScreenSize, kScreenSize, false)
    {
        if (!setup.Error().empty())
            return;
        Texture2D::InitializeClass();
        builtintex::GenerateBuiltinTextures();
        texturesMade = true;
        previousScreen = GetScreenManagerPtr();
        SetScreenManager(&screen);
        const struct
        {
            int fileID;
            const char* name;
        } guiShaders[] = {{9000, "Internal-GUITextureClip.shader"},
                          {9001, "Internal-GUITextureClipText.shader"},
                          {9002, "Internal-GUITexture.shader"},
                          {9003, "Internal-GUITextureBlit.shader"}};
        for (const auto& entry : guiShaders)
        {
            Shader* shader = PPtr<Shader>(
                setup.Loader().AddFileObject("Library/vexel default resources", entry.fileID, Shader::kClassID));
            if (shader == nullptr)
            {
                error = std::string("no GUI shader ") + entry.name;
                return;
            }
            shader->SetScript(FindDataFolderShader(entry.name)->text);
        }
        // Registered by name: the images' default material looks it up.
        if (setup.Library().RegisterShader(FindDataFolderShader("UI/UI-Default.shader")->text) == nullptr)
        {
            error = "no UI shader";
            return;
        }
        MonoManager* manager = Produce<MonoManager>();
        manager->m_AssemblyNames = {"VexelEngine.dll", "VexelEngine.UI.dll"};
        // The engine's script classes this program does not link are
        // reported missing; the images do not need them.
        SetLogEntryHandler(&SwallowLogEntry);
        manager->AwakeFromLoad(kDefaultAwakeFromLoad);
        SetLogEntryHandler(nullptr);
        Scripting::InstallScriptingWrapperHooks();
        RegisterAllInternalCalls();
        Object::CallInitializeClass();
        Vexel::GameObject::InitializeMessageHandlers();
        scriptingStarted = true;
        // Initialising every class again resets the render manager's window.
        GetRenderManager().SetWindowRect(Rectf(0, 0, float(kScreenSize), float(kScreenSize)));
        // The rebuild registry lives for the process: what an earlier run
        // left queued goes first.
        VexelEngine::UI::CanvasUpdateRegistry::get_instance()->PerformUpdate();
        CleanupGUIState();
        InitGUIState();
        guiStarted = true;
    }
    ~RectangleScene()
    {
        if (guiStarted)
        {
            CleanupGUIState();
            ForgetGUIResources();
        }
        if (scriptingStarted)
        {
            VexelEngine::UI::Graphic::ResetStaticState();
            UI::ResetDefaultUIMaterials();
        }
        if (texturesMade)
        {
            SetScreenManager(previousScreen);
            builtintex::ReleaseBuiltinTextures();
            Texture2D::CleanupClass();
        }
    }
    // After the object model is down (the set-up's own end).
    struct ScriptingEnd
    {
        bool* started;
        ~ScriptingEnd()
        {
            if (*started)
            {
                vx::CollectCycles();
                Scripting::UninstallScriptingWrapperHooks();
            }
        }
    };
    RectangleScene(const RectangleScene&) = delete;
    RectangleScene& operator=(const RectangleScene&) = delete;

    std::string Error() const { return setup.Error().empty() ? error : setup.Error(); }

    void Clear()
    {
        const float black[4] = {0.0f, 0.0f, 0.0f, 1.0f};
        GetGfxDevice().Clear(kGfxClearAll, black, 1.0f, 0);
    }
    static void Finish()
    {
        GfxDevice& device = GetGfxDevice();
        device.EndFrame();
        device.FinishRendering();
    }

    // Empty when every rectangle shows its colour at its centre, within
    // two steps, and the gap right of and below each is black; else the
    // first difference.
    std::string CheckPixels()
    {
        std::vector<uint8_t> rgba(size_t(kScreenSize) * kScreenSize * 4);
        if (!GetGfxDevice().CaptureScreenshot(0, 0, kScreenSize, kScreenSize, rgba.data()))
            return "the back buffer could not be read";
        // Read back bottom row first.
        auto at = [&](int x, int y) { return &rgba[(size_t(kScreenSize - 1 - y) * kScreenSize + size_t(x)) * 4]; };
        auto near = [](const uint8_t* p, int r, int g, int b) {
            return std::abs(p[0] - r) <= 2 && std::abs(p[1] - g) <= 2 && std::abs(p[2] - b) <= 2;
        };
        char message[160];
        for (int i = 0; i < kRectangles; ++i)
        {
            const Rectf r = GUIRectOf(i);
            const ColorRGBA32 c = ColourOf(i);
            const int cx = int(r.x + r.width * 0.5f), cy = int(r.y + r.height * 0.5f);
            const uint8_t* centre = at(cx, cy);
            if (!near(centre, c.r, c.g, c.b))
            {
                std::snprintf(message, sizeof message, "rectangle %d at (%d, %d) is %d %d %d, not %d %d %d", i, cx, cy,
                              centre[0], centre[1], centre[2], c.r, c.g, c.b);
                return message;
            }
            const int gx = int(r.x + r.width) + 1, gy = int(r.y + r.height) + 1;
            if (!near(at(gx, cy), 0, 0, 0) || !near(at(cx, gy), 0, 0, 0))
            {
                std::snprintf(message, sizeof message, "the gap next to rectangle %d is not black", i);
                return message;
            }
        }
        return {};
    }

    bool scriptingStarted = false;
    ScriptingEnd scriptingEnd{&scriptingStarted};
    CameraSceneSetup setup;
    BenchmarkScreen screen;
    ScreenManager* previousScreen = nullptr;
    bool texturesMade = false;
    bool guiStarted = false;
    std::string error;
};

// The overlay canvas of 500 images, each on its own rect transform with a
// canvas renderer; an image without a sprite draws the white texture.
struct CanvasSide
{
    CanvasSide()
    {
        canvasRect = &Node(nullptr);
        canvas = Produce<UI::Canvas>();
        canvas->Reset();
        canvas->SetStoredRenderMode(UI::Canvas::kScreenSpaceOverlay);
        canvasRect->GetGameObject().AddComponentInternal(canvas);
        canvas->SetEnabled(true);
        canvasRect->GetGameObject().Activate();
        canvas->UpdateCanvasRectTransform(true);
        for (int i = 0; i < kRectangles; ++i)
        {
            UI::RectTransform& rect = Node(canvasRect);
            Vexel::GameObject& go = rect.GetGameObject();
            go.AddComponentInternal(Produce<UI::CanvasRenderer>());
            go.Activate();
            // The canvas's origin is the screen's centre, y up.
            const Rectf g = GUIRectOf(i);
            rect.SetSizeDelta(Vector2f(g.width, g.height));
            rect.SetAnchoredPosition(Vector2f(g.x + g.width * 0.5f - kScreenSize * 0.5f,
                                              kScreenSize * 0.5f - (g.y + g.height * 0.5f)));
            vx::Ref<VexelEngine::GameObject> script =
                vx::RefCast<VexelEngine::GameObject>(Scripting::ScriptingWrapperFor(&go));
            vx::Ref<VexelEngine::UI::Image> image = script->AddComponent<VexelEngine::UI::Image>();
            const ColorRGBA32 c = ColourOf(i);
            image->set_color(VexelEngine::Color(c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f));
            images.push_back(image);
        }
    }
    static UI::RectTransform& Node(UI::RectTransform* parent)
    {
        Vexel::GameObject& go = *Produce<Vexel::GameObject>();
        UI::RectTransform& rect = *Produce<UI::RectTransform>();
        rect.Reset();
        go.AddComponentInternal(&rect);
        if (parent != nullptr)
            rect.SetParent(parent, 0);
        return rect;
    }
    // Every image dirty, the rebuild registry's pass (each image makes its
    // quad again and hands it to its renderer), then the canvas's update
    // and draw.
    void Frame(RectangleScene& scene)
    {
        for (const vx::Ref<VexelEngine::UI::Image>& image : images)
            image->SetVerticesDirty();
        GetGfxDevice().BeginFrame();
        scene.Clear();
        VexelEngine::UI::CanvasUpdateRegistry::get_instance()->PerformUpdate();
        UI::GetCanvasManager()->RenderOverlays();
        RectangleScene::Finish();
    }
    // The batches' count and their vertices.
    void Counts(size_t& batches, int& vertices) const
    {
        batches = 0;
        vertices = 0;
        for (const auto& entry : canvas->GetBatchOutputs())
        {
            batches += entry.second.materials.size();
            if (entry.second.mesh != nullptr)
                vertices += entry.second.mesh->GetVertexCount();
        }
    }

    UI::RectTransform* canvasRect = nullptr;
    UI::Canvas* canvas = nullptr;
    std::vector<vx::Ref<VexelEngine::UI::Image>> images;
};

// The immediate-mode GUI's repaint pass of the 500 rectangles, each a
// clipped draw of the white texture tinted by its colour.
struct GUISide
{
    void Frame(RectangleScene& scene)
    {
        GetGfxDevice().BeginFrame();
        scene.Clear();
        GUIState& state = GetGUIState();
        InputEvent& event = state.GetCurrentEvent();
        event.Init();
        event.type = InputEvent::kRepaint;
        event.mousePosition = Vector2f(-100, -100);
        state.GetClipState().BeginOnGUI(event);
        state.BeginOnGUI(list);
        Texture2D* white = builtintex::GetWhiteTexture();
        for (int i = 0; i < kRectangles; ++i)
            {
            const ColorRGBA32 c = ColourOf(i);
            DrawClippedTexture(GUIRectOf(i), white, 0, 0, 0, 0,
                               ColorRGBAf(c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f));
        }
        state.EndOnGUI();
        state.GetClipState().EndOnGUI(state.GetCurrentEvent());
        RectangleScene::Finish();
    }
    ObjectGUIState list;
};

void CanvasFiveHundredRectangles(benchmark::State& state)
{
    RectangleScene scene;
    if (!scene.Error().empty())
    {
        state.SkipWithError(scene.Error().c_str());
        return;
    }
    CanvasSide canvas;
    for (auto _ : state)
        canvas.Frame(scene);
    size_t batches = 0;
    int vertices = 0;
    canvas.Counts(batches, vertices);
    if (batches != 1 || vertices != 4 * kRectangles)
        state.SkipWithError("the canvas did not batch its 500 rectangles into one draw");
    state.SetItemsProcessed(int64_t(state.iterations()) * kRectangles);
}
BENCHMARK(CanvasFiveHundredRectangles)->Unit(benchmark::kMicrosecond);

void GUIFiveHundredRectangles(benchmark::State& state)
{
    RectangleScene scene;
    if (!scene.Error().empty())
    {
        state.SkipWithError(scene.Error().c_str());
        return;
    }
    GUISide gui;
    for (auto _ : state)
        gui.Frame(scene);
    state.SetItemsProcessed(int64_t(state.iterations()) * kRectangles);
}
BENCHMARK(GUIFiveHundredRectangles)->Unit(benchmark::kMicrosecond);

// Both sides' pictures before timing, and the canvas's batch: twice each,
// so that a second rebuild of the same renderers draws the same.
bool CheckRectangles()
{
    RectangleScene scene;
    if (!scene.Error().empty())
    {
        std::fprintf(stderr, "rectangle check: %s\n", scene.Error().c_str());
        return false;
    }
    CanvasSide canvas;
    GUISide gui;
    for (int pass = 0; pass < 2; ++pass)
    {
        canvas.Frame(scene);
        size_t batches = 0;
        int vertices = 0;
        canvas.Counts(batches, vertices);
        if (batches != 1 || vertices != 4 * kRectangles)
        {
            std::fprintf(stderr, "canvas check: %zu batches of %d vertices (want 1 of %d)\n", batches, vertices,
                         4 * kRectangles);
            return false;
        }
        std::string failure = scene.CheckPixels();
        if (!failure.empty())
        {
            std::fprintf(stderr, "canvas check: %s\n", failure.c_str());
            return false;
        }
        gui.Frame(scene);
        failure = scene.CheckPixels();
        if (!failure.empty())
        {
            std::fprintf(stderr, "GUI check: %s\n", failure.c_str());
            return false;
        }
    }
    return true;
}
}  // namespace

int main(int argc, char** argv)
{
    return vexel::bench::RunBenchmarks(argc, argv,
                                       {{"500 rectangles a frame, canvas rebuilt and batched / immediate-mode GUI",
                                         {"CanvasFiveHundredRectangles"},
                                         {"GUIFiveHundredRectangles"}}},
                                       &CheckRectangles);
}
