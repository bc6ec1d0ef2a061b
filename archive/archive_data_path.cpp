#include "archive/archive_data_path.h"

#include <cstring>

#include "archive/archive_reader.h"
#include "archive/cancel_check.h"
#include "runtime/user_face.h"
#include "archive/volume_switch.h"
#include "crypt/crc32.h"
#include "crypt/key_derivation.h"

namespace {
constexpr int32_t kCopyBufferSize = 65536;
constexpr int32_t kCipherBlock = 16;
}  // namespace

ArchiveDataPath::ArchiveDataPath() { reset_io(); }

ArchiveDataPath::~ArchiveDataPath() = default;

void ArchiveDataPath::reset_io() {
  input = nullptr;
  packed_left = 0;
  continues_in_next_volume = false;
  volume_switch_failed = false;
  command = 0;
  crc_header = nullptr;
  output = nullptr;
  memory_output = false;
  memory_buffer = nullptr;
  memory_left = 0;
  skip_write = false;
  skip_crc = false;
  show_progress = true;
  packed_read = 0;
  unpacked_written = 0;
  archive_length = 0;
  unpacked_crc = 0xFFFFFFFF;
  packed_crc = 0xFFFFFFFF;
  decryption = 0;
  last_chunk = nullptr;
  last_chunk_length = 0;
}

void ArchiveDataPath::set_input(ArchiveReader* reader) {
  if (reader == nullptr) return;
  input = reader;
  if (reader->is_open()) archive_length = reader->file_size();
}

void ArchiveDataPath::set_output(DiskFile* file) {
  if (file != nullptr) output = file;
}

void ArchiveDataPath::set_memory_output(ByteBuffer* buffer, int64_t capacity) {
  memory_output = buffer != nullptr;
  memory_buffer = buffer;
  memory_left = capacity < 0 ? 0 : capacity;
}

void ArchiveDataPath::set_decryption(int unpack_version, const char* password, bool hash_flag,
                                     const uint8_t* salt) {
  const bool have_password = password != nullptr && password[0] != 0;
  decryption = have_password ? unpack_version : 0;
  derive_key(cipher, salt, have_password ? password : "", hash_flag, unpack_version < 29);
}

void ArchiveDataPath::report_progress() {
  if (!show_progress || input == nullptr) return;
  user_face().set_progress(archive_length, input->current_block_pos + static_cast<int64_t>(packed_read));
}

int32_t ArchiveDataPath::read_packed(uint8_t* buffer, int32_t count) {
  const int32_t asked = count;
  int32_t total = 0;
  while (count > 0) {
    const int64_t left = packed_left > 0 ? packed_left : 0;
    const int32_t chunk = left < count ? static_cast<int32_t>(left) : count;
    if (input == nullptr || !input->is_open()) return -1;
    int32_t got = 0;
    if (chunk > 0) {
      got = input->read(buffer + total, static_cast<uint32_t>(chunk));
      if (got < 0) return -1;  // only when read errors are not fatal
    }
    const DataBlock* header = crc_header != nullptr ? crc_header : &input->file_block;
    if (header->has(kFileContinuesInNext)) packed_crc = crc32_update(packed_crc, buffer + total, got);
    packed_read += static_cast<uint64_t>(got);
    total += got;
    count -= got;
    packed_left -= got;
    // A part is left the moment its last byte is read, even when this call
    // wants no more: its packed CRC is checked at the switch, and the next
    // call then starts in the next part. Bytes of both parts lie in the
    // buffer in order, so an encrypted file's one cipher chain runs on
    // across the boundary as if the parts had never been apart.
    if (packed_left == 0 && continues_in_next_volume) {
      if (!switch_volume(*input, this, command)) {
        volume_switch_failed = true;
        return -1;
      }
      continue;  // on into the new part while bytes are still wanted
    }
    break;
  }
  report_progress();
  if (decryption != 0 && total > 0) {
    // Callers ask for whole cipher blocks; rounding the bytes read up to a
    // block must still stay inside what the caller handed over.
    int32_t length = (total + kCipherBlock - 1) / kCipherBlock * kCipherBlock;
    if (length > asked) length = asked;
    cbc_decrypt(cipher, buffer, length);
  }
  check_cancel();
  return total;
}

void ArchiveDataPath::write_unpacked(const uint8_t* data, int32_t length) {
  if (length < 0) length = 0;
  last_chunk = data;
  last_chunk_length = length;
  if (memory_output) {
    if (length <= memory_left && length > 0 && memory_buffer != nullptr) {
      const int32_t at = memory_buffer->length();
      memory_buffer->grow(length);
      std::memcpy(memory_buffer->data() + at, data, static_cast<size_t>(length));
      memory_left -= length;
    }
  } else if (!skip_write && output != nullptr && length > 0) {
    output->write(data, static_cast<uint32_t>(length));
  }
  unpacked_written += static_cast<uint64_t>(length);
  if (!skip_crc) unpacked_crc = crc32_update(unpacked_crc, data, static_cast<uint32_t>(length));
  check_cancel();
}

void ArchiveDataPath::copy_stored(int64_t size) {
  // Whole 64 KiB reads, cut to the size only when writing: encrypted stored
  // data is padded to whole cipher blocks beyond its unpacked size.
  ByteBuffer buffer(kCopyBufferSize);
  for (;;) {
    const int32_t got = read_packed(buffer.data(), kCopyBufferSize);
    if (got <= 0) break;
    int32_t n = got;
    if (size >= 0 && n > size) n = static_cast<int32_t>(size);
    write_unpacked(buffer.data(), n);
    if (size >= 0) size -= n;
  }
}
