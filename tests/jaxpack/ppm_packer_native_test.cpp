// PPM blocks and LZ/PPM switching as jaxpack writes them, unpacked by the
// module's own decoder.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "tests/jaxpack/module_decoder.h"
#include "tests/jaxpack/sample_data.h"
#include "tools/jaxpack/lz_encoder.h"
#include "tools/jaxpack/ppm_mixed_packer.h"
#include "tests/support/sanitized_build.h"

namespace {

using Bytes = std::vector<uint8_t>;

// A decoder that keeps its state from file to file, as an extraction run does,
// taking the packed bytes in pieces of 3000 so that refills land inside PPM
// blocks.
struct Unpacker {
  ModuleDecoder module{3000};
  Bytes unpack(const Bytes& packed, size_t size, bool solid) {
    Bytes out = module.decode(packed, static_cast<int64_t>(size), solid);
    EXPECT_EQ(module.packed_read(), packed.size()) << "the decoder stopped before the end code";
    return out;
  }
};

Bytes text_data(size_t size, uint32_t seed) {
  static const char* words[] = {"the ",    "model ",     "of ",        "context ", "escape ", "static ",
                                "int ",    "return ",    "{\n",        "}\n",      "const ",  "symbol ",
                                "struct ", "order ",     "(",          ");\n",     "if ",     "for ",
                                "while ",  "void ",      "#include <", ">\n",      "/* ",     " */\n",
                                "= ",      "frequency ", "suffix ",    "\t"};
  std::mt19937 rng(seed);
  Bytes out;
  while (out.size() < size) {
    const char* w = words[rng() % (sizeof words / sizeof *words)];
    out.insert(out.end(), w, w + std::strlen(w));
    if (rng() % 50 == 0) out.push_back(static_cast<uint8_t>('0' + rng() % 10));
  }
  out.resize(size);
  return out;
}

// Every byte value, the default escape character most of all, long runs and
// long repeats: the literal escape, both match codes and a changed escape.
Bytes escape_data(size_t size, uint32_t seed) {
  std::mt19937 rng(seed);
  Bytes out;
  while (out.size() < size) {
    switch (rng() % 6) {
      case 0:
        out.insert(out.end(), 20 + rng() % 400, static_cast<uint8_t>(rng()));
        break;
      case 1:
        if (out.size() > 1000) {
          const size_t len = 40 + rng() % 600, from = rng() % (out.size() - 500);
          for (size_t i = 0; i < len; i++) out.push_back(out[from + i]);
        }
        break;
      case 2:
        for (int i = 0; i < 64; i++) out.push_back(static_cast<uint8_t>(rng() % 2 ? 2 : rng()));
        break;
      default: {
        const Bytes t = text_data(200 + rng() % 2000, rng());
        out.insert(out.end(), t.begin(), t.end());
      }
    }
  }
  out.resize(size);
  return out;
}

Bytes concat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

jaxpack::MixedPackerOptions options_of(jaxpack::PpmUse use, int order = 6, int memory_mb = 16) {
  jaxpack::MixedPackerOptions o;
  o.level = 3;
  o.ppm = use;
  o.ppm_settings = {order, memory_mb};
  return o;
}

TEST(PpmPacker, SingleFilesRoundTrip) {
  struct Case {
    const char* name;
    jaxpack::MixedPackerOptions options;
    Bytes data;
  };
  auto forced = [](std::vector<bool> kinds, size_t part) {
    jaxpack::MixedPackerOptions o = options_of(jaxpack::PpmUse::automatic);
    o.forced_kinds = std::move(kinds);
    o.part_bytes = part;
    return o;
  };
  const std::vector<Case> cases = {
      {"text", options_of(jaxpack::PpmUse::always), text_data(sized(300000, 60000), 1)},
      {"one byte", options_of(jaxpack::PpmUse::always), {'x'}},
      {"the escape character itself", options_of(jaxpack::PpmUse::always), {2, 2, 2}},
      {"order 2", options_of(jaxpack::PpmUse::always, 2), text_data(100000, 2)},
      {"order 16", options_of(jaxpack::PpmUse::always, 16), text_data(100000, 3)},
      {"order 64", options_of(jaxpack::PpmUse::always, 64), text_data(100000, 4)},
      {"escapes, runs and repeats", options_of(jaxpack::PpmUse::always),
       escape_data(sized(400000, 80000), 5)},
      {"random", options_of(jaxpack::PpmUse::always), random_data(100000, 6)},
      // A 1 MB arena fills many times: the model restarts at the same points.
      {"small arena", options_of(jaxpack::PpmUse::always, 8, 1),
       concat({escape_data(1 << 20, 7), text_data(1 << 20, 8)})},
      {"PPM, LZ, LZ, PPM", forced({true, false, false, true}, 40000),
       concat({text_data(100000, 9), escape_data(100000, 10)})},
      {"LZ, PPM", forced({false, true}, 50000), concat({escape_data(60000, 11), text_data(60000, 12)})},
      {"alternating tiny parts", forced({true, false}, 700), escape_data(30000, 13)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    jaxpack::MixedPacker packer(c.options);
    const Bytes packed = packer.pack(c.data.data(), c.data.size(), false);
    Unpacker unpacker;
    EXPECT_TRUE(unpacker.unpack(packed, c.data.size(), false) == c.data);
  }
}

// Text goes to PPM, what LZ packs better stays LZ, and text packs smaller
// than with LZ alone.
TEST(PpmPacker, AutomaticChoiceFollowsTheData) {
  const Bytes records = [] {
    Bytes r = random_data(3000, 20), out;
    while (out.size() < 300000) out.insert(out.end(), r.begin(), r.end());
    out.resize(300000);
    return out;
  }();
  const Bytes data = concat({text_data(300000, 21), records, random_data(200000, 22), text_data(200000, 23)});
  jaxpack::MixedPackerOptions o = options_of(jaxpack::PpmUse::automatic);
  o.part_bytes = 100000;
  jaxpack::MixedPacker packer(o);
  const Bytes packed = packer.pack(data.data(), data.size(), false);
  const std::vector<bool> want = {true, true, true, false, false, false, false, false, true, true};
  EXPECT_EQ(packer.last_kinds(), want);
  Unpacker unpacker;
  EXPECT_TRUE(unpacker.unpack(packed, data.size(), false) == data);

  const Bytes text = text_data(200000, 24);
  jaxpack::LzEncoder lz({3});
  jaxpack::MixedPacker ppm(options_of(jaxpack::PpmUse::automatic));
  EXPECT_LT(ppm.pack(text.data(), text.size(), false).size() * 10,
            lz.encode(text.data(), text.size(), false).size() * 9);
}

// A solid run: the model, the escape character and the window go from file
// to file in every order of block kinds; a non-solid file starts afresh.
TEST(PpmPacker, SolidRunsContinueTheModel) {
  std::vector<Bytes> files;
  for (uint32_t i = 0; i < 24; i++) {
    switch (i % 4) {
      case 0:
        files.push_back(text_data(500 + sized(3000, 600) * i, 30 + i));
        break;
      case 1:
        files.push_back(escape_data(sized(20000, 5000), 30 + i));
        break;
      case 2:
        files.push_back(concat({random_data(sized(70000, 15000), i), text_data(sized(70000, 15000), i)}));
        break;
      default:
        files.push_back(files[i - 2]);
        break;  // far matches into earlier files
    }
  }
  for (const jaxpack::PpmUse use : {jaxpack::PpmUse::always, jaxpack::PpmUse::automatic}) {
    SCOPED_TRACE(use == jaxpack::PpmUse::always ? "always" : "automatic");
    jaxpack::MixedPackerOptions o = options_of(use, 6, 2);
    o.part_bytes = sized(50000, 10000);
    jaxpack::MixedPacker solid(o), plain(o);
    Unpacker solid_unpacker, plain_unpacker;
    size_t solid_total = 0, plain_total = 0;
    for (size_t i = 0; i < files.size(); i++) {
      SCOPED_TRACE(i);
      const bool continued = i > 0 && i != 13;
      const Bytes a = solid.pack(files[i].data(), files[i].size(), continued);
      EXPECT_TRUE(solid_unpacker.unpack(a, files[i].size(), continued) == files[i]);
      const Bytes b = plain.pack(files[i].data(), files[i].size(), false);
      EXPECT_TRUE(plain_unpacker.unpack(b, files[i].size(), false) == files[i]);
      solid_total += a.size();
      plain_total += b.size();
    }
    // Mostly noise: only the text and the repeated files gain.
    EXPECT_LT(solid_total * 100, plain_total * 97);
  }
}

// Lines that differ only in a counter: both kinds pack them to a few
// percent, PPM a little smaller. That little does not pay for PPM's slower
// unpacking, so they stay LZ; prose-like text, where PPM saves much more,
// still goes to PPM.
TEST(PpmPacker, AutomaticChoiceWeighsUnpackingTime) {
  Bytes records;
  for (int i = 0; records.size() < 200000; i++) {
    const std::string line = "set(PACKAGE_SETTING_" + std::to_string(i) + " \"value\" CACHE STRING \"\")\n";
    records.insert(records.end(), line.begin(), line.end());
  }
  struct Case {
    const char* name;
    Bytes data;
    bool ppm;
  };
  const Case cases[] = {
      {"counted records", records, false},
      {"text", text_data(200000, 25), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    jaxpack::MixedPacker packer(options_of(jaxpack::PpmUse::automatic));
    const Bytes packed = packer.pack(c.data.data(), c.data.size(), false);
    EXPECT_EQ(packer.last_kinds(), std::vector<bool>{c.ppm});
    Unpacker unpacker;
    EXPECT_TRUE(unpacker.unpack(packed, c.data.size(), false) == c.data);
  }
}

// Small files of a solid run are judged together on what came just before
// them: text files after a small file of noise go to PPM once enough of
// them has passed, instead of all following the first file's kind.
TEST(PpmPacker, SmallFilesAreJudgedTogether) {
  std::vector<Bytes> files = {random_data(8000, 80)};
  for (uint32_t i = 0; i < 80; i++) files.push_back(text_data(4000, 81 + i));
  jaxpack::MixedPacker packer(options_of(jaxpack::PpmUse::automatic));
  Unpacker unpacker;
  std::vector<bool> kinds;
  for (size_t i = 0; i < files.size(); i++) {
    SCOPED_TRACE(i);
    const Bytes packed = packer.pack(files[i].data(), files[i].size(), i > 0);
    EXPECT_TRUE(unpacker.unpack(packed, files[i].size(), i > 0) == files[i]);
    kinds.push_back(packer.last_kinds().at(0));
  }
  EXPECT_FALSE(kinds.front());
  EXPECT_TRUE(kinds.back());
}

// Parts whose sample does not shrink (random bytes, packed media) are coded
// as literals alone, without a search for matches, close to their own size,
// in a solid run too; a later copy of them still becomes matches into the
// window, and text between them is packed as it was.
TEST(PpmPacker, PartsThatDoNotShrinkAreLiterals) {
  const Bytes noise = random_data(300000, 90);
  const Bytes text = text_data(200000, 91);
  const struct {
    const char* name;
    const Bytes& data;
    std::vector<bool> literals;
    size_t most;  // packed bytes
  } files[] = {
      {"noise", noise, {true, true, true}, noise.size() + noise.size() / 500},
      {"text after it", text, {false, false}, text.size() / 3},
      {"the noise again", noise, {false, false, false}, noise.size() / 50},
      {"the text again", text, {false, false}, text.size() / 50},
  };
  jaxpack::MixedPackerOptions o = options_of(jaxpack::PpmUse::automatic);
  o.level = 5;
  o.part_bytes = 100000;
  jaxpack::MixedPacker packer(o);
  Unpacker unpacker;
  for (size_t i = 0; i < std::size(files); i++) {
    SCOPED_TRACE(files[i].name);
    const Bytes packed = packer.pack(files[i].data.data(), files[i].data.size(), i > 0);
    EXPECT_EQ(packer.last_literal_parts(), files[i].literals);
    EXPECT_LE(packed.size(), files[i].most);
    EXPECT_TRUE(unpacker.unpack(packed, files[i].data.size(), i > 0) == files[i].data);
  }
}

// An x86 program gets the x86 filter and goes to LZ blocks with its filter
// records, between text files that PPM packs, in one solid run.
TEST(PpmPacker, FilteredProgramsStayLzInsideAPpmRun) {
  Bytes program(0x40, 0);
  const uint8_t elf[] = {0x7F, 'E', 'L', 'F', 2, 1, 1};
  std::memcpy(program.data(), elf, sizeof elf);
  program[18] = 62;  // x86-64; no section table: all of it is code
  std::mt19937 rng(70);
  while (program.size() < 120000) {
    const uint8_t op[] = {
        0xE8, static_cast<uint8_t>(rng() % 64), static_cast<uint8_t>(rng() % 4), 0, 0, 0x48, 0x89, 0xC3};
    program.insert(program.end(), op, op + sizeof op);
  }
  jaxpack::MixedPackerOptions o = options_of(jaxpack::PpmUse::automatic);
  ASSERT_FALSE(jaxpack::apply_filters(o.filters, program.data(), program.size()).blocks.empty());
  const std::vector<Bytes> files = {text_data(90000, 71), program, text_data(90000, 72), program};
  jaxpack::MixedPacker packer(o);
  Unpacker unpacker;
  for (size_t i = 0; i < files.size(); i++) {
    SCOPED_TRACE(i);
    const Bytes packed = packer.pack(files[i].data(), files[i].size(), i > 0);
    EXPECT_EQ(packer.last_kinds(), std::vector<bool>{i % 2 == 0});
    EXPECT_TRUE(unpacker.unpack(packed, files[i].size(), i > 0) == files[i]);
  }
}

}  // namespace
