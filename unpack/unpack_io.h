#pragma once
#include <cstdint>

// The one channel between the decoders and the rest of the module. A decoder
// pulls packed bytes and pushes unpacked bytes through it and knows nothing
// else: not the archive layout, not files, not dialogs. The archive's data
// channel implements it for extraction and comments; tests and fuzzers
// implement it over memory.
class UnpackIO {
 public:
  virtual ~UnpackIO() = default;

  // Places up to count packed bytes into buffer. Returns the number placed
  // (possibly fewer than asked without being at the end), 0 when the packed
  // data of the current file is exhausted, -1 when it cannot be read (the
  // archive is closed or a volume switch failed).
  virtual int32_t read_packed(uint8_t* buffer, int32_t count) = 0;

  // Takes unpacked bytes in order. Never fails back to the caller: write
  // errors are the output file's business.
  virtual void write_unpacked(const uint8_t* data, int32_t length) = 0;
};
