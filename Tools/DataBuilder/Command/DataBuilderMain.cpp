// vexel-databuilder --out DIR: writes the data folder into DIR.
#include <cstdio>
#include <cstring>
#include <string>

#include "Tools/DataBuilder/DataFolder.h"
#include "Tools/DataBuilder/ToolEngine.h"

int main(int argc, char** argv)
{
    if (argc != 3 || strcmp(argv[1], "--out") != 0)
    {
        fprintf(stderr, "usage: vexel-databuilder --out DIR\n");
        return 2;
    }
    ScopedToolEngine engine;
    const std::string error = WriteDataFolder(argv[2], FirstSceneScripts());
    if (!error.empty())
    {
        fprintf(stderr, "vexel-databuilder: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
