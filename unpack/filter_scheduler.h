#pragma once
#include <cstdint>

#include "runtime/growable_array.h"
#include "unpack/bit_reader.h"
#include "unpack/filter_machine.h"
#include "unpack/filter_program.h"

// A program of the stream, by its number: parsed once when a record defines
// it, reused by later records until the filters are discarded.
struct ProgramEntry {
  FilterProgram program;
  uint32_t use_count = 0;  // earlier records that used it since it was defined
};

// A filter waiting for its block of the window to be complete.
struct PendingFilter {
  uint32_t block_start = 0;  // window position
  uint32_t block_length = 0;
  uint32_t use_count = 0;
  bool skip_once = false;  // the start lies among the unflushed bytes of the previous pass
  int32_t program = 0;     // index of its ProgramEntry
  uint32_t registers[7] = {};
  ByteBuffer global_data;  // 64 fixed bytes, then the record's user data
};

// The filter records of a packed stream: the programs they define, the
// filters they queue, and one run of a queued filter on the machine. The LZ
// decoder owns one; its window flush decides when a filter runs.
class FilterScheduler {
 public:
  // Records are parsed from at most this many bytes; the rest is read and
  // dropped by the caller.
  static constexpr int32_t kRecordLimit = BitReader::kBufferSize;

  FilterScheduler() = default;
  ~FilterScheduler();
  FilterScheduler(const FilterScheduler&) = delete;
  FilterScheduler& operator=(const FilterScheduler&) = delete;

  // Where the caller puts the bytes of the next record (min(size,
  // kRecordLimit) of them) before parse_record.
  uint8_t* begin_record(uint32_t size);

  // Parses the record of stored bytes just put at begin_record, for the
  // window's current write and flush positions. False for a record the
  // stream cannot go on after; a failed record never leaves a filter that
  // would run without its program or its global data.
  bool parse_record(uint32_t flags, int32_t stored, uint32_t write_pos, uint32_t flush_pos);

  // The PPM form of a record: all its bytes are decoded characters, got
  // from next_char (0 to 255, or -1 when the PPM stream fails, which fails
  // the record).
  template <typename NextChar>
  bool read_ppm_record(NextChar&& next_char, uint32_t write_pos, uint32_t flush_pos);

  // Drops every program and every queued filter.
  void discard_filters();

  // The queue: slots in order, a slot may be empty (null).
  int32_t pending_count() const { return pending_.length(); }
  PendingFilter* pending(int32_t slot) { return pending_[slot]; }
  void free_pending(int32_t slot);

  // Runs a queued filter whose block (or the output of the filter before it
  // in a chain) is at machine address 0, with the file position
  // written_size. Returns where its output lies in the machine memory.
  FilterMachine::Output run(PendingFilter& filter, int64_t written_size);

  FilterMachine& machine() { return machine_; }

 private:
  void queue(PendingFilter* filter);
  void append_program();

  GrowableArray<ProgramEntry*> programs_;
  GrowableArray<uint32_t> last_lengths_;  // one per program: its last block length
  GrowableArray<PendingFilter*> pending_;
  int32_t occupied_ = 0;  // non-empty pending slots
  uint32_t last_program_ = 0;

  BitReader record_reader_;
  int32_t record_dirty_ = 0;  // record bytes from here on are zero
  ByteBuffer code_;           // program code read out of a record
  FilterMachine machine_;
};

template <typename NextChar>
bool FilterScheduler::read_ppm_record(NextChar&& next_char, uint32_t write_pos, uint32_t flush_pos) {
  const int flags = next_char();
  if (flags < 0) return false;
  uint32_t size = (static_cast<uint32_t>(flags) & 7) + 1;
  if (size == 7) {
    const int c = next_char();
    if (c < 0) return false;
    size = static_cast<uint32_t>(c) + 7;
  } else if (size == 8) {
    const int high = next_char();
    if (high < 0) return false;
    const int low = next_char();
    if (low < 0) return false;
    size = static_cast<uint32_t>(high) * 256 + static_cast<uint32_t>(low);
  }
  uint8_t* bytes = begin_record(size);
  for (uint32_t i = 0; i < size; i++) {
    const int c = next_char();
    if (c < 0) return false;
    if (i < static_cast<uint32_t>(kRecordLimit)) bytes[i] = static_cast<uint8_t>(c);
  }
  const int32_t stored =
      size < static_cast<uint32_t>(kRecordLimit) ? static_cast<int32_t>(size) : kRecordLimit;
  return parse_record(static_cast<uint32_t>(flags), stored, write_pos, flush_pos);
}
