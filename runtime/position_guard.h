#pragma once
#include <cstdint>

#include "runtime/disk_file.h"

// Returns a file to where it was when the guard began, for look-aheads. A
// file closed in between (and perhaps reopened on the next volume) is left
// where it is: the old position means nothing there.
class PositionGuard {
 public:
  explicit PositionGuard(DiskFile& file)
      : file_(file), position_(file.tell()), close_count_(file.close_count) {}
  ~PositionGuard() {
    if (file_.close_count == close_count_) file_.seek_or_report(SeekOrigin::begin, position_);
  }
  PositionGuard(const PositionGuard&) = delete;
  PositionGuard& operator=(const PositionGuard&) = delete;

 private:
  DiskFile& file_;
  int64_t position_;
  uint32_t close_count_;
};
