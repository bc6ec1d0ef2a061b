#include "unpack/filter_scheduler.h"

#include <cstring>
#include <new>

#include "runtime/byte_order.h"
#include "runtime/error_reports.h"
#include "runtime/heap_memory.h"

namespace {

constexpr uint32_t kWindowMask = 0x3FFFFF;
constexpr uint32_t kFixedGlobalSize = 0x40;
constexpr uint32_t kMaxCodeLength = 0x10000;
constexpr uint32_t kMaxUserData = 0x10000;
// Static data is handed to a run only in this size range, the room the
// global area has beside the fixed fields.
constexpr int32_t kMaxStaticData = 0x2000;

template <typename T>
T* make_object() {
  void* block = mem_alloc(sizeof(T));
  if (!block) fatal_out_of_memory();
  return new (block) T();
}

template <typename T>
void free_object(T* object) {
  if (!object) return;
  object->~T();
  mem_free(object);
}

// Bytes of a record's code or user data. The reader stops at the end of its
// buffer, and what lies past the record's bytes reads as zeros: a length
// larger than the record holds can neither run off the buffer nor see
// anything but zeros.
uint8_t read_record_byte(BitReader& in) {
  if (in.byte_pos >= BitReader::kBufferSize) return 0;
  return static_cast<uint8_t>(in.read_bits(8));
}

}  // namespace

FilterScheduler::~FilterScheduler() { discard_filters(); }

uint8_t* FilterScheduler::begin_record(uint32_t size) {
  const int32_t stored =
      size < static_cast<uint32_t>(kRecordLimit) ? static_cast<int32_t>(size) : kRecordLimit;
  // The caller may stop writing early (a short stream); whatever it wrote
  // counts as dirty until parse_record clears it.
  if (stored > record_dirty_) record_dirty_ = stored;
  return record_reader_.buffer();
}

void FilterScheduler::discard_filters() {
  for (int32_t i = 0; i < programs_.length(); i++) free_object(programs_[i]);
  for (int32_t i = 0; i < pending_.length(); i++) free_object(pending_[i]);
  programs_.reset();
  pending_.reset();
  last_lengths_.reset();
  occupied_ = 0;
  last_program_ = 0;
}

void FilterScheduler::free_pending(int32_t slot) {
  if (!pending_[slot]) return;
  free_object(pending_[slot]);
  pending_[slot] = nullptr;
  occupied_--;
}

// Occupied slots move down over the empty ones before them (order kept);
// the new filter takes the first empty slot, or a new one at the end.
void FilterScheduler::queue(PendingFilter* filter) {
  if (occupied_ < pending_.length()) {
    int32_t to = 0;
    for (int32_t from = 0; from < pending_.length(); from++) {
      if (pending_[from]) pending_[to++] = pending_[from];
    }
    for (int32_t i = to; i < pending_.length(); i++) pending_[i] = nullptr;
    pending_[to] = filter;
  } else {
    pending_.push(filter);
  }
  occupied_++;
}

void FilterScheduler::append_program() {
  programs_.push(make_object<ProgramEntry>());
  // The stream gives a new program's first block length in its record; a
  // record without one takes 0, an empty block.
  last_lengths_.push(0);
}

