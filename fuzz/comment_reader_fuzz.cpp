// The comment reader on two kinds of input: a whole module file (when the
// input holds the archive signature), or comment text that is wrapped here
// into a stored "CMT" block with a valid CRC, so that the text conversions
// (ANSI and UTF-16, by the input's first byte) see arbitrary bytes.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "archive/archive_comment.h"
#include "archive/archive_reader.h"
#include "archive/block_format.h"
#include "archive/header_crc.h"
#include "crypt/crc32.h"
#include "fuzz/scratch_file.h"
#include "runtime/fatal_hooks.h"
#include "runtime/heap_memory.h"

namespace {
// Carries the module's fatal exit code out as an exception, so a fatal error ends only the current
// input instead of the fuzzing process.
struct FuzzFatal {
  int32_t code;
};
[[noreturn]] void throw_fatal(int32_t code) { throw FuzzFatal{code}; }

// The path is built once and kept in a function-local static, so every input is written to and
// read back from the same scratch file.
std::string input_path() {
  static const std::string path = scratch_file("comment_reader.jax");
  return path;
}

// Little-endian, low byte first: x = 0x1234 puts 0x34 at v[at] and 0x12 at v[at + 1].
void put16(std::vector<uint8_t>& v, size_t at, uint32_t x) {
  v[at] = static_cast<uint8_t>(x);
  v[at + 1] = static_cast<uint8_t>(x >> 8);
}
void put32(std::vector<uint8_t>& v, size_t at, uint32_t x) {
  for (int i = 0; i < 4; i++) v[at + i] = static_cast<uint8_t>(x >> (8 * i));
}

// Signature, main block, a stored "CMT" block holding text, an end block.
std::vector<uint8_t> wrap_comment(const uint8_t* text, size_t size, bool utf16) {
  std::vector<uint8_t> out(kArchiveSignature, kArchiveSignature + kSignatureSize);
  std::vector<uint8_t> main(kMainHeaderSize, 0);
  main[2] = kBlockMain;
  put16(main, 5, kMainHeaderSize);
  // The header CRC is written last, so that header_crc sees every other field of the header in its
  // final state; the comment and end blocks follow the same order.
  put16(main, 0, header_crc(main.data(), main.size()));
  out.insert(out.end(), main.begin(), main.end());
  std::vector<uint8_t> cmt(kDataHeaderFixedSize + 3, 0);
  cmt[2] = kBlockService;
  put16(cmt, 5, static_cast<uint32_t>(cmt.size()));
  put32(cmt, 7, static_cast<uint32_t>(size));
  put32(cmt, 11, static_cast<uint32_t>(size));
  // Data CRC in the usual CRC-32 form: seeded with all ones, result inverted.
  put32(cmt, 16, ~crc32_update(0xFFFFFFFF, text, static_cast<uint32_t>(size)));
  cmt[24] = 29;
  cmt[25] = kMethodStored;
  put16(cmt, 26, 3);
  // The text-encoding flag comes from the input's first byte, chosen by the caller.
  put32(cmt, 28, utf16 ? kCommentIsUtf16 : 0);
  std::memcpy(cmt.data() + kDataHeaderFixedSize, kServiceComment, 3);
  put16(cmt, 0, header_crc(cmt.data(), cmt.size()));
  out.insert(out.end(), cmt.begin(), cmt.end());
  out.insert(out.end(), text, text + size);
  const uint8_t end[7] = {0, 0, kBlockEnd, 0, 0, 7, 0};
  std::vector<uint8_t> end_block(end, end + 7);
  put16(end_block, 0, header_crc(end_block.data(), 7));
  out.insert(out.end(), end_block.begin(), end_block.end());
  return out;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Set on every input, so that any exit_process call during reading throws FuzzFatal and is
  // caught at the end of this function.
  fatal_hooks().exit_process = throw_fatal;
  const bool module =
      std::search(data, data + size, kArchiveSignature, kArchiveSignature + kSignatureSize) != data + size;
  std::vector<uint8_t> file;
  if (module) {
    file.assign(data, data + size);
  } else {
    // An empty input still yields a wrapped, empty ANSI comment.
    const bool utf16 = size > 0 && (data[0] & 1) != 0;
    file = wrap_comment(size > 0 ? data + 1 : data, size > 0 ? size - 1 : 0, utf16);
  }
  FILE* f = std::fopen(input_path().c_str(), "wb");
  if (f == nullptr) return 0;
  if (!file.empty()) std::fwrite(file.data(), 1, file.size(), f);
  std::fclose(f);
  try {
    char* text = nullptr;
    int32_t length = 0;
    if (read_sfx_comment(input_path().c_str(), &text, &length)) {
      // A successful read must hand back a non-null text with a zero at text[length].
      if (text == nullptr || text[length] != 0) __builtin_trap();
    }
    mem_free(text);
    ArchiveReader reader;
    if (reader.open_archive(input_path().c_str())) {
      ByteBuffer comment;
      WideBuffer wide;
      get_comment(reader, comment, &wide);
      if (comment.length() < 0 || wide.length() < 0) __builtin_trap();
    }
  } catch (const FuzzFatal&) {
  }
  return 0;
}
