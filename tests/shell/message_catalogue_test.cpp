/*
 * Tests how translations are looked up in a catalogue placed in the module's bytes. Each test
 * builds a LoadedCatalogue from bytes, usually the records wrapped by module_bytes, and then reads
 * the process's message_catalogue() while that object lives. Keys are eight lower-case hex digits
 * computed from kind, context and English source, and records are key="text" lines. The marker
 * search, the 64 KiB limit, decoding, dialog scale entries, layout direction, the rotating text
 * buffers and the check of format conversions are each pinned by their own test.
 */
#include "shell/message_catalogue.h"

#include <gtest/gtest.h>

#include <string>

#include "archive/block_format.h"
#include "platform/resources.h"
#include "resources/built_in_texts.h"
#include "runtime/message_ids.h"
#include "tests/shell/catalogue_fixture.h"

namespace {

using namespace catalogue_fixture;

// The buffer is filled with 'X' first, and c_str() cuts at the first zero, so the result is
// exactly what the lookup wrote up to its terminator.
std::string translate(const std::string& source, const char* context, TranslationKind kind, int size = 1024) {
  std::string out(size, 'X');
  lookup_translation(message_catalogue(), source.c_str(), out.data(), size, context, kind);
  return out.c_str();
}

TEST(MessageCatalogue, KeyIsTheCrcOfKindContextAndSource) {
  // "s" + "Cannot open %s"; written out so that the key's form is pinned.
  LoadedCatalogue catalogue(module_bytes("7c1e30d8=\"Kann %s nicht offnen\"\n"));
  ASSERT_TRUE(catalogue.loaded);
  EXPECT_EQ(translate("Cannot open %s", nullptr, kKindString), "Kann %s nicht offnen");
  // key_of, the fixture's helper, builds the same key from its kind letter, so records written
  // with it reach the lookup.
  EXPECT_EQ(key_of('s', "", "Cannot open %s"), "7c1e30d8");
  char key[9];
  translation_key(kKindString, nullptr, "Cannot open %s", key);
  EXPECT_STREQ(key, "7c1e30d8");
  // A dialog key uses kind '$' and the dialog's name as context; this value returns in
  // LayoutDirection.
  translation_key(kKindDialog, "LTR", "LTR", key);
  EXPECT_STREQ(key, "50a17ae8");
  // Id 109's English text is "Cannot open %s", so the record also translates the numbered message.
  EXPECT_EQ(message_text(109), std::string("Kann %s nicht offnen"));
}

struct LookupCase {
  const char* name;
  std::string records;
  const char* source;
  const char* context;
  TranslationKind kind;
  std::string expected;
};

TEST(MessageCatalogue, Lookups) {
  const std::string k = key_of('s', "", "Hello");
  const std::string dialog_key = key_of('$', "STARTDLG", "Install");
  // An upper-case copy of the key shows that record keys match only as written, in lower case.
  std::string upper = k;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  // Each case pins one rule of the record format: a record must start at the beginning of a line,
  // its value must begin with a quote right after '=', the last quote before the line's end closes
  // it, and a record for another kind or context does not match.
  const LookupCase cases[] = {
      {"no record", record('s', "", "Other", "Anders"), "Hello", nullptr, kKindString, "Hello"},
      {"plain record", record('s', "", "Hello", "Hallo"), "Hello", nullptr, kKindString, "Hallo"},
      {"upper-case key", upper + "=\"Hallo\"\n", "Hello", nullptr, kKindString, "Hello"},
      {"first of two wins", k + "=\"Eins\"\n" + k + "=\"Zwei\"\n", "Hello", nullptr, kKindString, "Eins"},
      {"escaped line break", k + "=\"one\\ntwo\\r\\tthree\"\n", "Hello", nullptr, kKindString,
       "one\ntwo\r\tthree"},
      {"escaped quote and backslash", k + "=\"a\\\"b\\\\c\\qd\"\n", "Hello", nullptr, kKindString,
       "a\"b\\c\\qd"},
      // A real line break ends the record; without its closing quote the
      // record keeps its separator.
      {"real line break", k + "=\"line one\nline two\"\n", "Hello", nullptr, kKindString, "line one\x0c"},
      {"quotes inside", k + "=\"say \"hi\" now\"\n", "Hello", nullptr, kKindString, "say \"hi\" now"},
      {"after blank lines", "\r\n\r\n\n" + k + "=\"Hallo\"", "Hello", nullptr, kKindString, "Hallo"},
      {"something before the key", " " + k + "=\"Hallo\"\n", "Hello", nullptr, kKindString, "Hello"},
      {"no quote after =", k + "= \"Hallo\"\n", "Hello", nullptr, kKindString, "Hello"},
      {"other kind", record('$', "", "Hello", "Hallo"), "Hello", nullptr, kKindString, "Hello"},
      {"dialog context", record('$', "STARTDLG", "Install", "Installieren"), "Install", "STARTDLG",
       kKindDialog, "Installieren"},
      {"other context", dialog_key + "=\"Installieren\"\n", "Install", "LICENSEDLG", kKindDialog, "Install"},
      {"empty translation", k + "=\"\"\n", "Hello", nullptr, kKindString, ""},
  };
  // Every case gets its own catalogue, so records from one case never reach the next.
  for (const LookupCase& c : cases) {
    LoadedCatalogue catalogue(module_bytes(c.records));
    ASSERT_TRUE(catalogue.loaded) << c.name;
    EXPECT_EQ(translate(c.source, c.context, c.kind), c.expected) << c.name;
  }
}

TEST(MessageCatalogue, LongTranslationIsCutToTheBuffer) {
  LoadedCatalogue catalogue(module_bytes(record('s', "", "Hello", std::string(600, 'a'))));
  // With 256 bytes of room, 255 characters and the terminator fit; 1024 bytes hold all 600.
  EXPECT_EQ(translate("Hello", nullptr, kKindString, 256), std::string(255, 'a'));
  EXPECT_EQ(translate("Hello", nullptr, kKindString, 1024), std::string(600, 'a'));
}

TEST(MessageCatalogue, LookupInPlace) {
  LoadedCatalogue catalogue(module_bytes(record('s', "", "Hello", "Hallo")));
  char text[64] = "Hello";
  // Source and destination may be the same buffer; a text without a record is left as it is.
  lookup_translation(message_catalogue(), text, text, sizeof(text), nullptr, kKindString);
  EXPECT_STREQ(text, "Hallo");
  char other[64] = "Unknown";
  lookup_translation(message_catalogue(), other, other, sizeof(other), nullptr, kKindString);
  EXPECT_STREQ(other, "Unknown");
}

TEST(MessageCatalogue, NoCatalogueGivesEnglish) {
  // The filler and the signature contain no marker, so nothing loads and every query below falls
  // back to the English text or the defaults.
  LoadedCatalogue catalogue("MZ" + std::string(5000, '\x90') + kSignature);
  EXPECT_FALSE(catalogue.loaded);
  EXPECT_EQ(message_catalogue().text, nullptr);
  EXPECT_EQ(translate("Hello", nullptr, kKindString), "Hello");
  EXPECT_EQ(message_text(109), std::string("Cannot open %s"));
  EXPECT_FALSE(dialog_scale_factors(message_catalogue(), "STARTDLG").scaled());
  EXPECT_FALSE(message_catalogue().right_to_left);
  EXPECT_FALSE(load_catalogue(message_catalogue(), "/no/such/folder/setup.exe"));
}

struct PlacementCase {
  const char* name;
  std::string bytes;
  bool found;
};

TEST(MessageCatalogue, WhereTheMarkerIsFound) {
  const std::string records = record('s', "", "Hello", "Hallo");
  const std::string block = kMarker + "\n" + records;
  // The first window is 8192 bytes, the next starts 16 bytes before its end;
  // window k starts at k * 8176 and its positions up to k * 8176 + 8176 are
  // tested, so the last of the 64 windows ends the search at 64 * 8176 (as
  // many windows as the archive search block holds: more in sanitizer builds).
  constexpr size_t kWindows = kArchiveSearchBlock / 8192;
  // Puts the catalogue block at offset, with the archive signature after it, so offset is where
  // the marker starts.
  auto at = [&](size_t offset) { return std::string(offset, 'p') + block + kSignature; };
  // Windows overlap by 16 bytes, so offsets 8177 to 8191 are found by the second window, which
  // starts at 8176. A signature at 8180, inside that overlap, ends the search before the block,
  // and "p*" checks that a stray asterisk does not hide the marker that follows it.
  const PlacementCase cases[] = {
      {"right at the start", at(0), true},
      {"last position of the first window", at(8176), true},
      {"in the last 15 bytes of the first window", at(8177), true},
      {"starting at the last byte of the first window", at(8191), true},
      {"in the third window", at(20000), true},
      {"last position searched", at(kWindows * 8176), true},
      {"past the searched range", at(kWindows * 8176 + 1), false},
      {"after the signature", "MZ" + kSignature + std::string(100, 'p') + block, false},
      {"signature in the overlap before it",
       std::string(8180, 'p') + kSignature + std::string(100, 'p') + block, false},
      {"marker cut short at the end of the file", std::string(100, 'p') + kMarker.substr(0, 12), false},
      {"no signature at all", std::string(100, 'p') + block, true},
      {"a lone asterisk more in front", "p*" + block + kSignature, true},
  };
  for (const PlacementCase& c : cases) {
    LoadedCatalogue catalogue(c.bytes);
    EXPECT_EQ(catalogue.loaded, c.found) << c.name;
    EXPECT_EQ(translate("Hello", nullptr, kKindString), c.found ? "Hallo" : "Hello") << c.name;
  }
}

TEST(MessageCatalogue, CatalogueEndsAtZeroOrAfter64KiB) {
  const std::string first = record('s', "", "One", "Eins");
  const std::string second = record('s', "", "Two", "Zwei");
  // From the marker on, 65,536 bytes are read: the second record is the last
  // one that fits whole, or is the first one past the end.
  const size_t room = 65536 - kMarker.size() - 2 - first.size() - second.size();
  const std::string fits = kMarker + "\r\n" + first + std::string(room, '\n') + second;
  const std::string too_far = kMarker + "\r\n" + first + std::string(room + second.size(), '\n') + second;
  // A zero byte ends the text early, even though the second record follows it.
  const std::string after_zero = kMarker + "\r\n" + first + std::string(1, '\0') + second;
  {
    LoadedCatalogue catalogue("MZ" + fits + kSignature);
    EXPECT_EQ(message_catalogue().text_length, 65536);
    EXPECT_EQ(translate("Two", nullptr, kKindString), "Zwei");
  }
  for (const std::string& bytes : {too_far, after_zero}) {
    LoadedCatalogue catalogue("MZ" + bytes + kSignature);
    EXPECT_EQ(translate("One", nullptr, kKindString), "Eins");
    EXPECT_EQ(translate("Two", nullptr, kKindString), "Two");
  }
}

TEST(MessageCatalogue, DecodedTextUsesTheRecordSeparator) {
  // Each '\r' and '\n' becomes the separator 0x0c, while the escapes "\n" and "\\" become a line
  // break and one backslash.
  LoadedCatalogue catalogue("MZ" + kMarker + "\r\na\\nb\\\\\r\n" + kSignature);
  // The text runs on into the archive up to its first zero byte.
  const std::string expected = kMarker + "\x0c\x0c" + "a\nb\\\x0c\x0c" + "Jax!\x1a\x07";
  ASSERT_NE(message_catalogue().text, nullptr);
  EXPECT_EQ(std::string(message_catalogue().text), expected);
  EXPECT_EQ(message_catalogue().text_length, static_cast<int32_t>(expected.size()));
}

struct ScaleCase {
  std::string records;
  int horizontal;
  int vertical;
  bool scaled;
};

TEST(MessageCatalogue, DialogScaleFactors) {
  // A scale entry is a '$' record whose source is the empty text.
  auto scale = [](const char* dialog, const char* text) { return record('$', dialog, "", text); };
  // scaled() is true whenever either factor differs from 100: "*90" gives 0 by 90 and still counts
  // as scaled, while "100*100" and an entry without '*' do not.
  const ScaleCase cases[] = {
      {scale("STARTDLG", "120*110"), 120, 110, true},
      {scale("STARTDLG", "150"), 100, 100, false},  // no "*": unchanged
      {scale("STARTDLG", "100*100"), 100, 100, false},
      {scale("STARTDLG", "*90"), 0, 90, true},  // no leading digit gives 0
      {scale("STARTDLG", "130*"), 130, 0, true},
      {scale("LICENSEDLG", "120*110"), 100, 100, false},  // another dialog's entry
      {"", 100, 100, false},
  };
  for (const ScaleCase& c : cases) {
    LoadedCatalogue catalogue(module_bytes(c.records));
    const DialogScale s = dialog_scale_factors(message_catalogue(), "STARTDLG");
    EXPECT_EQ(s.horizontal, c.horizontal) << c.records;
    EXPECT_EQ(s.vertical, c.vertical) << c.records;
    EXPECT_EQ(s.scaled(), c.scaled) << c.records;
  }
}

TEST(MessageCatalogue, LayoutDirection) {
  const struct {
    std::string records;
    bool right_to_left;
  } cases[] = {
      {record('$', "LTR", "LTR", "RTL"), true},  {"50a17ae8=\"RTL\"\n", true},  // the key written out
      {record('$', "LTR", "LTR", "LTR"), false}, {record('$', "LTR", "LTR", "rtl"), false},
      {record('$', "", "LTR", "RTL"), false},  // no context
      {record('s', "LTR", "LTR", "RTL"), false}, {"", false},
  };
  for (const auto& c : cases) {
    LoadedCatalogue catalogue(module_bytes(c.records));
    EXPECT_EQ(message_catalogue().right_to_left, c.right_to_left) << c.records;
  }
}

TEST(MessageCatalogue, MissingStringIdGivesEmptyTextTranslatedLikeAnyOther) {
  {
    LoadedCatalogue catalogue(module_bytes(""));
    EXPECT_STREQ(message_text(99999), "");
  }
  LoadedCatalogue catalogue(module_bytes(record('s', "", "", "(leer)")));
  EXPECT_STREQ(message_text(99999), "(leer)");
}

TEST(MessageCatalogue, EightRotatingBuffers) {
  LoadedCatalogue catalogue(module_bytes(""));
  const char* first = message_text(109);
  // Texts come from eight buffers used in turn. The next seven calls take the other seven, and the
  // ninth call reuses the first, overwriting "Cannot open %s" with id 113's text. A pointer
  // therefore stays valid for only seven further calls.
  for (int i = 0; i < 7; i++) EXPECT_NE(message_text(113), first);
  EXPECT_STREQ(first, "Cannot open %s");
  EXPECT_EQ(message_text(113), first);  // the ninth text takes the first buffer again
  EXPECT_STREQ(first, "CRC failed in %s");
}

// A translation is a format text: one that takes other arguments than the
// English one falls back to the English text.
TEST(MessageCatalogue, TranslationWithOtherConversionsIsNotUsed) {
  const struct {
    const char* translation;
    const char* expected;
  } cases[] = {
      {"Kann %s nicht offnen", "Kann %s nicht offnen"},
      {"Kann %-20s nicht offnen (100%%)", "Kann %-20s nicht offnen (100%%)"},
      {"Kann %s nicht offnen: %s", "Cannot open %s"},  // an extra argument
      {"Kann nicht offnen", "Cannot open %s"},         // one too few
      {"Kann %s nicht offnen%n", "Cannot open %s"},
      {"Kann %d nicht offnen", "Cannot open %s"},
      {"Kann %1$s nicht offnen", "Cannot open %s"},
      {"Kann %s nicht offnen %", "Cannot open %s"},
  };
  // Every translation is for id 109's "Cannot open %s", so a rejected one falls back to that text.
  for (const auto& c : cases) {
    LoadedCatalogue catalogue(module_bytes(record('s', "", "Cannot open %s", c.translation)));
    EXPECT_STREQ(message_text(109), c.expected) << c.translation;
  }
}

#ifndef _WIN32
// The Linux module's texts fit its system: none names Windows or a window
// of the dialogs, and the
// instructions shown without a script name none of the dialog's buttons.
TEST(MessageCatalogue, LinuxTextsNameNeitherWindowsNorTheDialogsButtons) {
  for (const BuiltInString& s : kBuiltInStrings) {
    char text[512] = {};
    // Every listed string must load with a non-empty text before its words are checked.
    ASSERT_GT(platform::load_string(s.id, text, sizeof(text)), 0) << s.id;
    for (const char* windows_word : {"Windows", "window"})
      EXPECT_EQ(std::string(text).find(windows_word), std::string::npos) << s.id << ": " << text;
    // Only ids in the instructions range are checked for button names.
    if (s.id < kMsgInstructionsFirst || s.id > kMsgInstructionsLast) continue;
    for (const char* button : {"Browse", "Install", "Cancel"})
      EXPECT_EQ(std::string(text).find(button), std::string::npos) << s.id << ": " << text;
  }
}
#endif

#ifdef _WIN32
TEST(MessageCatalogue, DialogResourceLookup) {
  // TESTDLG is in the test program's resources, while "RTL", the layout record's text, names no
  // dialog.
  EXPECT_TRUE(platform::has_dialog_resource("TESTDLG"));
  EXPECT_FALSE(platform::has_dialog_resource("RTL"));
}

// The resource script and the table every other build uses give the same
// texts, escapes and line breaks included.
TEST(MessageCatalogue, ResourceStringsMatchTheTable) {
  for (const BuiltInString& s : kBuiltInStrings) {
    char text[512] = {};
    // On Windows the text comes from the resource script and must match the shared table byte for
    // byte.
    platform::load_string(s.id, text, sizeof(text));
    EXPECT_STREQ(text, s.text) << s.id;
  }
}
#endif

}  // namespace
