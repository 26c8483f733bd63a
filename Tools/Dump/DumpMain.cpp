// vexel-dump FILE: prints a serialized file's header, metadata, external
// references and object table. A file it cannot read gives one line on
// standard error and exit status 1.
#include <cstdio>
#include <iostream>
#include <string>

#include "Tools/DataBuilder/SerializedFileDump.h"
#include "Tools/DataBuilder/ToolEngine.h"

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        fprintf(stderr, "usage: vexel-dump FILE\n");
        return 2;
    }
    ScopedToolEngine engine;
    std::string error;
    if (!DumpSerializedFile(argv[1], std::cout, error))
    {
        fprintf(stderr, "vexel-dump: %s: %s\n", argv[1], error.c_str());
        return 1;
    }
    return 0;
}
