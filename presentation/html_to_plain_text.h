#pragma once

// The plain-text form of an HTML text (the start text or a license) for a
// front end that cannot render HTML: a heap text the caller frees with
// mem_free.
char* html_to_plain_text(const char* text);
