#pragma once
// Filter records and programs for hand-made LZ streams, shared by the filter
// tests and the record fuzz target: stand-ins for the standard programs and
// the bit strings of records.
#include <cstdint>
#include <utility>
#include <vector>

#include "crypt/crc32.h"
#include "tests/unpack/lz_stream_builder.h"

// Bytes that the machine takes for standard program `number`: the length
// and CRC-32 of the real program and a valid check byte (the content is
// otherwise meaningless). The last four bytes steer the CRC to the wanted
// value; byte 1 is tried until the check byte comes out right.
inline std::vector<uint8_t> standard_program_stand_in(int number) {
  struct Known {
    int number;
    size_t length;
    uint32_t crc;
  };
  static const Known kKnown[] = {{1, 53, 0xAD576887u},  {2, 57, 0x3CD7E57Eu},  {3, 120, 0x3769893Fu},
                                 {4, 149, 0x1C2C5DC8u}, {5, 216, 0xBC85E701u}, {6, 29, 0x0E06077Du},
                                 {7, 40, 0x46B9C560u}};
  const Known* k = nullptr;
  for (const Known& x : kKnown) {
    if (x.number == number) k = &x;
  }
  std::vector<uint8_t> bytes(k->length, 0x5A);
  const uint32_t target = k->crc ^ 0xFFFFFFFFu;  // the register before the final inversion
  // Table indexes of the last four steps, found backwards from the target
  // by the top byte of each table entry.
  uint8_t index[4];
  build_crc32_table();
  uint32_t r = target;
  for (int i = 3; i >= 0; i--) {
    int j = 0;
    while ((Crc32Table[j] >> 24) != (r >> 24)) j++;
    index[i] = static_cast<uint8_t>(j);
    r = (r ^ Crc32Table[j]) << 8;
  }
  for (int first = 0; first < 256 * 256; first++) {
    bytes[0] = static_cast<uint8_t>(first);
    bytes[1] = static_cast<uint8_t>(first >> 8);
    const size_t tail = bytes.size() - 4;
    uint32_t crc = crc32_update(0xFFFFFFFFu, bytes.data(), static_cast<uint32_t>(tail));
    for (int i = 0; i < 4; i++) {
      bytes[tail + i] = static_cast<uint8_t>((crc ^ index[i]) & 0xFF);
      crc = Crc32Table[index[i]] ^ (crc >> 8);
    }
    uint8_t check = 0;
    for (size_t i = 1; i < bytes.size(); i++) check ^= bytes[i];
    if (check == bytes[0]) return bytes;
  }
  return {};  // not reached: some first bytes always give the check byte
}

// The bit string of one filter record. Fields are written in the order the
// decoder reads them; flags follow from what is set.
struct FilterRecord {
  int program_code = -1;  // -1: no program number (the last program is used)
  uint32_t offset = 0;
  bool plus_258 = false;
  int64_t block_length = -1;  // -1: the program's last length
  std::vector<std::pair<int, uint32_t>> registers;
  std::vector<uint8_t> code;      // for a new program
  bool with_code_length = false;  // code length written even when code is empty
  uint32_t code_length_override = 0;
  std::vector<uint8_t> user_data;

  static void number(BitWriter& w, uint32_t v) {
    if (v < 16) {
      w.put(0, 2);
      w.put(v, 4);
    } else if (v < 256) {
      w.put(1, 2);
      w.put(v, 8);
    } else if (v >= 0xFFFFFF00u) {
      w.put(1, 2);
      w.put(0, 4);
      w.put(v & 0xFF, 8);
    } else if (v < 0x10000) {
      w.put(2, 2);
      w.put(v, 16);
    } else {
      w.put(3, 2);
      w.put(v >> 16, 16);
      w.put(v & 0xFFFF, 16);
    }
  }

  uint32_t flags() const {
    uint32_t f = 0;
    if (program_code >= 0) f |= 0x80;
    if (plus_258) f |= 0x40;
    if (block_length >= 0) f |= 0x20;
    if (!registers.empty()) f |= 0x10;
    if (!user_data.empty()) f |= 0x08;
    return f;
  }

  std::vector<uint8_t> body() const {
    BitWriter w;
    if (program_code >= 0) number(w, static_cast<uint32_t>(program_code));
    number(w, offset);
    if (block_length >= 0) number(w, static_cast<uint32_t>(block_length));
    if (!registers.empty()) {
      uint32_t mask = 0;
      for (const auto& r : registers) mask |= 1u << r.first;
      w.put(mask, 7);
      for (int k = 0; k < 7; k++) {
        for (const auto& r : registers) {
          if (r.first == k) number(w, r.second);
        }
      }
    }
    if (!code.empty() || with_code_length) {
      number(w, with_code_length ? code_length_override : static_cast<uint32_t>(code.size()));
      for (uint8_t b : code) w.put(b, 8);
    }
    if (!user_data.empty()) {
      number(w, static_cast<uint32_t>(user_data.size()));
      for (uint8_t b : user_data) w.put(b, 8);
    }
    return w.bytes;
  }

  // Main symbol 257 and the record, as the LZ stream carries it.
  void write_to(LzStreamBuilder& s) const {
    const std::vector<uint8_t> bytes = body();
    s.main_symbol(257);
    put_header(s.bits, static_cast<uint32_t>(bytes.size()));
    for (uint8_t b : bytes) s.bits.put(b, 8);
  }

  void put_header(BitWriter& w, uint32_t size) const {
    const uint32_t f = flags();
    if (size <= 6) {
      w.put(f | (size - 1), 8);
    } else if (size <= 262) {
      w.put(f | 6, 8);
      w.put(size - 7, 8);
    } else {
      w.put(f | 7, 8);
      w.put(size, 16);
    }
  }

  // The PPM form: the same bytes as characters.
  std::vector<int> as_characters() const {
    const std::vector<uint8_t> bytes = body();
    BitWriter w;
    put_header(w, static_cast<uint32_t>(bytes.size()));
    std::vector<int> chars(w.bytes.begin(), w.bytes.end());
    chars.insert(chars.end(), bytes.begin(), bytes.end());
    return chars;
  }
};
