// jaxpack: builds Jax archives of stored files and joins a module and an
// archive into an installer.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "tools/jaxpack/archive_writer.h"
#include "tools/jaxpack/file_streams.h"
#include "tools/jaxpack/source_tree.h"

namespace {
using namespace jaxpack;

constexpr char kUsage[] =
    "usage: jaxpack a [switches] <archive> <files or folders...>\n"
    "\n"
    "Creates <archive> (replacing it) from the files and folders named. A folder\n"
    "is stored with everything below it; names are stored relative to the\n"
    "folder that holds each argument.\n"
    "\n"
    "switches:\n"
    "  -m0          store the files (the default; the only method so far)\n"
    "  -s           solid archive\n"
    "  -z<file>     archive comment (the installer's text and script) from <file>\n"
    "  -sfx<module> make an installer: the bytes of <module>, then the archive\n"
    "  -utf8        store names beyond ASCII in UTF-8 instead of the packed form\n"
    "  -ev<n>       write encryption version <n> into the main block\n"
    "  -h, --help   this text\n";

struct Command {
  std::string archive;
  std::vector<std::string> sources;
  std::string comment_file;
  std::string module_file;
  ArchiveOptions options;
};

int usage_error(const std::string& message) {
  std::fprintf(stderr, "jaxpack: %s\n(jaxpack --help for the usage)\n", message.c_str());
  return 2;
}

// Files that cannot be read or written: nothing is created.
int input_error(const std::string& message) {
  std::fprintf(stderr, "jaxpack: %s\n", message.c_str());
  return 1;
}

// Returns 0 when the command line is usable, else the exit code.
int parse_switch(const std::string& arg, Command& command) {
  if (arg == "-m0") return 0;
  if (arg.size() == 3 && arg.compare(0, 2, "-m") == 0 && arg[2] >= '1' && arg[2] <= '5') {
    return usage_error("compression " + arg + " is not available yet; use -m0");
  }
  if (arg == "-s") {
    command.options.solid = true;
  } else if (arg == "-utf8") {
    command.options.name_form = WideNameForm::utf8;
  } else if (arg.compare(0, 4, "-sfx") == 0 && arg.size() > 4) {
    command.module_file = arg.substr(4);
  } else if (arg.compare(0, 2, "-z") == 0 && arg.size() > 2) {
    command.comment_file = arg.substr(2);
  } else if (arg.compare(0, 3, "-ev") == 0 && arg.size() > 3) {
    char* end = nullptr;
    const unsigned long version = std::strtoul(arg.c_str() + 3, &end, 10);
    if (*end != 0 || version > 255) return usage_error("bad encryption version in " + arg);
    command.options.encryption_version = static_cast<uint8_t>(version);
  } else {
    return usage_error("unknown switch " + arg);
  }
  return 0;
}

int write_archive(const Command& command) {
  std::vector<SourceEntry> entries;
  std::string error;
  for (const std::string& source : command.sources) {
    if (!collect_sources(source, entries, error)) return input_error(error);
  }
  std::vector<uint8_t> comment;
  if (!command.comment_file.empty() && !read_whole_file(command.comment_file, comment)) {
    return input_error("cannot read comment file " + command.comment_file);
  }
  std::vector<uint8_t> module;
  if (!command.module_file.empty() && !read_whole_file(command.module_file, module)) {
    return input_error("cannot read module " + command.module_file);
  }

  FileSink sink(command.archive);
  if (!sink.is_open()) return input_error("cannot create " + command.archive);
  ArchiveWriter writer(sink, command.options);
  bool ok = sink.write(module.data(), module.size()) && writer.start() &&
            (comment.empty() || writer.add_comment(comment));
  for (size_t i = 0; ok && i < entries.size(); i++) {
    const SourceEntry& entry = entries[i];
    if (entry.is_folder) {
      ok = writer.add_folder(entry.info);
    } else {
      FileSource data(entry.path);
      if (data.is_open()) {
        ok = writer.add_file(entry.info, data);
      } else {
        std::fprintf(stderr, "jaxpack: cannot open %s\n", entry.path.c_str());
        ok = false;
      }
    }
  }
  ok = ok && writer.finish();
  ok = sink.close() && ok;
  if (!ok) {
    std::remove(command.archive.c_str());
    if (!writer.error().empty()) std::fprintf(stderr, "jaxpack: %s\n", writer.error().c_str());
    std::fprintf(stderr, "jaxpack: %s not written\n", command.archive.c_str());
    return 1;
  }
  return 0;
}
}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || !std::strcmp(argv[1], "-h") || !std::strcmp(argv[1], "--help")) {
    std::fputs(kUsage, argc < 2 ? stderr : stdout);
    return argc < 2 ? 2 : 0;
  }
  if (std::strcmp(argv[1], "a") != 0) return usage_error(std::string("unknown command ") + argv[1]);
  Command command;
  bool switches_done = false;
  for (int i = 2; i < argc; i++) {
    const std::string arg = argv[i];
    if (!switches_done && arg == "--") {
      switches_done = true;
    } else if (!switches_done && arg.size() > 1 && arg[0] == '-') {
      if (arg == "-h" || arg == "--help") {
        std::fputs(kUsage, stdout);
        return 0;
      }
      if (const int code = parse_switch(arg, command)) return code;
    } else if (command.archive.empty()) {
      command.archive = arg;
    } else {
      command.sources.push_back(arg);
    }
  }
  if (command.archive.empty()) return usage_error("no archive named");
  if (command.sources.empty()) return usage_error("nothing to store");
  return write_archive(command);
}
