// The script side of shaders and materials: VexelEngine.Shader (found by
// name, property ids) and VexelEngine.Material (its shader, textures and
// floats by name or id, copies made from another material).
#pragma once

#include "ScriptAPI/VexelEngine/Object.h"

namespace VexelEngine
{
class Texture;

class Shader : public Object
{
    VX_SCRIPT_CLASS(Shader, Object)

    // Null when no shader is registered under the name.
    static vx::Ref<Shader> Find(vx::String name);
    // -1 for a null name; equal names give equal ids for the process.
    static int32_t PropertyToID(vx::String name);
};

class Material : public Object
{
    VX_SCRIPT_CLASS(Material, Object)

    // The script constructor: a new material copied from source (a null
    // source raises the null-reference exception).
    void Init(vx::Ref<Material> source);
    static vx::Ref<Material> Create(vx::Ref<Material> source);

    void set_shader(vx::Ref<Shader> value);
    vx::Ref<Texture> get_mainTexture();
    void set_mainTexture(vx::Ref<Texture> value);
    vx::Ref<Texture> GetTexture(vx::String propertyName);
    vx::Ref<Texture> GetTexture(int32_t nameID);
    void SetTexture(vx::String propertyName, vx::Ref<Texture> texture);
    void SetTexture(int32_t nameID, vx::Ref<Texture> texture);
    void SetFloat(vx::String propertyName, float value);
    void SetFloat(int32_t nameID, float value);
    // Materials store no integers: the value goes in as a float.
    void SetInt(vx::String propertyName, int32_t value);
    bool HasProperty(vx::String propertyName);
    bool HasProperty(int32_t nameID);

    static void Internal_CreateWithMaterial(vx::Ref<Material> mono, vx::Ref<Material> source);
};
}
