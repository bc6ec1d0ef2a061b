#include "tools/jaxpack/unicode_name_packer.h"

#include <array>
#include <cstddef>

namespace jaxpack {
namespace {

// A run covers 2 to 129 characters (its length byte holds count - 2 in 7 bits).
constexpr size_t kMinRun = 2;
constexpr size_t kMaxRun = 0x7F + kMinRun;

// The high byte most characters share saves one byte each (code 1 instead
// of code 2); plain Latin-1 characters need no high byte at all.
uint8_t common_high_byte(const std::u16string& wide) {
  std::array<size_t, 256> counts{};
  for (char16_t c : wide) {
    if (c >> 8) counts[c >> 8]++;
  }
  size_t best = 0;
  for (size_t h = 1; h < counts.size(); h++) {
    if (counts[h] > counts[best]) best = h;
  }
  return static_cast<uint8_t>(best);
}

class PackedWriter {
 public:
  explicit PackedWriter(uint8_t high) { out_.push_back(high); }

  void op(unsigned code, std::initializer_list<uint8_t> operands) {
    if (ops_in_flag_ == 4) {
      flag_pos_ = out_.size();
      out_.push_back(0);
      ops_in_flag_ = 0;
    }
    out_[flag_pos_] = static_cast<uint8_t>(out_[flag_pos_] | code << (6 - 2 * ops_in_flag_));
    ops_in_flag_++;
    out_.insert(out_.end(), operands);
  }

  std::vector<uint8_t> take() { return std::move(out_); }

 private:
  std::vector<uint8_t> out_;
  size_t flag_pos_ = 0;
  int ops_in_flag_ = 4;
};

}  // namespace

std::vector<uint8_t> pack_unicode_name(const std::u16string& wide, const std::string& narrow) {
  const uint8_t high = common_high_byte(wide);
  PackedWriter packed(high);
  auto narrow_at = [&](size_t k) { return static_cast<uint8_t>(narrow[k]); };
  const size_t n = wide.size();
  size_t j = 0;
  while (j < n) {
    // Characters equal to the narrow bytes: one run operation.
    size_t run = 0;
    while (j + run < n && j + run < narrow.size() && run < kMaxRun && wide[j + run] == narrow_at(j + run)) {
      run++;
    }
    if (run >= kMinRun) {
      packed.op(3, {static_cast<uint8_t>(run - kMinRun)});
      j += run;
      continue;
    }
    // Characters under the common high byte whose low bytes are the narrow
    // bytes shifted by one constant, as a code page maps a script's letters.
    if (j < narrow.size() && high != 0 && (wide[j] >> 8) == high) {
      const uint8_t correction = static_cast<uint8_t>((wide[j] & 0xFF) - narrow_at(j));
      run = 0;
      while (j + run < n && j + run < narrow.size() && run < kMaxRun && (wide[j + run] >> 8) == high &&
             static_cast<uint8_t>(narrow_at(j + run) + correction) == (wide[j + run] & 0xFF)) {
        run++;
      }
      if (run >= kMinRun) {
        packed.op(3, {static_cast<uint8_t>(0x80 | (run - kMinRun)), correction});
        j += run;
        continue;
      }
    }
    const char16_t c = wide[j++];
    if (c < 0x100) {
      packed.op(0, {static_cast<uint8_t>(c)});
    } else if ((c >> 8) == high) {
      packed.op(1, {static_cast<uint8_t>(c & 0xFF)});
    } else {
      packed.op(2, {static_cast<uint8_t>(c & 0xFF), static_cast<uint8_t>(c >> 8)});
    }
  }
  return packed.take();
}

}  // namespace jaxpack
