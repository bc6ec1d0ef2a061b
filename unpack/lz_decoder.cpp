#include "unpack/lz_decoder.h"

#include "runtime/error_reports.h"
#include "runtime/heap_memory.h"

namespace {
constexpr uint32_t kWindowSize = 0x400000;
}

LzDecoder::LzDecoder(UnpackIO* io) : io_(io) {}

LzDecoder::~LzDecoder() { mem_free(window_); }

void LzDecoder::set_up() {
  if (!window_) {
    window_ = static_cast<uint8_t*>(mem_alloc(kWindowSize));
    if (!window_) fatal_out_of_memory();
  }
}

// Until the LZ and PPM decoders land, a packed file produces no bytes and its
// CRC check reports the damage.
void LzDecoder::decode_file(int method, bool solid) {}
