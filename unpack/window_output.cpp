#include <cstring>

#include "unpack/lz_decoder.h"

// Bytes past the file's size are dropped, but still counted: written_size
// passing dest_size is how the main loop notices a stream that does not end.
// Filtered output takes the same way: a filter block that reaches past the
// end of the file must not make the file longer than its size.
void LzDecoder::write_output(const uint8_t* data, uint32_t count) {
  if (written_size_ < dest_size_) {
    const int64_t room = dest_size_ - written_size_;
    const uint32_t take = room < count ? static_cast<uint32_t>(room) : count;
    if (take > 0) io_->write_unpacked(data, static_cast<int32_t>(take));
  }
  written_size_ += count;
}

// Window positions from up to to, in two pieces when they wrap around the
// end of the window.
void LzDecoder::write_window_range(uint32_t from, uint32_t to) {
  if (to < from) {
    write_output(window_ + from, kWindowSize - from);
    from = 0;
  }
  if (to > from) write_output(window_ + from, to - from);
}

// Hands on the bytes between the flush position and the write position,
// running each queued filter whose block is complete on its way out. A block
// not complete yet stops the flush at its start: the bytes before it go, the
// block waits for the next flush.
void LzDecoder::flush_window() {
  const uint32_t write_pos = write_pos_ & kWindowMask;
  uint32_t wr = flush_pos_;
  uint32_t available = (write_pos - wr) & kWindowMask;

  for (int32_t i = 0; i < filters_.pending_count(); i++) {
    PendingFilter* filter = filters_.pending(i);
    if (!filter) continue;
    if (filter->skip_once) {
      filter->skip_once = false;
      continue;
    }
    const uint32_t start = filter->block_start;
    const uint32_t length = filter->block_length;
    if (((start - wr) & kWindowMask) >= available) continue;  // not started yet
    if (wr != start) {
      write_window_range(wr, start);
      wr = start;
      available = (write_pos - wr) & kWindowMask;
    }
    if (available < length) {
      for (int32_t j = i; j < filters_.pending_count(); j++) {
        if (PendingFilter* later = filters_.pending(j)) later->skip_once = false;
      }
      flush_pos_ = wr;
      return;
    }

    FilterMachine& machine = filters_.machine();
    machine.ensure_memory();
    uint8_t* const memory = machine.memory();
    const uint32_t take = length < kFilterMemorySize ? length : kFilterMemorySize;
    if (take > kWindowSize - start) {
      const uint32_t first = kWindowSize - start;
      std::memcpy(memory, window_ + start, first);
      std::memcpy(memory + first, window_, take - first);
    } else {
      std::memcpy(memory, window_ + start, take);
    }
    FilterMachine::Output out = filters_.run(*filter, written_size_);
    filters_.free_pending(i);
    // Filters queued for the same block, each taking the output of the one
    // before as its block, run in turn; only the last output is written.
    while (i + 1 < filters_.pending_count()) {
      PendingFilter* next = filters_.pending(i + 1);
      if (!next || next->block_start != start || next->block_length != out.length || next->skip_once) break;
      std::memmove(memory, memory + out.start, out.length);
      out = filters_.run(*next, written_size_);
      filters_.free_pending(i + 1);
      i++;
    }
    write_output(memory + out.start, out.length);

    wr = (start + length) & kWindowMask;
    available = (write_pos - wr) & kWindowMask;
  }
  write_window_range(wr, write_pos);
  flush_pos_ = write_pos;
}
