#pragma once
#include <cstddef>
#include <cstdint>

// The stream name of an "STM" block: its sub-block data read as
// little-endian UTF-16 units (an odd last byte is no unit), stored with the
// leading colon of the "file:stream" syntax, so that it is appended to the
// file's name as it stands.

// Units the name has in size bytes of sub-block data.
inline size_t stream_name_units(size_t size) { return size / 2; }

// Decodes the name into out (capacity units, terminator included); false
// when it does not fit.
bool read_stream_name(const uint8_t* data, size_t size, char16_t* out, size_t capacity);

// The name comes from the archive. Appended to a file's name it must name a
// data stream of that file and nothing else: a colon, then a stream name
// without separators, colons or zero units that is not only dots and spaces
// (the system strips those, leaving the file itself), optionally followed by
// the stream type ":$DATA".
bool is_safe_stream_name(const char16_t* name, size_t count);
