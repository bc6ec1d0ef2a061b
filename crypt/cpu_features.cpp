/*
 * Reads the processor's extensions once: cpu_features keeps what read_features returns in a
 * function-local static. That result is the cpuid result from detect, or, in builds with
 * JAX_CPU_FEATURES_SWITCH, that result less the extensions the environment variable names. On
 * other architectures detect leaves every field false.
 */
#include "crypt/cpu_features.h"

#if defined(__i386__) || defined(__x86_64__)
#include <cpuid.h>
#endif

#if defined(JAX_CPU_FEATURES_SWITCH)
#include <cstring>

#include "platform/process.h"
#endif

namespace {

CpuFeatures detect() {
  CpuFeatures f;
#if defined(__i386__) || defined(__x86_64__)
  unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
  // __get_cpuid fails on the few i486-class parts without cpuid at all.
  if (!__get_cpuid(0, &eax, &ebx, &ecx, &edx)) return f;
  // Leaf 0 reports the highest leaf; leaves 1 and 7 are read only when it reaches them, and any
  // field left unread stays false.
  const unsigned max_leaf = eax;
  if (max_leaf >= 1 && __get_cpuid(1, &eax, &ebx, &ecx, &edx)) {
    f.sse2 = (edx & bit_SSE2) != 0;
    f.ssse3 = (ecx & bit_SSSE3) != 0;
    f.sse41 = (ecx & bit_SSE4_1) != 0;
    f.pclmul = (ecx & bit_PCLMUL) != 0;
    f.aesni = (ecx & bit_AES) != 0;
  }
  if (max_leaf >= 7 && __get_cpuid_count(7, 0, &eax, &ebx, &ecx, &edx)) {
    f.sha = (ebx & bit_SHA) != 0;
  }
#endif
  return f;
}

#if defined(JAX_CPU_FEATURES_SWITCH)

bool listed(const char* names, const char* name) {
  const size_t length = std::strlen(name);
  for (const char* word = names; *word;) {
    // A word ends at a comma or blank, and one separator after it is skipped. So "aesni, all"
    // yields "aesni", then an empty word, then "all"; an empty word matches only an empty name.
    const size_t word_length = std::strcspn(word, ", ");
    if (word_length == length && std::strncmp(word, name, length) == 0) return true;
    word += word_length;
    if (*word) word++;
  }
  return false;
}

CpuFeatures read_features() {
  CpuFeatures f = detect();
  char names[128];
  if (platform::get_environment(kCpuFeaturesOffVariable, names, sizeof names)) {
    f = switch_off_cpu_features(f, names);
  }
  return f;
}

#else

CpuFeatures read_features() { return detect(); }

#endif

}  // namespace

#if defined(JAX_CPU_FEATURES_SWITCH)
CpuFeatures switch_off_cpu_features(CpuFeatures features, const char* names) {
  const bool all = listed(names, "all");
  if (all || listed(names, "aesni")) features.aesni = false;
  if (all || listed(names, "shani")) features.sha = false;
  if (all || listed(names, "pclmul")) features.pclmul = false;
  return features;
}
#endif

const CpuFeatures& cpu_features() {
  static const CpuFeatures features = read_features();
  return features;
}
