// The data folder's shader assets: which file holds each, their objects and
// their baked dependency lists.
#include "Tools/DataBuilder/ShaderAssets.h"

#include <map>

#include "External/facetry/Library/ParseDriver.h"
#include "External/facetry/Library/ShaderErrors.h"
#include "Runtime/Misc/BuiltinResourceManager.h"
#include "Runtime/Shaders/Shader.h"

namespace
{
// Assigns each shader source of the data folder a file and an id, builds the shader objects and
// adds them to the files being written. ListShaderAssets comes first; CreateShaderObjects takes
// its list and links the shaders by the names their texts declare; AddShaderObjects then runs with
// both lists for one target file. The two lists are parallel: shaders[i] is made from assets[i],
// so neither may be reordered or filtered alone.
const char* const kBuiltinResourcesFile = "vexel default resources";
const char* const kSharedAssetsFile = "sharedassets0.assets";
// Shaders in the shared assets sit above the ids the preload list and the
// scripts take there.
const int kFirstSharedShaderFileID = 1000;

// The names a text refers to other shaders by.
std::vector<std::string> ReferencedShaderNames(const Facetry::ParserShader& parsed)
{
    // Names come out in the order fallback, dependencies, used passes, and may repeat or name the
    // shader itself; CreateShaderObjects sorts that out.
    std::vector<std::string> names;
    if (!parsed.fallbackName.empty())
        names.push_back(parsed.fallbackName);
    for (const std::pair<std::string, std::string>& dependency : parsed.dependencies)
        names.push_back(dependency.second);
    for (const Facetry::ParserSubShader* subShader : parsed.subShaders)
    {
        for (const Facetry::ParserBasePass* pass : subShader->passes)
        {
            if (pass->passType != Facetry::ParserBasePass::kPassUse)
                continue;
            const std::string& text = static_cast<const Facetry::ParserUsePass*>(pass)->passName;
            // A used pass is written as shader name, slash, pass name, and the shader name may
            // hold slashes itself, so the last one splits: "Legacy/Diffuse/BASE" gives
            // "Legacy/Diffuse". Text with no slash, or only a leading one, names no other shader.
            const size_t slash = text.rfind('/');
            if (slash != std::string::npos && slash > 0)
                names.push_back(text.substr(0, slash));
        }
    }
    return names;
}

// The result can be null; otherwise the caller owns it and must release it with
// DestroyParserShader.
Facetry::ParserShader* Parse(const DataFolderShader& source, ShaderErrors& errors)
{
    const std::string text = source.text;
    return Facetry::PreParseShader(text.data(), static_cast<int>(text.size()), kGfxRendererOpenGLES30, errors);
}
}  // namespace

// References to the built-in file carry a "library/" prefix that its plain name lacks; other files
// are referred to by their own name.
std::string ShaderFileReference(const std::string& file)
{
    return file == kBuiltinResourcesFile ? "library/vexel default resources" : file;
}

// One entry per source, in table order. The first source that fails to parse empties the whole
// result and sets error to "path:line: reason"; error is not touched on success.
std::vector<ShaderAsset> ListShaderAssets(std::string& error)
{
    // The built-in table's file ids; a table of its own, as the resources
    // file writer keeps one (filling it must not touch a loader).
    PersistentManagerHook* loader = GetPersistentManagerHook();
    SetPersistentManagerHook(nullptr);
    BuiltinResourceManager table;
    table.InitializeResources();
    SetPersistentManagerHook(loader);
    std::map<std::string, int> builtinIDs;
    for (const BuiltinResourceManager::Resource& resource : table.GetResources())
    {
        // The table holds resources of other classes too, and one of those with a shader's name
        // must not supply its id.
        if (resource.classID == Shader::kClassID)
            builtinIDs[resource.name] = resource.fileID;
    }

    std::vector<ShaderAsset> assets;
    int nextShared = kFirstSharedShaderFileID;
    for (size_t i = 0; i < kDataFolderShaderCount; ++i)
    {
        const DataFolderShader& source = kDataFolderShaders[i];
        ShaderErrors errors;
        Facetry::ParserShader* parsed = Parse(source, errors);
        if (parsed == nullptr || errors.HasErrors())
        {
            Facetry::DestroyParserShader(parsed);
            const std::string reason = errors.IsEmpty() ? std::string("no shader") : errors.GetErrors().begin()->message;
            const int line = errors.IsEmpty() ? 0 : errors.GetErrors().begin()->line;
            error = std::string(source.path) + ":" + std::to_string(line) + ": " + reason;
            return {};
        }
        ShaderAsset asset;
        asset.source = &source;
        asset.declaredName = parsed->name;
        Facetry::DestroyParserShader(parsed);
        // Looked up by the source's path, not by the name declared in its text; that name serves
        // only to link shaders.
        std::map<std::string, int>::const_iterator builtin = builtinIDs.find(source.path);
        if (builtin != builtinIDs.end())
        {
            asset.file = kBuiltinResourcesFile;
            asset.fileID = builtin->second;
        }
        else
        {
            asset.file = kSharedAssetsFile;
            // Only shaders missing from the built-in table use up a number, so they get 1000, 1001
            // and so on in table order. Moving or inserting a source shifts the ids of the shared
            // ones after it.
            asset.fileID = nextShared++;
        }
        assets.push_back(asset);
    }
    return assets;
}

