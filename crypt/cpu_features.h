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

#if defined(JAX_CPU_FEATURES_SWITCH)
// Test builds only: the environment variable JAX_CPU_FEATURES_OFF takes
// extensions away from what cpu_features() reports, so that the portable
// kernels run end to end on any machine. Its value lists "aesni", "shani"
// and "pclmul", separated by commas or blanks, or says "all"; other words
// are ignored.
inline constexpr const char kCpuFeaturesOffVariable[] = "JAX_CPU_FEATURES_OFF";

// features less the extensions that names (the variable's value) lists.
CpuFeatures switch_off_cpu_features(CpuFeatures features, const char* names);
#endif
