/*
 * Checks the lazy kernel selector and the CPU feature switch that the crypto algorithms rely on. A
 * Dispatch starts out pointing at resolve_and_run. On the first call, resolve() picks a kernel
 * from kChoices by asking each choice whether it is usable, and later calls reach that kernel
 * directly. engine() and select() also settle the choice without ever entering the resolver. The
 * tests share g_dispatch, g_resolutions and g_fast_usable, so each test first builds a
 * FreshDispatch to reset them. The last test checks that the library's SHA-1, AES and CRC-32
 * engines match what cpu_features() reports, and that their results are correct.
 */
#include "crypt/kernel_dispatch.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include "crypt/archive_cipher.h"
#include "crypt/cpu_features.h"
#include "crypt/crc32.h"
#include "crypt/crc32_kernels.h"
#include "crypt/sha1.h"
#include "tests/crypt/crypt_test_support.h"

namespace {

// Two stand-in kernels that say which of them ran, and a resolver that
// counts how often it is reached.
using Kernel = int (*)(int);
using Dispatch = KernelDispatch<Kernel, 2>;

// The offsets show which kernel produced a result: run(3) returning 2003 means fast_kernel ran,
// and 1003 means portable_kernel ran.
int portable_kernel(int x) { return x + 1000; }
int fast_kernel(int x) { return x + 2000; }

// fast_usable reads this at the moment a choice is made, so changing it later affects only later
// resolutions or selects.
bool g_fast_usable = true;
bool fast_usable() { return g_fast_usable; }

// The array index is the engine number: 0 is portable and 1 is fast. The portable entry uses
// always_usable, so there is always a choice to fall back to.
constexpr KernelChoice<Kernel> kChoices[] = {{portable_kernel, always_usable}, {fast_kernel, fast_usable}};

Dispatch* g_dispatch = nullptr;
int g_resolutions = 0;

// The dispatch's starting kernel counts each entry and forwards x to the kernel resolve() returns,
// so even the first call gives a real result.
int resolve_and_run(int x) {
  g_resolutions++;
  return g_dispatch->resolve()(x);
}

// A dispatch as an algorithm starts with it, nothing chosen yet.
struct FreshDispatch {
  // The resolver reaches the dispatch only through g_dispatch, so only one FreshDispatch can be
  // live at a time.
  explicit FreshDispatch(bool fast) {
    g_dispatch = &dispatch;
    g_resolutions = 0;
    g_fast_usable = fast;
  }
  // Calls whatever kernel() holds at this moment, which is resolve_and_run until a choice is made.
  int run(int x) const { return dispatch.kernel()(x); }
  Dispatch dispatch{kChoices, &resolve_and_run};
};

// A count of one after three calls shows that resolution replaced the resolver pointer with the
// chosen kernel.
TEST(KernelDispatch, TheFirstCallResolvesOnceAndLaterCallsGoStraightToTheKernel) {
  for (const bool fast : {true, false}) {
    FreshDispatch d(fast);
    const int offset = fast ? 2000 : 1000;
    EXPECT_EQ(d.dispatch.kernel(), &resolve_and_run);
    EXPECT_EQ(d.run(1), 1 + offset);
    EXPECT_EQ(d.run(2), 2 + offset);
    EXPECT_EQ(d.run(3), 3 + offset);
    EXPECT_EQ(g_resolutions, 1);
    EXPECT_EQ(d.dispatch.engine(), fast ? 1u : 0u);
  }
}

// engine() makes the choice itself, so the first run already goes straight to fast_kernel and the
// counter stays at zero.
TEST(KernelDispatch, AskingForTheEngineResolvesWithoutACall) {
  FreshDispatch d(true);
  EXPECT_EQ(d.dispatch.engine(), 1u);
  EXPECT_EQ(d.dispatch.kernel(), &fast_kernel);
  EXPECT_EQ(d.run(1), 2001);
  EXPECT_EQ(g_resolutions, 0);
}

// select(1) fails once the fast kernel is unusable, and select(2) fails because it is past the two
// choices. Neither call moves the dispatch off engine 0.
TEST(KernelDispatch, SelectingAnEngineTheProcessorCannotRunChangesNothing) {
  FreshDispatch d(true);
  ASSERT_TRUE(d.dispatch.select(0));
  EXPECT_EQ(d.run(1), 1001);
  g_fast_usable = false;
  EXPECT_FALSE(d.dispatch.select(1));
  EXPECT_FALSE(d.dispatch.select(2));  // no such engine
  EXPECT_EQ(d.dispatch.engine(), 0u);
  EXPECT_EQ(d.run(1), 1001);
  EXPECT_EQ(g_resolutions, 0);
}

TEST(CpuFeatureSwitch, TakesAwayTheListedExtensionsOnly) {
  struct Case {
    const char* names;
    bool aesni, sha, pclmul;
  };
  const Case cases[] = {
      {"", true, true, true},
      {"aesni", false, true, true},
      {"shani", true, false, true},
      {"pclmul", true, true, false},
      {"aesni,pclmul", false, true, false},
      {"pclmul shani", true, false, false},
      {"all", false, false, false},
      {"aes,sha,sse41,allx", true, true, true},  // only whole known words count
  };
  // Every feature starts as true, so each result depends only on the switch text and not on the
  // real processor.
  CpuFeatures everything;
  everything.sse2 = everything.ssse3 = everything.sse41 = true;
  everything.pclmul = everything.aesni = everything.sha = true;
  for (const Case& c : cases) {
    const CpuFeatures f = switch_off_cpu_features(everything, c.names);
    EXPECT_EQ(f.aesni, c.aesni) << c.names;
    EXPECT_EQ(f.sha, c.sha) << c.names;
    EXPECT_EQ(f.pclmul, c.pclmul) << c.names;
    // No case ever turns off sse2, ssse3 or sse41.
    EXPECT_TRUE(f.sse2 && f.ssse3 && f.sse41) << c.names;
  }
}

// Runs in the ordinary test run and again with every extension switched off
// (a ctest entry of its own): the algorithms follow what cpu_features()
// reports, and their results are the same either way.
TEST(KernelDispatchDefaults, FollowTheProcessorAndTheSwitch) {
  // What the switch takes away is gone, whatever the processor has.
  const char* off = std::getenv(kCpuFeaturesOffVariable);
  // The same switch variable is applied to a set with the three switchable extensions on. Any of
  // these extensions that cpu_features() reports must therefore be one the switch left on.
  CpuFeatures everything;
  everything.pclmul = everything.aesni = everything.sha = true;
  const CpuFeatures left = switch_off_cpu_features(everything, off ? off : "");
  const CpuFeatures& f = cpu_features();
  EXPECT_TRUE(left.aesni || !f.aesni);
  EXPECT_TRUE(left.sha || !f.sha);
  EXPECT_TRUE(left.pclmul || !f.pclmul);

  // Each fast engine needs its own extension plus SSE4.1, and SHA also needs SSSE3; otherwise the
  // portable engine is expected.
  EXPECT_EQ(aes_engine(), f.aesni && f.sse41 ? AesEngine::kAesNi : AesEngine::kPortable);
  EXPECT_EQ(sha1_engine(), f.sha && f.ssse3 && f.sse41 ? Sha1Engine::kShaExtensions : Sha1Engine::kPortable);
  EXPECT_EQ(crc32_engine(), f.pclmul && f.sse41 ? Crc32Engine::kClmul : Crc32Engine::kPortable);

  // Known results through the public entries.
  std::mt19937 rng(11);
  std::vector<uint8_t> data = random_bytes(rng, 4096);
  // The bytewise CRC serves as the reference for whichever engine crc32_update picked.
  EXPECT_EQ(crc32_update(0xFFFFFFFFu, data.data(), static_cast<uint32_t>(data.size())),
            crc32_update_bytewise(0xFFFFFFFFu, data.data(), data.size()));

  Sha1Context context;
  sha1_init(context);
  uint8_t million_a[1000];
  std::memset(million_a, 'a', sizeof million_a);
  // A thousand updates of 1000 bytes give the million-'a' message with the preserve flag set.
  for (int i = 0; i < 1000; i++) sha1_update(context, million_a, sizeof million_a, true);
  uint32_t digest[5];
  sha1_final(context, digest, true);
  EXPECT_EQ(digest_hex(digest), "34aa973cd4c4daa4f61eeb2bdbad27316534016f");  // FIPS 180-1 A.3

  // NIST SP 800-38A F.2.2, CBC-AES128 decryption.
  ArchiveCipher cipher;
  const std::vector<uint8_t> key = from_hex("2b7e151628aed2a6abf7158809cf4f3c");
  const std::vector<uint8_t> iv = from_hex("000102030405060708090a0b0c0d0e0f");
  cipher_init(cipher, key.data(), iv.data());
  std::vector<uint8_t> blocks = from_hex(
      "7649abac8119b246cee98e9b12e9197d5086cb9b507219ee95db113a917678b2"
      "73bed6b8e3c1743b7116e69e222295163ff1caa1681fac09120eca307586e1a7");
  EXPECT_EQ(cbc_decrypt(cipher, blocks.data(), static_cast<int32_t>(blocks.size())), 64);
  EXPECT_EQ(to_hex(blocks),
            "6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e51"
            "30c81c46a35ce411e5fbc1191a0a52eff69f2445df4f9b17ad2b417be66c3710");
}

}  // namespace
