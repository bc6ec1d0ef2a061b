#pragma once
#include <cstdint>

// A byte count as the installer shows it to the user: bytes under 10 KB,
// then KB under 10 MB, then MB ("512 B", "34 KB", "1210 MB"). out holds at
// least 32 bytes.
void format_size(uint64_t bytes, char* out);
