#pragma once
#include <cstdint>

// SHA-1 (FIPS 180-1) with one twist that stored archives depend on: when
// preserve_input is clear, every 64-byte block that sha1_update hashes
// straight from the caller's buffer is left there overwritten by the last
// sixteen words of its message schedule, W[64]..W[79], each least
// significant byte first. Blocks that pass through the context's own buffer
// (the start of an update that tops up a partial block, and every tail) are
// never touched. The digest is standard SHA-1 either way; key derivation for
// old archives hashes the same buffer again and again and so sees the
// overwritten bytes in later rounds.
//
// A context holds hash state fed with passwords, so it is wiped when it goes.
struct Sha1Context {
  uint32_t state[5] = {};   // chaining words H0..H4
  uint64_t bit_count = 0;   // message bits hashed so far
  uint8_t buffer[64] = {};  // the unprocessed tail; fill = bit_count / 8 % 64

  Sha1Context() = default;
  Sha1Context(const Sha1Context&) = default;
  Sha1Context& operator=(const Sha1Context&) = default;
  ~Sha1Context();
};

void sha1_init(Sha1Context& context);

// data is writable because of the in-place rule above; with preserve_input
// set it is only read.
void sha1_update(Sha1Context& context, uint8_t* data, uint32_t length, bool preserve_input);

// Pads, hashes the length and delivers H0..H4 as words (not bytes); then
// wipes the context, which needs sha1_init before it can be used again.
// Padding comes from local storage, so preserve_input changes nothing here.
void sha1_final(Sha1Context& context, uint32_t digest[5], bool preserve_input);

// The compression function on one block, with the same overwrite rule.
void sha1_transform(uint32_t state[5], uint8_t block[64], bool preserve_input);

// Which compression code runs. The default is the SHA extensions when the
// processor has them, otherwise the portable code; both give identical
// digests and identical overwritten bytes. Selecting an engine the processor
// lacks returns false and changes nothing.
enum class Sha1Engine { kPortable, kShaExtensions };
bool select_sha1_engine(Sha1Engine engine);
Sha1Engine sha1_engine();
