#pragma once
#include <cstdint>
#include <vector>

#include "tools/jaxpack/filter_transforms.h"

namespace jaxpack {

// A filter over a stretch of the data handed to the LZ encoder (the bytes the
// module's window holds). Blocks with the same start that follow each other
// form a chain: the module runs the first on the window bytes, the next on
// that one's output, and so on, so each later length is the output length of
// the one before.
struct LzFilterBlock {
  uint32_t start = 0;   // in the data of this file
  uint32_t length = 0;  // bytes the filter takes, at least 1
  FilterParams params;
  // The record goes into the stream at least this many bytes ahead of the
  // block (0: at the match or literal that reaches the block).
  uint32_t lead = 0;
  // The record drops every program defined before (and starts the list
  // afresh); only sound for the first record of a file, when no earlier
  // filter is still waiting for its block.
  bool discard_programs = false;
};

// Writes filter records (what follows main symbol 257) while tracking the
// module's program list: which program number holds which built-in filter,
// the last block length of each, and the program of the previous record.
// That state lives as long as the decoder keeps it: across solid files, and
// back to empty at a non-solid start.
class FilterRecordWriter {
 public:
  void reset();
  // The flags byte, the record length and the record, as whole bytes that go
  // into the bit stream 8 bits at a time. offset: from the decoder's write
  // position at the record to the block start.
  std::vector<uint8_t> write(const LzFilterBlock& block, uint32_t offset);

 private:
  struct Program {
    StandardFilter kind;
    uint32_t last_length;
  };
  std::vector<Program> programs_;
  uint32_t last_program_ = 0;
};

}  // namespace jaxpack
