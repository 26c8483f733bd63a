// The engine's FreeType library and its memory hooks.
#include "Runtime/Fonts/FontFreeType.h"

#include <map>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Fonts/DynamicFontData.h"
#include "Runtime/Fonts/FontDiscovery.h"
#include "Runtime/Fonts/GlyphRasterizer.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
FT_Library s_Library = nullptr;
// Tells whether start-up has run, not whether it succeeded: it is also set after a failure, when
// the handle stays null.
bool s_LibraryInitialized = false;
// Copied into a separate heap record for each library. Its user pointer is null, and the hooks
// ignore the record they are handed.
const FT_MemoryRec_ kMemoryTemplate = {nullptr, FTAlloc, FTFree, FTRealloc};
// The library's handle is opaque, so the record each library was made with
// is remembered here until the library is released.
std::map<FT_Library, FT_Memory>& LibraryMemories()
{
    static std::map<FT_Library, FT_Memory> memories;
    return memories;
}
}

void* FTAlloc(FT_Memory, long size)
{
    // The alignment and label match FTRealloc's, so a block may pass between the hooks.
    return VX_MALLOC_ALIGNED(kMemFont, size_t(size), 16);
}

void FTFree(FT_Memory, void* block)
{
    VX_FREE(kMemFont, block);
}

void* FTRealloc(FT_Memory, long, long newSize, void* block)
{
    return realloc_internal(block, size_t(newSize), 16, kMemFont, kAllocateOptionNone, __FILE__, __LINE__);
}

FT_Error Vexel_FT_Init_FreeType(FT_Library* library, const FT_MemoryRec_& memoryTemplate)
{
    // FreeType keeps this pointer rather than a copy, so the record lives on the heap as long as
    // the library.
    FT_Memory memory = static_cast<FT_Memory>(
        malloc_internal(sizeof(FT_MemoryRec_), 16, kMemFont, kAllocateOptionReturnNullIfOutOfMemory, __FILE__,
                        __LINE__));
    if (memory == nullptr)
    {
        ErrorString("FT_Init_FreeType: cannot allocate memory manager");
        return FT_Err_Unimplemented_Feature;
    }
    *memory = memoryTemplate;
    const FT_Error error = FT_New_Library(memory, library);
    if (error != 0)
    {
        // No library took the record and the map has no entry for it, so it must be freed here.
        VX_FREE(kMemFont, memory);
        return error;
    }
    // FT_New_Library registers no modules; without this step the library could open no font and
    // render no glyph.
    FT_Add_Default_Modules(*library);
    LibraryMemories()[*library] = memory;
    return 0;
}

FT_Error Vexel_FT_Done_FreeType(FT_Library library)
{
    if (library != nullptr)
    {
        // Must come before the record is freed: FreeType releases its own blocks through the hooks
        // in that record.
        FT_Done_Library(library);
        auto found = LibraryMemories().find(library);
        if (found != LibraryMemories().end())
        {
            VX_FREE(kMemFont, found->second);
            LibraryMemories().erase(found);
        }
    }
    return 0;
}

FT_Library GetFontFreeTypeLibrary()
{
    return s_Library;
}

void FontInitializeClass()
{
    GetFontsManager::StaticInitialize();
    // A second start (the class hooks run again) keeps the library it has:
    // a new one would leave the first unreachable.
    if (s_LibraryInitialized)
        return;
    if (Vexel_FT_Init_FreeType(&s_Library, kMemoryTemplate) != 0)
    {
        s_Library = nullptr;
        ErrorString("Could not initialize FreeType");
    }
    // After a failure too, so a later start does not retry; clean-up then passes a null handle,
    // which Vexel_FT_Done_FreeType ignores.
    s_LibraryInitialized = true;
}

void FontCleanupClass()
{
    // Goes first because the bitmap's buffer is freed through the library's memory hooks.
    ReleaseGlyphConversionBitmap(s_Library);
    if (s_LibraryInitialized)
    {
        Vexel_FT_Done_FreeType(s_Library);
        s_Library = nullptr;
        s_LibraryInitialized = false;
    }
    DynamicFontMap::StaticDestroy();
    GetFontsManager::StaticDestroy();
}
