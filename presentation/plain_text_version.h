#pragma once

// What a dialog control shows in place of the rendered document: a plain text
// first goes through plain_text_to_html and then, like an HTML text, through
// html_to_plain_text, so that it breaks where the browser would break it
// (single line breaks become blanks, runs of blank lines line breaks). A new
// heap text (mem_free), or null when memory is short.
char* plain_text_version(const char* text);
