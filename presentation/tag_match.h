#pragma once

// Tags and markers of the texts shown in the dialogs are plain ASCII; they are
// recognised without regard to case.
inline char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c; }

// True when text begins with tag (lower case), compared without regard to case.
inline bool starts_with_tag(const char* text, const char* tag) {
  for (; *tag; text++, tag++)
    if (ascii_lower(*text) != *tag) return false;
  return true;
}
