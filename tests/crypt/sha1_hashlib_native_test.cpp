/*
 * Compares SHA-1 digests with Python hashlib for random messages of every length from 0 to 300
 * bytes. This runs under each engine the processor supports and with both values of the preserve
 * flag. The empty message is sent to the script as "-", because its hex text would be empty.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "crypt/sha1.h"
#include "tests/crypt/crypt_test_support.h"
#include "tests/crypt/python_reference.h"

namespace {

TEST(Sha1AgainstHashlib, EveryLengthUpTo300InBothFlagModes) {
  std::mt19937 rng(20240607);
  std::vector<std::vector<uint8_t>> messages;
  std::vector<std::string> requests;
  for (size_t length = 0; length <= 300; length++) {
    messages.push_back(random_bytes(rng, length));
    requests.push_back(length ? to_hex(messages.back()) : "-");
  }
  const std::vector<std::string> expected = run_hashlib_reference("sha1", requests);
  ASSERT_EQ(expected.size(), messages.size()) << "python3 hashlib_reference.py failed";

  for (Sha1Engine engine : {Sha1Engine::kPortable, Sha1Engine::kShaExtensions}) {
    ScopedSha1Engine use(engine);
    // An engine that cannot be selected is skipped here, and the ScopedSha1Engine restores the
    // default choice when it goes out of scope.
    if (!use.ok()) continue;
    for (bool preserve : {true, false}) {
      for (size_t length = 0; length < messages.size(); length++) {
        // Once whole and once in two pieces, so that the in-place path runs
        // from every fill level.
        const size_t cuts[] = {length, length / 3};
        // For length 7 the cuts are 7 and 2, so the first pass is one update of 7 bytes followed
        // by an empty one, and the second pass is updates of 2 and then 5 bytes.
        for (size_t cut : cuts) {
          std::vector<uint8_t> data = messages[length];
          Sha1Context c;
          sha1_init(c);
          // Both updates work on the copy in data, so a rewrite under the clear flag never changes
          // messages.
          sha1_update(c, data.data(), static_cast<uint32_t>(cut), preserve);
          sha1_update(c, data.data() + cut, static_cast<uint32_t>(length - cut), preserve);
          uint32_t digest[5];
          sha1_final(c, digest, preserve);
          ASSERT_EQ(digest_hex(digest), expected[length])
              << engine_name(engine) << " length " << length << " cut " << cut << " preserve " << preserve;
          if (preserve) {
            ASSERT_EQ(data, messages[length]) << "preserve_input must leave the data alone";
          }
        }
      }
    }
  }
}

}  // namespace
