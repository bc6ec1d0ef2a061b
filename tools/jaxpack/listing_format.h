#pragma once
#include <cstdint>
#include <string>

#include "archive/block_records.h"

namespace jaxpack {

// A block's name for the terminal: the wide name as UTF-8 when there is
// one, else the narrow bytes. Control characters (C1 ones and malformed UTF-8
// too) and bytes that are not printable ASCII in a narrow name are shown as
// \xNN, so that a hostile name cannot drive the terminal.
std::string display_name(const DataBlock& block);
// "2025-01-31 13:45:02" from a DOS date and time; "-" for none.
std::string dos_time_text(uint32_t dos_time);
// The name as a listing on this system shows it: display_name with "/"
// between the components.
std::string listed_name(const DataBlock& block);
// DOS attribute letters (D, R, H, S, A), the mode as ls shows it
// ("-rwxr-xr-x") for Unix hosts, or the raw value for other hosts.
std::string attributes_text(const DataBlock& block);
// A Unix mode as ls shows it: the type, then rwx three times with s, S, t
// and T for the set-user-id, set-group-id and sticky bits.
std::string unix_mode_text(uint32_t mode);
// The packed size in percent of the size ("42%"); "-" for nothing to pack.
std::string ratio_text(uint64_t size, uint64_t packed);
// One letter per notable flag: E encrypted, S solid, L large sizes,
// U Unicode name, O older version, T extended time, C continued volumes.
std::string flags_text(const DataBlock& block);

}  // namespace jaxpack
