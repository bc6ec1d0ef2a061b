#pragma once

// Names the file system cannot hold, and the repair tried after creating a
// file under its archived name failed.

// False for an empty name, a colon from the third character on (earlier it
// is a drive), a control character, or any of ? * < > | ".
bool is_valid_name(const char* name);

// Replaces the characters is_valid_name rejects by "_": with all, every one
// of them; without, only "?" and "*". Colons from the third character on go
// in either case.
void replace_invalid_chars(char* name, bool all);

// File version numbers ("file.txt;12"): the digits after the last ";" of
// the narrow name, or of the wide name when the narrow one gave none; 0 when
// neither has any. With cut, the ";" of each name given becomes its end.
unsigned split_version(char* narrow, char16_t* wide, bool cut);
