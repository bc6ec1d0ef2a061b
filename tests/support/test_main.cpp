#include <gtest/gtest.h>

#include "tests/support/test_hooks.h"

namespace {
// Every test starts with fresh hooks and a clean exit status.
class HookReset : public testing::EmptyTestEventListener {
  void OnTestStart(const testing::TestInfo&) override { reset_test_hooks(); }
};
}  // namespace

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  testing::UnitTest::GetInstance()->listeners().Append(new HookReset);
  return RUN_ALL_TESTS();
}
