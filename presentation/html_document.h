#pragma once

// The complete HTML document the browser view loads for a text (plain or an
// HTML fragment): "<html>", a head naming UTF-8 as the character set, the
// text (converted when it is plain), "</html>" unless the text brings its own
// "<html>" (after leading blanks). As UTF-8 it starts with a byte order mark;
// when the conversion fails, the character set is spoilt ("_tf-8") so that
// the browser reads the ANSI text in its default code page. A terminated
// heap text (mem_free), or null when memory is short.
char* build_html_document(const char* text);
// The same; utf8 false (old systems) leaves out the head and the conversion.
char* build_html_document(const char* text, bool utf8);
// Turns the "utf-8" of the document's head, wherever the head stands, into
// "_tf-8", so that the browser reads the document in its default code page;
// a document without the head stays as it is.
void spoil_document_charset(char* document);
