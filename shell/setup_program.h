#pragma once
// STUB
inline void run_setup_program(char*, bool) {}
