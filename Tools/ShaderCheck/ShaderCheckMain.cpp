// vexel-shader-check [--gles2] FILE: prints the parse records of a Facetry
// shader file, or its errors with their lines (exit status 1).
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "Tools/ShaderCheck/ShaderCheck.h"

int main(int argc, char** argv)
{
    int renderer = 11;
    int first = 1;
    if (argc == 3 && std::strcmp(argv[1], "--gles2") == 0)
    {
        renderer = 8;
        first = 2;
    }
    if (argc != first + 1)
    {
        std::fprintf(stderr, "usage: vexel-shader-check [--gles2] FILE\n");
        return 2;
    }
    std::ifstream file(argv[first], std::ios::binary);
    if (!file)
    {
        std::fprintf(stderr, "vexel-shader-check: cannot read %s\n", argv[first]);
        return 2;
    }
    std::stringstream text;
    text << file.rdbuf();
    std::string out;
    std::string diagnostics;
    const int status = CheckShaderText(text.str(), renderer, out, diagnostics);
    std::fputs(out.c_str(), stdout);
    std::fputs(diagnostics.c_str(), stderr);
    return status;
}
