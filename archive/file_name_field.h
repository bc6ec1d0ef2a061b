#pragma once
#include <cstddef>
#include <cstdint>

#include "archive/block_records.h"

// Turns the name field of a block into its narrow and wide names. size is the
// number of field bytes at hand (the caller has already cut it to what the
// header holds); at most kMaxNameFieldRead of them are looked at and at most
// kNameCapacity - 1 characters of either name are kept. A file block whose
// name does not fit so gets name_too_long.

// File blocks: the narrow name is OEM text. With flag kFileUnicodeName the
// field is either UTF-8 (no zero byte in it; the narrow name is derived from
// the wide one) or the narrow name, a zero byte and the packed wide form;
// when that gives no wide name the flag is cleared. "/" becomes "\" in both.
void decode_file_name(const uint8_t* field, size_t size, DataBlock& block);

// Service blocks: the field is the service name, taken as it stands.
void decode_service_name(const uint8_t* field, size_t size, DataBlock& block);

// The OEM name for a name that exists only in wide form: through the ANSI
// code page, as the archiver's host would have written it. Characters that
// do not convert become "_". out holds out_size bytes (at least 1).
void narrow_name_from_wide(const char16_t* wide, char* out, size_t out_size);
