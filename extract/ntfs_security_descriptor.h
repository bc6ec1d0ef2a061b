#pragma once
#include <cstddef>
#include <cstdint>

// An "ACL" block carries a self-relative security descriptor that goes to
// the system unchanged. The system follows the offsets inside it and is told
// no length, so a descriptor from an archive is first checked to be
// self-relative with every part it points to inside its size bytes.
bool descriptor_fits(const uint8_t* data, size_t size);
