/*
 * Builds test archives in memory one block at a time, using jaxpack's block writers, and provides
 * small helpers for CRCs, writing files and checking messages. Archive appends the signature, the
 * main block, data blocks and the end block in order. Once header_password is set, every header
 * written after the main block is AES-encrypted behind its own salt, while the block data is left
 * as is. simple_archive gives a ready-made layout, and reset_archive_hooks clears the shared test
 * state.
 */
#pragma once
#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "archive/block_format.h"
#include "archive/cancel_check.h"
#include "crypt/crc32.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_hooks.h"
#include "tools/jaxpack/aes_encrypt.h"
#include "tools/jaxpack/block_writer.h"

// Archives for the reader's tests, block by block with jaxpack's block
// writer, headers encrypted here the way the archiver does it.
namespace fixture {

inline uint32_t crc_of(const std::vector<uint8_t>& data) {
  // crc32_update is given a start value of all ones and its result is inverted, so the value
  // compares directly with the data CRC stored in a header.
  return ~crc32_update(0xFFFFFFFF, data.data(), static_cast<uint32_t>(data.size()));
}

inline std::vector<uint8_t> bytes_of(const std::string& text) {
  return std::vector<uint8_t>(text.begin(), text.end());
}

struct Archive {
  std::vector<uint8_t> bytes;
  // Headers after the main block go out encrypted with this password.
  std::string header_password;
  // Goes into the main block and decides the last argument of the key derivation: true only when
  // the value is 36 or more.
  uint8_t encryption_version = 36;
  // Each salt takes eight consecutive values: the first is 1..8, the second 9..16. The uint8_t
  // wraps after 255.
  uint8_t next_salt = 1;

  void append(const std::vector<uint8_t>& more) { bytes.insert(bytes.end(), more.begin(), more.end()); }

  Archive& signature() {
    append(std::vector<uint8_t>(kArchiveSignature, kArchiveSignature + kSignatureSize));
    return *this;
  }

  Archive& main(uint16_t flags = 0) {
    jaxpack::MainBlockFields fields;
    fields.flags = flags;
    // The flag has to agree with block(), which encrypts headers whenever a password is set;
    // main() must therefore run after header_password is assigned.
    if (!header_password.empty()) {
      fields.flags |= kMainEncryptedHeaders;
      fields.encryption_version = encryption_version;
    }
    append(jaxpack::write_main_block(fields));
    return *this;
  }

  std::array<uint8_t, 8> take_salt() {
    std::array<uint8_t, 8> salt{};
    for (auto& b : salt) b = next_salt++;
    return salt;
  }

  // One header (encrypted when the archive says so), then its data.
  Archive& block(std::vector<uint8_t> header, const std::vector<uint8_t>& data = {}) {
    if (!header_password.empty()) {
      const auto salt = take_salt();
      // The salt is written in the clear, directly before the encrypted header it belongs to.
      append(std::vector<uint8_t>(salt.begin(), salt.end()));
      // Rounds the header up to whole 16-byte cipher blocks, for example 20 bytes becomes
      // (20+15)/16*16 = 32.
      header.resize((header.size() + 15) / 16 * 16, 0);
      AesEncryptor encryptor;
      derive_encryption_key(encryptor, salt.data(), header_password.c_str(), encryption_version >= 36);
      cbc_encrypt(encryptor, header.data(), static_cast<int32_t>(header.size()));
    }
    append(header);
    // Data is appended unchanged, even when the header was encrypted.
    append(data);
    return *this;
  }

  Archive& stored(uint8_t type, const std::string& name, const std::vector<uint8_t>& data,
                  uint32_t attributes = 0, uint16_t flags = 0) {
    block(data_header(type, name, data, attributes, flags), data);
    return *this;
  }
  Archive& file(const std::string& name, const std::vector<uint8_t>& data) {
    return stored(kBlockFile, name, data, kAttributeArchive);
  }
  Archive& comment(const std::vector<uint8_t>& text, bool utf16 = false) {
    return stored(kBlockService, kServiceComment, text, utf16 ? kCommentIsUtf16 : 0);
  }
  Archive& end(uint16_t flags = 0) {
    jaxpack::EndBlockFields fields;
    fields.flags = flags;
    return block(jaxpack::write_end_block(fields));
  }

  static std::vector<uint8_t> data_header(uint8_t type, const std::string& name,
                                          const std::vector<uint8_t>& data, uint32_t attributes = 0,
                                          uint16_t flags = 0) {
    jaxpack::DataBlockFields fields;
    fields.type = type;
    fields.flags = flags;
    // Stored layout: the packed and unpacked sizes are both the data length, and the CRC is taken
    // over the data as it is.
    fields.packed_size = data.size();
    fields.unpacked_size = data.size();
    fields.data_crc = crc_of(data);
    fields.attributes = attributes;
    fields.name.bytes.assign(name.begin(), name.end());
    return jaxpack::write_data_block(fields);
  }
};

// A plain archive with a comment, two files and an end block.
inline Archive simple_archive(const std::string& comment = "Hello") {
  Archive a;
  a.signature().main();
  // An empty comment leaves out the comment block entirely, rather than writing an empty one.
  if (!comment.empty()) a.comment(bytes_of(comment));
  a.file("one.txt", bytes_of("first file")).file("two.txt", bytes_of("second")).end();
  return a;
}

// Writes bytes to name in folder; the name the file layer takes.
inline std::string write_file(const TempFolder& folder, const std::string& name,
                              const std::vector<uint8_t>& bytes) {
  // Opens in binary mode and replaces any file already there with the same name.
  std::ofstream out(std::filesystem::path(folder.path()) / name, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return folder.file(name);
}

inline bool has_message(int id) {
  // A linear scan that returns true if any reported message has this id, no matter how many times
  // it appears.
  for (const auto& m : reported_messages()) {
    if (m.id == id) return true;
  }
  return false;
}

inline void reset_archive_hooks() {
  reset_test_hooks();
  // Also restores the default answers, so hooks set by one test, such as a progress callback, do
  // not reach the next.
  test_answers() = TestAnswers{};
  reset_cancel_check();
}

}  // namespace fixture
