// Parses arbitrary bytes as every block kind, and walks them as an archive
// the way the reader does: each header cut to the bytes that remain.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "archive/block_parser.h"
#include "archive/header_crc.h"

namespace {
// A copy of exactly the bytes given, so that ASan catches any read past them.
void parse_every_kind(const uint8_t* data, size_t size) {
  const std::vector<uint8_t> bytes(data, data + size);
  const uint8_t* at = bytes.data();
  BlockHeader head;
  // Every parser gets the same bytes from the start; results are ignored apart from the bounds
  // checks below.
  parse_block_header(at, size, head);
  MainBlock main;
  parse_main_block(at, size, main);
  header_crc(at, size);
  auto file = std::make_unique<FileBlock>();
  HeaderParse parse = parse_file_block(at, size, *file);
  // A parse that reports an end past the bytes it was given is turned into a crash the fuzzer
  // records.
  if (parse.parsed_end > size) __builtin_trap();
  // header_crc reads data_block_crc_length bytes of the copy, so a length beyond size would be
  // reported by ASan as a read past the buffer.
  header_crc(at, data_block_crc_length(*file, parse, size));
  auto service = std::make_unique<ServiceBlock>();
  parse = parse_service_block(at, size, *service);
  if (parse.parsed_end > size) __builtin_trap();
  // The sub-block's span, offset plus size summed in size_t, must lie within the input bytes.
  if (size_t{service->sub_data.offset} + service->sub_data.size > size) __builtin_trap();
  header_crc(at, data_block_crc_length(*service, parse, size));
  EndBlock end;
  parse_end_block(at, size, end);
  parse_other_block_data_size(at, size, head);
}

void walk(const uint8_t* data, size_t size) {
  auto file = std::make_unique<FileBlock>();
  auto service = std::make_unique<ServiceBlock>();
  uint64_t pos = 0;
  // Stops at the end of input or after 1000 blocks, so a chain of blocks cannot keep the walk
  // running forever.
  for (int blocks = 0; pos < size && blocks < 1000; blocks++) {
    const size_t left = size - static_cast<size_t>(pos);
    // Each block gets a fresh exact-size copy of what remains, so ASan sees any read past the
    // input's end.
    const std::vector<uint8_t> rest(data + pos, data + size);
    BlockHeader head;
    if (!parse_block_header(rest.data(), left, head)) return;
    const size_t want = header_read_size(head);
    // E.g. a header that wants 40 bytes with only 25 left is parsed from those 25.
    const size_t read = want < left ? want : left;
    const std::vector<uint8_t> header(rest.begin(), rest.begin() + static_cast<ptrdiff_t>(read));
    // Data after the header is skipped by its packed size; main blocks and other kinds without
    // data leave it zero.
    uint64_t data_size = 0;
    switch (head.type) {
      case kBlockMain: {
        MainBlock main;
        parse_main_block(header.data(), read, main);
        break;
      }
      case kBlockFile: {
        const HeaderParse parse = parse_file_block(header.data(), read, *file);
        header_crc(header.data(), data_block_crc_length(*file, parse, read));
        data_size = file->packed_size;
        break;
      }
      case kBlockService: {
        const HeaderParse parse = parse_service_block(header.data(), read, *service);
        header_crc(header.data(), data_block_crc_length(*service, parse, read));
        data_size = service->packed_size;
        break;
      }
      case kBlockEnd: {
        EndBlock end;
        parse_end_block(header.data(), read, end);
        return;
      }
      default:
        data_size = parse_other_block_data_size(header.data(), read, head);
        break;
    }
    // The next block starts after this header and its data; a walk that would not move forward
    // ends here.
    const uint64_t next = next_block_position(pos, head.size, data_size);
    if (!block_advances(pos, next)) return;
    pos = next;
  }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  parse_every_kind(data, size);
  // Seeds are whole archives: start after the signature when there is one.
  if (size >= kSignatureSize && std::memcmp(data, kArchiveSignature, kSignatureSize) == 0) {
    walk(data + kSignatureSize, size - kSignatureSize);
  } else {
    walk(data, size);
  }
  return 0;
}
