// The event-layer fixture with native rect transforms: their natives
// registered as the engine registers them, and rect transforms made as
// scene objects.
#pragma once

#include "Runtime/Scripting/InternalCallTable.h"
#include "Runtime/Scripting/ScriptingObjectWrapper.h"
#include "Runtime/UI/RectTransform.h"
#include "Runtime/UI/RectTransformBindings.h"
#include "ScriptAPI/VexelEngine/RectTransform.h"
#include "Tests/UI/UIEventTestSupport.h"

namespace UIEventTests
{
class UIRectTransformTest : public UIEventTest
{
protected:
    using RectRef = vx::Ref<VE::RectTransform>;

    void SetUp() override
    {
        UIEventTest::SetUp();
        mono_add_internal_call("VexelEngine.RectTransform::INTERNAL_get_rect",
                               reinterpret_cast<const void*>(&RectTransform_CUSTOM_INTERNAL_get_rect));
#define VX_RECT_TEST_NATIVE(name)                                                                                \
    mono_add_internal_call("VexelEngine.RectTransform::INTERNAL_get_" #name,                                     \
                           reinterpret_cast<const void*>(&RectTransform_CUSTOM_INTERNAL_get_##name));            \
    mono_add_internal_call("VexelEngine.RectTransform::INTERNAL_set_" #name,                                     \
                           reinterpret_cast<const void*>(&RectTransform_CUSTOM_INTERNAL_set_##name));
        VX_RECT_TEST_NATIVE(anchorMin)
        VX_RECT_TEST_NATIVE(anchorMax)
        VX_RECT_TEST_NATIVE(anchoredPosition)
        VX_RECT_TEST_NATIVE(sizeDelta)
        VX_RECT_TEST_NATIVE(pivot)
#undef VX_RECT_TEST_NATIVE
    }

    // A rect transform of the given size under parent (none: a root).
    RectRef Rect(const char* name, VE::Vector2 size, const RectRef& parent = {})
    {
        Vexel::GameObject& go = *NewObject<Vexel::GameObject>();
        go.SetName(name);
        UI::RectTransform& rect = *NewObject<UI::RectTransform>();
        rect.Reset();
        go.AddComponentInternal(&rect);
        go.Activate();
        RectRef script = vx::RefCast<VE::RectTransform>(Scripting::ScriptingWrapperFor(&rect));
        if (parent)
            script->SetParent(parent, false);
        script->set_sizeDelta(size);
        return script;
    }
};
}
