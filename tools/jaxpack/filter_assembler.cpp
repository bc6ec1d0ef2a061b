/*
 * Turns filter-program text into program bytes in two passes. The first pass reads each line,
 * records labels as the index of the next instruction, gathers data bytes and checks mnemonics,
 * operand counts and operand forms into Statement records. The second pass writes the bit stream
 * through BitSink: a placeholder check byte, the static data block, then each instruction's
 * opcode, byte-mode bit and operands, with label names resolved only now so that forward jumps
 * work. At the end the check byte is set to the XOR of all later bytes.
 */
#include "tools/jaxpack/filter_assembler.h"

#include <cctype>
#include <cstdlib>
#include <map>
#include <optional>

#include "unpack/filter_program.h"

namespace jaxpack {
namespace {

// Indexed by opcode, so the order here is the opcode numbering used by kFilterOpcodeInfo.
constexpr const char* kMnemonics[] = {"mov",   "cmp",   "add",  "sub",  "jz",    "jnz",  "inc",   "dec",
                                      "jmp",   "xor",   "and",  "or",   "test",  "js",   "jns",   "jb",
                                      "jbe",   "ja",    "jae",  "push", "pop",   "call", "ret",   "not",
                                      "shl",   "shr",   "sar",  "neg",  "pusha", "popa", "pushf", "popf",
                                      "movzx", "movsx", "xchg", "mul",  "div",   "adc",  "sbb",   "nop"};

class BitSink {
 public:
  // Bits go most significant first, each byte filled from its top bit: put(5, 3) into a fresh sink
  // gives the byte 0xA0.
  void put(uint32_t value, int bits) {
    for (int i = bits - 1; i >= 0; i--) {
      if (used_ == 0) bytes.push_back(0);
      if ((value >> i) & 1) bytes.back() |= static_cast<uint8_t>(0x80 >> used_);
      used_ = (used_ + 1) & 7;
    }
  }
  // The inverse of the reader's variable-length numbers.
  void number(uint32_t v) {
    if (v < 16) {
      put(0, 2);
      put(v, 4);
    } else if (v < 256) {
      put(1, 2);
      put(v, 8);
    } else if (v >= 0xFFFFFF00u) {
      put(1, 2);
      put(0, 4);
      put(v & 0xFF, 8);
    } else if (v < 0x10000) {
      put(2, 2);
      put(v, 16);
    } else {
      put(3, 2);
      put(v >> 16, 16);
      put(v & 0xFFFF, 16);
    }
  }
  std::vector<uint8_t> bytes;

