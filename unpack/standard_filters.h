#pragma once
#include <cstdint>

// Native routines for the seven filter programs the machine recognises. Each
// works on the machine memory exactly as its program would: the block at
// address 0, the output either in place or at the block length, the output
// fields in the global area. memory is the machine's block of
// kFilterMemorySize + 4 bytes; every access stays inside it whatever the
// registers hold.

inline constexpr uint32_t kFilterMemorySize = 0x40000;
inline constexpr uint32_t kFilterMemoryMask = kFilterMemorySize - 1;
inline constexpr uint32_t kGlobalArea = 0x3C000;
inline constexpr uint32_t kGlobalOutputLength = kGlobalArea + 0x1C;
inline constexpr uint32_t kGlobalOutputStart = kGlobalArea + 0x20;

enum StandardFilter {
  kFilterX86Call = 1,
  kFilterX86CallJump = 2,
  kFilterIa64Branch = 3,
  kFilterRgbImage = 4,
  kFilterAudioPredict = 5,
  kFilterByteDelta = 6,
  kFilterCapitalEscape = 7,
};

// Runs standard filter number (1 to 7; others do nothing) with the
// registers R0 to R7 as the filter record and the scheduler set them.
void run_standard_filter(uint32_t number, uint8_t* memory, const uint32_t* registers);

// The routines one by one. length is R4, file_pos R6; the rest as named.
void x86_call(uint8_t* memory, uint32_t length, uint32_t file_pos, bool jumps_too);
void ia64_branch(uint8_t* memory, uint32_t length, uint32_t file_pos);
void rgb_image(uint8_t* memory, uint32_t length, uint32_t width_plus_3, uint32_t final_pass_start);
void audio_predict(uint8_t* memory, uint32_t length, uint32_t channels);

// The audio predictor's learning step, taken every 32 samples by the filter
// and by the archive builder's forward transform alike: of the seven error
// sums (the weights as they are, then each weight one lower and one higher),
// the least (the first on a tie) names the weight change that is made; a
// weight stays within -17 to 16.
inline void adjust_audio_weights(const uint32_t sums[7], int32_t& k1, int32_t& k2, int32_t& k3) {
  uint32_t best = 0;
  for (uint32_t k = 1; k < 7; k++) {
    if (sums[k] < sums[best]) best = k;
  }
  int32_t* const weights[3] = {&k1, &k2, &k3};
  if (best == 0) return;
  int32_t& weight = *weights[(best - 1) / 2];
  if (best % 2 == 1) {
    if (weight >= -16) weight--;
  } else if (weight < 16) {
    weight++;
  }
}
void byte_delta(uint8_t* memory, uint32_t length, uint32_t channels);
void capital_escape(uint8_t* memory, uint32_t length);
