// vexel-databuilder --out DIR: writes the game's data folder into DIR (its
// first scene the game's logo).
// vexel-databuilder --sample DIR: the same folder with the engine's test
// scene first, holding the behaviour that stores every kind of field (what
// the tools' own tests read).
// vexel-databuilder --preview DIR: writes pictures of the generated content
// into DIR (a contact sheet of the game's pictures and turntables of the
// horse and the jockey).
#include <cstdio>
#include <cstring>
#include <string>

#include "Tools/DataBuilder/DataFolder.h"
#include "Tools/DataBuilder/Preview.h"
#include "Tools/DataBuilder/ToolEngine.h"

int main(int argc, char** argv)
{
    const bool out = argc == 3 && strcmp(argv[1], "--out") == 0;
    const bool sample = argc == 3 && strcmp(argv[1], "--sample") == 0;
    const bool preview = argc == 3 && strcmp(argv[1], "--preview") == 0;
    if (!out && !sample && !preview)
    {
        fprintf(stderr, "usage: vexel-databuilder --out DIR | --sample DIR | --preview DIR\n");
        return 2;
    }
    ScopedToolEngine engine;
    const std::string error = out      ? WriteGameDataFolder(argv[2])
                              : sample ? WriteDataFolder(argv[2], FirstSceneScripts())
                                       : WritePreview(argv[2]);
    if (!error.empty())
    {
        fprintf(stderr, "vexel-databuilder: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
