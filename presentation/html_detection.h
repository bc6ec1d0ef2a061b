#pragma once

// True when the text has a closing tag: a "</" with a ">" two to nineteen
// characters after the "<". Opening tags alone leave a text plain.
bool looks_like_html(const char* text);
