#include "archive/header_buffer.h"

namespace {
constexpr size_t kCipherBlock = 16;
}

size_t HeaderBuffer::fill(size_t wanted) {
  while (held_ < wanted) {
    size_t need = wanted - held_;
    if (cipher_ != nullptr) {
      // A tail of a cipher block may already be there from a short read.
      const size_t pending = taken_ - held_;
      need = (need + kCipherBlock - 1) / kCipherBlock * kCipherBlock;
      need = need > pending ? need - pending : 0;
      if (need == 0) break;
    }
    bytes_.set_length(static_cast<int32_t>(taken_ + need));
    const int32_t got = file_.read(bytes_.data() + taken_, static_cast<uint32_t>(need));
    if (got <= 0) break;
    taken_ += static_cast<size_t>(got);
    if (cipher_ != nullptr) {
      held_ += static_cast<size_t>(
          cbc_decrypt(*cipher_, bytes_.data() + held_, static_cast<int32_t>(taken_ - held_)));
    } else {
      held_ = taken_;
    }
    if (static_cast<size_t>(got) < need) break;  // the end of the file
  }
  bytes_.set_length(static_cast<int32_t>(taken_));
  return held_;
}
