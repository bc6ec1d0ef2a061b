#pragma once
#include <cstddef>
#include <cstdint>

// The on-disk layout of a Jax archive: the signature, block types, flag bits
// and the fixed field offsets. The reader and jaxpack's writer both take the
// layout from here, so the two cannot drift apart.

inline constexpr uint8_t kArchiveSignature[7] = {0x4A, 0x61, 0x78, 0x21, 0x1A, 0x07, 0x00};
inline constexpr size_t kSignatureSize = sizeof(kArchiveSignature);

// The module finds the archive behind it by reading one block of its own file
// and searching it for the signature, which must start within the block less
// a margin of 16 bytes. Test builds with the sanitizers make a module of
// several megabytes and search further.
#ifdef JAX_WIDE_ARCHIVE_SEARCH
inline constexpr int32_t kArchiveSearchBlock = 32 << 20;
#else
inline constexpr int32_t kArchiveSearchBlock = 524288;
#endif
inline constexpr int64_t kLastSignaturePosition = kArchiveSearchBlock - 16;

// Block types (byte 2 of every header).
inline constexpr uint8_t kBlockMain = 0x73;
inline constexpr uint8_t kBlockFile = 0x74;
inline constexpr uint8_t kBlockOldComment = 0x75;
inline constexpr uint8_t kBlockOldAuthenticity = 0x76;
inline constexpr uint8_t kBlockOldAuthenticity2 = 0x79;
inline constexpr uint8_t kBlockService = 0x7A;
inline constexpr uint8_t kBlockEnd = 0x7B;

// Header sizes. Every header starts with the 7-byte common part; a main
// block is normally 13 bytes, 14 with the encryption version byte; file and
// service blocks have 32 bytes of fixed fields before the optional ones.
inline constexpr size_t kCommonHeaderSize = 7;
inline constexpr size_t kMainHeaderSize = 13;
inline constexpr size_t kDataHeaderFixedSize = 32;
inline constexpr size_t kSaltSize = 8;
// Old-style comment blocks and main blocks with an old-style comment are read
// only this far; the rest of their header is skipped by the block size rule.
inline constexpr size_t kShortHeaderSize = 13;

// Main block flags.
inline constexpr uint16_t kMainVolume = 0x0001;
inline constexpr uint16_t kMainOldComment = 0x0002;
inline constexpr uint16_t kMainLocked = 0x0004;
inline constexpr uint16_t kMainSolid = 0x0008;
inline constexpr uint16_t kMainNewNumbering = 0x0010;
inline constexpr uint16_t kMainRecoveryRecord = 0x0040;
inline constexpr uint16_t kMainEncryptedHeaders = 0x0080;
inline constexpr uint16_t kMainFirstVolume = 0x0100;
inline constexpr uint16_t kMainEncryptionVersion = 0x0200;

// File and service block flags.
inline constexpr uint16_t kFileContinuedFromPrevious = 0x0001;
inline constexpr uint16_t kFileContinuesInNext = 0x0002;
inline constexpr uint16_t kFileEncrypted = 0x0004;
inline constexpr uint16_t kFilePartialHeaderCrc = 0x0008;
inline constexpr uint16_t kFileSolid = 0x0010;
inline constexpr uint16_t kFileFolderMask = 0x00E0;
inline constexpr uint16_t kFileLargeSizes = 0x0100;
inline constexpr uint16_t kFileUnicodeName = 0x0200;
inline constexpr uint16_t kFileSalt = 0x0400;
inline constexpr uint16_t kFileOldVersion = 0x0800;
inline constexpr uint16_t kFileExtendedTime = 0x1000;
// On a block of unknown kind: a 32-bit data size at offset 7 and a data area.
inline constexpr uint16_t kBlockHasData = 0x8000;

// End block flags.
inline constexpr uint16_t kEndNextVolume = 0x0001;
inline constexpr uint16_t kEndDataCrc = 0x0002;
inline constexpr uint16_t kEndZeroTailAccepted = 0x0004;
inline constexpr uint16_t kEndVolumeNumber = 0x0008;

// Methods: stored, then five compression levels the unpacker treats alike.
inline constexpr uint8_t kMethodStored = 0x30;
inline constexpr uint8_t kMethodBest = 0x35;

// Host systems up to this value use DOS-style attributes.
inline constexpr uint8_t kHostLastDosAttributes = 2;
// From this value on the reader replaces the attributes by a plain folder or
// file attribute, as their meaning is foreign to Windows.
inline constexpr uint8_t kHostForeignAttributes = 6;
// Unix: the attributes are the entry's st_mode, type bits included; a
// symbolic link's data is its target.
inline constexpr uint8_t kHostUnix = 3;
inline constexpr uint32_t kUnixTypeMask = 0170000;
inline constexpr uint32_t kUnixTypeLink = 0120000;
inline constexpr uint32_t kUnixTypeFolder = 0040000;
inline constexpr uint32_t kUnixTypeFile = 0100000;
inline constexpr bool is_unix_link(uint8_t host, uint32_t attributes) {
  return host == kHostUnix && (attributes & kUnixTypeMask) == kUnixTypeLink;
}

inline constexpr uint32_t kAttributeFolder = 0x10;
inline constexpr uint32_t kAttributeArchive = 0x20;

// Without the high size fields an unpacked size of 0xFFFFFFFF means "not
// known"; it is replaced by a size so large that it never limits output.
inline constexpr uint32_t kUnknownSizeLow = 0xFFFFFFFF;
inline constexpr uint64_t kUnknownUnpackedSize = 0x7FFFFFFF00000000ull;

// Name limits: bytes read of the name field, characters kept of a name
// (the buffers hold one more for the terminator).
inline constexpr size_t kMaxNameFieldRead = 4095;
inline constexpr size_t kNameCapacity = 1024;

// Encryption versions above this are refused.
inline constexpr uint8_t kMaxEncryptionVersion = 36;
// Whether the reader opens an archive whose main block states this version.
inline constexpr bool encryption_version_readable(unsigned version) {
  return version <= kMaxEncryptionVersion;
}

// Service block names.
inline constexpr char kServiceComment[] = "CMT";
inline constexpr char kServiceSecurity[] = "ACL";
inline constexpr char kServiceStream[] = "STM";
inline constexpr char kServiceAuthenticity[] = "AV";
inline constexpr char kServiceRecovery[] = "RR";

// Bit 0 of a comment service block's attributes: the text is UTF-16LE.
inline constexpr uint32_t kCommentIsUtf16 = 0x0001;
