// The native objects a UI graphic draws through (its rect transform and
// canvas renderer, the canvas above it) made for the UI library's tests,
// with what the renderer was handed read back.
#pragma once

#include <cstring>
#include <vector>

#include "Runtime/UI/Canvas.h"
#include "Runtime/UI/CanvasRenderer.h"
#include "Runtime/UI/RectTransform.h"
#include "Tests/UI/UIEventTestSupport.h"
#include "UI/Controls/Graphic.h"

namespace UIEventTests
{
namespace UIC = VexelEngine::UI;

// The rect transform and the canvas renderer of one graphic's game object.
struct GraphicHost
{
    UI::RectTransform* rect = nullptr;
    UI::CanvasRenderer* renderer = nullptr;

    // The rectangle r in the rect transform's own space: its size, and the
    // pivot that puts its corner at (r.x, r.y).
    void SetRect(VE::Rect r)
    {
        SetRect(r, VE::Vector2(r.width() != 0.0f ? -r.x() / r.width() : 0.0f,
                               r.height() != 0.0f ? -r.y() / r.height() : 0.0f));
    }
    void SetRect(VE::Rect r, VE::Vector2 pivot)
    {
        rect->SetPivot(Vector2f(pivot.x, pivot.y));
        rect->SetSizeDelta(Vector2f(r.width(), r.height()));
    }
    std::vector<VE::UIVertex> Vertices() const
    {
        std::vector<VE::UIVertex> vertices(static_cast<size_t>(renderer->GetVertexCount()));
        if (!vertices.empty())
            std::memcpy(static_cast<void*>(vertices.data()), renderer->GetVertexBuffer(),
                        vertices.size() * sizeof(VE::UIVertex));
        return vertices;
    }
    ColorRGBAf Color() const { return renderer->GetColor(); }
    // The material last handed to the renderer, null when none (or a
    // destroyed one).
    vx::Ref<VE::Material> Material() const
    {
        Object* native = Object::IDToPointerNoThreadCheck(renderer->GetMaterialID());
        return native ? vx::RefCast<VE::Material>(Scripting::ScriptingWrapperFor(native)) : nullptr;
    }
};

// Overlay canvases and graphics on game objects with rect transforms and
// canvas renderers.
class UINativeGraphicTest : public UIEventTest
{
protected:
    void SetUp() override
    {
        UIEventTest::SetUp();
        // The rebuild registry lives for the process: what other tests left
        // queued goes first.
        UIC::CanvasUpdateRegistry::get_instance()->PerformUpdate();
        canvasObject = MakeCanvas("Canvas", &nativeCanvas);
        canvas = canvasObject->GetComponent<VE::Canvas>();
    }
    void TearDown() override
    {
        canvas = nullptr;
        canvasObject = nullptr;
        UIEventTest::TearDown();
    }

    // A game object with a rect transform, under parent when given.
    vx::Ref<VE::GameObject> Node(const char* name, const vx::Ref<VE::GameObject>& parent = nullptr,
                                 UI::RectTransform** rectOut = nullptr)
    {
        Vexel::GameObject& go = *NewObject<Vexel::GameObject>();
        go.SetName(name);
        UI::RectTransform& rect = *NewObject<UI::RectTransform>();
        rect.Reset();
        go.AddComponentInternal(&rect);
        go.Activate();
        if (rectOut)
            *rectOut = &rect;
        vx::Ref<VE::GameObject> script = vx::RefCast<VE::GameObject>(Scripting::ScriptingWrapperFor(&go));
        if (parent)
            script->get_transform()->SetParent(parent->get_transform());
        return script;
    }
    // An overlay canvas at the origin, one unit a pixel.
    vx::Ref<VE::GameObject> MakeCanvas(const char* name, UI::Canvas** nativeOut = nullptr)
    {
        vx::Ref<VE::GameObject> go = Node(name);
        Vexel::GameObject& native = *static_cast<Vexel::GameObject*>(
            Scripting::GetCachedPtrFromScriptingWrapper(ScriptingObjectPtr(go)));
        UI::Canvas& made = *NewObject<UI::Canvas>();
        made.Reset();
        made.SetStoredRenderMode(UI::Canvas::kScreenSpaceOverlay);
        native.AddComponentInternal(&made);
        made.SetEnabled(true);
        if (nativeOut)
            *nativeOut = &made;
        return go;
    }
    // A game object under parent (the canvas when null) with a rect
    // transform anchored at a quarter of its parent, a 100 by 50 rectangle
    // about its pivot at the centre, and a canvas renderer.
    vx::Ref<VE::GameObject> HostObject(const char* name, GraphicHost& made, const vx::Ref<VE::GameObject>& parent = nullptr)
    {
        vx::Ref<VE::GameObject> go = Node(name, parent ? parent : canvasObject, &made.rect);
        made.rect->SetAnchorMin(Vector2f(0.25f, 0.25f));
        made.rect->SetAnchorMax(Vector2f(0.25f, 0.25f));
        made.SetRect(VE::Rect(-50.0f, -25.0f, 100.0f, 50.0f));
        made.renderer = NewObject<UI::CanvasRenderer>();
        made.rect->GetGameObject().AddComponentInternal(made.renderer);
        return go;
    }
    // A graphic of class G on such an object.
    template <class G>
    vx::Ref<G> MakeGraphic(const char* name, GraphicHost* host = nullptr, const vx::Ref<VE::GameObject>& parent = nullptr)
    {
        GraphicHost made;
        vx::Ref<VE::GameObject> go = HostObject(name, made, parent);
        if (host)
            *host = made;
        return go->AddComponent<G>();
    }
    static void Render() { UIC::CanvasUpdateRegistry::get_instance()->PerformUpdate(); }
    // The canvas's draw order as a frame leaves it: renderers added since the
    // last update are not in it yet (their depth is -1).
    void UpdateCanvas()
    {
        nativeCanvas->UpdateBatch();
        nativeCanvas->UpdateEventIndexes();
    }

    vx::Ref<VE::GameObject> canvasObject;
    vx::Ref<VE::Canvas> canvas;
    UI::Canvas* nativeCanvas = nullptr;
};
}  // namespace UIEventTests
