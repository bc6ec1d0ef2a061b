#include "unpack/lz_decoder.h"

// Bytes past the file's size are dropped, but still counted: written_size
// passing dest_size is how the main loop notices a stream that does not end.
void LzDecoder::write_output(const uint8_t* data, uint32_t count) {
  if (written_size_ < dest_size_) {
    const int64_t room = dest_size_ - written_size_;
    const uint32_t take = room < count ? static_cast<uint32_t>(room) : count;
    if (take > 0) io_->write_unpacked(data, static_cast<int32_t>(take));
  }
  written_size_ += count;
}

// Hands on the bytes between the flush position and the write position,
// in two pieces when they wrap around the end of the window.
void LzDecoder::flush_window() {
  const uint32_t end = write_pos_ & kWindowMask;
  uint32_t start = flush_pos_;
  if (end < start) {
    write_output(window_ + start, kWindowSize - start);
    start = 0;
  }
  if (end > start) write_output(window_ + start, end - start);
  flush_pos_ = end;
}
