// The built-in resource table: registration of the shipped objects and
// lookups by class id and name.
#include "Runtime/Misc/BuiltinResourceManager.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/NeighbourHooks.h"
#include "Runtime/Utilities/InitializeAndCleanup.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// Turns two constant tables into one sorted list of records and answers lookups by class id and
// name with a binary search over it. Runtime initialisation creates the instance with an empty
// list, so InitializeAllResources has to run before GetResource can find a record. Registration
// reserves an instance id through the persistent manager hook, and GetResource later resolves that
// id to an object. The sort and the search share one ordering, name first and class id second, so
// a change to it affects both.
BuiltinResourceManager* gBuiltinResourceManager = nullptr;

// Classes are given by name here and become class ids at registration, which keeps the table
// constant data. The strings are literals, so the records can hold the bare name pointers for as
// long as the process runs.
struct BuiltinRow
{
    int fileID;
    const char* className;
    const char* name;
};

// Rows may stand in any order, since the records are sorted after registration. A name may repeat
// when the class differs: Arial.ttf is listed as a Material, a Font and a Texture2D, and the class
// id tells the three apart.
const BuiltinRow kBuiltinResources[] = {
    {17, "Shader", "Internal-ErrorShader.shader"},
    {60, "Shader", "Shadow-ScreenBlur.shader"},
    {61, "Shader", "Camera-DepthTexture.shader"},
    {62, "Shader", "Camera-DepthNormalTexture.shader"},
    {63, "Shader", "Internal-PrePassLighting.shader"},
    {64, "Shader", "Internal-PrePassCollectShadows.shader"},
    {65, "Shader", "Internal-CombineDepthNormals.shader"},
    {66, "Shader", "Internal-BlitCopy.shader"},
    {67, "Shader", "Shadow-ScreenBlurRotated.shader"},
    {68, "Shader", "Internal-Clear.shader"},
    {102, "Shader", "Internal-Flare.shader"},
    {105, "Shader", "Internal-Halo.shader"},
    {10001, "Texture2D", "Soft.psd"},
    {9000, "Shader", "Internal-GUITextureClip.shader"},
    {9001, "Shader", "Internal-GUITextureClipText.shader"},
    {9002, "Shader", "Internal-GUITexture.shader"},
    {9003, "Shader", "Internal-GUITextureBlit.shader"},
    {10100, "Material", "Arial.ttf"},
    {10101, "Shader", "Font.shader"},
    {10102, "Font", "Arial.ttf"},
    {10103, "Texture2D", "Arial.ttf"},
    {10202, "Mesh", "Cube.fbx"},
    {10206, "Mesh", "New-Cylinder.fbx"},
    {10207, "Mesh", "New-Sphere.fbx"},
    {10208, "Mesh", "New-Capsule.fbx"},
    {10209, "Mesh", "New-Plane.fbx"},
    {10210, "Mesh", "Quad.fbx"},
    {10211, "Mesh", "icosphere.fbx"},
    {10212, "Mesh", "icosahedron.fbx"},
    {10213, "Mesh", "pyramid.fbx"},
    {10200, "Mesh", "Sphere.fbx"},
    {10203, "Mesh", "Cylinder.fbx"},
    {10204, "Mesh", "Plane.fbx"},
    {10205, "Mesh", "Capsule.fbx"},
    {10401, "Texture2D", "EscToExit_back.png"},
    {10402, "Texture2D", "EscToExit_text.png"},
    {10411, "Texture2D", "WarningSign.psd"},
    {10753, "Shader", "Sprites-Default.shader"},
    {10754, "Material", "Sprites-Default.mat"},
    {11000, "MonoBehaviour", "GameSkin/GameSkin.guiskin"},
    {11998, "MonoScript", "DeveloperConsole"},
    {11999, "MonoScript", "UserAuthorizationDialog"},
    {12000, "MonoScript", "Terrain"},
    {12001, "MonoScript", "GUISkin"},
};

