// "a": builds an archive (or an installer) from files and folders.
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "archive/block_format.h"
#include "archive/header_crc.h"
#include "archive/volume_name.h"
#include "crypt/secure_wipe.h"
#include "tools/jaxpack/archive_writer.h"
#include "tools/jaxpack/block_encryption.h"
#include "tools/jaxpack/block_writer.h"
#include "tools/jaxpack/commands.h"
#include "tools/jaxpack/exit_codes.h"
#include "tools/jaxpack/file_streams.h"
#include "tools/jaxpack/installer_layout.h"
#include "tools/jaxpack/lz_packer.h"
#include "tools/jaxpack/module_location.h"
#include "tools/jaxpack/ntfs_blocks.h"
#include "tools/jaxpack/password_input.h"
#include "tools/jaxpack/pending_file.h"
#include "tools/jaxpack/ppm_mixed_packer.h"
#include "tools/jaxpack/progress.h"
#include "tools/jaxpack/source_tree.h"
#include "tools/jaxpack/volume_writer.h"

namespace jaxpack {
namespace {

// A file's data, counted into the progress line as the writer reads it;
// bytes read again (a file stored after packing did not pay) count once.
class CountedSource : public DataSource {
 public:
  CountedSource(DataSource& inner, Progress& progress) : inner_(inner), progress_(progress) {}
  bool rewind() override {
    position_ = 0;
    return inner_.rewind();
  }
  uint64_t expected_size() const override { return inner_.expected_size(); }
  bool changed() const override { return inner_.changed(); }
  bool read(uint8_t* buffer, size_t capacity, size_t& got) override {
    const bool ok = inner_.read(buffer, capacity, got);
    position_ += got;
    if (position_ > counted_) {
      progress_.advance(position_ - counted_);
      counted_ = position_;
    }
    return ok;
  }

