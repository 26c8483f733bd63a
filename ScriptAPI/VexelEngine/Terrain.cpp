// The terrain script classes: members and their native calls.
#include "ScriptAPI/VexelEngine/Terrain.h"

#include <vector>

#include "Runtime/Scripting/InternalCallTable.h"
#include "Runtime/Terrain/TerrainBindings.h"
#include "Runtime/Terrain/TerrainLayers.h"
#include "ScriptAPI/VexelEngine/GameObject.h"
#include "ScriptAPI/VexelEngine/Physics.h"
#include "ScriptAPI/VexelEngine/ScriptAttributes.h"
#include "ScriptAPI/VexelEngine/ValueTypeSupport.h"

namespace VexelEngine
{
namespace
{
::TerrainInstance* TerrainNative(void* instance) { return static_cast<::TerrainInstance*>(instance); }

// The script field is the authority: a native value that differs from it
// (whatever changed it) is overwritten again. Floats compare with
// inequality, so a NaN field is pushed on every read.
template <class Value, class Read, class Write>
Value RestoredTerrainSetting(const Value& field, Read read, Write write)
{
    // With a field of 80 and a native value of 50, write(80) runs and 80 is returned; with both at
    // 80 the write is skipped. The result comes from the field in either case, so the native value
    // never reaches the caller.
    if (read() != field)
        write(field);
    return field;
}
}

// Asks the native data whether it already lists this game object as a user. ReconnectTerrainData
// relies on the answer to decide whether a terrain has to be disabled and enabled again.
bool TerrainData::HasUser(vx::Ref<GameObject> user)
{
    return VX_ICALL("VexelEngine.TerrainData::HasUser(VexelEngine.GameObject)",
                    decltype(&TerrainData_CUSTOM_HasUser))(ScriptingObjectPtr(this), ScriptingObjectPtr(user));
}

void Terrain::MakeSureObjectIsAlive()
{
    VX_ICALL("VexelEngine.Terrain::MakeSureObjectIsAlive()",
             decltype(&Terrain_CUSTOM_MakeSureObjectIsAlive))(ScriptingObjectPtr(this));
}

void* Terrain::Construct()
{
    return VX_ICALL("VexelEngine.Terrain::Construct()", decltype(&Terrain_CUSTOM_Construct))(ScriptingObjectPtr(this));
}

// Nearly every member reaches the native terrain through here, so the first access, whichever it
// is, creates the instance and brings it up to date. OnDestroy clears the pointer, and an access
// after that builds a new instance from the same stored settings.
void* Terrain::get_InstanceObject()
{
    // Runs on every access, even with an instance already cached, and the pointer is looked at
    // only after it returns.
    MakeSureObjectIsAlive();
    if (m_TerrainInstance != nullptr)
        return m_TerrainInstance;
    // The pointer is stored before the settings are pushed, so a call that came back into
    // get_InstanceObject during the push would find this instance instead of constructing a second
    // one.
    m_TerrainInstance = Construct();
    PushSettings(m_TerrainInstance);
    return m_TerrainInstance;
}

// Copies the stored script settings to a newly constructed instance, which knows none of them yet.
// It works on the pointer it is given and makes the native calls directly; the public setters
// would look the instance up again for each value. A setting added to the class needs a line here
// as well, otherwise the native side keeps its own starting value until the property is first read
// or set.
void Terrain::PushSettings(void* instance)
{
    // One wrapper for this object serves all the calls below.
    const ScriptingObjectPtr self(this);
    ::TerrainInstance* native = TerrainNative(instance);
    // The terrain data goes first, and the order from here on is the order in which the fields are
    // registered at the end of the file, which makes the two lists easy to compare.
    VX_ICALL("VexelEngine.Terrain::Internal_SetTerrainData(System.IntPtr,VexelEngine.TerrainData)",
             decltype(&Terrain_CUSTOM_Internal_SetTerrainData))(self, native, ScriptingObjectPtr(m_TerrainData));
    VX_ICALL("VexelEngine.Terrain::Internal_SetTreeDistance(System.IntPtr,System.Single)",
             decltype(&Terrain_CUSTOM_Internal_SetTreeDistance))(self, native, m_TreeDistance);
    VX_ICALL("VexelEngine.Terrain::Internal_SetTreeBillboardDistance(System.IntPtr,System.Single)",
             decltype(&Terrain_CUSTOM_Internal_SetTreeBillboardDistance))(self, native, m_TreeBillboardDistance);
    VX_ICALL("VexelEngine.Terrain::Internal_SetTreeCrossFadeLength(System.IntPtr,System.Single)",
             decltype(&Terrain_CUSTOM_Internal_SetTreeCrossFadeLength))(self, native, m_TreeCrossFadeLength);
    VX_ICALL("VexelEngine.Terrain::Internal_SetTreeMaximumFullLODCount(System.IntPtr,System.Int32)",
             decltype(&Terrain_CUSTOM_Internal_SetTreeMaximumFullLODCount))(self, native, m_TreeMaximumFullLODCount);
    VX_ICALL("VexelEngine.Terrain::Internal_SetDetailObjectDistance(System.IntPtr,System.Single)",
             decltype(&Terrain_CUSTOM_Internal_SetDetailObjectDistance))(self, native, m_DetailObjectDistance);
    VX_ICALL("VexelEngine.Terrain::Internal_SetDetailObjectDensity(System.IntPtr,System.Single)",
             decltype(&Terrain_CUSTOM_Internal_SetDetailObjectDensity))(self, native, m_DetailObjectDensity);
    VX_ICALL("VexelEngine.Terrain::Internal_SetHeightmapPixelError(System.IntPtr,System.Single)",
             decltype(&Terrain_CUSTOM_Internal_SetHeightmapPixelError))(self, native, m_HeightmapPixelError);
    // The field is called m_SplatMapDistance while the native call and the property say basemap
    // distance; they are the same setting.
    VX_ICALL("VexelEngine.Terrain::Internal_SetBasemapDistance(System.IntPtr,System.Single)",
             decltype(&Terrain_CUSTOM_Internal_SetBasemapDistance))(self, native, m_SplatMapDistance);
    VX_ICALL("VexelEngine.Terrain::Internal_SetHeightmapMaximumLOD(System.IntPtr,System.Int32)",
             decltype(&Terrain_CUSTOM_Internal_SetHeightmapMaximumLOD))(self, native, m_HeightmapMaximumLOD);
    // Booleans cross as integers, so true is sent as 1 and false as 0. The other two flags below
    // follow the same form.
    VX_ICALL("VexelEngine.Terrain::Internal_SetCastShadows(System.IntPtr,System.Boolean)",
             decltype(&Terrain_CUSTOM_Internal_SetCastShadows))(self, native, m_CastShadows ? 1 : 0);
    VX_ICALL("VexelEngine.Terrain::Internal_SetLightmapIndex(System.IntPtr,System.Int32)",
             decltype(&Terrain_CUSTOM_Internal_SetLightmapIndex))(self, native, m_LightmapIndex);
    VX_ICALL("VexelEngine.Terrain::Internal_SetLightmapSize(System.IntPtr,System.Int32)",
             decltype(&Terrain_CUSTOM_Internal_SetLightmapSize))(self, native, m_LightmapSize);
    VX_ICALL("VexelEngine.Terrain::Internal_SetDrawTreesAndFoliage(System.IntPtr,System.Boolean)",
             decltype(&Terrain_CUSTOM_Internal_SetDrawTreesAndFoliage))(self, native, m_DrawTreesAndFoliage ? 1 : 0);
    VX_ICALL("VexelEngine.Terrain::Internal_SetCollectDetailPatches(System.IntPtr,System.Boolean)",
             decltype(&Terrain_CUSTOM_Internal_SetCollectDetailPatches))(self, native, m_CollectDetailPatches ? 1 : 0);
    VX_ICALL("VexelEngine.Terrain::Internal_SetMaterialTemplate(System.IntPtr,VexelEngine.Material)",
             decltype(&Terrain_CUSTOM_Internal_SetMaterialTemplate))(self, native, ScriptingObjectPtr(m_MaterialTemplate));
}

// Enabling a terrain that has no native instance yet creates it and pushes the stored settings
// before Internal_OnEnable is called, because the instance is an argument of that call.
void Terrain::OnEnable()
{
    VX_ICALL("VexelEngine.Terrain::Internal_OnEnable(System.IntPtr)",
             decltype(&Terrain_CUSTOM_Internal_OnEnable))(ScriptingObjectPtr(this), TerrainNative(get_InstanceObject()));
}

// Takes the instance through get_InstanceObject as well, so a terrain without one gets it
// constructed first. ReconnectTerrainData and OnDestroy call this directly, not only as a reaction
// to the component being switched off.
void Terrain::OnDisable()
{
    VX_ICALL("VexelEngine.Terrain::Internal_OnDisable(System.IntPtr)",
             decltype(&Terrain_CUSTOM_Internal_OnDisable))(ScriptingObjectPtr(this), TerrainNative(get_InstanceObject()));
}

void Terrain::OnDestroy()
{
    // Disabling has to come before Cleanup, since Internal_OnDisable still needs the instance. It
    // also goes through get_InstanceObject, so the field read in the next call holds the instance
    // that was just disabled.
    OnDisable();
    // Uses the field itself and not get_InstanceObject, so the instance handed to Cleanup is the
    // existing one and no lookup can construct another at this point.
    VX_ICALL("VexelEngine.Terrain::Cleanup(System.IntPtr)",
             decltype(&Terrain_CUSTOM_Cleanup))(ScriptingObjectPtr(this), TerrainNative(m_TerrainInstance));
    // Without this reset a later access would return the pointer that has already been given to
    // Cleanup. With it, get_InstanceObject sees null and constructs a new instance.
    m_TerrainInstance = nullptr;
}

// Passes a change notice on to the native instance. The flags travel as a plain 32-bit integer, so
// a combination of several bits arrives unchanged.
void Terrain::OnTerrainChanged(TerrainChangedFlags flags)
{
    VX_ICALL("VexelEngine.Terrain::Internal_OnTerrainChanged(System.IntPtr,VexelEngine.TerrainChangedFlags)",
             decltype(&Terrain_CUSTOM_Internal_OnTerrainChanged))(ScriptingObjectPtr(this), TerrainNative(get_InstanceObject()),
                                                                   int32_t(flags));
}

// Forwards to the native instance without touching any stored setting. On a terrain with no
// instance, the instance is constructed and given its settings before the flush call is made.
void Terrain::Flush()
{
    VX_ICALL("VexelEngine.Terrain::Internal_Flush(System.IntPtr)",
             decltype(&Terrain_CUSTOM_Internal_Flush))(ScriptingObjectPtr(this), TerrainNative(get_InstanceObject()));
}

// One getter and setter pair per stored setting: the native getter and
// setter of the internal-call names, the script field, and how the field
// crosses (floats and ints as they are, booleans as their lowest bit).
#define VX_TERRAIN_SETTING(Type, property, field, Getter, Setter, Arg)                                     \
    Type Terrain::get_##property()                                                                                  \
    {                                                                                                               \
        const ScriptingObjectPtr self(this);                                                                        \
        ::TerrainInstance* native = TerrainNative(get_InstanceObject());                                                   \
        return RestoredTerrainSetting(                                                                                            \
            field,                                                                                                  \
            [&]() -> Type {                                                                                          \
                return Type(VX_ICALL("VexelEngine.Terrain::Internal_Get" #Getter "(System.IntPtr)",                \
                                     decltype(&Terrain_CUSTOM_Internal_Get##Getter))(self, native));                \
            },                                                                                                      \
            [&](const Type& value) {                                                                                \
                VX_ICALL("VexelEngine.Terrain::Internal_Set" #Setter "(System.IntPtr," Arg ")",                    \
                         decltype(&Terrain_CUSTOM_Internal_Set##Setter))(self, native, value);                      \
            });                                                                                                     \
    }                                                                                                               \
    void Terrain::set_##property(Type value)                                                                        \
    {                                                                                                               \
        field = value;                                                                                              \
        VX_ICALL("VexelEngine.Terrain::Internal_Set" #Setter "(System.IntPtr," Arg ")",                            \
                 decltype(&Terrain_CUSTOM_Internal_Set##Setter))(ScriptingObjectPtr(this), TerrainNative(get_InstanceObject()), \
                                                                  value);                                           \
    }

VX_TERRAIN_SETTING(float, treeDistance, m_TreeDistance, TreeDistance, TreeDistance, "System.Single")
VX_TERRAIN_SETTING(float, treeBillboardDistance, m_TreeBillboardDistance, TreeBillboardDistance,
                   TreeBillboardDistance, "System.Single")
VX_TERRAIN_SETTING(float, treeCrossFadeLength, m_TreeCrossFadeLength, TreeCrossFadeLength, TreeCrossFadeLength,
                   "System.Single")
VX_TERRAIN_SETTING(int32_t, treeMaximumFullLODCount, m_TreeMaximumFullLODCount, TreeMaximumFullLODCount,
                   TreeMaximumFullLODCount, "System.Int32")
VX_TERRAIN_SETTING(float, detailObjectDistance, m_DetailObjectDistance, DetailObjectDistance,
                   DetailObjectDistance, "System.Single")
VX_TERRAIN_SETTING(float, detailObjectDensity, m_DetailObjectDensity, DetailObjectDensity, DetailObjectDensity,
                   "System.Single")
VX_TERRAIN_SETTING(float, heightmapPixelError, m_HeightmapPixelError, HeightmapPixelError, HeightmapPixelError,
                   "System.Single")
VX_TERRAIN_SETTING(int32_t, heightmapMaximumLOD, m_HeightmapMaximumLOD, HeightmapMaximumLOD,
                   HeightmapMaximumLOD, "System.Int32")
VX_TERRAIN_SETTING(float, basemapDistance, m_SplatMapDistance, BasemapDistance, BasemapDistance,
                   "System.Single")
VX_TERRAIN_SETTING(int32_t, lightmapIndex, m_LightmapIndex, LightmapIndex, LightmapIndex, "System.Int32")
VX_TERRAIN_SETTING(int32_t, lightmapSize, m_LightmapSize, LightmapSize, LightmapSize, "System.Int32")
#undef VX_TERRAIN_SETTING

// Booleans: compared by their truth value, passed as their lowest bit.
#define VX_TERRAIN_FLAG(property, field, Name)                                                                     \
    bool Terrain::get_##property()                                                                                  \
    {                                                                                                               \
        const ScriptingObjectPtr self(this);                                                                        \
        ::TerrainInstance* native = TerrainNative(get_InstanceObject());                                                   \
        const bool stored = VX_ICALL("VexelEngine.Terrain::Internal_Get" #Name "(System.IntPtr)",                  \
                                     decltype(&Terrain_CUSTOM_Internal_Get##Name))(self, native) != 0;              \
        if (stored != field)                                                                                        \
            VX_ICALL("VexelEngine.Terrain::Internal_Set" #Name "(System.IntPtr,System.Boolean)",                   \
                     decltype(&Terrain_CUSTOM_Internal_Set##Name))(self, native, field ? 1 : 0);                    \
        return field;                                                                                               \
    }                                                                                                               \
    void Terrain::set_##property(bool value)                                                                        \
    {                                                                                                               \
        field = value;                                                                                              \
        VX_ICALL("VexelEngine.Terrain::Internal_Set" #Name "(System.IntPtr,System.Boolean)",                       \
                 decltype(&Terrain_CUSTOM_Internal_Set##Name))(ScriptingObjectPtr(this), TerrainNative(get_InstanceObject()), \
                                                              value ? 1 : 0);                                       \
    }

VX_TERRAIN_FLAG(castShadows, m_CastShadows, CastShadows)
VX_TERRAIN_FLAG(drawTreesAndFoliage, m_DrawTreesAndFoliage, DrawTreesAndFoliage)
VX_TERRAIN_FLAG(collectDetailPatches, m_CollectDetailPatches, CollectDetailPatches)
#undef VX_TERRAIN_FLAG

vx::Ref<TerrainData> Terrain::get_terrainData()
{
    // Both values are needed for the read and for the possible write, so they are taken once.
    // Fetching the instance may itself construct it, in which case the stored data has just been
    // pushed before the comparison below.
    const ScriptingObjectPtr self(this);
    ::TerrainInstance* native = TerrainNative(get_InstanceObject());
    const vx::Ref<TerrainData> stored = vx::RefCast<TerrainData>(
        VX_ICALL("VexelEngine.Terrain::Internal_GetTerrainData(System.IntPtr)",
                 decltype(&Terrain_CUSTOM_Internal_GetTerrainData))(self, native));
    // Follows the same rule as the plain settings, the script field wins, but references are
    // compared with the engine's object inequality operator, so the shared template for values is
    // not used here.
    if (Object::op_Inequality(stored, m_TerrainData))
        VX_ICALL("VexelEngine.Terrain::Internal_SetTerrainData(System.IntPtr,VexelEngine.TerrainData)",
                 decltype(&Terrain_CUSTOM_Internal_SetTerrainData))(self, native, ScriptingObjectPtr(m_TerrainData));
    // Returns the field and not the native answer, so the caller sees the stored reference even
    // when the two differed.
    return m_TerrainData;
}

void Terrain::set_terrainData(vx::Ref<TerrainData> value)
{
    // The field must change together with the native value. If only the native side were set, the
    // next get_terrainData would find a difference and push the old data back.
    m_TerrainData = value;
    VX_ICALL("VexelEngine.Terrain::Internal_SetTerrainData(System.IntPtr,VexelEngine.TerrainData)",
             decltype(&Terrain_CUSTOM_Internal_SetTerrainData))(ScriptingObjectPtr(this), TerrainNative(get_InstanceObject()),
                                                                 ScriptingObjectPtr(value));
}

// Works like get_terrainData: read the native material, compare it as an engine object, push the
// stored one if they differ, and return the stored one. Reading this property can therefore change
// native state.
vx::Ref<Material> Terrain::get_materialTemplate()
{
    const ScriptingObjectPtr self(this);
    ::TerrainInstance* native = TerrainNative(get_InstanceObject());
    const vx::Ref<Material> stored = vx::RefCast<Material>(
        VX_ICALL("VexelEngine.Terrain::Internal_GetMaterialTemplate(System.IntPtr)",
                 decltype(&Terrain_CUSTOM_Internal_GetMaterialTemplate))(self, native));
    if (Object::op_Inequality(stored, m_MaterialTemplate))
        VX_ICALL("VexelEngine.Terrain::Internal_SetMaterialTemplate(System.IntPtr,VexelEngine.Material)",
                 decltype(&Terrain_CUSTOM_Internal_SetMaterialTemplate))(self, native,
                                                                         ScriptingObjectPtr(m_MaterialTemplate));
    return m_MaterialTemplate;
}

void Terrain::set_materialTemplate(vx::Ref<Material> value)
{
    // Stored first, so that an instance constructed by the call below is already given the new
    // material by PushSettings.
    m_MaterialTemplate = value;
    VX_ICALL("VexelEngine.Terrain::Internal_SetMaterialTemplate(System.IntPtr,VexelEngine.Material)",
             decltype(&Terrain_CUSTOM_Internal_SetMaterialTemplate))(
        ScriptingObjectPtr(this), TerrainNative(get_InstanceObject()), ScriptingObjectPtr(value));
}

// Unlike the settings above, these flags have no script field. They are read from the native
// instance each time, PushSettings does not send them, and a value set earlier is not carried over
// to an instance constructed after OnDestroy.
TerrainRenderFlags Terrain::get_editorRenderFlags()
{
    return TerrainRenderFlags(VX_ICALL("VexelEngine.Terrain::GetEditorRenderFlags(System.IntPtr)",
                                       decltype(&Terrain_CUSTOM_GetEditorRenderFlags))(ScriptingObjectPtr(this),
                                                                                       TerrainNative(get_InstanceObject())));
}

// Writes to the native instance alone, as a 32-bit integer. There is no stored copy that a later
// read could restore.
void Terrain::set_editorRenderFlags(TerrainRenderFlags value)
{
    VX_ICALL("VexelEngine.Terrain::SetEditorRenderFlags(System.IntPtr,System.Int32)",
             decltype(&Terrain_CUSTOM_SetEditorRenderFlags))(ScriptingObjectPtr(this), TerrainNative(get_InstanceObject()),
                                                              int32_t(value));
}

// Takes a world position and hands it to the native sampler unchanged apart from the vector type;
// the returned height is passed back as it comes, with no offset added here.
float Terrain::SampleHeight(Vector3 worldPosition)
{
    // The binding works with the runtime's Vector3f, so the script vector is copied component by
    // component into a local that lives until the call has finished.
    const Vector3f position(worldPosition.x, worldPosition.y, worldPosition.z);
    return VX_ICALL("VexelEngine.Terrain::INTERNAL_CALL_Internal_SampleHeight(VexelEngine.Terrain,System.IntPtr,"
                    "VexelEngine.Vector3&)",
                    decltype(&Terrain_CUSTOM_INTERNAL_CALL_Internal_SampleHeight))(
        ScriptingObjectPtr(this), TerrainNative(get_InstanceObject()), position);
}

// Tells the native instance to apply height changes whose processing was put off. Only the
// instance is passed, so the caller gives no region or other argument.
void Terrain::ApplyDelayedHeightmapModification()
{
    VX_ICALL("VexelEngine.Terrain::Internal_ApplyDelayedHeightmapModification(System.IntPtr)",
             decltype(&Terrain_CUSTOM_Internal_ApplyDelayedHeightmapModification))(ScriptingObjectPtr(this),
                                                                                  TerrainNative(get_InstanceObject()));
}

void Terrain::AddTreeInstance(TreeInstance instance)
{
    // The native record has no temporary distance; the rest is field by
    // field the same.
    ::TreeInstance tree;
    // Each member of the native record is assigned by hand, since the two structs differ and
    // cannot be copied whole. A field added to both of them needs its own line here, or the native
    // value stays unassigned by this method.
    tree.position = Vector3f(instance.m_Position.x, instance.m_Position.y, instance.m_Position.z);
    tree.widthScale = instance.m_WidthScale;
    tree.heightScale = instance.m_HeightScale;
    // The native color is held as one 32-bit rgba value, so the script color is carried over as a
    // whole by its layout and its channels are not converted one at a time. The lightmap color is
    // handled the same way.
    tree.color.rgba = LayoutCast<uint32_t>(instance.m_Color);
    tree.lightmapColor.rgba = LayoutCast<uint32_t>(instance.m_LightmapColor);
    tree.index = instance.m_Index;
    // The tree goes to the native instance only; no script field records it, so PushSettings does
    // not send it again to an instance constructed later.
    VX_ICALL("VexelEngine.Terrain::INTERNAL_CALL_Internal_AddTreeInstance(VexelEngine.Terrain,System.IntPtr,"
             "VexelEngine.TreeInstance&)",
             decltype(&Terrain_CUSTOM_INTERNAL_CALL_Internal_AddTreeInstance))(ScriptingObjectPtr(this),
                                                                              TerrainNative(get_InstanceObject()), tree);
}

// Radius and prototype index are forwarded as given, with no range check or special case on this
// side. Any meaning a particular index has is decided by the native call, and no count of removed
// trees is returned.
void Terrain::RemoveTrees(Vector2 position, float radius, int32_t prototypeIndex)
{
    VX_ICALL("VexelEngine.Terrain::INTERNAL_CALL_Internal_RemoveTrees(VexelEngine.Terrain,System.IntPtr,"
             "VexelEngine.Vector2&,System.Single,System.Int32)",
             decltype(&Terrain_CUSTOM_INTERNAL_CALL_Internal_RemoveTrees))(
        ScriptingObjectPtr(this), TerrainNative(get_InstanceObject()), Vector2f(position.x, position.y), radius,
        prototypeIndex);
}

// Each neighbor is turned into its native instance and the four pointers are sent in the order
// left, top, right, bottom. With only a left neighbor given, the call receives that terrain's
// instance followed by three null pointers. The call is made for this terrain alone, so a caller
// that wants the link known from both sides calls the method on the neighbor too.
void Terrain::SetNeighbors(vx::Ref<Terrain> left, vx::Ref<Terrain> top, vx::Ref<Terrain> right,
                           vx::Ref<Terrain> bottom)
{
    // A neighbor that compares equal to an empty object is sent as null and is never dereferenced.
    // For a real one, get_InstanceObject may construct its instance, so linking can bring a
    // neighbor's native side into being before it has been enabled.
    const auto instanceOf = [](const vx::Ref<Terrain>& terrain) -> ::TerrainInstance* {
        return Object::op_Inequality(terrain, vx::Ref<Object>()) ? TerrainNative(terrain->get_InstanceObject()) : nullptr;
    };
    ::TerrainInstance* l = instanceOf(left);
    ::TerrainInstance* t = instanceOf(top);
    ::TerrainInstance* r = instanceOf(right);
    ::TerrainInstance* b = instanceOf(bottom);
    // By now the neighbors are resolved; this terrain's own instance is looked up last, as part of
    // the call.
    VX_ICALL("VexelEngine.Terrain::Internal_SetNeighbors(System.IntPtr,System.IntPtr,System.IntPtr,System.IntPtr,"
             "System.IntPtr)",
             decltype(&Terrain_CUSTOM_Internal_SetNeighbors))(ScriptingObjectPtr(this), TerrainNative(get_InstanceObject()), l,
                                                               t, r, b);
}

// Reads the position from the native instance at the moment of the call. It is not one of the
// stored settings, so there is nothing to compare or restore.
Vector3 Terrain::GetPosition()
{
    const Vector3f position = VX_ICALL("VexelEngine.Terrain::Internal_GetPosition(System.IntPtr)",
                                       decltype(&Terrain_CUSTOM_Internal_GetPosition))(ScriptingObjectPtr(this),
                                                                                       TerrainNative(get_InstanceObject()));
    return Vector3(position.x, position.y, position.z);
}

// A static query: no object and no instance are passed, so it neither needs a terrain nor
// constructs a native one. The returned reference is cast to Terrain.
vx::Ref<Terrain> Terrain::get_activeTerrain()
{
    return vx::RefCast<Terrain>(
        VX_ICALL("VexelEngine.Terrain::get_activeTerrain()", decltype(&Terrain_Get_Custom_PropActiveTerrain))());
}

// The list comes from the native side as a script array. ReconnectTerrainData copies its entries
// before working on them and also allows for an empty reference in place of the array.
vx::Ref<vx::Array<vx::Ref<Terrain>>> Terrain::get_activeTerrains()
{
    return vx::RefCast<vx::Array<vx::Ref<Terrain>>>(
        VX_ICALL("VexelEngine.Terrain::get_activeTerrains()", decltype(&Terrain_Get_Custom_PropActiveTerrains))());
}

// Brings the active terrains back in line with their data. One without data is disabled, one whose
// data does not list its game object is disabled and enabled again, and one that is already listed
// is left alone.
void Terrain::ReconnectTerrainData()
{
    // The walk goes over a copy: enabling and disabling change the list.
    const vx::Ref<vx::Array<vx::Ref<Terrain>>> active = get_activeTerrains();
    std::vector<vx::Ref<Terrain>> terrains;
    // The test of active is part of the loop condition, so an empty array reference gives zero
    // rounds and an empty copy instead of a dereference.
    for (int i = 0; active && i < active->Length(); ++i)
        terrains.push_back((*active)[i]);
    for (const vx::Ref<Terrain>& terrain : terrains)
    {
        // Checks the reference itself, which has to hold something before the member calls below
        // can be made on it.
        if (!terrain)
            continue;
        // This getter also restores: if the native side holds other data than the script field,
        // the field is pushed first, and the user check below then asks the stored data.
        const vx::Ref<TerrainData> data = terrain->get_terrainData();
        if (Object::op_Equality(data, vx::Ref<Object>()))
        {
            // With no data there is no user list to ask, so the terrain is switched off and the
            // loop moves on before data would be dereferenced.
            terrain->OnDisable();
            continue;
        }
        if (!data->HasUser(terrain->get_gameObject()))
        {
            // The disable comes first so that the enable starts from a disabled state. Both go to
            // the same native instance, since OnDisable does not clear it.
            terrain->OnDisable();
            terrain->OnEnable();
        }
    }
}

// Builds a static game object named Terrain that carries both the terrain and its collider,
// connects the two to the same data object and returns it with the terrain enabled.
vx::Ref<GameObject> Terrain::CreateTerrainGameObject(vx::Ref<TerrainData> assignTerrain)
{
    // The length given here has to match the number of component types filled in below. A further
    // component needs a larger array and its own entry.
    vx::Ref<vx::Array<vx::Ref<vx::ScriptObject>>> types = vx::New<vx::Array<vx::Ref<vx::ScriptObject>>>(2);
    (*types)[0] = Component::TypeOf<Terrain>();
    (*types)[1] = Component::TypeOf<TerrainCollider>();
    vx::Ref<GameObject> go = vx::New<GameObject>();
    // The components are made from the type list here, before any data has been assigned, which is
    // why the data is set and the terrain enabled explicitly afterwards.
    go->Init(vx::String("Terrain"), types);
    go->set_isStatic(true);
    vx::Ref<Terrain> terrain = vx::RefCast<Terrain>(go->GetComponent(Component::TypeOf<Terrain>()));
    vx::Ref<TerrainCollider> collider =
        vx::RefCast<TerrainCollider>(go->GetComponent(Component::TypeOf<TerrainCollider>()));
    // Collider and terrain receive the same reference, so the physics shape and the drawn surface
    // are based on one set of heights.
    collider->set_terrainData(assignTerrain);
    // Has to precede the OnEnable call below, so that the native instance already holds the data
    // when it is enabled. The setter also constructs that instance if there is none yet.
    terrain->set_terrainData(assignTerrain);
    // Enabling twice is harmless: the manager and the data hold each entry
    // once.
    terrain->OnEnable();
    return go;
}

VX_REGISTER_ENUM(TerrainChangedFlags, "VexelEngine", vx::kEngineAssemblyName)
VX_REGISTER_ENUM(TerrainRenderFlags, "VexelEngine", vx::kEngineAssemblyName)

VX_REGISTER_CLASS(TreeInstance, "VexelEngine", vx::kEngineAssemblyName)
{
    VX_FIELD(m_Position, vx::kFieldPrivate);
    VX_FIELD(m_WidthScale, vx::kFieldPrivate);
    VX_FIELD(m_HeightScale, vx::kFieldPrivate);
    VX_FIELD(m_Color, vx::kFieldPrivate);
    VX_FIELD(m_LightmapColor, vx::kFieldPrivate);
    VX_FIELD(m_Index, vx::kFieldPrivate);
    // Registered with the others although AddTreeInstance does not pass it on, as it belongs to
    // the script struct alone.
    VX_FIELD(m_TemporaryDistance, vx::kFieldPrivate);
}

VX_REGISTER_CLASS(TerrainData, "VexelEngine", vx::kEngineAssemblyName) { VX_METHOD(HasUser); }

VX_REGISTER_CLASS(Terrain, "VexelEngine", vx::kEngineAssemblyName)
{
    // The stored settings, in the order scene files hold them.
    VX_FIELD(m_TerrainData, vx::kFieldPrivate);
    // The attribute line names no field; it applies to the VX_FIELD directly above it. The pairs
    // must stay together when a setting is added or moved, or the attribute ends up on a different
    // field.
    VX_FIELD_ATTRIBUTE(SerializeField);
    VX_FIELD(m_TreeDistance, vx::kFieldPrivate);
    VX_FIELD_ATTRIBUTE(SerializeField);
    VX_FIELD(m_TreeBillboardDistance, vx::kFieldPrivate);
    VX_FIELD_ATTRIBUTE(SerializeField);
    VX_FIELD(m_TreeCrossFadeLength, vx::kFieldPrivate);
    VX_FIELD_ATTRIBUTE(SerializeField);
    VX_FIELD(m_TreeMaximumFullLODCount, vx::kFieldPrivate);
    VX_FIELD_ATTRIBUTE(SerializeField);
    VX_FIELD(m_DetailObjectDistance, vx::kFieldPrivate);
    VX_FIELD_ATTRIBUTE(SerializeField);
    VX_FIELD(m_DetailObjectDensity, vx::kFieldPrivate);
    VX_FIELD_ATTRIBUTE(SerializeField);
    VX_FIELD(m_HeightmapPixelError, vx::kFieldPrivate);
    VX_FIELD_ATTRIBUTE(SerializeField);
    // Registered under the field's own name, not that of the basemapDistance property which reads
    // and writes it. Stored scenes refer to the field, so a rename here would no longer match
    // them.
    VX_FIELD(m_SplatMapDistance, vx::kFieldPrivate);
    VX_FIELD_ATTRIBUTE(SerializeField);
    VX_FIELD(m_HeightmapMaximumLOD, vx::kFieldPrivate);
    VX_FIELD_ATTRIBUTE(SerializeField);
    VX_FIELD(m_CastShadows, vx::kFieldPrivate);
    VX_FIELD_ATTRIBUTE(SerializeField);
    VX_FIELD(m_LightmapIndex, vx::kFieldPrivate);
    VX_FIELD_ATTRIBUTE(SerializeField);
    VX_FIELD(m_LightmapSize, vx::kFieldPrivate);
    VX_FIELD_ATTRIBUTE(SerializeField);
    VX_FIELD(m_DrawTreesAndFoliage, vx::kFieldPrivate);
    VX_FIELD_ATTRIBUTE(SerializeField);
    VX_FIELD(m_CollectDetailPatches, vx::kFieldPrivate);
    VX_FIELD_ATTRIBUTE(SerializeField);
    VX_FIELD(m_MaterialTemplate, vx::kFieldPrivate);
    VX_FIELD_ATTRIBUTE(SerializeField);
    // The one field here without SerializeField. It is a native address that means nothing outside
    // the running process, and it can be rebuilt at any time, because get_InstanceObject
    // constructs an instance and fills it from the serialized settings above.
    VX_FIELD(m_TerrainInstance, vx::kFieldPrivate);
    VX_METHOD(MakeSureObjectIsAlive);
    // The enable, disable and destroy handlers are registered by name so that the engine can call
    // them as component messages, besides the direct calls made in this file.
    VX_METHOD(OnEnable);
    VX_METHOD(OnDisable);
    VX_METHOD(OnDestroy);
    VX_METHOD(OnTerrainChanged);
    VX_METHOD(Flush);
    VX_METHOD(get_terrainData);
    VX_METHOD(set_terrainData);
    // Every property appears as a separate get and set entry, so a new setting needs two lines
    // here in addition to its field, its accessor pair and its line in PushSettings.
    VX_METHOD(get_treeDistance);
    VX_METHOD(set_treeDistance);
    VX_METHOD(get_treeBillboardDistance);
    VX_METHOD(set_treeBillboardDistance);
    VX_METHOD(get_treeCrossFadeLength);
    VX_METHOD(set_treeCrossFadeLength);
    VX_METHOD(get_treeMaximumFullLODCount);
    VX_METHOD(set_treeMaximumFullLODCount);
    VX_METHOD(get_detailObjectDistance);
    VX_METHOD(set_detailObjectDistance);
    VX_METHOD(get_detailObjectDensity);
    VX_METHOD(set_detailObjectDensity);
    VX_METHOD(get_heightmapPixelError);
    VX_METHOD(set_heightmapPixelError);
    VX_METHOD(get_heightmapMaximumLOD);
    VX_METHOD(set_heightmapMaximumLOD);
    VX_METHOD(get_basemapDistance);
    VX_METHOD(set_basemapDistance);
    VX_METHOD(get_splatmapDistance);
    VX_METHOD(set_splatmapDistance);
    VX_METHOD(get_castShadows);
    VX_METHOD(set_castShadows);
    VX_METHOD(get_lightmapIndex);
    VX_METHOD(set_lightmapIndex);
    VX_METHOD(SetLightmapIndex);
    VX_METHOD(ShiftLightmapIndex);
    VX_METHOD(get_lightmapSize);
    VX_METHOD(set_lightmapSize);
    VX_METHOD(get_drawTreesAndFoliage);
    VX_METHOD(set_drawTreesAndFoliage);
    VX_METHOD(get_collectDetailPatches);
    VX_METHOD(set_collectDetailPatches);
    VX_METHOD(get_materialTemplate);
    VX_METHOD(set_materialTemplate);
    VX_METHOD(get_editorRenderFlags);
    VX_METHOD(set_editorRenderFlags);
    VX_METHOD(SampleHeight);
    VX_METHOD(ApplyDelayedHeightmapModification);
    VX_METHOD(AddTreeInstance);
    VX_METHOD(RemoveTrees);
    VX_METHOD(SetNeighbors);
    VX_METHOD(GetPosition);
    // From here to the end the entries are the static members, which work without a terrain object
    // of their own.
    VX_METHOD(get_activeTerrain);
    VX_METHOD(get_activeTerrains);
    VX_METHOD(ReconnectTerrainData);
    VX_METHOD(CreateTerrainGameObject);
}
}
