# cmake -DSOURCE_DIR=... -DOUTPUT=... -P Embed.cmake
# Writes a C++ file holding every PNG under SOURCE_DIR as bytes, named by
# its path relative to SOURCE_DIR, for the built-in texture sources.
file(GLOB_RECURSE files RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/*.png)
list(SORT files)
set(body "")
set(table "")
set(index 0)
foreach(name IN LISTS files)
  file(READ ${SOURCE_DIR}/${name} hex HEX)
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  string(APPEND body "const unsigned char kFile${index}[] = {${bytes}};\n")
  string(APPEND table "    {\"${name}\", kFile${index}, sizeof(kFile${index})},\n")
  math(EXPR index "${index} + 1")
endforeach()
file(WRITE ${OUTPUT}.tmp "// Generated from the PNG sources of the built-in textures.
#include \"Tools/DataBuilder/TextureSources.h\"

namespace
{
${body}
const EmbeddedTextureSource kSources[] = {
${table}};
} // namespace

const EmbeddedTextureSource* GetEmbeddedTextureSources(size_t& count)
{
    count = sizeof(kSources) / sizeof(kSources[0]);
    return kSources;
}
")
file(COPY_FILE ${OUTPUT}.tmp ${OUTPUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUTPUT}.tmp)