 private:
  DataSource& inner_;
  Progress& progress_;
  uint64_t position_ = 0;
  uint64_t counted_ = 0;
};

// One block of the archive to be, in command-line order.
struct PlannedBlock {
  AddItem::Kind kind = AddItem::Kind::source;
  SourceEntry entry;               // source and raw_name
  std::vector<uint8_t> ntfs_data;  // security and stream
  std::u16string stream_name;
};

uint64_t file_size_or_zero(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 ? static_cast<uint64_t>(info.st_size) : 0;
}

int input_error(const std::string& message) {
  std::fprintf(stderr, "jaxpack: %s\n", message.c_str());
  return kExitMinor;
}

// The files "a" writes: the archive, or the volumes of a set that already
// exist under the names this set takes.
std::vector<std::string> output_names(const CommandLine& command) {
  if (!command.volume_size) return {command.archive};
  std::vector<std::string> names = {
      first_volume_name(command.archive, command.old_volume_naming, command.module != ModuleChoice::none)};
  char buffer[kNameBufferSize];
  while (names.back().size() < sizeof(buffer) - 8 && identity_of(names.back())) {
    std::snprintf(buffer, sizeof buffer, "%s", names.back().c_str());
    next_volume_name(buffer, command.old_volume_naming);
    if (buffer == names.back()) break;
    names.push_back(buffer);
  }
  return names;
}

bool plan_blocks(const CommandLine& command, std::vector<PlannedBlock>& plan, bool& refused,
                 std::string& error) {
  SourceWalkOptions walk;
  walk.links = command.links;
  for (const std::string& name : output_names(command)) {
    if (const std::optional<FileIdentity> identity = identity_of(name)) walk.excluded.push_back(*identity);
  }
  for (const AddItem& item : command.items) {
    if (item.kind == AddItem::Kind::source) {
      std::vector<SourceEntry> entries;
      if (!collect_sources(item.path, walk, entries, refused, error)) return false;
      for (SourceEntry& entry : entries) {
        PlannedBlock block;
        block.entry = std::move(entry);
        plan.push_back(std::move(block));
      }
      continue;
    }
    PlannedBlock block;
    block.kind = item.kind;
    if (item.kind == AddItem::Kind::security || item.kind == AddItem::Kind::stream) {
      if (!read_whole_file(item.path, block.ntfs_data, &error)) {
        error = "cannot read " + error;
        return false;
      }
      block.stream_name = from_utf8(item.archived_name);
    }
    if (item.kind == AddItem::Kind::raw_name) {
      // The metadata comes from the file; only the name is taken verbatim.
      std::vector<SourceEntry> entries;
      if (!collect_sources(item.path, walk, entries, refused, error)) return false;
      if (entries.size() != 1 || entries[0].is_folder) {
        error = "-rawname needs a file: " + item.path;
        return false;
      }
      block.entry = std::move(entries[0]);
      block.entry.info.raw_name.emplace(item.archived_name.begin(), item.archived_name.end());
    }
    plan.push_back(std::move(block));
  }
  return true;
}

// The small fixed blocks of the test switches.
bool add_test_block(ArchiveWriter& writer, AddItem::Kind kind) {
  switch (kind) {
    case AddItem::Kind::old_version: {
      EntryInfo info;
      info.name = u"x;2";
      info.extra_flags = kFileOldVersion;
      info.attributes = kAttributeArchive;
      info.mtime.dos_time = 0x5A210000;  // 2025-01-01 00:00
      MemorySource data({'o', 'l', 'd', '\n'});
      return writer.add_file(info, data);
    }
    case AddItem::Kind::authenticity:
      return writer.add_service(kServiceAuthenticity, {'a', 'v'});
    case AddItem::Kind::recovery:
      return writer.add_service(kServiceRecovery, std::vector<uint8_t>(64, 0xEE));
    case AddItem::Kind::unknown_block:
      return writer.add_unknown_block(0x7E, {'u', 'n', 'k', 'n', 'o', 'w', 'n'});
    default:
      return false;
  }
}

// The end block old archivers left behind with encrypted headers: the last
// 7 bytes on disk zero, so its CRC fails and readers accept it by that tail
// alone. 32 bytes long, so that the zeros garble only its second AES block
// and the type and flags in the first still decrypt.
bool write_zero_tail_end(ByteSink& sink, BlockEncryption& encryption) {
  std::vector<uint8_t> header = write_end_block({kEndZeroTailAccepted, {}, {}});
  header.resize(32, 0);
  header[5] = static_cast<uint8_t>(header.size());
  header[6] = 0;
  const uint16_t crc = header_crc(header.data(), header.size());
  header[0] = static_cast<uint8_t>(crc);
  header[1] = static_cast<uint8_t>(crc >> 8);
  std::vector<uint8_t> sealed;
  if (!encryption.seal_header(header, sealed)) return false;
  std::fill(sealed.end() - 7, sealed.end(), uint8_t{0});
  return sink.write(sealed.data(), sealed.size());
}

// Encryption settings of the command; null when nothing is encrypted.
int make_encryption(const CommandLine& command, ArchiveOptions& options,
                    std::unique_ptr<AesBlockEncryption>& encryption) {
  const bool headers = command.header_password.given;
  if (!headers && !command.password.given) return kExitOk;
  if (headers && command.password.given && !command.password.ask && !command.header_password.ask &&
      command.password.text != command.header_password.text) {
    return usage_error("-p and -hp give different passwords; the reader takes one for both");
  }
  std::string password;
  if (!resolve_password(headers ? command.header_password : command.password, true, password)) {
    return kExitFatal;
  }
  const unsigned version = command.encryption_version.value_or(36);
  encryption = std::make_unique<AesBlockEncryption>(password, headers, version);
  secure_wipe(password.data(), password.size());
  options.encryption = encryption.get();
  // The reader picks the header key derivation from the main block's
  // encryption version, so encrypted headers always state it.
  if (headers || command.encryption_version) options.encryption_version = static_cast<uint8_t>(version);
  return kExitOk;
}

}  // namespace

int run_add(const CommandLine& command) {
  ArchiveOptions options = command.options;
  // What jaxpack stores comes from a Unix file system: modes and links.
  options.host_system = kHostUnix;
  if (command.encryption_version)
    options.encryption_version = static_cast<uint8_t>(*command.encryption_version);
  std::unique_ptr<AesBlockEncryption> encryption;
  if (const int code = make_encryption(command, options, encryption)) return code;
  std::unique_ptr<DataPacker> packer;
  const int level =
      command.ppm_forced.value_or(false) && command.method_level == 0 ? 5 : command.method_level;
  if (level > 0) {
    const bool ppm_choice = command.ppm_forced.value_or(level == 5);
    if (ppm_choice) {
      MixedPackerOptions mixed;
      mixed.level = level;
      mixed.ppm = command.ppm_forced.value_or(false) ? PpmUse::always : PpmUse::automatic;
      mixed.ppm_settings = command.ppm_settings;
      mixed.filters = command.filters;
      packer = std::make_unique<MixedPacker>(mixed);
    } else {
      packer = std::make_unique<LzPacker>(level, command.filters);
    }
    options.packer = packer.get();
    if (command.encryption_version && *command.encryption_version >= 36) options.packed_unpack_version = 36;
  }

  std::vector<PlannedBlock> plan;
  std::string error;
  bool refused = false;
  if (!plan_blocks(command, plan, refused, error)) return input_error(error);
  std::vector<uint8_t> comment;
  if (!command.comment_file.empty() && !read_whole_file(command.comment_file, comment, &error)) {
    return input_error("cannot read the comment file " + error);
  }
  if (command.comment_utf16) {
    const std::u16string wide = from_utf8(std::string(comment.begin(), comment.end()));
    comment.clear();
    for (const char16_t unit : wide) {
      comment.push_back(static_cast<uint8_t>(unit));
      comment.push_back(static_cast<uint8_t>(unit >> 8));
    }
  }
  std::vector<uint8_t> module, catalogue;
  if (command.module != ModuleChoice::none) {
    const std::string module_file = module_path(command, command.archive, error);
    if (module_file.empty()) return input_error(error);
    if (!read_whole_file(module_file, module, &error)) return input_error("cannot read the module " + error);
  }
  if (!command.catalogue_file.empty() && !read_whole_file(command.catalogue_file, catalogue, &error)) {
    return input_error("cannot read the catalogue " + error);
  }
  if (command.module != ModuleChoice::none) {
    const std::string problem = check_installer_parts(module, catalogue);
    if (!problem.empty()) return input_error(problem);
  }

  const auto started = std::chrono::steady_clock::now();
  uint64_t total = 0;
  for (const PlannedBlock& block : plan) {
    if (!block.entry.is_folder && !block.entry.link_target && !block.entry.path.empty())
      total += file_size_or_zero(block.entry.path);
  }
  const size_t links =
      static_cast<size_t>(std::count_if(plan.begin(), plan.end(), [](const PlannedBlock& block) {
        return block.entry.link_target.has_value();
      }));
  if (links > 0 && command.module != ModuleChoice::none && uses_windows_module(command, command.archive)) {
    std::fprintf(
        stderr,
        "jaxpack: warning: the Windows module makes no links: each of the %zu links stored becomes a "
        "small file holding its target (-followlinks stores what they lead to)\n",
        links);
  }
  Progress progress("jaxpack: " + command.archive, total);
  uint64_t files = 0, input_bytes = 0, output_bytes = 0;
  bool changed = false;

  // A volume set: the writer hands every block to the volume writer, which
  // puts the installer's module in front of the first volume itself.
  std::unique_ptr<VolumeWriter> volumes;
  std::string first_file = command.archive;
  if (command.volume_size) {
    VolumeSettings settings;
    settings.volume_size = *command.volume_size;
    settings.old_naming = command.old_volume_naming;
    settings.first_name = first_volume_name(command.archive, command.old_volume_naming, !module.empty());
    settings.prefix = module;
    settings.prefix.insert(settings.prefix.end(), catalogue.begin(), catalogue.end());
    settings.damage_part_crc = command.test_bad_part_crc;
    first_file = settings.first_name;
    volumes = std::make_unique<VolumeWriter>(std::move(settings), options.encryption);
    options.volumes = volumes.get();
  }

  // The archive is written under a temporary name and replaces a file of
  // its name only when complete; a failure leaves the old one as it was.
  PendingFile output(command.archive);
  MemorySink no_sink;
  if (!volumes && !output.create(error)) {
    std::fprintf(stderr, "jaxpack: %s\n", error.c_str());
    return kExitFatal;
  }
  ByteSink& sink = volumes ? static_cast<ByteSink&>(no_sink) : output.sink();
  ArchiveWriter writer(sink, options);
  bool ok = (volumes ||
             (sink.write(module.data(), module.size()) && sink.write(catalogue.data(), catalogue.size()))) &&
            writer.start() && (comment.empty() || writer.add_comment(comment, command.comment_utf16));
  bool first_entry = true;
  bool unreadable = false;
  for (size_t i = 0; ok && i < plan.size(); i++) {
    const PlannedBlock& block = plan[i];
    if (block.kind == AddItem::Kind::security) {
      ok = add_security_block(writer, block.ntfs_data);
      continue;
    }
    if (block.kind == AddItem::Kind::stream) {
      ok = add_stream_block(writer, block.stream_name, block.ntfs_data);
      continue;
    }
    if (block.kind != AddItem::Kind::source && block.kind != AddItem::Kind::raw_name) {
      ok = add_test_block(writer, block.kind);
      continue;
    }
    const SourceEntry& entry = block.entry;
    if (entry.is_folder) {
      ok = writer.add_folder(entry.info);
      continue;
    }
    if (entry.link_target) {
      MemorySource target(std::vector<uint8_t>(entry.link_target->begin(), entry.link_target->end()));
      ok = writer.add_file(entry.info, target);
      files++;
      continue;
    }
    FileSource data(entry.path);
    if (!data.is_open()) {
      std::fprintf(stderr, "jaxpack: cannot open %s\n", data.open_error().c_str());
      unreadable = true;
      ok = false;
      break;
    }
    EntryInfo info = entry.info;
    info.force_large_sizes = command.test_large_sizes;
    info.damage_data_crc = first_entry && command.test_bad_data_crc;
    info.damage_header_crc = first_entry && command.test_bad_header_crc;
    first_entry = false;
    CountedSource counted(data, progress);
    ok = writer.add_file(info, counted);
    files++;
    input_bytes += data.expected_size();
    if (ok && writer.last_file_changed()) {
      progress.finish();
      std::fprintf(stderr,
                   "jaxpack: warning: %s changed while it was packed; the archive holds it as it was read\n",
                   entry.path.c_str());
      changed = true;
    }
  }
  if (command.test_zero_tail_end) {
    ok = ok && write_zero_tail_end(sink, *encryption);
  } else {
    ok = ok && writer.finish();
  }
  std::string output_error;
  if (!volumes) output_bytes = sink.position();
  if (ok && !volumes) ok = output.close(output_error) && output.commit(output_error);
  progress.finish();
  if (!ok) {
    if (volumes) {
      volumes->remove_all();
    } else {
      output.discard();
    }
    if (!writer.error().empty()) {
      std::fprintf(stderr, "jaxpack: %s\n", writer.error().c_str());
    } else if (!output_error.empty()) {
      std::fprintf(stderr, "jaxpack: %s\n", output_error.c_str());
    }
    std::fprintf(stderr, "jaxpack: %s not written\n", command.archive.c_str());
    return unreadable ? kExitMinor : kExitFatal;
  }
  if (!module.empty() && !make_executable(first_file)) {
    std::fprintf(stderr, "jaxpack: cannot make %s executable\n", first_file.c_str());
    return kExitMinor;
  }
  if (volumes) {
    std::printf("jaxpack: %zu volumes, %s to %s\n", volumes->names().size(), volumes->names().front().c_str(),
                volumes->names().back().c_str());
    for (const std::string& name : volumes->names()) output_bytes += file_size_or_zero(name);
  }
  const std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - started;
  // The ratio is the archive's: the module and the catalogue in front of it
  // are shown apart. Whatever is not a block's data area is header: the
  // signature, the blocks' headers and, in a volume set, every volume's own.
  const uint64_t archive_bytes = output_bytes - module.size() - catalogue.size();
  std::printf("jaxpack: %s\n",
              summary_text(first_file, files, input_bytes, archive_bytes, archive_bytes - writer.data_bytes(),
                           seconds.count(), module.size(), catalogue.size())
                  .c_str());
  // Files were left out or changed while they were read: the archive holds
  // what it could, and the caller hears of it.
  return refused || changed ? kExitMinor : kExitOk;
}

}  // namespace jaxpack
