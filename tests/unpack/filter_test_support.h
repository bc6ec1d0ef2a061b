#pragma once
// Shared by the filter tests: programs from assembler text, stand-ins for the
// standard programs, and filter records inside hand-made LZ streams.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/unpack/filter_record_builder.h"
#include "tools/jaxpack/filter_assembler.h"

inline std::vector<uint8_t> assemble(const std::string& text) {
  std::string error;
  std::vector<uint8_t> bytes = jaxpack::assemble_filter_program(text, &error);
  EXPECT_FALSE(bytes.empty()) << error << "\n" << text;
  return bytes;
}

