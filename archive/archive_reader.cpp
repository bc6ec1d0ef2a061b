#include "archive/archive_reader.h"

#include <cstring>

#include "crypt/secure_wipe.h"
#include "runtime/user_face.h"
#include "archive/block_parser.h"
#include "archive/cancel_check.h"
#include "archive/header_buffer.h"
#include "archive/header_crc.h"
#include "crypt/key_derivation.h"
#include "runtime/error_reports.h"
#include "runtime/exit_status.h"
#include "runtime/message_ids.h"
#include "runtime/oem_names.h"
#include "runtime/position_guard.h"

namespace {
// The signature search reads one block of this size less a margin of 16 (the
// wide search of sanitizer builds reads no more than the file holds).
constexpr int32_t kSearchBufferSize = kArchiveSearchBlock;
constexpr int32_t kSearchReadSize = static_cast<int32_t>(kLastSignaturePosition);
// The signature and a 13-byte main block are never encrypted.
constexpr int64_t kPlainPrefixSize = kSignatureSize + kMainHeaderSize;
constexpr int kHeadersPerCancelCheck = 128;
constexpr char kBrokenServiceSuffix[] = "- ???";
constexpr int64_t kMaxPosition = INT64_MAX;
// From this encryption version on the key derivation keeps its hash input.
constexpr uint8_t kHashFlagVersion = 36;

void append_bounded(char* text, size_t capacity, const char* suffix) {
  const size_t length = std::strlen(text);
  size_t i = 0;
  for (; suffix[i] != 0 && length + i + 1 < capacity; i++) text[length + i] = suffix[i];
  text[length + i] = 0;
}
}  // namespace

ArchiveReader::ArchiveReader(char* password_in)
    : password(password_in != nullptr ? password_in : own_password_) {}

ArchiveReader::~ArchiveReader() { secure_wipe(own_password_, sizeof(own_password_)); }

bool ArchiveReader::open_archive(const char* archive_name, const char16_t* wide) {
  if (!open_or_report(archive_name, wide)) return false;
  if (!is_archive(false)) {
    report_error(kMsgUnknownFormat, name);
    close();
    return false;
  }
  return true;
}

void ArchiveReader::check_archive(bool accept_damaged_main) {
  if (!is_archive(accept_damaged_main)) {
    report_error(kMsgUnknownFormat, name);
    fatal_exit(kExitFatal);
  }
}

namespace {
// The signature is compared byte by byte against immediate values and never
// kept as one array in the module: a module whose own data held the seven
// bytes would find itself before the archive appended to it.
bool is_signature(const uint8_t* p) {
  return p[0] == 0x4A && p[1] == 0x61 && p[2] == 0x78 && p[3] == 0x21 && p[4] == 0x1A && p[5] == 0x07 &&
         p[6] == 0x00;
}
}  // namespace

bool ArchiveReader::find_signature() {
  // The module in front of the archive is searched in one read: where a
  // byte matches the signature's first byte, the whole signature is tested.
#ifdef JAX_WIDE_ARCHIVE_SEARCH
  const int64_t length = file_size();
  const int32_t search_size =
      length >= 0 && length < kSearchReadSize ? static_cast<int32_t>(length) + 16 : kSearchBufferSize;
  ByteBuffer buffer(search_size);
  const int32_t got = read(buffer.data(), search_size - 16);
#else
  ByteBuffer buffer(kSearchBufferSize);
  const int32_t got = read(buffer.data(), kSearchReadSize);
#endif
  const uint8_t* bytes = buffer.data();
  for (int32_t i = 0;
       got >= static_cast<int32_t>(kSignatureSize) && i <= got - static_cast<int32_t>(kSignatureSize); i++) {
    if (bytes[i] != 0x4A || !is_signature(bytes + i)) continue;
    sfx_offset = static_cast<int64_t>(kSignatureSize) + i;
    seek_or_report(SeekOrigin::begin, sfx_offset);
    uint8_t signature[kSignatureSize];
    return read(signature, kSignatureSize) == static_cast<int32_t>(kSignatureSize);
  }
  return false;
}

