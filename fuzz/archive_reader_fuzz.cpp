// Treats the input as a module file with an appended archive: opens it,
// reads the comment, and walks every block, copying the data of each file
// and service block through the data channel into bounded memory. Each
// input runs twice: without a password (encrypted headers then end the run
// as a cancelled prompt does) and with a fixed one.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "archive/archive_comment.h"
#include "archive/archive_reader.h"
#include "fuzz/scratch_file.h"
#include "runtime/exit_status.h"
#include "runtime/fatal_hooks.h"

namespace {
struct FuzzFatal {
  int32_t code;
};
[[noreturn]] void throw_fatal(int32_t code) { throw FuzzFatal{code}; }

constexpr int kMaxBlocks = 2000;
constexpr int64_t kMaxOutput = 1 << 20;

// Each run gets a folder of its own: a volume switch looks for the next
// volume beside the input, and must not find another run's input there.
std::string input_path() {
  static const std::string path = scratch_file("archive_reader.jax");
  return path;
}

bool write_input(const uint8_t* data, size_t size) {
  FILE* f = std::fopen(input_path().c_str(), "wb");
  if (f == nullptr) return false;
  const bool ok = size == 0 || std::fwrite(data, 1, size, f) == size;
  return std::fclose(f) == 0 && ok;
}

void copy_data(ArchiveReader& reader, const DataBlock& block) {
  ArchiveDataPath& io = reader.comment_io;
  io.reset_io();
  ByteBuffer memory;
  io.set_memory_output(&memory, kMaxOutput);
  io.set_input(&reader);
  io.set_crc_header(&block);
  io.packed_left = static_cast<int64_t>(block.packed_size);
  if (block.has(kFileEncrypted)) {
    io.set_decryption(block.unpack_version, reader.password, block.unpack_version >= 36,
                      block.has(kFileSalt) ? block.salt : nullptr);
  }
  io.copy_stored(static_cast<int64_t>(block.unpacked_size));
}

void run(const char* password) {
  char password_buffer[kArchivePasswordSize] = {};
  std::snprintf(password_buffer, sizeof(password_buffer), "%s", password);
  ArchiveReader reader(password_buffer);
  try {
    if (!reader.open_archive(input_path().c_str())) return;
    ByteBuffer text;
    WideBuffer wide;
    get_comment(reader, text, &wide);
    for (int i = 0; i < kMaxBlocks && reader.read_header() != 0; i++) {
      if (reader.block_type == kBlockEnd) break;
      if (reader.block_type == kBlockFile) copy_data(reader, reader.file_block);
      if (reader.block_type == kBlockService) {
        ByteBuffer out;
        unpack_service_data(reader, &out);
      }
      if (!reader.is_open()) break;
      reader.seek_to_next_block();
    }
    reader.seek_to_next_block();
    reader.search_block(kBlockFile);
  } catch (const FuzzFatal&) {
    // A fatal path ended the run; the reader's destructor closes the file.
  }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fatal_hooks().exit_process = throw_fatal;
  if (!write_input(data, size)) return 0;
  reset_exit_status();
  run("");
  run("fuzz");
  return 0;
}
