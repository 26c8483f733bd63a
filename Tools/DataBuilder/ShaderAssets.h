// The data folder's shaders as assets: the built-in resources file holds
// those of the engine's built-in table (under their resource names), the
// first scene's shared assets the others; the shader name registry in the
// main data lists every one under the name its text declares. Stored
// shaders are baked: the shaders their texts name (fallbacks, dependencies,
// used passes) are listed in their own dependency lists.
#pragma once

#include <string>
#include <vector>

#include "Tools/DataBuilder/DataFileBuilder.h"
#include "Tools/DataBuilder/Shaders/DataFolderShaders.h"

class Shader;

struct ShaderAsset
{
    const DataFolderShader* source;
    std::string declaredName;  // what the text's header names it
    std::string file;          // the data folder file that stores it
    int fileID;
};

// Every data-folder shader with its file, in path order; the first error
// (a text that does not parse) in error.
std::vector<ShaderAsset> ListShaderAssets(std::string& error);

// The shader objects of the assets (not parsed; their texts, names and
// dependency lists set), in the same order; the caller destroys them.
std::vector<Shader*> CreateShaderObjects(const std::vector<ShaderAsset>& assets);

// Adds the shaders stored in file to the builder at their file ids, and
// tells it where the others live (so dependency references resolve).
void AddShaderObjects(DataFileBuilder& builder, const std::vector<ShaderAsset>& assets,
                      const std::vector<Shader*>& shaders, const std::string& file);

// The file name that external references use for each data folder file.
std::string ShaderFileReference(const std::string& file);
