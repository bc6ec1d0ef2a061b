#pragma once
#include <string>

#include "tools/jaxpack/command_line.h"

namespace jaxpack {

// The longest password the module's prompt can take (its buffer holds 128
// characters with the terminator).
inline constexpr size_t kMaxPasswordLength = 127;

// The password a switch stands for: its text, else JAXPACK_PASSWORD, else
// asked on the terminal without echo (twice when confirm is set, as a typo
// would lock the archive for good). False, with a message written, when
// none can be had or it is empty or too long. The password is never
// printed.
bool resolve_password(const PasswordSwitch& request, bool confirm, std::string& password);

}  // namespace jaxpack
