#include "extract/link_target.h"

#include <cstring>

#include "platform/files.h"
#include "runtime/bounded_copy.h"
#include "runtime/file_operations.h"
#include "runtime/name_parts.h"

namespace {
constexpr int kMaxLinkHops = 40;
constexpr size_t kPathCapacity = platform::kPathSize;

bool is_usable_target(const char* target) {
  return target[0] != 0 && target[0] != '/' && std::strchr(target, '\\') == nullptr;
}

// The place resolved so far, relative to the destination: components joined
// by "/", empty for the destination itself.
class ResolvedPath {
 public:
  bool push(const char* part, size_t length) {
    const size_t extra = (length_ ? 1 : 0) + length;
    if (length_ + extra >= sizeof(path_)) return false;
    if (length_) path_[length_++] = '/';
    std::memcpy(path_ + length_, part, length);
    length_ += length;
    path_[length_] = 0;
    return true;
  }
  // False at the destination itself, which has no parent here.
  bool pop() {
    if (length_ == 0) return false;
    while (length_ > 0 && path_[length_ - 1] != '/') length_--;
    if (length_ > 0) length_--;
    path_[length_] = 0;
    return true;
  }
  const char* text() const { return path_; }

 private:
  char path_[kPathCapacity] = {};
  size_t length_ = 0;
};
}  // namespace

bool link_stays_inside(const char* link_name, const char* target) {
  if (!is_usable_target(target) || std::strlen(target) >= kPathCapacity) return false;
  ResolvedPath at;
  char folder[kPathCapacity];
  folder_part(link_name, folder, sizeof(folder));
  for (const char* p = folder; *p;) {
    const char* end = p;
    while (*end && !is_separator(*end)) end++;
    if (end > p && !at.push(p, static_cast<size_t>(end - p))) return false;
    p = *end ? end + 1 : end;
  }

  // What is left to resolve; a link met on the way puts its target in front.
  char pending[2 * kPathCapacity];
  copy_bounded(pending, target, sizeof(pending));
  int hops = 0;
  // Set past a component that is missing or no folder: nothing below it can
  // be looked up, so only names may follow.
  bool unknown = false;
  const char* p = pending;
  while (*p) {
    const char* end = p;
    while (*end && *end != '/') end++;
    const size_t length = static_cast<size_t>(end - p);
    const char* next = *end ? end + 1 : end;
    if (length == 0 || (length == 1 && p[0] == '.')) {
      p = next;
      continue;
    }
    if (length == 2 && p[0] == '.' && p[1] == '.') {
      if (unknown || !at.pop()) return false;
      p = next;
      continue;
    }
    if (!at.push(p, length)) return false;
    if (!unknown) {
      const uint32_t attributes = get_attributes(at.text());
      if (is_link_attributes(attributes)) {
        char link_text[kPathCapacity];
        if (++hops > kMaxLinkHops || !platform::read_link(at.text(), nullptr, link_text, sizeof(link_text)) ||
            !is_usable_target(link_text))
          return false;
        at.pop();
        // The link's target, then the rest, in place of both.
        char joined[sizeof(pending)];
        const size_t text_length = std::strlen(link_text);
        const size_t rest_length = std::strlen(next);
        if (text_length + 1 + rest_length >= sizeof(joined)) return false;
        std::memcpy(joined, link_text, text_length);
        joined[text_length] = '/';
        std::memcpy(joined + text_length + 1, next, rest_length + 1);
        std::memcpy(pending, joined, text_length + rest_length + 2);
        p = pending;
        continue;
      }
      if (!is_folder_attributes(attributes)) unknown = true;
    }
    p = next;
  }
  return true;
}
