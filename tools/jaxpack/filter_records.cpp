#include "tools/jaxpack/filter_records.h"

#include "tools/jaxpack/filter_programs.h"
#include "tools/jaxpack/lz_bit_writer.h"

namespace jaxpack {

namespace {

constexpr uint8_t kFlagProgram = 0x80;
constexpr uint8_t kFlagFarStart = 0x40;  // the offset counts from 258
constexpr uint8_t kFlagLength = 0x20;
constexpr uint8_t kFlagRegisters = 0x10;
constexpr uint32_t kFarStart = 258;

// The variable-length numbers of records: 4, 8, 16 or 32 bits behind a
// two-bit tag. The 8-bit form only carries values from 16 (a zero high
// nibble there means a negative number).
void put_number(LzBitWriter& w, uint32_t v) {
  if (v < 16) {
    w.put(0, 2);
    w.put(v, 4);
  } else if (v < 256) {
    w.put(1, 2);
    w.put(v, 8);
  } else if (v < 0x10000) {
    w.put(2, 2);
    w.put(v, 16);
  } else {
    w.put(3, 2);
    w.put(v, 32);
  }
}

}  // namespace

void FilterRecordWriter::reset() {
  programs_.clear();
  last_program_ = 0;
}

std::vector<uint8_t> FilterRecordWriter::write(const LzFilterBlock& block, uint32_t offset) {
  if (block.discard_programs) reset();
  uint32_t p = 0;
  while (p < programs_.size() && programs_[p].kind != block.params.kind) p++;
  const bool is_new = p == programs_.size();

  uint8_t flags = 0;
  LzBitWriter body;
  if (block.discard_programs) {
    flags |= kFlagProgram;
    put_number(body, 0);  // drops all programs; the record then defines program 0
  } else if (is_new || p != last_program_) {
    flags |= kFlagProgram;
    put_number(body, p + 1);
  }
  if (offset >= kFarStart) {
    flags |= kFlagFarStart;
    offset -= kFarStart;
  }
  put_number(body, offset);
  if (is_new || programs_[p].last_length != block.length) {
    flags |= kFlagLength;
    put_number(body, block.length);
  }
  // R0 and R1 start at 0; only the filters with parameters set them.
  const uint32_t mask = (block.params.r0 ? 1u : 0u) | (block.params.r1 ? 2u : 0u);
  if (mask) {
    flags |= kFlagRegisters;
    body.put(mask, 7);
    if (block.params.r0) put_number(body, block.params.r0);
    if (block.params.r1) put_number(body, block.params.r1);
  }
  if (is_new) {
    const std::vector<uint8_t>& code = standard_filter_program(block.params.kind);
    put_number(body, static_cast<uint32_t>(code.size()));
    for (const uint8_t b : code) body.put(b, 8);
    programs_.push_back({block.params.kind, block.length});
  } else {
    programs_[p].last_length = block.length;
  }
  last_program_ = p;

  const std::vector<uint8_t> bytes = body.take();
  const uint32_t n = static_cast<uint32_t>(bytes.size());
  std::vector<uint8_t> out;
  if (n <= 6) {
    out.push_back(static_cast<uint8_t>(flags | (n - 1)));
  } else if (n < 7 + 256) {
    out.push_back(static_cast<uint8_t>(flags | 6));
    out.push_back(static_cast<uint8_t>(n - 7));
  } else {
    out.push_back(static_cast<uint8_t>(flags | 7));
    out.push_back(static_cast<uint8_t>(n >> 8));
    out.push_back(static_cast<uint8_t>(n));
  }
  out.insert(out.end(), bytes.begin(), bytes.end());
  return out;
}

}  // namespace jaxpack
