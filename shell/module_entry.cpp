#include "shell/module_main.h"

#ifdef _WIN32
// The Windows module starts here, without the C runtime's start-up code: it
// needs none of it (nothing is constructed before the entry, and the command
// line and the module name come from the system), and leaving it out keeps
// the module small.
extern "C" void __stdcall module_start() { module_main(); }
#else
int main() { module_main(); }
#endif
