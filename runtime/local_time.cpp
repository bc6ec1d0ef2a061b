/*
 * Converts between UTC FILETIMEs, broken-down local time and packed DOS date-times. from_filetime
 * goes from UTC to local through the platform and also fills weekday, day of year and the
 * sub-second remainder; to_filetime reverses that path. value() maps a zero year to 0.
 */
#include "runtime/local_time.h"

#include "platform/files.h"

namespace {
bool is_leap_year(uint32_t year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

uint32_t count_day_of_year(uint32_t year, uint32_t month, uint32_t day) {
  static const uint32_t kMonthDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  uint32_t days = day - 1;
  // Sums the full months before month. For 15 March that is 14 + 31 + 28 = 73, plus 1 in a leap
  // year.
  for (uint32_t m = 1; m < month && m <= 12; m++) days += kMonthDays[m - 1];
  if (month > 2 && is_leap_year(year)) days++;
  return days;
}
}  // namespace

void LocalTime::from_filetime(uint64_t utc) {
  uint64_t local;
  platform::SystemTime st;
  if (!platform::filetime_to_local(utc, &local) || !platform::filetime_to_system_time(local, &st)) {
    *this = LocalTime{};
    return;
  }
  year = st.year;
  month = st.month;
  day = st.day;
  hour = st.hour;
  minute = st.minute;
  second = st.second;
  weekday = st.weekday;
  day_of_year = count_day_of_year(year, month, day);

  // The broken-down time holds only milliseconds; the rest of the second
  // comes from the FILETIME itself. Only the low halves are needed because
  // the difference is below one second.
  st.milliseconds = 0;
  uint64_t whole_second;
  platform::system_time_to_filetime(st, &whole_second);
  // If local lies 2,345,678 units past a whole second, the difference is 2,345,678, because any
  // wraparound of the low halves cancels out.
  remainder = static_cast<uint32_t>(local) - static_cast<uint32_t>(whole_second);
}

uint64_t LocalTime::to_filetime() const {
  platform::SystemTime st = {};
  st.year = static_cast<uint16_t>(year);
  st.month = static_cast<uint16_t>(month);
  st.day = static_cast<uint16_t>(day);
  st.hour = static_cast<uint16_t>(hour);
  st.minute = static_cast<uint16_t>(minute);
  st.second = static_cast<uint16_t>(second);
  uint64_t local, utc;
  // A year above 0xFFFF cannot fit the 16-bit field, so it yields 0 instead of a wrapped year.
  if (year > 0xFFFF || !platform::system_time_to_filetime(st, &local)) return 0;
  // The sub-second remainder is added back in local time, before the conversion to UTC.
  if (!platform::local_to_filetime(local + remainder, &utc)) return 0;
  return utc;
}

uint64_t LocalTime::value() const { return year == 0 ? 0 : to_filetime(); }

uint32_t LocalTime::to_dos_time() const {
  // Seconds are halved, so odd seconds are lost: 10:30:45 in 2024 packs second 22 and year offset
  // 44.
  return (second >> 1) | minute << 5 | hour << 11 | day << 16 | month << 21 | (year - 1980) << 25;
}

void LocalTime::from_dos_time(uint32_t dos) {
  second = (dos & 0x1F) * 2;
  minute = (dos >> 5) & 0x3F;
  hour = (dos >> 11) & 0x1F;
  day = (dos >> 16) & 0x1F;
  month = (dos >> 21) & 0x0F;
  year = (dos >> 25) + 1980;
  remainder = 0;
}

bool equal(const LocalTime& a, const LocalTime& b) {
  return a.year == b.year && a.month == b.month && a.day == b.day && a.hour == b.hour &&
         a.minute == b.minute && a.second == b.second && a.remainder == b.remainder;
}

// Compares UTC values, so "no time" (0) is earlier than any time with a nonzero value.
bool is_later(const LocalTime& a, const LocalTime& b) { return a.value() > b.value(); }

bool is_later_or_equal(const LocalTime& a, const LocalTime& b) { return is_later(a, b) || equal(a, b); }
