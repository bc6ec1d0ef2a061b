#pragma once
// Module files with a message catalogue for tests: records written by hand,
// a file that holds program bytes, the catalogue and an archive signature,
// loaded into the process's catalogue for one test.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "crypt/crc32.h"
#include "runtime/disk_file.h"
#include "shell/message_catalogue.h"
#include "tests/support/temp_folder.h"

namespace catalogue_fixture {

// The catalogue marker, put together here so that no test text holds it whole.
inline const std::string kMarker = std::string("**") + "*messages**";
inline const std::string kSignature("Jax!\x1a\x07\x00", 7);

// The key computed here on its own, so that the module's key is checked.
inline std::string key_of(char kind, const std::string& context, const std::string& source) {
  uint32_t crc = crc32_update(0xFFFFFFFF, &kind, 1);
  crc = crc32_update(crc, context.data(), static_cast<uint32_t>(context.size()));
  crc = ~crc32_update(crc, source.data(), static_cast<uint32_t>(source.size()));
  char key[9];
  std::snprintf(key, sizeof(key), "%08x", crc);
  return key;
}

inline std::string record(char kind, const std::string& context, const std::string& source,
                          const std::string& text) {
  return key_of(kind, context, source) + "=\"" + text + "\"\r\n";
}

// A module file: some program bytes, the catalogue, then the archive.
inline std::string module_bytes(const std::string& records, size_t program_size = 300) {
  std::string bytes = "MZ" + std::string(program_size - 2, '\x90');
  return bytes + kMarker + "\r\n" + records + kSignature + std::string(40, '\0');
}

// Loads bytes as a module file into the process's catalogue for one test.
class LoadedCatalogue {
 public:
  explicit LoadedCatalogue(const std::string& bytes) {
    DiskFile file;
    EXPECT_TRUE(file.create(folder_.file("setup.exe").c_str()));
    EXPECT_TRUE(file.write(bytes.data(), static_cast<uint32_t>(bytes.size())));
    EXPECT_TRUE(file.close());
    loaded = load_catalogue(message_catalogue(), folder_.file("setup.exe").c_str());
  }
  ~LoadedCatalogue() { message_catalogue().clear(); }
  LoadedCatalogue(const LoadedCatalogue&) = delete;
  LoadedCatalogue& operator=(const LoadedCatalogue&) = delete;
  bool loaded = false;

 private:
  TempFolder folder_;
};

}  // namespace catalogue_fixture
