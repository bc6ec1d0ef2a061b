#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "archive/block_records.h"
#include "tools/jaxpack/byte_streams.h"
#include "tools/jaxpack/name_field_encoder.h"

namespace jaxpack {

struct ArchiveOptions {
  bool solid = false;
  bool first_volume = false;  // marks the archive as the first volume of a set
  std::optional<uint8_t> encryption_version;
  WideNameForm name_form = WideNameForm::packed;
  uint8_t host_system = kHostLastDosAttributes;
};

// What the archive records about a file or folder besides its data.
struct EntryInfo {
  std::u16string name;  // relative path, "\" between components
  uint32_t attributes = 0;
  ArchiveTime mtime;
  ArchiveTime ctime;
  ArchiveTime atime;
  // Writes the extended time field (fractions, odd seconds, other times).
  bool extended_time = true;
};

// Writes one archive, stored method only, block by block into a sink:
// start(), then an optional comment, then files, folders and service blocks
// in the order given, then finish(). Every call returns false on a failure,
// after which error() says why and the archive is unusable.
class ArchiveWriter {
 public:
  ArchiveWriter(ByteSink& sink, const ArchiveOptions& options) : sink_(sink), options_(options) {}

  // Signature and main block.
  bool start();
  // The archive comment ("CMT" service block); must directly follow start()
  // so that readers find it before the first file.
  bool add_comment(const std::vector<uint8_t>& text, bool utf16 = false);
  bool add_folder(const EntryInfo& info);
  bool add_file(const EntryInfo& info, DataSource& data);
  // A service block with stored data.
  bool add_service(const std::string& name, const std::vector<uint8_t>& data,
                   const std::vector<uint8_t>& sub_data = {}, uint32_t sub_flags = 0);
  // The end block.
  bool finish();

  const std::string& error() const { return error_; }

 private:
  bool fail(std::string message);
  bool put(const std::vector<uint8_t>& bytes);
  bool check_name(const EntryInfo& info);

  ByteSink& sink_;
  ArchiveOptions options_;
  bool files_written_ = false;
  std::string error_;
};

}  // namespace jaxpack
