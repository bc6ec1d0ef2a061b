#pragma once
// Shared by the filter tests: programs from assembler text, stand-ins for the
// standard programs, and filter records inside hand-made LZ streams.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "runtime/byte_order.h"
#include "tests/unpack/filter_record_builder.h"
#include "tools/jaxpack/filter_assembler.h"

inline std::vector<uint8_t> assemble(const std::string& text) {
  std::string error;
  std::vector<uint8_t> bytes = jaxpack::assemble_filter_program(text, &error);
  EXPECT_FALSE(bytes.empty()) << error << "\n" << text;
  return bytes;
}

// Adds 1 to every byte of the block, in place.
inline const char* const kIncrement = R"(
    mov r0, 0
  next:
    cmp r0, r4
    jae done
    add.b [r0], 1
    inc r0
    jmp next
  done:)";
