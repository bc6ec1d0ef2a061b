#pragma once
#include <cstdint>

// A moment in local time, as the archive and the user see it. The platform
// keeps UTC FILETIMEs; the archive keeps 32-bit DOS date-times (two-second
// steps, years 1980 to 2107). A year of 0 means "no time".
struct LocalTime {
  uint32_t year = 0;
  uint32_t month = 0;  // 1..12
  uint32_t day = 0;    // 1..31
  uint32_t hour = 0;
  uint32_t minute = 0;
  uint32_t second = 0;
  uint32_t remainder = 0;    // below one second, in 100 ns units
  uint32_t weekday = 0;      // 0 = Sunday; from_filetime only
  uint32_t day_of_year = 0;  // 0-based; from_filetime only

  void from_filetime(uint64_t utc);
  // The UTC FILETIME of this local time; 0 when the fields name no valid
  // date (a DOS time of 0 has month and day 0).
  uint64_t to_filetime() const;
  // 0 for "no time", otherwise to_filetime().
  uint64_t value() const;

  uint32_t to_dos_time() const;
  void from_dos_time(uint32_t dos);
};

// All fields down to the remainder; weekday and day_of_year do not count.
bool equal(const LocalTime& a, const LocalTime& b);
bool is_later(const LocalTime& a, const LocalTime& b);
bool is_later_or_equal(const LocalTime& a, const LocalTime& b);
