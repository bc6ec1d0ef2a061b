#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/jaxpack/filter_records.h"
#include "tools/jaxpack/filter_transforms.h"

namespace jaxpack {

// Which filters jaxpack applies to the files it packs.
struct FilterChoice {
  // Filters asked for (-mf<name>), applied to every file in this order (the
  // module undoes them in the reverse order); empty: none asked for.
  std::vector<FilterParams> chain;
  // With no chain asked for: x86 executables (PE and ELF) get the x86 filter
  // over their code.
  bool executables = true;
};

// The x86 filter used for executables: CALL targets only (the JMP variant
// loses more on conditional-jump bytes than it gains on the DLL set).
constexpr StandardFilter kExecutableFilter = StandardFilter::x86_call;

// The stretches of file offsets that hold x86 code: the code sections of a
// PE file for i386 or x86-64, or the executable sections of a little-endian
// ELF file for i386 or x86-64 (the whole file when an ELF file lists no
// sections). Empty for anything else.
struct ByteRange {
  uint64_t begin;
  uint64_t end;
};
std::vector<ByteRange> x86_code_ranges(const uint8_t* data, size_t size);

// A file made ready for the LZ encoder: the bytes the module's window will
// hold and the filter blocks over them. No blocks: bytes is empty and the
// file goes to the encoder as it is.
struct FilteredFile {
  std::vector<uint8_t> bytes;
  std::vector<LzFilterBlock> blocks;
};
FilteredFile apply_filters(const FilterChoice& choice, const uint8_t* data, size_t size);

// Parses the part of a -mf switch after "-mf" into choice; returns an error
// text, empty when it was understood.
std::string parse_filter_switch(const std::string& text, FilterChoice& choice);

}  // namespace jaxpack
