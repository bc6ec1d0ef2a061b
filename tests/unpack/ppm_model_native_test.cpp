// Our PPM model against another program's: the system's python3-ppmd encodes
// (with its own range coder), and the model decodes that output through the
// matching test coder. Exact bytes back, at every order the stream format can
// name, prove that the model is the same model, including the points where
// a small arena fills up and the model starts over.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/support/temp_folder.h"
#include "tests/unpack/ppm_reference_coder.h"
#include "tests/unpack/ppm_test_data.h"
#include "unpack/ppm_decode_step.h"
#include "unpack/ppm_model.h"

namespace {

constexpr const char* kPython = "/usr/bin/python3";

bool python_ppmd_available() {
  const std::string command = std::string(kPython) + " -c 'import ppmd' >/dev/null 2>&1";
  return std::system(command.c_str()) == 0;
}

// The other program's encoding of data with the given order and memory.
std::vector<uint8_t> reference_encode(const std::vector<uint8_t>& data, int order, uint32_t memory) {
  TempFolder folder;
  const std::string in = folder.path() + "/in";
  const std::string out = folder.path() + "/out";
  {
    std::ofstream f(in, std::ios::binary);
    f.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
  }
  const std::string script =
      "import ppmd,sys\n"
      "data=open(sys.argv[1],'rb').read()\n"
      "with open(sys.argv[2],'wb') as f:\n"
      " e=ppmd.Ppmd7Encoder(f,int(sys.argv[3]),int(sys.argv[4]))\n"
      " e.encode(data)\n"
      " e.flush()\n";
  const std::string script_path = folder.path() + "/encode.py";
  std::ofstream(script_path) << script;
  const std::string command = std::string(kPython) + " " + script_path + " " + in + " " + out + " " +
                              std::to_string(order) + " " + std::to_string(memory);
  if (std::system(command.c_str()) != 0) return {};
  std::ifstream f(out, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

struct DecodeResult {
  std::vector<uint8_t> bytes;
  int restarts = 0;
};

DecodeResult model_decode(const std::vector<uint8_t>& packed, size_t size, int order, uint32_t memory) {
  DecodeResult result;
  PpmModel model;
  if (!model.arena.allocate(memory)) return result;
  model.start(order);
  ReferenceRangeDecoder coder(packed.data(), packed.size());
  if (!coder.start()) return result;
  result.bytes.reserve(size);
  uint32_t text = model.arena.text;
  for (size_t i = 0; i < size; i++) {
    const int c = ppm_decode_symbol(model, coder);
    if (c < 0) break;
    result.bytes.push_back(static_cast<uint8_t>(c));
    // The text area only ever shrinks by one byte, except when the model
    // starts over.
    if (model.arena.text + 1 < text) result.restarts++;
    text = model.arena.text;
  }
  return result;
}

struct Case {
  const char* kind;
  int order;
};

class PpmModelCrossCheck : public testing::TestWithParam<Case> {};

TEST_P(PpmModelCrossCheck, DecodesTheOtherEncoderExactly) {
  if (!python_ppmd_available()) GTEST_SKIP() << "python3-ppmd is not installed";
  const Case c = GetParam();
  const std::string kind = c.kind;
  constexpr size_t kSize = 160 * 1024;
  const std::vector<uint8_t> data = kind == "text"     ? ppm_test_data::text(kSize)
                                    : kind == "binary" ? ppm_test_data::binary(kSize)
                                                       : ppm_test_data::noise(kSize);
  constexpr uint32_t kMemory = 16u << 20;
  const std::vector<uint8_t> packed = reference_encode(data, c.order, kMemory);
  ASSERT_FALSE(packed.empty());
  const DecodeResult got = model_decode(packed, data.size(), c.order, kMemory);
  ASSERT_EQ(got.bytes.size(), data.size());
  EXPECT_TRUE(got.bytes == data);
}

INSTANTIATE_TEST_SUITE_P(OrdersAndContent, PpmModelCrossCheck,
                         testing::Values(Case{"text", 2}, Case{"text", 4}, Case{"text", 6}, Case{"text", 16},
                                         Case{"text", 32}, Case{"text", 64}, Case{"binary", 2},
                                         Case{"binary", 6}, Case{"binary", 16}, Case{"binary", 64},
                                         Case{"noise", 2}, Case{"noise", 6}, Case{"noise", 64}),
                         [](const testing::TestParamInfo<Case>& info) {
                           return std::string(info.param.kind) + "_order" + std::to_string(info.param.order);
                         });

// A 1 MiB arena under several MiB of input: the arena fills up over and over,
// and each restart must come at the same symbol on both sides.
TEST(PpmModelCrossCheckSmallArena, RestartsAtTheSameSymbols) {
  if (!python_ppmd_available()) GTEST_SKIP() << "python3-ppmd is not installed";
  constexpr uint32_t kMemory = 1u << 20;
  struct {
    std::vector<uint8_t> data;
    int order;
  } cases[] = {{ppm_test_data::text(3 << 20, 7), 6}, {ppm_test_data::binary(1 << 20, 8), 32}};
  for (auto& c : cases) {
    const std::vector<uint8_t> packed = reference_encode(c.data, c.order, kMemory);
    ASSERT_FALSE(packed.empty());
    const DecodeResult got = model_decode(packed, c.data.size(), c.order, kMemory);
    ASSERT_EQ(got.bytes.size(), c.data.size()) << "order " << c.order;
    EXPECT_TRUE(got.bytes == c.data) << "order " << c.order;
    EXPECT_GE(got.restarts, 3) << "order " << c.order;
  }
}

}  // namespace
