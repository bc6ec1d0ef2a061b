#pragma once

// The installer from start-up to exit; ends the process and never returns.
[[noreturn]] void module_main();
