#include "runtime/wildcard_match.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "runtime/name_compare.h"
#include "runtime/name_parts.h"
#include "platform/text.h"

namespace {
char upper(char c) { return static_cast<char>(platform::char_upper(static_cast<uint8_t>(c))); }

// One match of mask against name. A star tries the rest of the mask at every
// later name position; any success ends the whole match at once, so a star
// that tried positions from p to the end and found nothing is known to fail
// from p on, for good. fail_from[star] keeps the lowest such p, and later
// tries of that star stop there: each (star, position) pair is tried once.
class WildcardMatcher {
 public:
  WildcardMatcher(const char* mask, const char* name)
      : mask_(mask), name_(name), name_end_(name + std::strlen(name)) {
    size_t stars = std::strlen(mask);
    if (stars > kMemoStars) stars = kMemoStars;
    for (size_t i = 0; i < stars; i++) fail_from_[i] = SIZE_MAX;
  }

  bool match(const char* mask, const char* name) {
    for (;;) {
      char raw = *mask++;
      char m = upper(raw);
      char n = upper(*name);
      if (raw == 0) return *name == 0;
      if (raw == '*') return match_star(mask, name);
      if (raw == '?') {
        if (n == 0) return false;
        name++;
        continue;
      }
      if (m == n) {
        name++;
        continue;
      }
      // A mask dot may stand for the end of the name: "abc." and "abc.*"
      // match "abc".
      if (m == '.' && n == 0) return match(mask, name);
      return false;
    }
  }

 private:
  // mask is just past the star. fail_from_ is indexed by the star's place
  // in the mask and set up for the first kMemoStars places.
  bool match_star(const char* mask, const char* name) {
    char c = *mask;
    if (c == 0) return true;
    if (c == '.') {
      if (mask[1] == '*' && mask[2] == 0) return true;  // "*.*": every name
      const char* dot = std::strchr(name, '.');
      if (mask[1] == 0) return dot == nullptr || dot[1] == 0;  // "*.": no extension
      // A plain extension after the star against a name with one dot left:
      // a whole-text comparison in the user's locale.
      if (dot != nullptr && std::strpbrk(mask, "*?") == nullptr && std::strchr(dot + 1, '.') == nullptr)
        return compare_nocase(mask + 1, dot + 1) == 0;
    }
    size_t star = static_cast<size_t>(mask - 1 - mask_);
    size_t from = static_cast<size_t>(name - name_);
    size_t* fail_from = star < kMemoStars ? &fail_from_[star] : nullptr;
    size_t stop = static_cast<size_t>(name_end_ - name_);
    if (fail_from != nullptr && *fail_from < stop) stop = *fail_from;
    for (size_t at = from; at < stop; at++)
      if (match(mask, name_ + at)) return true;
    if (fail_from != nullptr && from < *fail_from) *fail_from = from;
    return false;
  }

  static constexpr size_t kMemoStars = kNameBufferSize;
  const char* mask_;
  const char* name_;
  const char* name_end_;
  size_t fail_from_[kMemoStars];
};
}  // namespace

bool wildcard_match(const char* mask, const char* name) {
  WildcardMatcher matcher(mask, name);
  return matcher.match(mask, name);
}