bool ArchiveReader::is_archive(bool accept_damaged_main) {
  headers_encrypted = false;
  solid = false;
  has_comment = false;
  broken_header = false;
  main_block = MainBlock{};
  sfx_offset = 0;
  if (!seek_or_report(SeekOrigin::begin, 0)) return false;
  uint8_t signature[kSignatureSize];
  if (read(signature, kSignatureSize) != static_cast<int32_t>(kSignatureSize)) return false;
  if (!is_signature(signature) && !find_signature()) {
    return false;
  }
  return read_main_block(accept_damaged_main);
}

bool ArchiveReader::read_main_block(bool accept_damaged_main) {
  next_block_pos = tell();
  if (read_header() == 0) return false;
  if (block_type != kBlockMain) {
    // Whatever follows the signature, it is no main block: nothing of the
    // archive's settings can be known, damaged or not.
    report_error(kMsgArchiveHeaderCorrupt, name);
    return false;
  }
  seek_to_next_block();
  if (computed_header_crc != main_block.head.crc) {
    report_error(kMsgArchiveHeaderCorrupt, name);
    if (!accept_damaged_main) return false;
  }
  solid = (main_block.head.flags & kMainSolid) != 0;
  has_comment = (main_block.head.flags & kMainOldComment) != 0;
  headers_encrypted = (main_block.head.flags & kMainEncryptedHeaders) != 0;
  if (!encryption_version_readable(main_block.encryption_version)) {
    set_code(kExitWarning);
    return false;
  }
  prescan_comment();
  return true;
}

void ArchiveReader::prescan_comment() {
  // Archives whose main block does not announce their comment still get it
  // shown: the service blocks right after the main block are looked at.
  PositionGuard guard(*this);
  const int64_t saved_current = current_block_pos;
  const int64_t saved_next = next_block_pos;
  while (read_header() != 0 && block_type == kBlockService) {
    if (service_block.is_named(kServiceComment)) has_comment = true;
    seek_to_next_block();
  }
  current_block_pos = saved_current;
  next_block_pos = saved_next;
}

bool ArchiveReader::set_up_header_cipher(const uint8_t* salt) {
  if (password[0] == 0) {
    if (!user_face().ask_password(name, password, kArchivePasswordSize)) return false;
    password[kArchivePasswordSize - 1] = 0;
  }
  derive_key(header_cipher_, salt, password, main_block.encryption_version >= kHashFlagVersion, false);
  return true;
}

size_t ArchiveReader::corrupt_header() {
  report_error(kMsgHeaderCorrupt, "???");
  broken_header = true;
  set_code(kExitCrc);
  return 0;
}

size_t ArchiveReader::wrong_password() {
  report_error(kMsgEncryptedCrcFailed, name);
  close();
  broken_header = true;
  set_code(kExitCrc);
  return 0;
}

