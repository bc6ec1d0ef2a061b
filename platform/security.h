#pragma once
#include <cstdint>

// NTFS security descriptors and the process privileges that setting them
// needs. Only the Windows NT family has them; elsewhere every call reports
// that nothing can be done, and callers pass the data over.
namespace platform {

// Parts of a security descriptor to set (SECURITY_INFORMATION bits).
constexpr uint32_t kOwnerSecurity = 0x1;
constexpr uint32_t kGroupSecurity = 0x2;
constexpr uint32_t kDaclSecurity = 0x4;
constexpr uint32_t kSaclSecurity = 0x8;

// True where files carry security descriptors and alternate data streams
// ("name:stream"), that is where the system takes wide names.
bool has_ntfs_extras();

// Enables one privilege (such as "SeSecurityPrivilege") in the process's
// token; true only when the system granted it.
bool enable_privilege(const char* name);

// Sets the given parts of a self-relative security descriptor on the file
// or folder named (the wide name when present and non-empty). The caller has
// checked that the descriptor's parts lie inside its bytes.
bool set_file_security(const char* name, const char16_t* wide, uint32_t parts, const void* descriptor);

}  // namespace platform
