// "x": extracts an archive, an installer or a volume set (from its first
// volume) into a folder with the module's own extraction: the same names
// made safe (nothing lands outside the folder), decoder, decryption, CRC
// checks, times and attributes.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <string>

#include "extract/sfx_options.h"
#include "crypt/crc32.h"
#include "crypt/secure_wipe.h"
#include "extract/extract_driver.h"
#include "runtime/exit_status.h"
#include "runtime/message_line.h"
#include "runtime/user_face.h"
#include "tools/jaxpack/commands.h"
#include "tools/jaxpack/exit_codes.h"
#include "tools/jaxpack/file_streams.h"
#include "tools/jaxpack/password_input.h"

namespace jaxpack {
namespace {

void write_message(int message_id, const char* arg) {
  char line[kMessageLineSize];
  if (format_message_line(message_id, arg, line)) std::fprintf(stderr, "jaxpack: %s\n", line);
}

// The extraction's messages on the terminal. Existing files are kept and a
// next volume is looked for beside the current one only, as the module does
// when nobody is there to ask (the base class's answers).
class ExtractFace final : public UserFace {
 public:
  void report_error(int message_id, const char* arg) override { write_message(message_id, arg); }
  void show_error_line(int message_id, const char* arg) override { write_message(message_id, arg); }
  bool report_file_progress(const char* name, bool skipping) override {
    std::printf("%s %s\n", skipping ? "Skipping" : "Extracting", name);
    return true;
  }
};

void install_face() {
  static ExtractFace face;
  set_user_face(&face);
}

}  // namespace

int run_extract(const CommandLine& command) {
  namespace fs = std::filesystem;
  std::error_code ec;
  const std::string archive = fs::absolute(command.archive, ec).string();
  if (ec) {
    std::fprintf(stderr, "jaxpack: cannot find %s\n", system_error_text(command.archive, ec.value()).c_str());
    return kExitFatal;
  }
  SfxOptions options;
  if (command.password.given) {
    std::string password;
    if (!resolve_password(command.password, false, password)) return kExitFatal;
    password.copy(options.password, sizeof(options.password) - 1);
    secure_wipe(password.data(), password.size());
  }
  const std::string destination = command.operands.empty() ? "." : command.operands[0];
  fs::create_directories(destination, ec);
  if (ec || ::chdir(destination.c_str()) != 0) {
    const int error_number = ec ? ec.value() : errno;
    std::fprintf(stderr, "jaxpack: cannot enter %s\n", system_error_text(destination, error_number).c_str());
    return kExitFatal;
  }
  install_face();
  build_crc32_table();
  reset_exit_status();
  options.command = 'X';
  options.include_masks.add_text("*");
  options.archive_names.add_text(archive.c_str());
  ExtractDriver driver;
  driver.extract_all(options);
  return exit_status().code;
}

}  // namespace jaxpack
