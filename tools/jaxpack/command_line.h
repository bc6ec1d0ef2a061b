#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tools/jaxpack/archive_writer.h"
#include "tools/jaxpack/ppm_block_writer.h"
#include "tools/jaxpack/filter_selection.h"

namespace jaxpack {

// A password switch: "-p<text>" gives it, a bare "-p" asks for it (from
// JAXPACK_PASSWORD, else a prompt without echo).
struct PasswordSwitch {
  bool given = false;
  bool ask = false;
  std::string text;
};

// One thing "a" stores, in command-line order: a file or folder from disk,
// a file under a verbatim stored name, or one of the test blocks.
struct AddItem {
  enum class Kind { source, raw_name, old_version, authenticity, recovery, unknown_block, security, stream };
  Kind kind = Kind::source;
  std::string path;           // source and raw_name; security and stream: the data
  std::string archived_name;  // raw_name: the bytes of the name field; stream: its name
};

// Which of the modules built with jaxpack an installer gets.
enum class ModuleChoice {
  none,       // a and no -sfx: an archive, not an installer
  file,       // the module file named (module_file)
  automatic,  // Windows for an output named *.exe, else Linux
  linux_module,
  windows_module,
};

struct CommandLine {
  std::string command;  // "a", "l", "t", "x", "sfx" or "catalogue"
  std::string archive;
  std::vector<AddItem> items;  // "a"
  std::vector<std::string>
      operands;  // "sfx": archive and output; "x": the destination; "catalogue": "template"

  // Compression: 0 stores; 1..5 are the compression levels.
  int method_level = 3;
  bool solid_given = false;  // -s or -s-
  // -mc: PPM blocks for all data (forced), or none (-mc-); unset, -m5
  // chooses per part of a file.
  std::optional<bool> ppm_forced;
  PpmSettings ppm_settings;
  FilterChoice filters;  // -mf
  bool filters_given = false;
  ArchiveOptions options;
  std::string comment_file;
  bool comment_utf16 = false;                // -cu
  LinkHandling links = LinkHandling::store;  // -nolinks, -followlinks
  ModuleChoice module = ModuleChoice::none;
  std::string module_file;
  std::string catalogue_file;

  PasswordSwitch password;                     // -p: file data
  PasswordSwitch header_password;              // -hp: headers and data
  std::optional<unsigned> encryption_version;  // -ev

  // -v<size>: volumes of at most this many bytes; -vn: old naming.
  std::optional<uint64_t> volume_size;
  bool old_volume_naming = false;

  // Test damage and forms (see --help-test).
  bool test_large_sizes = false;
  bool test_bad_data_crc = false;
  bool test_bad_header_crc = false;
  bool test_zero_tail_end = false;
  bool test_bad_part_crc = false;

  bool show_help = false;
  bool show_version = false;
  bool show_test_help = false;
};

extern const char kUsageText[];
extern const char kTestUsageText[];

// Fills command from argv. Returns kExitOk, or the exit code after the
// message has been written to stderr.
int parse_command_line(int argc, char** argv, CommandLine& command);

// Writes "jaxpack: message" and a pointer to the usage; returns kExitFatal.
int usage_error(const std::string& message);

}  // namespace jaxpack