 private:
  // Number of bits already used in the last byte, 0 to 7; 0 means the next bit starts a new byte.
  int used_ = 0;
};

struct ParsedOperand {
  OperandKind kind = OperandKind::kNone;
  uint32_t reg = 0;
  bool has_reg = false;
  uint32_t value = 0;  // immediate or displacement
  std::string label;   // a jump target by name
};

struct Statement {
  int line;
  uint32_t opcode;
  bool byte_mode;
  ParsedOperand operands[2];
  int operand_count;
};

// Also lowercases, so every later comparison (mnemonics, registers, hex digits, labels) is
// case-insensitive.
std::string trim(std::string_view s) {
  size_t b = 0, e = s.size();
  while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) b++;
  while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) e--;
  std::string out(s.substr(b, e - b));
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

bool is_identifier(const std::string& s) {
  if (s.empty() || !(std::isalpha(static_cast<unsigned char>(s[0])) || s[0] == '_')) return false;
  for (char c : s) {
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_')) return false;
  }
  return true;
}

std::optional<int64_t> parse_integer(const std::string& s) {
  if (s.empty()) return std::nullopt;
  size_t i = 0;
  bool negative = false;
  if (s[i] == '-' || s[i] == '+') {
    negative = s[i] == '-';
    i++;
  }
  // A lone sign is not a number.
  if (i >= s.size()) return std::nullopt;
  int base = 10;
  // "0x" with no digits after it stays decimal and then fails on the 'x'.
  if (s.size() - i > 2 && s[i] == '0' && s[i + 1] == 'x') {
    base = 16;
    i += 2;
  }
  int64_t v = 0;
  for (; i < s.size(); i++) {
    const char c = s[i];
    int d;
    if (c >= '0' && c <= '9') {
      d = c - '0';
    } else if (base == 16 && c >= 'a' && c <= 'f') {
      d = c - 'a' + 10;
    } else {
      return std::nullopt;
    }
    v = v * base + d;
    // Checked after each digit, so the magnitude never passes 32 bits and v cannot overflow.
    if (v > 0xFFFFFFFFll) return std::nullopt;
  }
  return negative ? -v : v;
}

std::optional<uint32_t> parse_register(const std::string& s) {
  if (s.size() == 2 && s[0] == 'r' && s[1] >= '0' && s[1] <= '7') return static_cast<uint32_t>(s[1] - '0');
  return std::nullopt;
}

bool parse_operand(const std::string& text, bool jump, ParsedOperand& op, std::string& why) {
  if (text.empty()) {
    why = "missing operand";
    return false;
  }
  if (auto r = parse_register(text)) {
    op.kind = OperandKind::kRegister;
    op.reg = *r;
    return true;
  }
  if (text.front() == '[') {
    if (text.back() != ']') {
      why = "unclosed [";
      return false;
    }
    const std::string inner = trim(std::string_view(text).substr(1, text.size() - 2));
    op.kind = OperandKind::kMemory;
    // The search starts at 1 so that a leading sign, as in "[-8]", stays part of an absolute
    // address and is not read as a register displacement.
    const size_t sign = inner.find_first_of("+-", 1);
    const std::string head = trim(inner.substr(0, sign));
    if (auto r = parse_register(head)) {
      op.has_reg = true;
      op.reg = *r;
      if (sign != std::string::npos) {
        auto d = parse_integer(trim(inner.substr(sign + 1)));
        if (!d) {
          why = "bad displacement in " + text;
          return false;
        }
        // A negative displacement wraps to its 32-bit two's complement: [r1-8] stores 0xFFFFFFF8.
        op.value = static_cast<uint32_t>(inner[sign] == '-' ? -*d : *d);
      }
      return true;
    }
    auto a = parse_integer(inner);
    if (!a) {
      why = "bad address " + text;
      return false;
    }
    op.value = static_cast<uint32_t>(*a);
    return true;
  }
  if (auto v = parse_integer(text)) {
    // Values from -2^31 to 2^32-1 are accepted, and negatives wrap to uint32.
    if (*v < -0x80000000ll) {
      why = "number out of range: " + text;
      return false;
    }
    op.kind = OperandKind::kImmediate;
    op.value = static_cast<uint32_t>(*v);
    return true;
  }
  // Only jumps and call may name a label; the name is resolved into value during the second pass.
  if (jump && is_identifier(text)) {
    op.kind = OperandKind::kImmediate;
    op.label = text;
    return true;
  }
  why = "bad operand " + text;
  return false;
}

void put_operand(BitSink& out, const ParsedOperand& op, bool byte_mode) {
  switch (op.kind) {
    case OperandKind::kRegister:
      // A register is 1 followed by its 3-bit number: r3 is 1011.
      out.put(8 | op.reg, 4);
      break;
    case OperandKind::kImmediate:
      out.put(0, 2);
      if (byte_mode) {
        out.put(op.value & 0xFF, 8);
      } else {
        out.number(op.value);
      }
      break;
    case OperandKind::kMemory:
      // Tags: 010 for [reg], 0110 for [reg+disp] and 0111 for [address]; the register and the
      // number follow.
      if (op.has_reg && op.value == 0) {
        out.put(2, 3);
        out.put(op.reg, 3);
      } else if (op.has_reg) {
        out.put(6, 4);
        out.put(op.reg, 3);
        out.number(op.value);
      } else {
        out.put(7, 4);
        out.number(op.value);
      }
      break;
    case OperandKind::kNone:
      break;
  }
}

}  // namespace

