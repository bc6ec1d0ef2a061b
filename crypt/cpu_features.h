#pragma once

// Instruction-set extensions the crypt code can use when the processor has
// them. Read from cpuid once, on first use; every field is false on
// processors other than x86, so callers need no architecture checks of their
// own. The extensions here all work on the SSE registers, whose state every
// operating system we run on saves, so no check of the OS is needed.
struct CpuFeatures {
  bool sse2 = false;
  bool ssse3 = false;
  bool sse41 = false;
  bool pclmul = false;  // carry-less multiply (PCLMULQDQ)
  bool aesni = false;
  bool sha = false;  // SHA-1 / SHA-256 instructions
};

const CpuFeatures& cpu_features();
