#pragma once
#include <cstdint>

#include "runtime/disk_file.h"
#include "runtime/growable_array.h"

class ArchiveReader;

// The archive comment: the installer's start text and script.

// Opens archive_name, reads its comment and hands it out as a heap block
// (mem_alloc; the caller frees it with mem_free) of *length + 1 bytes ending
// in a zero byte. Without a comment *text is null and *length 0. True when
// a comment was read.
bool read_sfx_comment(const char* archive_name, char** text, int32_t* length);

// Reads the comment of an open archive into text (ANSI, no terminator) and,
// when wide is given, its wide form (terminated, the terminator not
// counted in its length). True for a non-empty comment. The file position
// is the same afterwards.
bool get_comment(ArchiveReader& reader, ByteBuffer& text, WideBuffer* wide = nullptr);

// Unpacks the data of the reader's current service block into memory
// (appended to an empty buffer) or, when output is given, into that file.
// False on a header or data CRC error, an unknown method, or encrypted data
// without a password.
bool unpack_service_data(ArchiveReader& reader, ByteBuffer* memory, DiskFile* output = nullptr);
