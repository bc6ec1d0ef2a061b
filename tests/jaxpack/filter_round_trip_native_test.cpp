// Filtered data packed by jaxpack and unpacked by the module's decoder:
// every built-in filter, chains on one block, records placed far ahead of
// their block, blocks across the window end, output past the file size,
// solid runs that reuse and discard programs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "archive/block_format.h"
#include "tests/archive/block_walk.h"
#include "tests/jaxpack/cli_harness.h"
#include "tests/jaxpack/module_decoder.h"
#include "tools/jaxpack/filter_selection.h"
#include "tools/jaxpack/lz_encoder.h"
#include "tests/support/sanitized_build.h"

namespace {

using jaxpack::FilterChoice;
using jaxpack::FilterParams;
using jaxpack::LzFilterBlock;
using jaxpack::StandardFilter;
using Bytes = std::vector<uint8_t>;

// x86-like code: calls to a few hundred functions from all over the file.
Bytes code_like(size_t size, uint32_t seed) {
  std::mt19937 rng(seed);
  Bytes out;
  static const uint8_t ops[][3] = {
      {0x8B, 0x45, 0x08}, {0x89, 0xE5, 0x90}, {0x83, 0xC4, 0x10}, {0x31, 0xC0, 0xC3}};
  while (out.size() < size) {
    if (rng() % 3 == 0) {
      const int32_t target = static_cast<int32_t>(rng() % 300) * 64;
      const int32_t rel = target - static_cast<int32_t>(out.size() + 5);
      out.push_back(rng() % 4 ? 0xE8 : 0xE9);
      for (int i = 0; i < 4; i++) out.push_back(static_cast<uint8_t>(rel >> (8 * i)));
    } else {
      const auto& op = ops[rng() % 4];
      out.insert(out.end(), op, op + 3);
    }
  }
  out.resize(size);
  return out;
}

Bytes samples_like(size_t size, uint32_t seed) {
  std::mt19937 rng(seed);
  Bytes out(size);
  int a = 0, b = 100;
  for (size_t i = 0; i < size; i++) {
    int& v = i % 2 ? a : b;
    v += static_cast<int>(rng() % 7) - 3;
    out[i] = static_cast<uint8_t>(v);
  }
  return out;
}

Bytes text_like(size_t size, uint32_t seed) {
  static const char* words[] = {"The ", "the ", "Filter ", "filter ", "Block. ", "block ", "\x02", "\n"};
  std::mt19937 rng(seed);
  Bytes out;
  while (out.size() < size) {
    const char* w = words[rng() % 8];
    out.insert(out.end(), w, w + std::strlen(w));
  }
  out.resize(size);
  return out;
}

struct FilterCase {
  const char* name;
  std::vector<FilterParams> chain;
  Bytes (*make)(size_t, uint32_t);
};

const FilterCase kFilterCases[] = {
    {"e8", {{StandardFilter::x86_call}}, code_like},
    {"e8e9", {{StandardFilter::x86_call_jump}}, code_like},
    {"itanium", {{StandardFilter::ia64_branch}}, code_like},
    {"delta", {{StandardFilter::byte_delta, 2}}, samples_like},
    {"rgb", {{StandardFilter::rgb_image, 3 * 40 + 3, 1}}, samples_like},
    {"audio", {{StandardFilter::audio_predict, 2}}, samples_like},
    {"upcase", {{StandardFilter::capital_escape}}, text_like},
    // Chains: the module runs them back to front on one block, the second
    // on the first one's output (of another length, for upcase).
    {"delta_e8", {{StandardFilter::byte_delta, 1}, {StandardFilter::x86_call}}, code_like},
    {"upcase_delta", {{StandardFilter::capital_escape}, {StandardFilter::byte_delta, 3}}, text_like},
};

TEST(FilterRoundTrip, EveryFilterAndChainThroughTheModuleDecoder) {
  for (const FilterCase& c : kFilterCases) {
    SCOPED_TRACE(c.name);
    // Several blocks, the last one short.
    const Bytes data = c.make(300000, 7);
    FilterChoice choice;
    choice.chain = c.chain;
    const jaxpack::FilteredFile filtered = jaxpack::apply_filters(choice, data.data(), data.size());
    ASSERT_GE(filtered.blocks.size(), 2 * c.chain.size());
    jaxpack::LzEncoder encoder({3});
    const Bytes packed = encoder.encode(filtered.bytes.data(), filtered.bytes.size(), false, filtered.blocks);
    ModuleDecoder module;
    EXPECT_TRUE(module.decode(packed, static_cast<int64_t>(data.size()), false) == data);
  }
}

// Blocks by hand: what the encoder does with records placed ahead, programs
// shared and dropped across a solid run, and blocks at the window's end.
struct Planned {
  Bytes data;    // what the module must produce
  Bytes window;  // what the encoder packs
  std::vector<LzFilterBlock> blocks;
};

Planned plan(const Bytes& data, const std::vector<std::pair<uint32_t, uint32_t>>& stretches,
             FilterParams params, uint32_t lead = 0) {
  Planned p{data, {}, {}};
  uint32_t pos = 0;
  for (const auto& [start, length] : stretches) {
    p.window.insert(p.window.end(), data.begin() + pos, data.begin() + start);
    const Bytes f = jaxpack::forward_filter(params, data.data() + start, length, start);
    p.blocks.push_back(
        {static_cast<uint32_t>(p.window.size()), static_cast<uint32_t>(f.size()), params, lead});
    p.window.insert(p.window.end(), f.begin(), f.end());
    pos = start + length;
  }
  p.window.insert(p.window.end(), data.begin() + pos, data.end());
  return p;
}

TEST(FilterRoundTrip, RecordsFarAheadOfTheirBlocks) {
  const Bytes data = code_like(200000, 3);
  for (const uint32_t lead : {258u, 300u, 5000u, 70000u}) {
    SCOPED_TRACE(lead);
    const Planned p =
        plan(data, {{1000, 20000}, {21000, 3000}, {90000, 50000}}, {StandardFilter::x86_call}, lead);
    jaxpack::LzEncoder encoder({2});
    const Bytes packed = encoder.encode(p.window.data(), p.window.size(), false, p.blocks);
    ModuleDecoder module;
    EXPECT_TRUE(module.decode(packed, static_cast<int64_t>(data.size()), false) == data);
  }
}

TEST(FilterRoundTrip, BlocksAcrossTheWindowEnd) {
  // Whole-file blocks of the largest size do not divide the 4 MB window, so
  // one of them straddles its end; the second, solid file starts near it.
  const Bytes first = samples_like((4u << 20) + 150000, 5);
  const Bytes second = samples_like(400000, 6);
  FilterChoice choice;
  choice.chain = {{StandardFilter::byte_delta, 2}};
  jaxpack::LzEncoder encoder({1});
  ModuleDecoder module;
  bool straddles = false;
  for (const Bytes* data : {&first, &second}) {
    const jaxpack::FilteredFile f = jaxpack::apply_filters(choice, data->data(), data->size());
    for (const LzFilterBlock& b : f.blocks) straddles |= b.start < 0x400000 && b.start + b.length > 0x400000;
    const bool solid = data == &second;
    const Bytes packed = encoder.encode(f.bytes.data(), f.bytes.size(), solid, f.blocks);
    EXPECT_TRUE(module.decode(packed, static_cast<int64_t>(data->size()), solid) == *data);
  }
  EXPECT_TRUE(straddles);
}

TEST(FilterRoundTrip, SolidRunReusesAndDiscardsPrograms) {
  jaxpack::LzEncoder encoder({3});
  ModuleDecoder module;
  const FilterParams e8{StandardFilter::x86_call}, delta{StandardFilter::byte_delta, 4};
  struct Step {
    FilterParams params;
    bool discard;
  };
  // e8 defines program 0, delta program 1; then both are reused without
  // their code; then a record drops them and defines delta as program 0.
  const Step steps[] = {{e8, false}, {delta, false}, {e8, false}, {delta, false}, {delta, true}, {e8, false}};
  uint32_t seed = 20;
  for (const Step& s : steps) {
    const Bytes data =
        s.params.kind == StandardFilter::x86_call ? code_like(60000, seed++) : samples_like(60000, seed++);
    Planned p = plan(data, {{100, 30000}, {30100, 29000}}, s.params);
    p.blocks[0].discard_programs = s.discard;
    const bool solid = &s != steps;
    const Bytes packed = encoder.encode(p.window.data(), p.window.size(), solid, p.blocks);
    EXPECT_TRUE(module.decode(packed, static_cast<int64_t>(data.size()), solid) == data);
  }
}

// The module cuts filtered output at the file's size like plain output, so
// a file never grows past what its header says.
TEST(FilterRoundTrip, OutputPastTheFileSizeIsCutFilteredOrNot) {
  const Bytes data = samples_like(50000, 9);
  const FilterParams delta{StandardFilter::byte_delta, 1};
  const Planned filtered_tail = plan(data, {{10000, 40000}}, delta);
  const Planned plain_tail = plan(data, {{10000, 30000}}, delta);
  for (const Planned* p : {&filtered_tail, &plain_tail}) {
    jaxpack::LzEncoder encoder({3});
    const Bytes packed = encoder.encode(p->window.data(), p->window.size(), false, p->blocks);
    ModuleDecoder module;
    const Bytes out = module.decode(packed, 45000, false);
    ASSERT_EQ(out.size(), 45000u);
    EXPECT_TRUE(std::equal(out.begin(), out.end(), data.begin()));
  }
}

// The jaxpack program: -mf switches, executables found by content, and the
// archives it writes checked by its own test command and by the module's
// decoder.
class FilterCli : public jaxpack_test::JaxpackRun {
 protected:
  // Packs name with switches; unpacks each file block with the module's
  // decoder and compares. Returns the packed size of the first file.
  uint64_t pack_and_check(const std::string& switches,
                          const std::vector<std::pair<std::string, Bytes>>& files) {
    std::string names;
    for (const auto& [name, bytes] : files) {
      std::ofstream(dir_ / name, std::ios::binary)
          .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
      names += " " + name;
    }
    EXPECT_EQ(run("a " + switches + " out.jax" + names), 0) << output_;
    EXPECT_EQ(run("t out.jax"), 0) << output_;
    std::vector<WalkedBlock> blocks;
    EXPECT_TRUE(walk_blocks(read("out.jax"), blocks));
    ModuleDecoder module;
    size_t index = 0;
    uint64_t first_packed = 0;
    for (const WalkedBlock& b : blocks) {
      if (b.head.type != kBlockFile) continue;
      const Bytes& want = files.at(index).second;
      if (index++ == 0) first_packed = b.file.packed_size;
      EXPECT_NE(b.file.method, kMethodStored);
      EXPECT_TRUE(module.decode(b.data, static_cast<int64_t>(want.size()), b.file.has(kFileSolid)) == want)
          << switches << " " << files.at(index - 1).first;
    }
    EXPECT_EQ(index, files.size());
    return first_packed;
  }
};

TEST_F(FilterCli, EveryFilterSwitch) {
  const Bytes code = code_like(150000, 1), samples = samples_like(150000, 2), text = text_like(150000, 3);
  const std::pair<const char*, const Bytes*> cases[] = {
      {"-mfe8", &code},          {"-mfe8e9", &code},
      {"-mfitanium", &code},     {"-mfdelta:2", &samples},
      {"-mfrgb:30:2", &samples}, {"-mfaudio:2", &samples},
      {"-mfupcase", &text},      {"-mfupcase -mfdelta:1", &text},
  };
  for (const auto& [switches, data] : cases) {
    SCOPED_TRACE(switches);
    pack_and_check(std::string("-m2 -s ") + switches, {{"a.bin", *data}, {"b.bin", *data}});
  }
}

TEST_F(FilterCli, BadFilterSwitches) {
  write("x", "x");
  for (const char* bad : {"-m3 -mfdelta", "-m3 -mfdelta:0", "-m3 -mfrgb:10", "-m3 -mfrgb:9:3", "-m3 -mfwhat",
                          "-m0 -mfe8", "-m3 -mfnone -mfe8", "-m3 -mfdelta:x"}) {
    EXPECT_EQ(run(std::string("a ") + bad + " out.jax x"), 2) << bad;
    EXPECT_TRUE(printed("jaxpack:")) << bad;
  }
}

// A minimal PE file for i386 with one code section of call-heavy code.
Bytes pe_file(const Bytes& code) {
  Bytes f(0x400, 0);
  f[0] = 'M';
  f[1] = 'Z';
  f[0x3C] = 0x80;
  std::memcpy(&f[0x80], "PE\0\0", 4);
  f[0x84] = 0x4C;  // i386
  f[0x85] = 0x01;
  f[0x86] = 1;     // one section
  f[0x94] = 0xE0;  // optional header size
  const size_t s = 0x80 + 24 + 0xE0;
  std::memcpy(&f[s], ".text", 5);
  const uint32_t size = static_cast<uint32_t>(code.size());
  for (int i = 0; i < 4; i++) {
    f[s + 16 + i] = static_cast<uint8_t>(size >> (8 * i));   // raw size
    f[s + 20 + i] = static_cast<uint8_t>(0x400 >> (8 * i));  // raw offset
  }
  f[s + 36] = 0x20;  // code
  f[s + 39] = 0x60;  // readable, executable
  f.insert(f.end(), code.begin(), code.end());
  const Bytes trailer = samples_like(20000, 4);  // data after the code
  f.insert(f.end(), trailer.begin(), trailer.end());
  return f;
}

TEST_F(FilterCli, ExecutablesGetTheX86FilterByThemselves) {
  const Bytes pe = pe_file(code_like(400000, 8));
  const auto ranges = jaxpack::x86_code_ranges(pe.data(), pe.size());
  ASSERT_EQ(ranges.size(), 1u);
  EXPECT_EQ(ranges[0].begin, 0x400u);
  EXPECT_EQ(ranges[0].end, 0x400u + 400000);
  const uint64_t filtered = pack_and_check("-m3", {{"app.dll", pe}});
  const uint64_t plain = pack_and_check("-m3 -mfnone", {{"app.dll", pe}});
  EXPECT_LT(filtered, plain);
  // An ELF program: this test program itself.
  std::ifstream self("/proc/self/exe", std::ios::binary);
  Bytes elf((std::istreambuf_iterator<char>(self)), std::istreambuf_iterator<char>());
  elf.resize(std::min<size_t>(elf.size(), sized(3 << 20, 1 << 20)));
  ASSERT_FALSE(jaxpack::x86_code_ranges(elf.data(), elf.size()).empty());
  pack_and_check("-m1", {{"prog", elf}});
  // Anything else is left alone.
  EXPECT_TRUE(jaxpack::x86_code_ranges(code_like(5000, 1).data(), 5000).empty());
}

}  // namespace
