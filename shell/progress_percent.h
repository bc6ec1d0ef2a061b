#pragma once
#include <cstdint>

// How far the work is, in percent from 0 to 100, for the progress bar. Above
// a million done both counts lose their low 8 bits, so that done * 100
// stays within 32 bits; no total gives 0, more done than total gives 100.
uint32_t progress_percent(uint32_t done, uint32_t total);
