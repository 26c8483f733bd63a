// VexelEngine.Renderer: a renderer's enabled flag, its own material copies
// (made on first read, one per slot) and its shared materials, and its
// sorting layer and order.
#pragma once

#include "Platform/ScriptRuntime/ScriptArray.h"
#include "ScriptAPI/VexelEngine/Component.h"
#include "ScriptAPI/VexelEngine/Material.h"

namespace VexelEngine
{
class Renderer : public Component
{
    VX_SCRIPT_CLASS(Renderer, Component)

    void set_enabled(bool value);
    vx::Ref<Material> get_material();
    void set_sharedMaterial(vx::Ref<Material> value);
    void set_sharedMaterials(vx::Ref<vx::Array<vx::Ref<Material>>> value);
    vx::Ref<vx::Array<vx::Ref<Material>>> get_materials();
    int32_t get_sortingLayerID();
    int32_t get_sortingOrder();
};
}
