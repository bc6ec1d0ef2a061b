#pragma once
#include <cstdint>

#include "unpack/unpack_io.h"

// Decodes the packed data of unpack versions 29 and 36 into the bytes of one
// file (or one comment) over a 4 MB window. This header is the interface the
// data channel and the extraction use; the decoder itself grows behind it.
class LzDecoder {
 public:
  explicit LzDecoder(UnpackIO* io);
  ~LzDecoder();
  LzDecoder(const LzDecoder&) = delete;
  LzDecoder& operator=(const LzDecoder&) = delete;

  // Allocates the window (running out of memory is fatal) and resets the
  // decoder as for a non-solid file.
  void set_up();

  // The file's unpacked size; the caller sets it before decode_file.
  void set_dest_size(int64_t size) { dest_size_ = size; }

  // Decodes one file: method is the header's unpack version (29 and 36 are
  // decoded, anything else returns at once), solid keeps the state of the
  // previous file.
  void decode_file(int method, bool solid);

 private:
  UnpackIO* io_;
  int64_t dest_size_ = 0;
  uint8_t* window_ = nullptr;
};
