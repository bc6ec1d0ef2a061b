#pragma once
// Installers built in memory for the extraction tests: a module-shaped file
// (some program bytes, then an archive written by jaxpack's own writer, or
// blocks laid down one by one for the cases the writer never produces), and
// a run of install_archive in a destination folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "archive/block_format.h"
#include "crypt/crc32.h"
#include "runtime/exit_status.h"
#include "tests/support/test_hooks.h"
#include "tools/jaxpack/archive_writer.h"
#include "tools/jaxpack/block_writer.h"

namespace fixture {
namespace fs = std::filesystem;

struct Entry {
  std::u16string name;
  std::string data;
  bool folder = false;
  uint32_t attributes = kAttributeArchive;
  ArchiveTime mtime{0x5A8C6C21, false, 0};  // 2025-04-12 13:33:02
};

inline std::vector<uint8_t> bytes_of(const std::string& s) { return {s.begin(), s.end()}; }

inline std::vector<uint8_t> build_archive(const std::vector<Entry>& entries,
                                          const jaxpack::ArchiveOptions& options = {}) {
  jaxpack::MemorySink sink;
  jaxpack::ArchiveWriter writer(sink, options);
  EXPECT_TRUE(writer.start());
  for (const Entry& e : entries) {
    jaxpack::EntryInfo info;
    info.name = e.name;
    info.attributes = e.attributes;
    info.mtime = e.mtime;
    if (e.folder) {
      EXPECT_TRUE(writer.add_folder(info)) << writer.error();
    } else {
      jaxpack::MemorySource source(bytes_of(e.data));
      EXPECT_TRUE(writer.add_file(info, source)) << writer.error();
    }
  }
  EXPECT_TRUE(writer.finish());
  return sink.bytes;
}

// Block by block: the signature and main block, then whatever the test adds.
struct RawArchive {
  explicit RawArchive(uint16_t main_flags = 0) {
    bytes.assign(kArchiveSignature, kArchiveSignature + kSignatureSize);
    jaxpack::MainBlockFields main;
    main.flags = main_flags;
    append(jaxpack::write_main_block(main));
  }
  void append(const std::vector<uint8_t>& more) { bytes.insert(bytes.end(), more.begin(), more.end()); }
  // A stored file under a name taken byte for byte; data may differ from
  // what the CRC says (damage) when crc_of is given.
  jaxpack::DataBlockFields file_fields(const std::string& name, const std::string& data) {
    jaxpack::DataBlockFields f;
    f.flags = kBlockHasData;
    f.packed_size = f.unpacked_size = data.size();
    f.data_crc = ~crc32_update(0xFFFFFFFF, data.data(), static_cast<uint32_t>(data.size()));
    f.attributes = kAttributeArchive;
    f.name.bytes.assign(name.begin(), name.end());
    f.mtime.dos_time = 0x5A8C6C21;
    return f;
  }
  void add(const jaxpack::DataBlockFields& fields, const std::string& data) {
    append(jaxpack::write_data_block(fields));
    append(bytes_of(data));
  }
  void add_file(const std::string& name, const std::string& data) { add(file_fields(name, data), data); }
  void finish() { append(jaxpack::write_end_block({})); }
  std::vector<uint8_t> bytes;
};

// A module file: program bytes (which hold no signature) and the archive.
inline void write_module(const std::string& path, const std::vector<uint8_t>& archive) {
  std::ofstream out(fs::path(path), std::ios::binary);
  std::string program(3000, '\x90');
  program.replace(0, 2, "MZ");
  out.write(program.data(), static_cast<std::streamsize>(program.size()));
  out.write(reinterpret_cast<const char*>(archive.data()), static_cast<std::streamsize>(archive.size()));
}

// Runs body with dest as the current folder, the way the start dialog runs
// the installation; returns the exit code (a fatal exit's own code).
template <typename Body>
int run_in(const std::string& dest, Body body) {
  const fs::path before = fs::current_path();
  fs::create_directories(dest);
  fs::current_path(dest);
  int code = -1;
  try {
    body();
    code = exit_status().code;
  } catch (const FatalExit& e) {
    code = e.code;
  }
  fs::current_path(before);
  return code;
}

inline bool has_message(int id, const std::string& arg = "") {
  for (const ReportedMessage& m : reported_messages())
    if (m.id == id && (arg.empty() || m.arg == arg)) return true;
  return false;
}

inline std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Every regular file under root, relative, with "/" between components.
inline std::vector<std::string> tree(const fs::path& root) {
  std::vector<std::string> out;
  for (auto& e : fs::recursive_directory_iterator(root)) {
    const std::u8string u8 = fs::relative(e.path(), root).generic_u8string();
    std::string rel(reinterpret_cast<const char*>(u8.data()), u8.size());
    out.push_back(e.is_directory() ? rel + "/" : rel);
  }
  std::sort(out.begin(), out.end());
  return out;
}
}  // namespace fixture
