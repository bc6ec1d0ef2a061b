#pragma once
#include <string>

namespace jaxpack {

// A message catalogue ready to be translated: the marker line, then for
// every text of the module's string table and of its dialogs a comment line
// with the English text and a record whose translation is that English text.
// Each dialog also gets its size record ("100*100": width and height in
// percent), and the catalogue one layout-direction record ("LTR"; "RTL"
// mirrors every dialog). Embedded unchanged, the template changes nothing.
// Comment lines begin with "#", so none of them can be taken for a record.
std::string catalogue_template();

// text written with the catalogue's escapes: line feed, carriage return,
// tab, double quote and backslash each as a backslash and a letter or the
// character itself.
std::string catalogue_escape(const std::string& text);

}  // namespace jaxpack
