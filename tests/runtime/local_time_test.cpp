/*
 * Checks LocalTime's conversions between broken-down fields, the packed DOS time and FILETIME, and
 * its ordering and value rules. The helper make fills the seven date and time fields; each test
 * then converts one way or both ways and compares with equal or with the raw numbers. FILETIME
 * cases read weekday and day_of_year, which only from_filetime fills in.
 */
#include "runtime/local_time.h"

#include <gtest/gtest.h>

namespace {

LocalTime make(uint32_t year, uint32_t month, uint32_t day, uint32_t hour, uint32_t minute, uint32_t second,
               uint32_t remainder = 0) {
  LocalTime t;
  t.year = year;
  t.month = month;
  t.day = day;
  t.hour = hour;
  t.minute = minute;
  t.second = second;
  t.remainder = remainder;
  return t;
}

TEST(LocalTimeTest, DosTimeZeroIs1980WithZeroMonthAndDay) {
  LocalTime t = make(1, 2, 3, 4, 5, 6, 7);
  t.weekday = 3;
  // from_dos_time overwrites every field from year to remainder, so the 7 that make put in
  // remainder has to come back as 0.
  t.from_dos_time(0);
  EXPECT_TRUE(equal(t, make(1980, 0, 0, 0, 0, 0)));
  EXPECT_EQ(t.weekday, 3u);  // left as it was
  // No such date: it converts to no FILETIME rather than to a wrong one.
  EXPECT_EQ(t.to_filetime(), 0u);
}

TEST(LocalTimeTest, DosTimeKeepsTwoSecondSteps) {
  // The low five bits keep the seconds halved, so 59 packs as 29 and the odd second is lost.
  EXPECT_EQ(make(1980, 1, 1, 0, 0, 59).to_dos_time() & 0x1F, 29u);
  struct Case {
    LocalTime time;
    uint32_t dos;
  } cases[] = {
      {make(1980, 1, 1, 0, 0, 0), 0x00210000},
      {make(2010, 12, 31, 23, 59, 58), 0x3D9FBF7D},
      {make(2107, 12, 31, 23, 59, 58), 0xFF9FBF7D},
  };
  // Each case is checked both ways; only even seconds appear, so the unpacked fields must equal
  // the originals exactly.
  for (const Case& c : cases) {
    EXPECT_EQ(c.time.to_dos_time(), c.dos) << c.time.year;
    LocalTime back;
    back.from_dos_time(c.dos);
    EXPECT_TRUE(equal(back, c.time)) << c.time.year;
  }
}

TEST(LocalTimeTest, LaterIsDecidedByTheFullValue) {
  struct Case {
    LocalTime a, b;
    bool later, later_or_equal;
  } cases[] = {
      {make(2010, 1, 1, 0, 0, 0, 1), make(2010, 1, 1, 0, 0, 0, 0), true, true},
      {make(2010, 1, 1, 0, 0, 0, 0), make(2010, 1, 1, 0, 0, 0, 1), false, false},
      {make(2010, 1, 1, 0, 0, 0, 5), make(2010, 1, 1, 0, 0, 0, 5), false, true},
      {make(2011, 1, 1, 0, 0, 0), make(2010, 12, 31, 23, 59, 59, 9999999), true, true},
      {LocalTime{}, LocalTime{}, false, true},
      {LocalTime{}, make(2010, 1, 1, 0, 0, 0), false, false},
  };
  for (const Case& c : cases) {
    // The remainder takes part in the order, so equal whole seconds are decided by it; a zero
    // LocalTime is never later than a real date.
    EXPECT_EQ(is_later(c.a, c.b), c.later) << c.a.year << "." << c.a.remainder;
    EXPECT_EQ(is_later_or_equal(c.a, c.b), c.later_or_equal) << c.a.year << "." << c.a.remainder;
  }
}

TEST(LocalTimeTest, NoTimeHasValueZero) {
  LocalTime none = make(0, 5, 5, 5, 5, 5);
  // A year of 0 means no time at all, and value gives 0 whatever the other fields hold.
  EXPECT_EQ(none.value(), 0u);
  EXPECT_NE(make(2001, 5, 5, 5, 5, 5).value(), 0u);
}

TEST(LocalTimeTest, FiletimeRoundTripsThroughLocalTime) {
  // Winter and summer (daylight saving), with and without a part of a second.
  const uint64_t kFiletimes[] = {
      129082500000000000ULL,  // 2010-01-18
      129214692001234567ULL,  // 2010-06-20
      116444736000000000ULL,  // 1970-01-01
      132539328009999999ULL,  // 2021-01-01
  };
  for (uint64_t ft : kFiletimes) {
    LocalTime t;
    t.from_filetime(ft);
    EXPECT_NE(t.year, 0u) << ft;
    // FILETIME counts 100-nanosecond ticks, 10,000,000 to a second, so remainder is the part of ft
    // below a whole second.
    EXPECT_EQ(t.remainder, ft % 10000000) << ft;
    EXPECT_EQ(t.to_filetime(), ft) << ft;
    // value gives the FILETIME itself, so comparing values orders times to the tick.
    EXPECT_EQ(t.value(), ft) << ft;
  }
}

TEST(LocalTimeTest, FromFiletimeFillsWeekdayAndDayOfYear) {
  struct Case {
    LocalTime time;
    uint32_t weekday, day_of_year;
  } cases[] = {
      {make(2012, 3, 1, 12, 0, 0), 4, 60},  // leap year, after February
      {make(2011, 3, 1, 12, 0, 0), 2, 59}, {make(2000, 12, 31, 12, 0, 0), 0, 365},  // divisible by 400: leap
      {make(2100, 3, 1, 12, 0, 0), 1, 59},                                          // divisible by 100: not
      {make(2010, 1, 1, 12, 0, 0), 5, 0},
  };
  for (const Case& c : cases) {
    LocalTime back;
    // The expected weekdays count Sunday as 0 and the expected day_of_year starts at 0: 1 March
    // 2012 is 31 + 29 = 60, in 2011 it is 59.
    back.from_filetime(c.time.to_filetime());
    EXPECT_TRUE(equal(back, c.time)) << c.time.year;
    EXPECT_EQ(back.weekday, c.weekday) << c.time.year;
    EXPECT_EQ(back.day_of_year, c.day_of_year) << c.time.year;
  }
}

}  // namespace