std::vector<uint8_t> assemble_filter_program(std::string_view text, std::string* error) {
  std::vector<Statement> statements;
  std::vector<uint8_t> static_data;
  std::map<std::string, uint32_t> labels;
  // Each failure returns an empty vector, and *error is set only when error is given.
  auto fail = [&](int line, const std::string& why) {
    if (error) *error = "line " + std::to_string(line) + ": " + why;
    return std::vector<uint8_t>();
  };

  int line_number = 0;
  size_t pos = 0;
  // The <= also handles the text after the last newline, so a trailing newline produces one final
  // empty line, which is skipped.
  while (pos <= text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view raw = text.substr(pos, end - pos);
    pos = end + 1;
    line_number++;
    if (const size_t comment = raw.find(';'); comment != std::string_view::npos) raw = raw.substr(0, comment);
    std::string line = trim(raw);

    // Labels in front of the statement.
    for (size_t colon; (colon = line.find(':')) != std::string::npos;) {
      const std::string name = trim(line.substr(0, colon));
      if (!is_identifier(name) || parse_register(name)) return fail(line_number, "bad label " + name);
      // The label takes the index of the next instruction; data lines add no statement, so a label
      // in front of data names the instruction that follows it.
      if (!labels.emplace(name, static_cast<uint32_t>(statements.size())).second) {
        return fail(line_number, "label defined twice: " + name);
      }
      line = trim(line.substr(colon + 1));
    }
    if (line.empty()) continue;

    const size_t space = line.find_first_of(" \t");
    std::string mnemonic = line.substr(0, space);
    const std::string rest = space == std::string::npos ? std::string() : trim(line.substr(space));

    if (mnemonic == "data") {
      size_t i = 0;
      while (i < rest.size()) {
        if (std::isspace(static_cast<unsigned char>(rest[i]))) {
          i++;
          continue;
        }
        if (i + 1 >= rest.size() || !std::isxdigit(static_cast<unsigned char>(rest[i])) ||
            !std::isxdigit(static_cast<unsigned char>(rest[i + 1]))) {
          return fail(line_number, "data takes bytes of two hex digits");
        }
        // Data from every data line is gathered in one block that goes before the code, however
        // the lines are spread among the instructions.
        static_data.push_back(static_cast<uint8_t>(std::strtoul(rest.substr(i, 2).c_str(), nullptr, 16)));
        i += 2;
      }
      continue;
    }

    Statement st{line_number, 0, false, {}, 0};
    // The size test keeps a bare ".b" from becoming an empty mnemonic.
    if (mnemonic.size() > 2 && mnemonic.compare(mnemonic.size() - 2, 2, ".b") == 0) {
      st.byte_mode = true;
      mnemonic.resize(mnemonic.size() - 2);
    }
    uint32_t opcode = 0;
    while (opcode < kOpStdFilter && mnemonic != kMnemonics[opcode]) opcode++;
    if (opcode == kOpStdFilter) return fail(line_number, "unknown instruction " + mnemonic);
    st.opcode = opcode;
    const FilterOpcodeInfo& info = kFilterOpcodeInfo[opcode];
    if (st.byte_mode && !info.byte_mode) return fail(line_number, mnemonic + " has no byte mode");

    std::vector<std::string> parts;
    if (!rest.empty()) {
      size_t from = 0;
      for (;;) {
        const size_t comma = rest.find(',', from);
        // A trailing comma leaves an empty last part, which parse_operand rejects as a missing
        // operand.
        parts.push_back(
            trim(rest.substr(from, comma == std::string::npos ? std::string::npos : comma - from)));
        if (comma == std::string::npos) break;
        from = comma + 1;
      }
    }
    if (parts.size() != info.operands) {
      return fail(line_number, mnemonic + " takes " + std::to_string(info.operands) + " operand(s)");
    }
    st.operand_count = info.operands;
    for (size_t k = 0; k < parts.size(); k++) {
      std::string why;
      if (!parse_operand(parts[k], info.jump, st.operands[k], why)) return fail(line_number, why);
      const ParsedOperand& op = st.operands[k];
      // The check uses the signed view, so 0xFFFFFF80 (-128) and 255 pass, while 256 or -129 fail.
      if (op.kind == OperandKind::kImmediate && st.byte_mode && op.label.empty()) {
        const int32_t v = static_cast<int32_t>(op.value);
        if (v < -128 || v > 255) return fail(line_number, "byte immediate out of range");
      }
    }
    statements.push_back(std::move(st));
  }

  BitSink out;
  out.put(0, 8);  // the check byte, filled in below
  if (static_data.empty()) {
    out.put(0, 1);
  } else {
    out.put(1, 1);
    // The count is written minus one; an empty block is the single 0 bit above.
    out.number(static_cast<uint32_t>(static_data.size() - 1));
    for (uint8_t b : static_data) out.put(b, 8);
  }
  for (Statement& st : statements) {
    // Opcodes 0 to 7 take 4 bits with a leading 0; later ones take 6 bits starting 1 (opcode 8
    // becomes 100000), so the reader can tell the two lengths apart from the first bit.
    if (st.opcode < 8) {
      out.put(st.opcode, 4);
    } else {
      out.put(st.opcode + 24, 6);
    }
    if (kFilterOpcodeInfo[st.opcode].byte_mode) out.put(st.byte_mode ? 1 : 0, 1);
    for (int k = 0; k < st.operand_count; k++) {
      ParsedOperand& op = st.operands[k];
      if (!op.label.empty()) {
        const auto it = labels.find(op.label);
        if (it == labels.end()) return fail(st.line, "unknown label " + op.label);
        // The 256 added here lifts the index above the range that the machine reads as relative,
        // so a label always codes the named instruction itself.
        op.value = it->second + 256;  // an absolute index
      }
      put_operand(out, op, st.byte_mode);
    }
  }
  std::vector<uint8_t> bytes = std::move(out.bytes);
  uint8_t check = 0;
  // Byte 0 is left out of the XOR, since it holds the check itself.
  for (size_t i = 1; i < bytes.size(); i++) check ^= bytes[i];
  bytes[0] = check;
  if (error) error->clear();
  return bytes;
}

}  // namespace jaxpack
