// The memory source of the JPEG decoder.
#include "Runtime/Export/JPEGMemorySource.h"

#include <jerror.h>

namespace
{
// Static storage matters here: the decompressor keeps a pointer to these bytes after the call that
// sets it has returned.
const JOCTET kFakeEndOfImage[2] = {0xFF, JPEG_EOI};

// Nothing to prepare: jpeg_memory_src has already set the pointer and the byte count.
void init_source(j_decompress_ptr) {}

boolean fill_input_buffer(j_decompress_ptr info)
{
    // This records a warning and continues, unlike an error exit. Returning TRUE then tells the
    // library that it has bytes to read; FALSE would mean suspended input. Each further call
    // offers the marker again.
    WARNMS(info, JWRN_JPEG_EOF);
    info->src->next_input_byte = kFakeEndOfImage;
    info->src->bytes_in_buffer = sizeof(kFakeEndOfImage);
    return TRUE;
}

void skip_input_data(j_decompress_ptr info, long count)
{
    jpeg_source_mgr* source = info->src;
    if (count <= 0)
        return;
    // Skipping past the end leaves only the fake end marker to read.
    if (count > static_cast<long>(source->bytes_in_buffer))
    {
        fill_input_buffer(info);
        return;
    }
    // With 10 bytes left, a skip of 4 leaves 6 and a skip of 10 leaves none, so the next read
    // calls fill_input_buffer. A skip of 12 took the branch above.
    source->next_input_byte += count;
    source->bytes_in_buffer -= static_cast<size_t>(count);
}

void term_source(j_decompress_ptr) {}
} // namespace

void jpeg_memory_src(j_decompress_ptr info, const unsigned char* bytes, size_t length)
{
    // A decompressor used for several images keeps its record; only the fields below are set
    // again. The pool frees the record with the decompressor.
    if (info->src == nullptr)
        info->src = static_cast<jpeg_source_mgr*>(
            (*info->mem->alloc_small)(reinterpret_cast<j_common_ptr>(info), JPOOL_PERMANENT, sizeof(jpeg_source_mgr)));
    jpeg_source_mgr* source = info->src;
    source->init_source = init_source;
    source->fill_input_buffer = fill_input_buffer;
    source->skip_input_data = skip_input_data;
    source->resync_to_restart = jpeg_resync_to_restart;
    source->term_source = term_source;
    source->next_input_byte = bytes;
    source->bytes_in_buffer = length;
}
