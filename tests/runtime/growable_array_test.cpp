#include "runtime/growable_array.h"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "runtime/message_ids.h"
#include "tests/support/test_hooks.h"

// A failed allocation must come back as null so that the out-of-memory path
// can be observed; by default the address sanitizer would abort instead.
extern "C" const char* __asan_default_options() { return "allocator_may_return_null=1"; }

namespace {

struct GrowCase {
  std::vector<int32_t> grows;
  int32_t length;
  int32_t capacity;
};

const GrowCase kGrowCases[] = {
    {{0}, 0, 0},
    {{1}, 1, 32},
    {{32}, 32, 32},
    {{32, 1}, 33, 72},     // 32 + 32 / 4 + 32
    {{1000}, 1000, 1000},  // one large step takes exactly what it needs
    {{1, 1, 1}, 3, 32},
    {{32, 1, 40}, 73, 122},  // 72 + 18 + 32
    {{32, 1, 100}, 133, 133},
};

template <typename Array>
void check_growth_rule() {
  for (const GrowCase& c : kGrowCases) {
    Array array;
    for (int32_t n : c.grows) array.grow(n);
    EXPECT_EQ(array.length(), c.length);
    EXPECT_EQ(array.capacity(), c.capacity);
  }
}

TEST(GrowableArray, AllThreeShareTheGrowthRule) {
  check_growth_rule<ByteBuffer>();
  check_growth_rule<WideBuffer>();
  check_growth_rule<OffsetArray>();
}

TEST(GrowableArray, SetLengthShrinksWithoutReallocating) {
  ByteBuffer buffer;
  buffer.set_length(10);
  EXPECT_EQ(buffer.capacity(), 32);
  uint8_t* block = buffer.data();
  buffer.set_length(3);
  EXPECT_EQ(buffer.length(), 3);
  EXPECT_EQ(buffer.capacity(), 32);
  EXPECT_EQ(buffer.data(), block);
  buffer.set_length(100);  // grows by 97 from length 3
  EXPECT_EQ(buffer.length(), 100);
  EXPECT_EQ(buffer.capacity(), 100);
}

TEST(GrowableArray, PushKeepsEarlierContentAcrossReallocation) {
  ByteBuffer buffer;
  for (int i = 0; i < 200; i++) buffer.push(static_cast<uint8_t>(i));
  ASSERT_EQ(buffer.length(), 200);
  for (int i = 0; i < 200; i++) ASSERT_EQ(buffer[i], i);
}

TEST(GrowableArray, ResetFreesEverything) {
  OffsetArray offsets;
  offsets.push(7);
  offsets.reset();
  EXPECT_EQ(offsets.data(), nullptr);
  EXPECT_EQ(offsets.length(), 0);
  EXPECT_EQ(offsets.capacity(), 0);
  offsets.push(9);
  EXPECT_EQ(offsets[0], 9u);
}

TEST(GrowableArray, WideBufferOfFixedSizeAndAssign) {
  WideBuffer sized(5);
  EXPECT_EQ(sized.length(), 5);
  EXPECT_EQ(sized.capacity(), 5);
  for (int i = 0; i < 5; i++) sized[i] = static_cast<char16_t>(u'a' + i);

  WideBuffer copy;
  copy.push(u'x');
  copy.assign(sized);
  ASSERT_EQ(copy.length(), 5);
  EXPECT_EQ(std::u16string(copy.data(), 5), u"abcde");
  EXPECT_NE(copy.data(), sized.data());

  WideBuffer empty;
  copy.assign(empty);
  EXPECT_EQ(copy.length(), 0);
}

TEST(GrowableArray, MoveHandsTheBlockOver) {
  ByteBuffer source;
  source.push('q');
  ByteBuffer target(std::move(source));
  EXPECT_EQ(source.data(), nullptr);
  EXPECT_EQ(source.length(), 0);
  ASSERT_EQ(target.length(), 1);
  EXPECT_EQ(target.text()[0], 'q');
}

// Big enough that no heap can supply 2^30 of them, and on a 32-bit build
// the byte count does not even fit the address space.
struct Megabyte {
  uint8_t bytes[1 << 20];
};

void expect_out_of_memory(void (*action)()) {
  reset_test_hooks();
  try {
    action();
    ADD_FAILURE() << "no fatal exit";
  } catch (const FatalExit& e) {
    EXPECT_EQ(e.code, 8);
  }
  ASSERT_EQ(reported_messages().size(), 1u);
  EXPECT_EQ(reported_messages()[0].id, kMsgOutOfMemory);
}

TEST(GrowableArray, RunningOutOfMemoryIsFatal) {
  void (*const cases[])() = {
      [] { GrowableArray<Megabyte>().grow(1 << 30); },
      // Sizes that wrapped around in the caller's arithmetic end the same
      // way instead of shrinking the array below what is in use.
      [] {
        ByteBuffer b;
        b.grow(1);
        b.grow(INT32_MAX);
      },
      [] { ByteBuffer().set_length(-1); },
      [] { OffsetArray().grow(-5); },
      [] { WideBuffer w(-1); },
  };
  for (auto action : cases) expect_out_of_memory(action);
}

TEST(GrowableArray, FailedGrowLeavesTheArrayAsItWas) {
  ByteBuffer buffer;
  buffer.push('a');
  EXPECT_THROW(buffer.grow(INT32_MAX), FatalExit);
  EXPECT_EQ(buffer.length(), 1);
  EXPECT_EQ(buffer.capacity(), 32);
  EXPECT_EQ(buffer[0], 'a');
}

}  // namespace