// The default GUI skin's textures, file ids 11001 upwards in this order.
const char* const kSkinTextures[] = {
    "GameSkin/box.png",
    "GameSkin/button active.png",
    "GameSkin/button hover.png",
    "GameSkin/button on hover.png",
    "GameSkin/button on.png",
    "GameSkin/button.png",
    "GameSkin/horizontal scrollbar thumb.png",
    "GameSkin/horizontal scrollbar.png",
    "GameSkin/horizontalslider.png",
    "GameSkin/slider thumb active.png",
    "GameSkin/slider thumb.png",
    "GameSkin/slidert humb hover.png",
    "GameSkin/toggle active.png",
    "GameSkin/toggle hover.png",
    "GameSkin/toggle on hover.png",
    "GameSkin/toggle on.png",
    "GameSkin/toggle on active.png",
    "GameSkin/toggle.png",
    "GameSkin/vertical scrollbar thumb.png",
    "GameSkin/vertical scrollbar.png",
    "GameSkin/verticalslider.png",
    "GameSkin/window on.png",
    "GameSkin/window.png",
    "GameSkin/textfield.png",
    "GameSkin/textfield on.png",
    "GameSkin/textfield hover.png",
};
// A texture's file id is this number plus its index in kSkinTextures, so the 26 names take 11001
// to 11026. Inserting or moving a name shifts the ids of the names after it.
const int kFirstSkinTextureFileID = 11001;

// The instance exists from runtime initialisation to runtime clean-up.
RegisterRuntimeInitializeAndCleanup gBuiltinResourceManagerLifetime(BuiltinResourceManager::StaticInitialize,
                                                                    BuiltinResourceManager::StaticDestroy);
}  // namespace

bool BuiltinResourceManager::Resource::operator<(const Resource& other) const
{
    // Names compare byte by byte, so Cube.fbx comes before Cylinder.fbx because 'u' is less than
    // 'y'. The class id decides between equal names.
    const int byName = std::strcmp(name, other.name);
    if (byName != 0)
        return byName < 0;
    return classID < other.classID;
}

void BuiltinResourceManager::InitializeResources()
{
    // A restarted engine reserves the ids again with its own loader.
    m_Resources.clear();
    // Must be set before the first registration, which passes this path to the loader.
    m_ResourcePath = "Library/vexel default resources";
    for (const BuiltinRow& row : kBuiltinResources)
        RegisterResourceInternal(row.fileID, row.name, row.className);
    for (size_t i = 0; i < sizeof(kSkinTextures) / sizeof(kSkinTextures[0]); ++i)
        RegisterResourceInternal(kFirstSkinTextureFileID + static_cast<int>(i), kSkinTextures[i], "Texture2D");
    // The binary search in GetResource depends on this order. A record appended later needs
    // another sort before lookups can rely on the table.
    std::sort(m_Resources.begin(), m_Resources.end());
}

void BuiltinResourceManager::RegisterResourceInternal(int fileID, const char* name, const char* className)
{
    Resource resource;
    resource.name = name;
    resource.classID = Object::StringToClassID(className);
    resource.fileID = fileID;
    // The id is reserved now; the object is read when first resolved.
    PersistentManagerHook* loader = GetPersistentManagerHook();
    // Without a loader the record is still added, with instance id 0.
    resource.cachedInstanceID = loader != nullptr ? loader->GetInstanceIDFromPathAndFileID(m_ResourcePath, fileID) : 0;
    m_Resources.push_back(resource);
}

Object* BuiltinResourceManager::GetResource(int classID, const std::string& name)
{
    Resource key;
    // The key borrows the caller's text for the length of this call. Its two id fields stay unset
    // because the ordering does not read them.
    key.name = name.c_str();
    key.classID = classID;
    auto found = std::lower_bound(m_Resources.begin(), m_Resources.end(), key);
    // The search stops at the first record not less than the key, which may be a neighbour or the
    // end. A Mesh lookup of "Cuba.fbx" stops at Cube.fbx, and the name test turns it away.
    if (found == m_Resources.end() || found->classID != classID || std::strcmp(found->name, key.name) != 0)
        return nullptr;
    Object* object = PPtr<Object>(found->cachedInstanceID);
    // An object of a class derived from the requested one passes as well.
    if (object != nullptr && object->IsDerivedFrom(classID))
        return object;
    ErrorString(std::string("The resource ") + found->name + " could not be loaded from the resource file!");
    return nullptr;
}

void BuiltinResourceManager::StaticInitialize()
{
    gBuiltinResourceManager = VX_NEW(BuiltinResourceManager, kMemResource)();
}

void BuiltinResourceManager::StaticDestroy()
{
    VX_DELETE(gBuiltinResourceManager, kMemResource);
    // Cleared so that GetBuiltinResourceManagerPtr returns null from here on.
    gBuiltinResourceManager = nullptr;
}

BuiltinResourceManager& GetBuiltinResourceManager()
{
    // Callers must be inside the instance's lifetime; code that may run outside it uses the
    // pointer form and tests for null.
    return *gBuiltinResourceManager;
}

BuiltinResourceManager* GetBuiltinResourceManagerPtr()
{
    return gBuiltinResourceManager;
}

void InitializeAllResources()
{
    GetBuiltinResourceManager().InitializeResources();
}
