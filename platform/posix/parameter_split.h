#pragma once
#include <cstddef>

namespace platform {

// Splits a Windows-style parameter text into arguments as the Windows C
// run-time does: blanks and tabs separate them, a double quote starts or
// ends a stretch whose blanks belong to the argument (two double quotes give
// an empty argument), and backslashes before a double quote are halved, an
// odd one left over making that quote literal (elsewhere a backslash is
// itself). The arguments
// are copied into storage (size bytes) and listed in args, followed by a
// null; at most max_args - 1 arguments. False when they do not fit.
bool split_parameters(const char* text, char* storage, size_t size, char** args, int max_args);

}  // namespace platform
