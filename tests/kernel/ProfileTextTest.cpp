/*
 * Tests the parsing and editing of INI text held in strings, with no disk involved. Tables drive
 * the lookup and the edit: one maps a text and a name to a value or to nothing, the other maps a
 * text and a new value to the complete resulting text. A round trip then ties both together, since
 * a value must read back exactly as it was set. The last table covers the checks that tell which
 * names and values can be stored without disturbing other lines.
 */
#include "platform/kernel/ProfileText.h"

#include <gtest/gtest.h>

#include <string>

using namespace std::string_literals;

namespace {

struct TFindCase {
  // Becomes part of the test's name, so it must be unique in its table and hold only letters,
  // digits and underscores.
  const char* Name;
  std::string Text;
  const char* Section;
  const char* Key;
  // nullopt means that the key was not found, which differs from a key that is present with an
  // empty value.
  std::optional<std::string> Expected;
};

class FindProfileValueTest : public ::testing::TestWithParam<TFindCase> {};

TEST_P(FindProfileValueTest, FindsTheValueOrNothing) {
  const TFindCase& c = GetParam();
  EXPECT_EQ(FindProfileValue(c.Text, c.Section, c.Key), c.Expected);
}

// Blanks go first, then at most one pair of quotes, so quoted blanks survive. In "a "b"" with its
// outer quotes only that outer pair is removed, and a single quote character is no pair. A
// byte-order mark further down is ordinary content: that line is no header, and its section stays
// unseen.
const TFindCase FindCases[] = {
    {"plain", "[Config]\nGif=C:\\GIFS\\CAT.GIF\n", "Config", "Gif", "C:\\GIFS\\CAT.GIF"},
    {"section_and_key_ignore_case", "[CONFIG]\ngIF=a.gif\n", "config", "Gif", "a.gif"},
    {"blanks_around_names_and_value", "  [ Config ]  \n \t Gif  =  two words \t\n", "Config", "Gif", "two words"},
    {"requested_names_are_trimmed_too", "[Config]\nGif=x\n", " Config ", "\tGif ", "x"},
    {"crlf_ending_is_not_part_of_value", "[Config]\r\nGif=x\r\n", "Config", "Gif", "x"},
    {"last_line_without_ending", "[Config]\nGif=x", "Config", "Gif", "x"},
    {"one_pair_of_quotes_stripped", "[Config]\nGif=\"a \"b\"\"\n", "Config", "Gif", "a \"b\""},
    {"quotes_inside_blanks_stripped", "[Config]\nGif=  \"  x  \"  \n", "Config", "Gif", "  x  "},
    {"lone_quote_kept", "[Config]\nGif=\"\n", "Config", "Gif", "\""},
    {"unbalanced_quotes_kept", "[Config]\nGif=\"x\n", "Config", "Gif", "\"x"},
    {"empty_value_is_found", "[Config]\nGif=\n", "Config", "Gif", ""},
    {"only_the_first_equals_splits", "[Config]\nGif=a=b\n", "Config", "Gif", "a=b"},
    {"nul_bytes_are_content", "[Config]\nGif=a\0b\n"s, "Config", "Gif", "a\0b"s},
    {"first_of_two_keys_wins", "[Config]\nGif=first\nGif=second\n", "Config", "Gif", "first"},
    {"section_without_closing_bracket", "[Config\nGif=x\n", "Config", "Gif", "x"},
    {"text_after_the_bracket_ignored", "[Config] ; note\nGif=x\n", "Config", "Gif", "x"},
    {"missing_section", "[Other]\nGif=x\n", "Config", "Gif", std::nullopt},
    {"missing_key", "[Config]\nPath=x\n", "Config", "Gif", std::nullopt},
    {"key_name_is_not_a_prefix", "[Config]\nGifs=x\nGi=y\n", "Config", "Gif", std::nullopt},
    {"key_in_a_later_section", "[Config]\n[Other]\nGif=x\n", "Config", "Gif", std::nullopt},
    {"key_before_any_section", "Gif=x\n[Config]\n", "Config", "Gif", std::nullopt},
    {"commented_key", "[Config]\n;Gif=x\n  ; Gif=y\n", "Config", "Gif", std::nullopt},
    {"line_without_equals", "[Config]\nGif\n", "Config", "Gif", std::nullopt},
    // Only the first section of a name is read, the same one a write changes.
    {"second_section_of_same_name_unseen", "[Config]\nA=1\n[config]\nGif=x\n", "Config", "Gif", std::nullopt},
    {"empty_text", "", "Config", "Gif", std::nullopt},
    // Notepad and other editors start a UTF-8 file with a byte-order mark.
    {"byte_order_mark_before_the_first_section", "\xEF\xBB\xBF[Config]\r\nGif=x\r\n", "Config", "Gif", "x"},
    {"byte_order_mark_only_at_the_start", "[Other]\n\xEF\xBB\xBF[Config]\nGif=x\n", "Config", "Gif", std::nullopt},
};

INSTANTIATE_TEST_SUITE_P(Cases, FindProfileValueTest, ::testing::ValuesIn(FindCases),
                         [](const auto& info) { return std::string(info.param.Name); });

struct TSetCase {
  const char* Name;
  std::string Before;
  const char* Section;
  const char* Key;
  const char* Value;
  // The complete text expected after the edit, so a change to any other line fails the comparison
  // too.
  std::string After;
};

class SetProfileValueTest : public ::testing::TestWithParam<TSetCase> {};

TEST_P(SetProfileValueTest, ChangesOnlyTheKeyLine) {
  const TSetCase& c = GetParam();
  EXPECT_EQ(SetProfileValue(c.Before, c.Section, c.Key, c.Value), c.After);
}

// A new key goes after the section's last key, or under the header if there is none, ahead of
// trailing comments and blank lines. A last line without an ending gets one first. New lines
// follow CR LF where the text already has it: "[Config]" with a lone CR holds no full pair, so its
// key ends in LF, while the [Other] case has one and gets CR LF throughout.
const TSetCase SetCases[] = {
    {"empty_text_gets_section", "", "Config", "Gif", "a.gif", "[Config]\nGif=a.gif\n"},
    {"replaces_value_keeps_everything_else",
     "; Plumavex\n[Before]\nGif=keep\n\n[Config]\nPath=1\nGif=old\n  ;note\n\n[After]\nx=2\n",
     "Config", "Gif", "new",
     "; Plumavex\n[Before]\nGif=keep\n\n[Config]\nPath=1\nGif=new\n  ;note\n\n[After]\nx=2\n"},
    {"crlf_line_ending_of_replaced_line_kept", "[Config]\r\nGif=old\r\nA=1\r\n", "Config", "Gif", "new",
     "[Config]\r\nGif=new\r\nA=1\r\n"},
    {"case_insensitive_replace_takes_callers_spelling", "[CONFIG]\n  gif = old  \n", "Config", "Gif", "v",
     "[CONFIG]\nGif=v\n"},
    {"new_key_after_last_key_before_comments_and_blanks",
     "[Config]\nA=1\nB=2\n; trailing comment\n\n\n[Other]\nGif=x\n", "Config", "Gif", "v",
     "[Config]\nA=1\nB=2\nGif=v\n; trailing comment\n\n\n[Other]\nGif=x\n"},
    {"new_key_in_section_without_keys", "[Config]\n\n[Other]\n", "Config", "Gif", "v",
     "[Config]\nGif=v\n\n[Other]\n"},
    {"new_key_in_last_section_without_final_newline", "[Config]\nA=1", "Config", "Gif", "v",
     "[Config]\nA=1\nGif=v\n"},
    {"new_key_under_header_without_final_newline", "[Config]", "Config", "Gif", "v", "[Config]\nGif=v\n"},
    {"new_key_in_crlf_file_uses_crlf", "[Config]\r\nA=1\r\n\r\n", "Config", "Gif", "v",
     "[Config]\r\nA=1\r\nGif=v\r\n\r\n"},
    {"new_section_appended", "[Other]\nx=1\n\n", "Config", "Gif", "v", "[Other]\nx=1\n\n[Config]\nGif=v\n"},
    {"new_section_after_missing_final_newline", "[Other]\nx=1", "Config", "Gif", "v",
     "[Other]\nx=1\n[Config]\nGif=v\n"},
    // A file cut after the CR of its last CR LF: the LF is completed, not doubled.
    {"new_key_after_header_ending_in_lone_cr", "[Config]\r", "Config", "Gif", "v", "[Config]\r\nGif=v\n"},
    {"new_section_after_key_ending_in_lone_cr", "[Other]\r\nx=1\r", "Config", "Gif", "v",
     "[Other]\r\nx=1\r\n[Config]\r\nGif=v\r\n"},
    {"new_section_in_crlf_file", "[Other]\r\nx=1\r\n", "Config", "Gif", "v",
     "[Other]\r\nx=1\r\n[Config]\r\nGif=v\r\n"},
    {"key_before_sections_not_taken_for_the_section", "Gif=top\n[Config]\n", "Config", "Gif", "v",
     "Gif=top\n[Config]\nGif=v\n"},
    {"empty_value_stored", "[Config]\nGif=old\n", "Config", "Gif", "", "[Config]\nGif=\n"},
    {"only_first_duplicate_replaced", "[Config]\nGif=1\nGif=2\n", "Config", "Gif", "v", "[Config]\nGif=v\nGif=2\n"},
    {"nul_and_high_bytes_elsewhere_survive", "\xff\0\x01\n[Config]\nA=\0\n"s, "Config", "Gif", "v",
     "\xff\0\x01\n[Config]\nA=\0\nGif=v\n"s},
    {"names_written_trimmed", "", " Config ", " Gif ", "v", "[Config]\nGif=v\n"},
    {"byte_order_mark_kept_key_replaced", "\xEF\xBB\xBF[Config]\nGif=old\n", "Config", "Gif", "v",
     "\xEF\xBB\xBF[Config]\nGif=v\n"},
    {"byte_order_mark_alone_gets_section_after_it", "\xEF\xBB\xBF", "Config", "Gif", "v",
     "\xEF\xBB\xBF[Config]\nGif=v\n"},
    // Reading trims blanks and takes off one pair of quotes: such values go in quotes.
    {"trailing_blank_quoted", "", "Config", "Gif", "name ", "[Config]\nGif=\"name \"\n"},
    {"leading_tab_quoted", "", "Config", "Gif", "\tname", "[Config]\nGif=\"\tname\"\n"},
    {"quoted_value_quoted_again", "", "Config", "Gif", "\"a\"", "[Config]\nGif=\"\"a\"\"\n"},
    {"inner_blanks_and_lone_quote_as_they_are", "", "Config", "Gif", "a b\"", "[Config]\nGif=a b\"\n"},
};

INSTANTIATE_TEST_SUITE_P(Cases, SetProfileValueTest, ::testing::ValuesIn(SetCases),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(SetProfileValue, WhatIsWrittenReadsBack) {
  // Many of these resemble INI syntax or would lose characters when read. "end " is stored inside
  // quotes to keep its blank, and a value already in quotes gets a second pair, because reading
  // takes one off. A lone quote needs none.
  const char* values[] = {"",    "plain", "C:\\A B\\C.GIF", "=",      "[x]", ";",  "\"quoted\"", "\xe9\xff",
                          "end ", " start", "\t",             "\"\"", "  ",  "\"", "\" a \"",   "a\""};
  // Carried from round to round: the first write appends the section, and each later one replaces
  // the value before it. The equal key under [Other] shows whether an edit strays into another
  // section.
  std::string text = "; head\n[Other]\nGif=other\n";
  for (const char* value : values) {
    text = SetProfileValue(text, "Config", "Gif", value);
    // Looks the names up in a different case from the one written, so the round trip also depends
    // on case being ignored.
    EXPECT_EQ(FindProfileValue(text, "config", "GIF"), value) << text;
    EXPECT_EQ(FindProfileValue(text, "Other", "Gif"), "other");
  }
}

struct TStorableCase {
  std::string Text;
  // These three flags give the expected answer when the same text is used as a section name, as a
  // key and as a value.
  bool Section;
  bool Key;
  bool Value;
};

TEST(IsStorableProfile, RefusesWhatWouldChangeOtherLines) {
  // Names are judged after trimming: three blanks make an empty key, and " ;a" would become a
  // comment. A leading "[" would turn a key line into a header, yet ";" and "[" further in are
  // harmless. "a=b" would read back as key "a", and "a]b" cuts only a header short. Line breaks
  // and NUL are refused in all three roles.
  const TStorableCase cases[] = {
      {"Gif", true, true, true},
      {"a b", true, true, true},
      {"", true, false, true},
      {"   ", true, false, true},
      {"x\ny", false, false, false},
      {"x\ry", false, false, false},
      {"x\0y"s, false, false, false},
      {"a]b", false, true, true},
      {"a=b", true, false, true},
      {"[a", true, false, true},
      {" ;a", true, false, true},
      {"a;b[c", true, true, true},
  };
  for (const TStorableCase& c : cases) {
    EXPECT_EQ(IsStorableProfileSection(c.Text), c.Section) << "section '" << c.Text << "'";
    EXPECT_EQ(IsStorableProfileKey(c.Text), c.Key) << "key '" << c.Text << "'";
    EXPECT_EQ(IsStorableProfileValue(c.Text), c.Value) << "value '" << c.Text << "'";
  }
}

}  // namespace
