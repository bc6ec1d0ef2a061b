#pragma once

// The text of an HTML fragment for an ordinary edit control: tags and style
// blocks go, "</p>" becomes CR LF CR LF and "<br>" CR LF, runs of blanks
// shrink to one. In HTML (looks_like_html) line breaks become blanks and
// entities ("&...;" within 20 characters) are dropped. A new heap text
// (mem_free), or null when memory is short.
char* html_to_plain_text(const char* text);
