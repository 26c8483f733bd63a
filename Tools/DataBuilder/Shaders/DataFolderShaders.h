// The data folder's shaders as the build embeds them: the file's path under
// Tools/DataBuilder/Shaders (which is also its built-in resource name when
// it is one) and its Facetry text.
#pragma once

#include <cstddef>
#include <cstring>

struct DataFolderShader
{
    const char* path;
    const char* text;
};

extern const DataFolderShader kDataFolderShaders[];
extern const size_t kDataFolderShaderCount;

// The shader of that path, or null.
inline const DataFolderShader* FindDataFolderShader(const char* path)
{
    for (size_t i = 0; i < kDataFolderShaderCount; ++i)
    {
        if (std::strcmp(kDataFolderShaders[i].path, path) == 0)
            return &kDataFolderShaders[i];
    }
    return nullptr;
}
