// The script side of the canvas renderer: the sink of one UI graphic's
// vertices, colour and material, reached through the native renderer. The
// script side refuses vertex lists longer than a batch can index (with a
// warning, the element then draws nothing).
#pragma once

#include "Platform/ScriptRuntime/ScriptArray.h"
#include "ScriptAPI/VexelEngine/Color.h"
#include "ScriptAPI/VexelEngine/Component.h"
#include "ScriptAPI/VexelEngine/Font.h"
#include "ScriptAPI/VexelEngine/Material.h"

namespace VexelEngine
{
class CanvasRenderer : public Component
{
    VX_SCRIPT_CLASS(CanvasRenderer, Component)
public:
    // The most vertices one element may hand over: batch indices are 16-bit.
    static constexpr int32_t kMaxVertices = 65535;

    void SetColor(Color color);
    Color GetColor();
    void set_isMask(bool value);
    // Either may be null.
    void SetMaterial(vx::Ref<Material> material, vx::Ref<Texture> texture);
    // A list or size over the limit is warned about and treated as empty;
    // the caller's list is emptied, an array is left as it was.
    void SetVertices(vx::Ref<vx::List<UIVertex>> vertices);
    void SetVertices(vx::Ref<vx::Array<UIVertex>> vertices, int32_t size);
    void Clear();
    // -1 while on no canvas.
    int32_t get_absoluteDepth();

    static void INTERNAL_CALL_SetColor(vx::Ref<CanvasRenderer> self, Color& color);
    void SetVerticesInternal(vx::Ref<vx::List<UIVertex>> vertices);
    void SetVerticesInternalArray(vx::Ref<vx::Array<UIVertex>> vertices, int32_t size);

private:
    void WarnTooManyVertices();
};
}  // namespace VexelEngine
