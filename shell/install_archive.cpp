/*
 * Runs one pass of the extraction driver over a single archive, with every file selected and
 * security restored; install_archive runs it with command 'X' and check_archive with 'T'.
 */
#include "shell/install_archive.h"

#include "extract/sfx_options.h"
#include "crypt/crc32.h"
#include "extract/extract_driver.h"
#include "runtime/exit_status.h"

namespace {
void run_extraction(const char* archive_name, char command) {
  build_crc32_table();
  // Codes left by reading the comment must not count for the installation.
  reset_exit_status();
  SfxOptions options;
  options.command = command;
  // The mask "*" matches every name in the archive.
  options.include_masks.add_text("*");
  options.archive_names.add_text(archive_name);
  options.restore_security = true;
  ExtractDriver driver;
  driver.extract_all(options);
}
}  // namespace

void install_archive(const char* archive_name) { run_extraction(archive_name, 'X'); }

void check_archive(const char* archive_name) { run_extraction(archive_name, 'T'); }
