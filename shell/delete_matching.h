#pragma once
// STUB
inline void delete_matching(const char*) {}
