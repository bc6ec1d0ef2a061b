/*
 * Turns argv into a CommandLine and returns kExitOk or, after printing a message, kExitFatal. The
 * first argument picks the command: help, test help, version, catalogue and sfx are settled at
 * once, while a, l, t and x go through one loop. In that loop a dash argument goes to
 * parse_add_switch for a or to parse_read_switch otherwise, the first name becomes the archive,
 * and later names become items to store (a) or the destination folder (x). Checks that involve
 * more than one switch run only after the whole line is read, because a switch may come after the
 * one it depends on.
 */
#include "tools/jaxpack/command_line.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "archive/block_format.h"
#include "tools/jaxpack/exit_codes.h"

namespace jaxpack {

// Printed by parse_command_line only when no command is given at all; -h and --help only set
// show_help. It describes the switches that parse_add_switch, parse_read_switch and parse_sfx
// accept, so a change to one of those parsers needs a matching change here.
const char kUsageText[] =
    "Usage: jaxpack <command> [switches] <archive> [files or folders...]\n"
    "\n"
    "commands:\n"
    "  a    create <archive> (replacing it) from the files and folders named; a\n"
    "       folder is stored with everything below it, names relative to the\n"
    "       folder that holds each argument\n"
    "  l    list the contents of <archive> (an archive or an installer) and its\n"
    "       comment\n"
    "  t    test <archive>: header CRCs, and the data CRC of every file\n"
    "  x    jaxpack x [-p[password]] <archive> [<folder>]\n"
    "       extract <archive> (an archive, an installer, or the first volume of a\n"
    "       set) into <folder> (default: the current folder) as the installer\n"
    "       would; existing files are kept. Exit codes are the installer's.\n"
    "  sfx  jaxpack sfx [-m <module> | -os:linux | -os:windows] [-c <catalogue>]\n"
    "                   <archive> <output>\n"
    "       make an installer: the module, the message catalogue, the archive\n"
    "       (from the first volume of a set: name <output> so that it leads to\n"
    "       the same second volume, e.g. x.part1.exe for x.part1.jax). Without -m\n"
    "       the module that comes with jaxpack: for Windows when <output> ends in\n"
    "       .exe, else for Linux\n"
    "  catalogue template\n"
    "       print a message catalogue ready to be translated: every text of the\n"
    "       installer with its English text as the translation (for -cat and -c)\n"
    "  --version  jaxpack's version\n"
    "\n"
    "switches of a:\n"
    "  -m0          store the files\n"
    "  -m1 .. -m5   pack the files: -m1 fastest .. -m5 smallest (the default is\n"
    "               -m3); -m5 packs text with PPM where a sample of it packs\n"
    "               smaller that way. Files over 16 MiB are packed as they are\n"
    "               read, in little memory, without filters\n"
    "  -mc[order][:MB]  pack everything with PPM (best for text; unpacks slower).\n"
    "               order 2 to 16, or 19 to 64 in steps of 3 (default 10); model\n"
    "               memory 1 to 256 MB (default 32): the installer needs as much\n"
    "  -mc-         never PPM\n"
    "  -mf<filter>  with -m1 .. -m5: filter every file before packing (the\n"
    "               installer undoes it); given more than once, the filters apply\n"
    "               in that order. Without -mf, x86 programs (PE and ELF) get\n"
    "               -mfe8 over their code. Filters:\n"
    "                 e8               x86 CALL targets made absolute\n"
    "                 e8e9             x86 CALL and JMP targets made absolute\n"
    "                 itanium          IA-64 branch targets made absolute\n"
    "                 delta:<n>        bytes as differences, n interleaved channels\n"
    "                 audio:<n>        audio samples, n interleaved byte channels\n"
    "                 rgb:<stride>[:<first>]  24-bit pixels, <stride> bytes per\n"
    "                                  row (a multiple of 3); the first pixel\n"
    "                                  starts at a file offset of 3k + <first>\n"
    "                                  (0, the default, 1 or 2)\n"
    "                 upcase           capital letters escaped (text)\n"
    "                 none             no filter, not even for x86 programs\n"
    "  -s           solid archive: the files are packed as one stream, so that\n"
    "               each can copy from those before it (the default with -sfx)\n"
    "  -s-          not solid: each file packed on its own\n"
    "  -z<file>     archive comment (the installer's text and script) from <file>\n"
    "  -cu          store the comment as UTF-16 (the file is read as UTF-8)\n"
    "  -sfx         make an installer with the module that comes with jaxpack: for\n"
    "               Windows when <archive> ends in .exe, else for Linux\n"
    "  -os:linux, -os:windows  make an installer with that module\n"
    "  -sfx<module> make an installer: the bytes of <module>, then the archive\n"
    "  -cat<file>   with -sfx or -os: a message catalogue between module and archive\n"
    "  -utf8        store names beyond ASCII in UTF-8 instead of the packed form\n"
    "  -nolinks     skip symbolic links inside folders (by default each is stored\n"
    "               as a link, its target as its data: the Linux module makes it\n"
    "               when the target stays inside the destination, the Windows\n"
    "               module writes a small file holding the target)\n"
    "  -followlinks follow symbolic links inside folders, each with a note, and\n"
    "               store what they lead to\n"
    "  -p[password] encrypt file data; a bare -p takes the password from\n"
    "               JAXPACK_PASSWORD or asks for it without echo (a password on\n"
    "               the command line is visible to other users of the machine)\n"
    "  -hp[password] encrypt file data and every header after the main block\n"
    "  -ev<n>       encryption version: 29 or 36 (the default) selects the key\n"
    "               derivation of that unpack version; written into the main block\n"
    "  -v<size>[k|m|g] split the archive into volumes of at most <size> bytes\n"
    "               (KiB, MiB, GiB), named x.part1.jax, x.part2.jax, ...; with -sfx\n"
    "               the installer is the first volume (x.part1.exe, or x.part1.sfx\n"
    "               when the name has no extension)\n"
    "  -vn          with -v: old volume names x.jax (or the installer), x.j00, x.j01, ...\n"
    "Files that cannot be stored (FIFOs, sockets, devices, names holding \"\\\",\n"
    "names that are not UTF-8 and do not keep their bytes) are left out with a\n"
    "message, and a ends with exit code 1. An existing archive of the same name\n"
    "is replaced only once the new one is complete.\n"
    "\n"
    "switches of l, t and x:\n"
    "  -p[password] password of encrypted headers and files (as above)\n"
    "\n"
    "  -h, --help   this text (--help-test: switches for building test archives)\n"
    "  --           the arguments after it are names, not switches\n"
    "\n"
    "exit codes:\n"
    "  0  success\n"
    "  1  minor error: an input could not be read (nothing is written) or was\n"
    "     left out (the archive holds the rest), or l and t met something they\n"
    "     could not check\n"
    "  2  fatal error: bad command line, or the output could not be written\n"
    "  3  the archive failed a CRC or structure check (or the password is wrong)\n";

// The -T and -rawname switches described here are parsed by parse_test_switch and
// parse_add_switch; --help-test sets show_test_help.
const char kTestUsageText[] =
    "switches of a for building test archives (not for real use):\n"
    "  -Toldversion   add an older-version file block (flag 0x0800) named \"x;2\"\n"
    "  -Tav           add an \"AV\" service block\n"
    "  -Trr           add an \"RR\" service block\n"
    "  -Tunknown      add a block of unknown type 0x7E with a data area (0x8000)\n"
    "  -Tev<n>        state encryption version n (0 to 255) in the main block, even\n"
    "                 one the module refuses\n"
    "  -Tlarge        write every file with the high size fields (flag 0x0100)\n"
    "  -Tbaddatacrc   store a wrong data CRC for the first file\n"
    "  -Tbadheadercrc store a wrong header CRC for the first file\n"
    "  -Tbadpartcrc   with -v: a wrong packed-data CRC in the first part that\n"
    "                 continues in the next volume\n"
    "  -Tzerotail     with -hp: an end block (flag 0x0004, 32 bytes) whose last 7\n"
    "                 bytes on disk are zero, so that its header CRC fails\n"
    "  -rawname:<name>=<file>\n"
    "                 store <file> under <name> exactly as given (no checks, no\n"
    "                 separator conversion): for hostile-name tests\n"
    "  -Tacl:<file>   add an \"ACL\" block: the bytes of <file> as the security\n"
    "                 descriptor of the file or folder before it\n"
    "  -Tstream:<name>=<file>\n"
    "                 add an \"STM\" block: an alternate stream of the file or\n"
    "                 folder before it, named <name> (UTF-8, stored as given and\n"
    "                 with its colon, e.g. :extra), the bytes of <file> its content;\n"
    "                 not with -p alone, which would leave the content unencrypted\n"
    "The blocks of -Toldversion, -Tav, -Trr, -Tunknown, -Tacl, -Tstream and\n"
    "-rawname go into the archive where they stand among the files and folders.\n";

// Returns kExitFatal so that every parser can end with return usage_error(...) and hand that code
// straight back through parse_command_line.
int usage_error(const std::string& message) {
  std::fprintf(stderr, "jaxpack: %s\n(jaxpack --help for the usage)\n", message.c_str());
  return kExitFatal;
}

namespace {

// When text is shorter than prefix, compare takes the shorter substring, which cannot be equal, so
// the result is false rather than an out-of-range read.
bool starts_with(const std::string& text, const char* prefix) {
  return text.compare(0, std::strlen(prefix), prefix) == 0;
}

// The text after the prefix is the password. An empty remainder, as in a bare -p or -hp, sets ask.
// For example, "-psecret" with prefix 2 gives "secret", and "-hp" with prefix 3 gives "" with ask
// true.
void take_password(const std::string& arg, size_t prefix, PasswordSwitch& password) {
  password.given = true;
  password.text = arg.substr(prefix);
  password.ask = password.text.empty();
}

// -mc, -mc-, -mc<order>, -mc<order>:<MB>, -mc:<MB>.
int parse_ppm_switch(const std::string& arg, CommandLine& command) {
  // Only the exact "-mc-" turns PPM off; every other -mc form forces it, even when its order or
  // memory is later rejected.
  if (arg == "-mc-") {
    command.ppm_forced = false;
    return kExitOk;
  }
  command.ppm_forced = true;
  // Skips "-mc", so p points at the optional order, then at the optional ":MB".
  const char* p = arg.c_str() + 3;
  char* end = nullptr;
  // The order is optional: "-mc:64" goes straight to the memory part and leaves the order at its
  // default.
  if (*p != 0 && *p != ':') {
    const long order = std::strtol(p, &end, 10);
    // end == p catches a non-digit such as "-mcx". The order > 64 test on the long value runs
    // alongside ppm_order_valid, so orders above 64 are refused here whatever that function
    // allows.
    if (end == p || !ppm_order_valid(static_cast<int>(order)) || order > 64) {
      return usage_error("PPM order must be 2 to 16 or 19 to 64 in steps of 3: " + arg);
    }
    command.ppm_settings.order = static_cast<int>(order);
    p = end;
  }
  // The memory must be the last thing in the switch (*end must be 0). For example, "-mc16:64"
  // gives order 16 and 64 MB, while "-mc16:64x" is refused.
  if (*p == ':') {
    const long mb = std::strtol(p + 1, &end, 10);
    if (end == p + 1 || *end != 0 || mb < 1 || mb > 256)
      return usage_error("PPM memory must be 1 to 256 MB: " + arg);
    command.ppm_settings.memory_mb = static_cast<int>(mb);
    p = end;
  }
  // Catches text left after a valid order, as in "-mc10x", which has no colon.
  if (*p != 0) return usage_error("unknown switch " + arg);
  return kExitOk;
}

// The compression method. Compression levels hook in here: -m0 stores,
// -m1 to -m5 select the compressor's levels.
int parse_method_switch(const std::string& arg, CommandLine& command) {
  // These tests must come before the level check, because "-mc…" and "-mf…" also start with "-m"
  // and would otherwise be rejected as bad levels.
  if (starts_with(arg, "-mc")) return parse_ppm_switch(arg, command);
  if (starts_with(arg, "-mf")) {
    // parse_filter_switch gets the text after "-mf" and returns an empty string on success or the
    // problem to report. Each -mf adds to command.filters, which gives the chained order the usage
    // text promises.
    const std::string problem = parse_filter_switch(arg.substr(3), command.filters);
    if (!problem.empty()) return usage_error(problem);
    // Checked after the loop, so that -mf without a packing level is refused whatever order the
    // switches come in.
    command.filters_given = true;
    return kExitOk;
  }
  // Only exactly "-m0" to "-m5" are accepted; "-m" or "-m10" fall through to the error.
  if (arg.size() != 3 || arg[2] < '0' || arg[2] > '5') return usage_error("unknown switch " + arg);
  command.method_level = arg[2] - '0';
  return kExitOk;
}

// -v<size> with an optional k, m or g (binary multiples).
int parse_volume_switch(const std::string& arg, CommandLine& command) {
  const char* digits = arg.c_str() + 2;
  char* end = nullptr;
  // A leading digit is required, so strtoull never sees a sign or whitespace. Without this check,
  // "-v-1" would wrap to a huge value.
  if (*digits < '0' || *digits > '9') return usage_error("-v needs a size: " + arg);
  uint64_t size = std::strtoull(digits, &end, 10);
  unsigned shift = 0;
  if (*end == 'k' || *end == 'K') shift = 10;
  if (*end == 'm' || *end == 'M') shift = 20;
  if (*end == 'g' || *end == 'G') shift = 30;
  // Consumes the suffix letter, so that only the end of the string may follow it.
  if (shift != 0) end++;
  // The bound keeps size << shift within 63 bits. For example, "-v100m" gives 100 << 20 =
  // 104857600 bytes. An overflowing digit string makes strtoull return ULLONG_MAX, which also
  // fails this test.
  if (*end != 0 || size == 0 || size > (UINT64_MAX >> 1 >> shift))
    return usage_error("bad volume size in " + arg);
  // Stored in bytes. A nonzero volume_size is what the later -vn, -Tbadpartcrc and -Tzerotail
  // checks test for.
  command.volume_size = size << shift;
  return kExitOk;
}

// The number after prefix as a version a main block can state (0 to 255).
bool parse_encryption_version(const std::string& arg, size_t prefix, CommandLine& command) {
  // The prefix is 3 for "-ev" and 4 for "-Tev". The digit check and the end check together reject
  // empty, signed and trailing-text values. This function checks only the 0 to 255 range; the
  // callers add their own limits.
  const char* digits = arg.c_str() + prefix;
  char* end = nullptr;
  const unsigned long version = std::strtoul(digits, &end, 10);
  if (*digits < '0' || *digits > '9' || *end != 0 || version > 255) return false;
  command.encryption_version = static_cast<unsigned>(version);
  return true;
}

// what is the switch without "-T". Block kinds are appended to command.items in argument order, so
// each block sits among the files and folders where it appeared on the command line.
int parse_test_switch(const std::string& arg, CommandLine& command) {
  const std::string what = arg.substr(2);
  auto add = [&](AddItem::Kind kind) {
    AddItem item;
    item.kind = kind;
    command.items.push_back(item);
  };
  if (what == "oldversion") {
    add(AddItem::Kind::old_version);
  } else if (what == "av") {
    add(AddItem::Kind::authenticity);
  } else if (what == "rr") {
    add(AddItem::Kind::recovery);
  } else if (what == "unknown") {
    add(AddItem::Kind::unknown_block);
  } else if (starts_with(what, "acl:") && what.size() > 4) {
    AddItem item;
    item.kind = AddItem::Kind::security;
    item.path = what.substr(4);
    command.items.push_back(item);
  } else if (starts_with(what, "stream:")) {
    const std::string spec = what.substr(7);
    // Splitting at the last '=' lets the stream name contain '=' but not the file path. For
    // example, ":a=b=c.bin" gives name ":a=b" and file "c.bin". An empty name or an empty file is
    // refused.
    const size_t equals = spec.rfind('=');
    if (equals == std::string::npos || equals == 0 || equals + 1 == spec.size()) {
      return usage_error("-Tstream needs <name>=<file>");
    }
    AddItem item;
    item.kind = AddItem::Kind::stream;
    item.archived_name = spec.substr(0, equals);
    item.path = spec.substr(equals + 1);
    command.items.push_back(item);
  } else if (starts_with(what, "ev") && what.size() > 2) {
    // "-Tev" alone (what == "ev") fails the size test and is reported as unknown. Any value from 0
    // to 255 passes, unlike -ev, which also requires the module to read the value.
    if (!parse_encryption_version(arg, 4, command)) return usage_error("bad encryption version in " + arg);
  } else if (what == "large") {
    // These flags only take effect together with the cross-switch checks in parse_command_line,
    // for example -Tzerotail needs -hp and no -v.
    command.test_large_sizes = true;
  } else if (what == "baddatacrc") {
    command.test_bad_data_crc = true;
  } else if (what == "badheadercrc") {
    command.test_bad_header_crc = true;
  } else if (what == "badpartcrc") {
    command.test_bad_part_crc = true;
  } else if (what == "zerotail") {
    command.test_zero_tail_end = true;
  } else {
    return usage_error("unknown switch " + arg);
  }
  return kExitOk;
}

// The tests run in order, so exact forms come before prefix forms that would also match them.
// "-sfx" is tested before "-sfx<module>", and "-vn" before "-v<size>", which would otherwise
// report "-v needs a size".
int parse_add_switch(const std::string& arg, CommandLine& command) {
  if (starts_with(arg, "-m")) return parse_method_switch(arg, command);
  if (arg == "-s" || arg == "-s-") {
    command.options.solid = arg == "-s";
    // solid_given records that the user chose, so that the installer's solid default after the
    // loop does not override an explicit -s-.
    command.solid_given = true;
  } else if (arg == "-cu") {
    command.comment_utf16 = true;
  } else if (arg == "-nolinks") {
    command.links = LinkHandling::skip;
  } else if (arg == "-followlinks") {
    command.links = LinkHandling::follow;
  } else if (arg == "-utf8") {
    // Applied directly to command.options, unlike most switches, which set CommandLine fields that
    // are read later.
    command.options.name_form = WideNameForm::utf8;
  } else if (arg == "-sfx") {
    command.module = ModuleChoice::automatic;
  } else if (arg == "-os:linux" || arg == "-os:windows") {
    command.module = arg == "-os:linux" ? ModuleChoice::linux_module : ModuleChoice::windows_module;
  } else if (starts_with(arg, "-sfx") && arg.size() > 4) {
    command.module = ModuleChoice::file;
    command.module_file = arg.substr(4);
  } else if (starts_with(arg, "-cat") && arg.size() > 4) {
    command.catalogue_file = arg.substr(4);
  } else if (starts_with(arg, "-z") && arg.size() > 2) {
    command.comment_file = arg.substr(2);
  } else if (starts_with(arg, "-ev") && arg.size() > 3) {
    // The version is accepted only if the module can open it, up to kMaxEncryptionVersion. The 29
    // to 36 range for encrypted archives is checked after the loop.
    if (!parse_encryption_version(arg, 3, command)) return usage_error("bad encryption version in " + arg);
    if (!encryption_version_readable(*command.encryption_version)) {
      return usage_error("the module opens no archive of encryption version " +
                         std::to_string(*command.encryption_version) + " (at most " +
                         std::to_string(kMaxEncryptionVersion) + ")");
    }
  } else if (arg == "-vn") {
    // Needs a -v<size> switch as well, which is checked after all switches are read.
    command.old_volume_naming = true;
  } else if (starts_with(arg, "-v")) {
    return parse_volume_switch(arg, command);
  } else if (starts_with(arg, "-hp")) {
    take_password(arg, 3, command.header_password);
  } else if (starts_with(arg, "-p")) {
    take_password(arg, 2, command.password);
  } else if (starts_with(arg, "-T")) {
    return parse_test_switch(arg, command);
  } else if (starts_with(arg, "-rawname:")) {
    // Splits like -Tstream, at the last '='. The name is kept exactly as typed.
    const std::string spec = arg.substr(9);
    const size_t equals = spec.rfind('=');
    if (equals == std::string::npos || equals == 0 || equals + 1 == spec.size()) {
      return usage_error("-rawname needs <name>=<file>");
    }
    AddItem item;
    item.kind = AddItem::Kind::raw_name;
    item.archived_name = spec.substr(0, equals);
    item.path = spec.substr(equals + 1);
    command.items.push_back(item);
  } else {
    return usage_error("unknown switch " + arg);
  }
  return kExitOk;
}

// Used for l, t and x. Both forms fill the single command.password, so a later -p or -hp replaces
// an earlier one.
int parse_read_switch(const std::string& arg, CommandLine& command) {
  // Reading needs one password for headers and data alike; -hp is accepted
  // so that the switch that made an archive also opens it.
  if (starts_with(arg, "-hp")) {
    take_password(arg, 3, command.password);
  } else if (starts_with(arg, "-p")) {
    take_password(arg, 2, command.password);
  } else {
    return usage_error("unknown switch " + arg);
  }
  return kExitOk;
}

// sfx has its own small grammar: -m and -c each take the next argument as a separate word, and any
// other non-dash argument is an operand. A lone "-" counts as an operand.
int parse_sfx(int argc, char** argv, CommandLine& command) {
  command.module = ModuleChoice::automatic;
  for (int i = 2; i < argc; i++) {
    const std::string arg = argv[i];
    // The i + 1 < argc test ensures a value exists; ++i consumes it so that it is not read again
    // as an operand. Giving -m also switches module to file, which overrides an earlier -os
    // switch.
    if ((arg == "-m" || arg == "-c") && i + 1 < argc) {
      if (arg == "-m") command.module = ModuleChoice::file;
      (arg == "-m" ? command.module_file : command.catalogue_file) = argv[++i];
    } else if (arg == "-m" || arg == "-c") {
      return usage_error(arg + " needs a file name");
    } else if (arg == "-os:linux" || arg == "-os:windows") {
      command.module = arg == "-os:linux" ? ModuleChoice::linux_module : ModuleChoice::windows_module;
    } else if (arg.size() > 1 && arg[0] == '-') {
      return usage_error("unknown switch " + arg);
    } else {
      command.operands.push_back(arg);
    }
  }
  // Exactly the archive and the output; a third name or a missing one is refused.
  if (command.operands.size() != 2) return usage_error("sfx needs <archive> and <output>");
  return kExitOk;
}

}  // namespace

int parse_command_line(int argc, char** argv, CommandLine& command) {
  // With no command, the whole usage text goes to stderr and the result is fatal, unlike -h, which
  // only sets show_help.
  if (argc < 2) {
    std::fputs(kUsageText, stderr);
    return kExitFatal;
  }
  command.command = argv[1];
  // These three are recognised only as the first argument; the caller decides what to print.
  if (command.command == "-h" || command.command == "--help") {
    command.show_help = true;
    return kExitOk;
  }
  if (command.command == "--help-test") {
    command.show_test_help = true;
    return kExitOk;
  }
  if (command.command == "--version") {
    command.show_version = true;
    return kExitOk;
  }
  if (command.command == "sfx") return parse_sfx(argc, argv, command);
  if (command.command == "catalogue") {
    // Only the exact words "catalogue template" are accepted; "template" is kept as the single
    // operand.
    if (argc != 3 || std::strcmp(argv[2], "template") != 0)
      return usage_error("catalogue takes one word: template");
    command.operands.push_back(argv[2]);
    return kExitOk;
  }
  const bool adding = command.command == "a";
  const bool extracting = command.command == "x";
  if (!adding && !extracting && command.command != "l" && command.command != "t") {
    return usage_error("unknown command " + command.command);
  }

  bool switches_done = false;
  for (int i = 2; i < argc; i++) {
    const std::string arg = argv[i];
    // After "--" every argument is a name, including another "--" or one that starts with a dash.
    if (!switches_done && arg == "--") {
      switches_done = true;
    } else if (!switches_done && arg.size() > 1 && arg[0] == '-') {
      // Help asked for among the switches returns at once, so switches after it are not checked.
      if (arg == "-h" || arg == "--help") {
        command.show_help = true;
        return kExitOk;
      }
      const int code = adding ? parse_add_switch(arg, command) : parse_read_switch(arg, command);
      if (code != kExitOk) return code;
    } else if (command.archive.empty()) {
      command.archive = arg;
    } else if (adding) {
      AddItem item;
      item.path = arg;
      command.items.push_back(item);
    } else if (extracting && command.operands.empty()) {
      command.operands.push_back(arg);
    } else {
      return usage_error("one archive at a time: " + arg);
    }
  }
  // Everything from here on needs the full command line, because the switches involved may appear
  // in any order.
  if (command.archive.empty()) return usage_error("no archive named");
  if (adding) {
    if (command.items.empty()) return usage_error("nothing to store");
    if (command.comment_utf16 && command.comment_file.empty()) return usage_error("-cu needs -z<file>");
    // An installer is unpacked whole: solid packs it smaller.
    if (!command.solid_given && command.module != ModuleChoice::none) command.options.solid = true;
    // Refused when method_level is 0 after all switches are read, whether -m0 came before or after
    // -mf.
    if (command.filters_given && command.method_level == 0) return usage_error("-mf needs -m1 .. -m5");
    // Refused when the executables flag is off but the filter chain is not empty, the case the
    // message describes as -mfnone mixed with other filters.
    if (!command.filters.executables && !command.filters.chain.empty()) {
      return usage_error("-mfnone cannot go with other filters");
    }
    if (command.test_zero_tail_end && !command.header_password.given) {
      return usage_error("-Tzerotail needs -hp");
    }
    if (command.old_volume_naming && !command.volume_size) return usage_error("-vn needs -v<size>");
    if (command.test_bad_part_crc && !command.volume_size) return usage_error("-Tbadpartcrc needs -v<size>");
    if (command.test_zero_tail_end && command.volume_size)
      return usage_error("-Tzerotail does not go with -v");
    // This check scans items because -Tstream entries are stored there alongside files.
    const bool has_stream = std::any_of(command.items.begin(), command.items.end(), [](const AddItem& item) {
      return item.kind == AddItem::Kind::stream;
    });
    // With -p alone only file data is encrypted, so the content of a stream block would be stored
    // in the clear; -hp is required instead.
    if (has_stream && command.password.given && !command.header_password.given) {
      return usage_error("-Tstream with -p would store the stream unencrypted; use -hp");
    }
    // catalogue_file is set only by -cat here, so this requires -sfx, -os or -sfx<module> on the
    // same line.
    if (!command.catalogue_file.empty() && command.module == ModuleChoice::none) {
      return usage_error("-cat needs -sfx");
    }
    // The 29 to 36 range applies only when a password is given. Without one, any stated version is
    // kept, so "-Tev200" without -p passes into the main block unchanged.
    if (command.encryption_version && (command.password.given || command.header_password.given) &&
        (*command.encryption_version < 29 || *command.encryption_version > 36)) {
      return usage_error("encryption needs -ev29 to -ev36");
    }
  }
  return kExitOk;
}

}  // namespace jaxpack