bool FilterScheduler::parse_record(uint32_t flags, int32_t stored, uint32_t write_pos, uint32_t flush_pos) {
  if (stored < 0) stored = 0;
  if (stored > kRecordLimit) stored = kRecordLimit;
  uint8_t* buffer = record_reader_.buffer();
  if (record_dirty_ > stored) std::memset(buffer + stored, 0, static_cast<size_t>(record_dirty_ - stored));
  record_dirty_ = stored;
  BitReader& in = record_reader_;
  in.rewind();
  machine_.ensure_memory();

  uint32_t p = last_program_;
  if (flags & 0x80) {
    const uint32_t code = in.read_number();
    if (code == 0) {
      discard_filters();
      p = 0;
    } else {
      p = code - 1;
    }
  }
  const uint32_t program_count = static_cast<uint32_t>(programs_.length());
  if (p > program_count || p > static_cast<uint32_t>(last_lengths_.length())) return false;
  last_program_ = p;
  const bool is_new = p == program_count;
  if (is_new) {
    append_program();
  } else {
    programs_[static_cast<int32_t>(p)]->use_count++;
  }
  ProgramEntry& entry = *programs_[static_cast<int32_t>(p)];

  PendingFilter* filter = make_object<PendingFilter>();
  queue(filter);
  filter->program = static_cast<int32_t>(p);
  filter->use_count = entry.use_count;

  uint32_t offset = in.read_number();
  if (flags & 0x40) offset += 258;
  filter->block_start = (write_pos + offset) & kWindowMask;
  filter->block_length = (flags & 0x20) ? in.read_number() : last_lengths_[static_cast<int32_t>(p)];
  // Counted forward from the write position, a start at or past the flush
  // position lies among the bytes the previous pass through the window has
  // not handed on yet: the next flush must not take it for a started block.
  filter->skip_once = flush_pos != write_pos && offset >= ((flush_pos - write_pos) & kWindowMask);
  last_lengths_[static_cast<int32_t>(p)] = filter->block_length;

  uint32_t* r = filter->registers;
  r[3] = kGlobalArea;
  r[4] = filter->block_length;
  r[5] = filter->use_count;
  if (flags & 0x10) {
    const uint32_t mask = in.peek16() >> 9;
    in.skip_bits(7);
    for (int k = 0; k < 7; k++) {
      if (mask & (1u << k)) r[k] = in.read_number();
    }
  }

  if (is_new) {
    const uint32_t length = in.read_number();
    if (length == 0 || length >= kMaxCodeLength) {
      // Without its code the filter has nothing to run: it goes, and the
      // program stays empty, so that a later record reusing the number
      // passes its block through unchanged.
      for (int32_t slot = pending_.length() - 1; slot >= 0; slot--) {
        if (pending_[slot] == filter) {
          free_pending(slot);
          break;
        }
      }
      return false;
    }
    code_.set_length(static_cast<int32_t>(length));
    for (uint32_t i = 0; i < length; i++) code_[static_cast<int32_t>(i)] = read_record_byte(in);
    machine_.parse_program(code_.data(), static_cast<int32_t>(length), entry.program);
  }

  ByteBuffer& global = filter->global_data;
  global.set_length(kFixedGlobalSize);
  std::memset(global.data(), 0, kFixedGlobalSize);
  for (int k = 0; k < 7; k++) store_le32(global.data() + 4 * k, r[k]);
  store_le32(global.data() + 0x1C, filter->block_length);
  store_le32(global.data() + 0x2C, filter->use_count);

  if (flags & 0x08) {
    const uint32_t size = in.read_number();
    // The filter is complete without its user data and still runs.
    if (size >= kMaxUserData) return false;
    global.set_length(static_cast<int32_t>(kFixedGlobalSize + size));
    for (uint32_t i = 0; i < size; i++)
      global[static_cast<int32_t>(kFixedGlobalSize + i)] = read_record_byte(in);
  }
  return true;
}

FilterMachine::Output FilterScheduler::run(PendingFilter& filter, int64_t written_size) {
  const uint64_t position = static_cast<uint64_t>(written_size);
  filter.registers[6] = static_cast<uint32_t>(position);
  store_le32(filter.global_data.data() + 0x24, static_cast<uint32_t>(position));
  store_le32(filter.global_data.data() + 0x28, static_cast<uint32_t>(position >> 32));
  FilterProgram& program = programs_[filter.program]->program;
  const ByteBuffer& static_data = program.static_data;
  const bool with_static = static_data.length() > 0 && static_data.length() < kMaxStaticData;
  return machine_.execute_filter(filter.registers, filter.global_data.data(), filter.global_data.length(),
                                 with_static ? static_data.data() : nullptr,
                                 with_static ? static_data.length() : 0, program);
}
