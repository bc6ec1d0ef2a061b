#include "tools/jaxpack/ppm_symbol_encoder.h"

#include <cstdio>
#include <cstdlib>

#include "tools/jaxpack/exit_codes.h"
#include "unpack/ppm_model.h"

namespace jaxpack {

PpmSymbolEncoder::PpmSymbolEncoder() : model_(std::make_unique<PpmModel>()) {}

PpmSymbolEncoder::~PpmSymbolEncoder() = default;

void PpmSymbolEncoder::start_model(int order, uint32_t memory_bytes) {
  if (!model_->arena.allocate(memory_bytes)) {
    std::fprintf(stderr, "jaxpack: not enough memory for a PPM model of %u MB\n", memory_bytes >> 20);
    std::exit(kExitFatal);
  }
  model_->start(order);
}

// The decoder's step (ppm_decode_symbol) with each search replaced by the
// interval of the known symbol; the model calls come in the same order with
// the same arguments, so both sides' models stay identical.
void PpmSymbolEncoder::encode(PpmRangeEncoder& coder, int symbol) {
  encode_ppm_symbol(*model_, coder, symbol);
}

void encode_ppm_symbol(PpmModel& m, PpmRangeEncoder& coder, int symbol) {
  constexpr uint32_t S = PpmModel::kStateSize;
  const uint32_t sym = static_cast<uint32_t>(symbol);
  const uint32_t ctx = m.min_context;
  const uint32_t ns = m.num_stats(ctx);
  if (ns != 1) {
    uint32_t st = m.stats(ctx);
    const uint32_t total = m.summ_freq(ctx);
    if (m.symbol(st) == sym) {
      coder.encode(0, m.freq(st), total);
      m.update1_0(st);
    } else {
      uint32_t low = m.freq(st);
      uint32_t left = ns - 1;
      for (; left > 0; left--) {
        st += S;
        if (m.symbol(st) == sym) break;
        low += m.freq(st);
      }
      if (left > 0) {
        coder.encode(low, m.freq(st), total);
        m.update1(st);
      } else {
        coder.encode(low, total - low, total);
        m.escape_first();
      }
    }
  } else {
    uint16_t& bs = m.bin_summ();
    const uint32_t p = bs;
    if (m.symbol(PpmModel::one_state(ctx)) == sym) {
      coder.encode_shift(0, p, PpmModel::kTotalBits);
      m.update_bin(bs);
    } else {
      coder.encode_shift(p, PpmModel::kBinScale - p, PpmModel::kTotalBits);
      m.escape_bin(bs);
    }
  }

  while (!m.found_state) {
    // The order-0 context holds all 256 symbols, so a sound model always
    // finds the symbol before it runs out of contexts.
    if (!m.leave_context()) std::abort();
    const uint32_t c = m.min_context;
    const uint32_t n = m.num_stats(c);
    const uint32_t diff = n - m.num_masked;
    uint32_t escape;
    PpmModel::SeeContext* see = m.see_context(diff, &escape);
    uint32_t st = m.stats(c);
    uint32_t low = 0, sum = 0, hit = 0;
    for (uint32_t k = 0; k < n; k++, st += S) {
      if (m.masked(m.symbol(st))) continue;
      if (m.symbol(st) == sym) {
        hit = st;
        low = sum;
      }
      sum += m.freq(st);
    }
    const uint32_t total = sum + escape;
    if (hit) {
      coder.encode(low, m.freq(hit), total);
      see->update();
      m.update2(hit);
    } else {
      coder.encode(sum, escape, total);
      m.escape_masked(see, total);
    }
  }
  m.next_context();
}

}  // namespace jaxpack
