// A libjpeg data source that reads a JPEG image from bytes in memory. When
// the bytes run out before the image ends (a truncated file), the library
// gets a warning and a fake end-of-image marker, so decoding stops instead
// of reading on.
#pragma once

#include <cstddef>
#include <cstdio>

#include <jpeglib.h>

// Attaches the bytes (which must outlive decoding) as the decompressor's
// source; the source record lives in the library's permanent pool.
void jpeg_memory_src(j_decompress_ptr info, const unsigned char* bytes, size_t length);
