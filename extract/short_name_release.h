#pragma once

// Windows gives a file with a long name an 8.3 short name too, and opens the
// file by either: an existing "longname.txt" answers to "LONGNA~1.TXT". An
// archived file of that short name would be taken for it (kept, or replacing
// an unrelated file).

// When an existing file answers to name only through its short name, moves it
// out of the way and back, so that it gets another short name and name is
// free; true when it did. Its data and its long name stay as they were.
bool free_short_name(const char* name, const char16_t* wide);

// Makes the extraction call free_short_name before it asks about replacing
// an existing file.
void install_short_name_release();
