// The shader and material script classes: members and their native calls.
#include "ScriptAPI/VexelEngine/Material.h"

#include "Runtime/Scripting/InternalCallTable.h"
#include "Runtime/Shaders/MaterialBindings.h"
#include "ScriptAPI/VexelEngine/Texture.h"

namespace VexelEngine
{
// Gives scripts access to shaders and materials by passing each operation to a native function,
// found by its signature text. Overloads that take a property name first turn it into an id with
// Shader::PropertyToID and then call the overload for ids, which makes the native call. A new
// material is made in two steps: the script object first, then Init, which has the native side
// create its material from the source. The registrations at the end list the members under their
// script names.
vx::Ref<Shader> Shader::Find(vx::String name)
{
    return vx::RefCast<Shader>(VX_ICALL("VexelEngine.Shader::Find(System.String)",
                                        decltype(&Shader_CUSTOM_Find))(ICallString(name.Object())));
}

// The overloads by name come through here on each call, so code that sets the same property often
// can keep the id and use the id overloads.
int32_t Shader::PropertyToID(vx::String name)
{
    return VX_ICALL("VexelEngine.Shader::PropertyToID(System.String)",
                    decltype(&Shader_CUSTOM_PropertyToID))(ICallString(name.Object()));
}

// Runs on a script object that already exists and hands it over as the one to be filled from
// source.
void Material::Init(vx::Ref<Material> source) { Internal_CreateWithMaterial(vx::Ref<Material>(this), source); }

vx::Ref<Material> Material::Create(vx::Ref<Material> source)
{
    // vx::New runs only the default constructor, so Init has to follow before the material is
    // used. If Init throws, the caller gets no material.
    vx::Ref<Material> material = vx::New<Material>();
    material->Init(source);
    return material;
}

void Material::Internal_CreateWithMaterial(vx::Ref<Material> mono, vx::Ref<Material> source)
{
    VX_ICALL("VexelEngine.Material::Internal_CreateWithMaterial(VexelEngine.Material,VexelEngine.Material)",
             decltype(&Material_CUSTOM_Internal_CreateWithMaterial))(ScriptingObjectPtr(mono),
                                                                     ScriptingObjectPtr(source));
}

void Material::set_shader(vx::Ref<Shader> value)
{
    // The signature text selects the native function and the decltype gives the pointer type it is
    // called through. The two must be changed together, as the compiler cannot compare them.
    VX_ICALL("VexelEngine.Material::set_shader(VexelEngine.Shader)",
             decltype(&Material_Set_Custom_PropShader))(ScriptingObjectPtr(this), ScriptingObjectPtr(value));
}

// The main texture is simply the property named "_MainTex", so this pair gives the same result as
// GetTexture and SetTexture with that name.
vx::Ref<Texture> Material::get_mainTexture() { return GetTexture(vx::String("_MainTex")); }
void Material::set_mainTexture(vx::Ref<Texture> value) { SetTexture(vx::String("_MainTex"), value); }

vx::Ref<Texture> Material::GetTexture(vx::String propertyName)
{
    return GetTexture(Shader::PropertyToID(propertyName));
}

vx::Ref<Texture> Material::GetTexture(int32_t nameID)
{
    return vx::RefCast<Texture>(VX_ICALL("VexelEngine.Material::GetTexture(System.Int32)",
                                         decltype(&Material_CUSTOM_GetTexture))(ScriptingObjectPtr(this), nameID));
}

void Material::SetTexture(vx::String propertyName, vx::Ref<Texture> texture)
{
    SetTexture(Shader::PropertyToID(propertyName), texture);
}

void Material::SetTexture(int32_t nameID, vx::Ref<Texture> texture)
{
    VX_ICALL("VexelEngine.Material::SetTexture(System.Int32,VexelEngine.Texture)",
             decltype(&Material_CUSTOM_SetTexture))(ScriptingObjectPtr(this), nameID, ScriptingObjectPtr(texture));
}

void Material::SetFloat(vx::String propertyName, float value) { SetFloat(Shader::PropertyToID(propertyName), value); }

void Material::SetFloat(int32_t nameID, float value)
{
    VX_ICALL("VexelEngine.Material::SetFloat(System.Int32,System.Single)",
             decltype(&Material_CUSTOM_SetFloat))(ScriptingObjectPtr(this), nameID, value);
}

// A float holds whole numbers exactly only up to 16777216 in size; 16777217 is stored as 16777216.
void Material::SetInt(vx::String propertyName, int32_t value) { SetFloat(propertyName, static_cast<float>(value)); }

bool Material::HasProperty(vx::String propertyName) { return HasProperty(Shader::PropertyToID(propertyName)); }

bool Material::HasProperty(int32_t nameID)
{
    return VX_ICALL("VexelEngine.Material::HasProperty(System.Int32)",
                    decltype(&Material_CUSTOM_HasProperty))(ScriptingObjectPtr(this), nameID);
}

VX_REGISTER_CLASS(Shader, "VexelEngine", vx::kEngineAssemblyName)
{
    VX_METHOD(Find);
    VX_METHOD(PropertyToID);
}

VX_REGISTER_CLASS(Material, "VexelEngine", vx::kEngineAssemblyName)
{
    // Init is entered as the constructor, so creating a material from a script with a source runs
    // the same code as Create.
    builder.template Method<&Self::Init>(".ctor");
    VX_METHOD(Internal_CreateWithMaterial);
    VX_METHOD(set_shader);
    VX_METHOD(get_mainTexture);
    VX_METHOD(set_mainTexture);
    // GetTexture is overloaded, so its bare address would be ambiguous; the cast picks one
    // overload. Both go in under the same name and differ only in their parameter type. The same
    // holds for SetTexture, SetFloat and HasProperty below.
    builder.template Method<static_cast<vx::Ref<Texture> (Self::*)(vx::String)>(&Self::GetTexture)>("GetTexture");
    builder.template Method<static_cast<vx::Ref<Texture> (Self::*)(int32_t)>(&Self::GetTexture)>("GetTexture");
    builder.template Method<static_cast<void (Self::*)(vx::String, vx::Ref<Texture>)>(&Self::SetTexture)>(
        "SetTexture");
    builder.template Method<static_cast<void (Self::*)(int32_t, vx::Ref<Texture>)>(&Self::SetTexture)>("SetTexture");
    builder.template Method<static_cast<void (Self::*)(vx::String, float)>(&Self::SetFloat)>("SetFloat");
    builder.template Method<static_cast<void (Self::*)(int32_t, float)>(&Self::SetFloat)>("SetFloat");
    VX_METHOD(SetInt);
    builder.template Method<static_cast<bool (Self::*)(vx::String)>(&Self::HasProperty)>("HasProperty");
    builder.template Method<static_cast<bool (Self::*)(int32_t)>(&Self::HasProperty)>("HasProperty");
}
}
