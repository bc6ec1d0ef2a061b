#include "extract/ntfs_security_descriptor.h"

#include "runtime/byte_order.h"

namespace {
// The fixed start of a self-relative descriptor: revision, padding, control
// word, then the offsets of owner, group, system ACL and discretionary ACL.
constexpr size_t kHeaderSize = 20;
constexpr uint16_t kSelfRelative = 0x8000;
constexpr size_t kSidFixedSize = 8;  // revision, count, 6-byte authority
constexpr unsigned kMaxSubAuthorities = 15;
constexpr size_t kAclHeaderSize = 8;
constexpr size_t kAceHeaderSize = 4;

bool sid_fits(const uint8_t* data, size_t size, uint32_t offset) {
  if (offset == 0) return true;
  if (offset > size || size - offset < kSidFixedSize) return false;
  const unsigned count = data[offset + 1];
  return count <= kMaxSubAuthorities && size - offset >= kSidFixedSize + 4u * count;
}

bool acl_fits(const uint8_t* data, size_t size, uint32_t offset) {
  if (offset == 0) return true;
  if (offset > size || size - offset < kAclHeaderSize) return false;
  const uint8_t* acl = data + offset;
  const size_t acl_size = load_le16(acl + 2);
  if (acl_size < kAclHeaderSize || acl_size > size - offset) return false;
  size_t at = kAclHeaderSize;
  for (unsigned n = load_le16(acl + 4); n > 0; n--) {
    if (acl_size - at < kAceHeaderSize) return false;
    const size_t ace_size = load_le16(acl + at + 2);
    if (ace_size < kAceHeaderSize || ace_size > acl_size - at) return false;
    at += ace_size;
  }
  return true;
}
}  // namespace

bool descriptor_fits(const uint8_t* data, size_t size) {
  if (data == nullptr || size < kHeaderSize) return false;
  // An absolute descriptor holds pointers, which from an archive would
  // point anywhere in this process.
  if ((load_le16(data + 2) & kSelfRelative) == 0) return false;
  return sid_fits(data, size, load_le32(data + 4)) && sid_fits(data, size, load_le32(data + 8)) &&
         acl_fits(data, size, load_le32(data + 12)) && acl_fits(data, size, load_le32(data + 16));
}
