#include "archive/archive_comment.h"

#include <cstring>
#include <utility>

#include "archive/archive_reader.h"
#include "crypt/crc32.h"
#include "runtime/byte_order.h"
#include "runtime/error_reports.h"
#include "runtime/exit_status.h"
#include "runtime/heap_memory.h"
#include "runtime/message_ids.h"
#include "runtime/oem_names.h"
#include "runtime/position_guard.h"
#include "runtime/text_conversion.h"
#include "runtime/wide_text.h"
#include "unpack/lz_decoder.h"

namespace {
// Ids without a built-in text: a message catalogue may give them one.
constexpr int kMsgServiceMethodUnknown = 1136;
constexpr int kMsgServiceDataCrcFailed = 1137;
constexpr uint8_t kMaxUnpackVersion = 36;
constexpr uint8_t kHashFlagVersion = 36;
// An ANSI character of a UTF-16 unit takes at most this many bytes.
constexpr int32_t kAnsiBytesPerUnit = 4;

// Widens text (length bytes, no terminator) into wide, terminated.
void widen_into(const ByteBuffer& text, WideBuffer& wide) {
  ByteBuffer terminated;
  terminated.set_length(text.length() + 1);
  if (text.length() > 0) std::memcpy(terminated.data(), text.data(), static_cast<size_t>(text.length()));
  terminated[text.length()] = 0;
  wide.set_length(text.length() + 1);
  if (!ansi_to_wide(terminated.text(), wide.data(), wide.length())) wide[0] = 0;
  // Shrinking keeps the block, so the terminator stays just past the length.
  wide.set_length(wide_length(wide.data()));
}

// The "CMT" block's data as ANSI text; its length in bytes.
int32_t read_comment_block(ArchiveReader& reader, ByteBuffer& text, WideBuffer* wide) {
  const bool utf16 = (reader.service_block.attributes & kCommentIsUtf16) != 0;
  text.set_length(0);
  if (!unpack_service_data(reader, &text, nullptr)) return 0;
  if (utf16) {
    const int32_t count = text.length() / 2;  // an odd last byte is no unit
    WideBuffer units;
    units.set_length(count + 1);
    for (int32_t i = 0; i < count; i++) {
      units[i] = static_cast<char16_t>(load_le16(text.data() + 2 * i));
    }
    units[count] = 0;
    text.set_length(kAnsiBytesPerUnit * count + 1);
    if (!wide_to_ansi(units.data(), text.text(), text.length())) text[0] = 0;
    text.set_length(static_cast<int32_t>(std::strlen(text.text())));
    if (wide != nullptr) {
      *wide = std::move(units);
      wide->set_length(wide_length(wide->data()));
    }
  } else if (wide != nullptr) {
    widen_into(text, *wide);
  }
  return text.length();
}
}  // namespace

bool unpack_service_data(ArchiveReader& reader, ByteBuffer* memory, DiskFile* output) {
  ServiceBlock& block = reader.service_block;
  if (reader.computed_header_crc != block.head.crc) {
    report_error(kMsgCommentCrcFailed, reader.name);
    set_code(kExitCrc);
    return false;
  }
  if (block.method < kMethodStored || block.method > kMethodBest ||
      block.unpack_version > kMaxUnpackVersion) {
    report_error(kMsgServiceMethodUnknown, reader.name);
    return false;
  }
  if (block.packed_size_low == 0 && !block.has(kFileContinuesInNext)) return true;

  if (block.has(kFileEncrypted) && reader.password[0] == 0) return false;

  ArchiveDataPath& io = reader.comment_io;
  io.reset_io();
  if (output == nullptr && memory != nullptr) {
    memory->set_length(0);
    io.set_memory_output(memory, block.unpacked_size_low);
  }
  if (block.has(kFileEncrypted)) {
    io.set_decryption(block.unpack_version, reader.password, block.unpack_version >= kHashFlagVersion,
                      block.has(kFileSalt) ? block.salt : nullptr);
  }
  io.packed_left = block.packed_size_low;
  io.show_progress = false;
  io.set_files(&reader, output);
  io.continues_in_next_volume = block.has(kFileContinuesInNext);
  io.set_crc_header(&block);

  if (block.method == kMethodStored) {
    io.copy_stored(block.unpacked_size_low);
  } else {
    // The decoder's window is large; it lives only while this block unpacks.
    LzDecoder decoder(&io);
    decoder.set_up();
    decoder.set_dest_size(block.unpacked_size_low);
    decoder.decode_file(block.unpack_version, false);
  }
  if (~io.unpacked_crc != block.data_crc) {
    report_error(kMsgServiceDataCrcFailed, reader.name);
    set_code(kExitCrc);
    if (memory != nullptr) memory->set_length(0);
    return false;
  }
  return true;
}

bool get_comment(ArchiveReader& reader, ByteBuffer& text, WideBuffer* wide) {
  if (!reader.has_comment) return false;
  PositionGuard guard(reader);
  bool result = false;
  if ((reader.main_block.head.flags & kMainOldComment) != 0) {
    // The old-style comment block's header is read, but its text is not
    // decoded: the buffer keeps what it held.
    reader.seek_or_report(SeekOrigin::begin, reader.sfx_offset + kSignatureSize + kMainHeaderSize);
    reader.read_header();
    if (text.length() > 0) {
      text.push(0);
      oem_to_ansi_in_place(text.text(), static_cast<size_t>(text.length()));
      text.set_length(static_cast<int32_t>(std::strlen(text.text())));
      if (wide != nullptr) widen_into(text, *wide);
    }
    result = text.length() > 0;
  } else {
    reader.seek_or_report(SeekOrigin::begin,
                          reader.sfx_offset + reader.main_block.head.size + kSignatureSize);
    if (reader.search_service_block(kServiceComment) != 0) {
      result = read_comment_block(reader, text, wide) > 0;
    }
  }
  return result;
}

bool read_sfx_comment(const char* archive_name, char** text, int32_t* length) {
  *text = nullptr;
  *length = 0;
  build_crc32_table();
  reset_exit_status();
  ArchiveReader reader;
  if (!reader.open_archive(archive_name)) return false;
  ByteBuffer comment;
  if (!get_comment(reader, comment, nullptr)) return false;
  // The script and the start text need a terminated copy that outlives the
  // reader.
  char* copy = static_cast<char*>(mem_alloc(static_cast<size_t>(comment.length()) + 1));
  if (copy == nullptr) fatal_out_of_memory();
  std::memcpy(copy, comment.data(), static_cast<size_t>(comment.length()));
  copy[comment.length()] = 0;
  *text = copy;
  *length = comment.length();
  return true;
}
