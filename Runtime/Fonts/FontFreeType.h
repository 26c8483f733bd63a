// The engine's one FreeType library: created at font class start-up with
// allocation hooks into the engine's memory manager, released at shut-down.
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_MODULE_H

// FreeType's allocation hooks, all under the font memory label.
void* FTAlloc(FT_Memory memory, long size);
void FTFree(FT_Memory memory, void* block);
void* FTRealloc(FT_Memory memory, long currentSize, long newSize, void* block);

// Returns a FreeType error code, 0 on success.
FT_Error Vexel_FT_Init_FreeType(FT_Library* library, const FT_MemoryRec_& memoryTemplate);
FT_Error Vexel_FT_Done_FreeType(FT_Library library);

// The library handle (null before start-up or when it failed).
FT_Library GetFontFreeTypeLibrary();

// The font class's start-up and shut-down hooks: font discovery, the
// library, the shared glyph conversion bitmap and the system font map.
void FontInitializeClass();
void FontCleanupClass();
