#pragma once

// The archiver's wildcard rules, over whole texts and case-blind: "?" is one
// character, "*" any run, a separator is an ordinary character. A mask dot
// may stand for the end of the name, so "abc.*" and "abc." match "abc";
// "*.*" matches every name, "*." the names without an extension, and "*"
// even the empty name. The texts are compared byte by byte.
//
// Each mask star remembers from which name position on it is known to fail,
// so a mask full of stars costs at most mask length times name length steps
// instead of a search that grows with the power of the star count. Texts up
// to the module's 1023-character limit are fully covered.
bool wildcard_match(const char* mask, const char* name);