size_t ArchiveReader::read_header() {
  if (!is_open()) return 0;  // a check closed it; the walk is over
  const int64_t previous_next = next_block_pos;
  current_block_pos = tell();
  const bool encrypted = headers_encrypted && current_block_pos >= sfx_offset + kPlainPrefixSize;
  ArchiveCipher* cipher = nullptr;
  if (encrypted) {
    if (read(header_salt_, kSaltSize) != static_cast<int32_t>(kSaltSize)) return 0;
    if (!set_up_header_cipher(header_salt_)) {
      close();
      fatal_exit(kExitUserBreak);
    }
    cipher = &header_cipher_;
  }

  HeaderBuffer buffer(*this, header_, cipher);
  size_t held = buffer.fill(kCommonHeaderSize);
  if (buffer.taken() == 0) {
    const int64_t length = file_size();
    if (current_block_pos > length || previous_next > length) {
      report_error(kMsgUnexpectedEnd, name);
      set_code(kExitWarning);
    }
    return 0;
  }
  BlockHeader head;
  if (!parse_block_header(buffer.data(), held, head)) return corrupt_header();
  const size_t wanted = header_read_size(head);
  held = buffer.fill(wanted);
  // A header the file cuts short is corrupt: none of its fields can be
  // trusted, and its data (if any) is not there either. Decrypted with the
  // wrong password, a header usually claims a size the file cannot hold;
  // that is the password's failure, not the archive's.
  if (held < wanted) return encrypted ? wrong_password() : corrupt_header();
  const uint8_t* bytes = buffer.data();

  uint64_t data_size = 0;
  size_t crc_length = wanted;
  switch (head.type) {
    case kBlockMain:
      parse_main_block(bytes, wanted, main_block);
      break;
    case kBlockFile:
    case kBlockService: {
      const bool is_file = head.type == kBlockFile;
      DataBlock& block = is_file ? static_cast<DataBlock&>(file_block) : service_block;
      const HeaderParse parse = is_file ? parse_file_block(bytes, wanted, file_block)
                                        : parse_service_block(bytes, wanted, service_block);
      if (!is_file) {
        const SubBlockExtent sub = service_block.sub_data;
        service_sub_data.set_length(0);
        if (sub.size > 0 && sub.offset <= wanted && sub.size <= wanted - sub.offset) {
          service_sub_data.set_length(static_cast<int32_t>(sub.size));
          std::memcpy(service_sub_data.data(), bytes + sub.offset, sub.size);
        }
      }
      data_size = block.packed_size;
      crc_length = data_block_crc_length(block, parse, wanted);
      computed_header_crc = header_crc(bytes, crc_length);
      // Encrypted headers have their own, plainer verdict below.
      if (!encrypted && computed_header_crc != block.head.crc) {
        if (!is_file) append_bounded(block.name, sizeof(block.name), kBrokenServiceSuffix);
        broken_header = true;
        set_code(kExitWarning);
        report_error(kMsgHeaderCorrupt, oem_to_ansi_for_display(block.name));
      }
      break;
    }
    case kBlockEnd:
      parse_end_block(bytes, wanted, end_block);
      break;
    default:
      data_size = parse_other_block_data_size(bytes, wanted, head);
      break;
  }
  computed_header_crc = header_crc(bytes, crc_length);
  block_type = head.type;

  // Salt and cipher padding lie between this block's start and its header's
  // end; the next block starts after them and the data.
  uint64_t start = static_cast<uint64_t>(current_block_pos);
  if (encrypted) {
    const size_t padding = buffer.taken() > head.size ? buffer.taken() - head.size : 0;
    start += kSaltSize + padding;
  }
  const uint64_t next = next_block_position(start, head.size, data_size);
  if (encrypted && computed_header_crc != head.crc) {
    bool accepted = false;
    if (head.type == kBlockEnd && (head.flags & kEndZeroTailAccepted) != 0) {
      PositionGuard guard(*this);
      const int64_t here = tell();
      uint8_t tail[7] = {1};
      if (here >= 7 && seek_or_report(SeekOrigin::begin, here - 7) &&
          read(tail, sizeof(tail)) == static_cast<int32_t>(sizeof(tail))) {
        accepted = std::memcmp(tail, "\0\0\0\0\0\0\0", sizeof(tail)) == 0;
      }
    }
    if (!accepted) return wrong_password();
  }
  if (!block_advances(start, next) || next > static_cast<uint64_t>(kMaxPosition)) {
    return corrupt_header();
  }
  next_block_pos = static_cast<int64_t>(next);
  return wanted;
}

void ArchiveReader::seek_to_next_block() {
  // A block whose data claims to go on past the end of the file leaves
  // nothing to read after it; the system may not even seek that far (a size
  // near 2^63). The next read_header then finds the end of the data and
  // reports the archive as cut short.
  if (!is_open()) return;
  const int64_t length = file_size();
  seek_or_report(SeekOrigin::begin, next_block_pos < length ? next_block_pos : length);
}

size_t ArchiveReader::search_block(uint8_t type) {
  for (int count = 1;; count++) {
    const size_t size = read_header();
    if (size == 0) return 0;
    if (block_type == type) return size;
    if (block_type == kBlockEnd) return 0;
    seek_to_next_block();
    if (count % kHeadersPerCancelCheck == 0) check_cancel();
  }
}

size_t ArchiveReader::search_service_block(const char* service) {
  for (;;) {
    const size_t size = read_header();
    if (size == 0) return 0;
    if (block_type == kBlockService && service_block.is_named(service)) return size;
    if (block_type == kBlockEnd) return 0;
    seek_to_next_block();
  }
}