// Works in two passes, because a text may name a shader that comes later in the list: all objects
// exist before any dependency is looked up. The returned objects are not released here.
std::vector<Shader*> CreateShaderObjects(const std::vector<ShaderAsset>& assets)
{
    std::vector<Shader*> shaders;
    std::map<std::string, Shader*> byName;
    for (const ShaderAsset& asset : assets)
    {
        Shader* shader = static_cast<Shader*>(Object::Produce(Shader::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        shader->Reset();
        shader->SetName(asset.source->path);
        shader->SetPathName(asset.source->path);
        shader->SetScriptDontDirty(asset.source->text);
        shader->SetShaderIsBaked(true);
        shaders.push_back(shader);
        // If two texts declare the same name, the later shader takes it.
        byName[asset.declaredName] = shader;
    }
    for (size_t i = 0; i < assets.size(); ++i)
    {
        ShaderErrors errors;
        Facetry::ParserShader* parsed = Parse(*assets[i].source, errors);
        if (parsed == nullptr)
            continue;
        // A reference to the shader's own list, so the additions below land in the object.
        std::vector<PPtr<Shader>>& dependencies = shaders[i]->GetDependencies();
        for (const std::string& name : ReferencedShaderNames(*parsed))
        {
            std::map<std::string, Shader*>::const_iterator found = byName.find(name);
            // Names outside the list and a shader's reference to itself are dropped without an
            // error.
            if (found == byName.end() || found->second == shaders[i])
                continue;
            const PPtr<Shader> reference(found->second);
            bool listed = false;
            // A shader named both as fallback and by a used pass is listed once, at its first
            // place.
            for (const PPtr<Shader>& existing : dependencies)
                listed = listed || existing == reference;
            if (!listed)
                dependencies.push_back(reference);
        }
        Facetry::DestroyParserShader(parsed);
    }
    return shaders;
}

// Adds the shaders that belong in the given file, and registers those of other files that they
// depend on. The dependency lists must already be filled by CreateShaderObjects.
void AddShaderObjects(DataFileBuilder& builder, const std::vector<ShaderAsset>& assets,
                      const std::vector<Shader*>& shaders, const std::string& file)
{
    std::map<std::string, int> externals;
    for (size_t i = 0; i < assets.size(); ++i)
    {
        if (assets[i].file == file)
        {
            builder.AddObject(*shaders[i], assets[i].fileID);
            continue;
        }
        std::map<std::string, int>::iterator external = externals.find(assets[i].file);
        // Zero stands for a file not yet registered with the builder, so its shaders share one
        // external, added when the first of them is needed.
        if (external == externals.end())
            external = externals.emplace(assets[i].file, 0).first;
        // Only shaders that some stored shader names need the reference.
        bool needed = false;
        for (size_t j = 0; j < assets.size() && !needed; ++j)
        {
            if (assets[j].file != file)
                continue;
            // Looks only at direct dependencies of shaders stored in this file. If a stored shader
            // falls back to built-in A, and only A refers to built-in B, then A is registered and
            // B is not.
            for (const PPtr<Shader>& dependency : shaders[j]->GetDependencies())
                needed = needed || dependency.GetInstanceID() == shaders[i]->GetInstanceID();
        }
        if (!needed)
            continue;
        if (external->second == 0)
            external->second = builder.AddExternal(ShaderFileReference(assets[i].file));
        builder.AddExternalObject(*shaders[i], external->second, assets[i].fileID);
    }
}
