#pragma once
// The text format of private initialisation files, parsed and edited in
// memory. "[Section]" lines open sections, "Key=Value" lines hold values,
// ";" lines are comments; a UTF-8 byte-order mark before the first line is
// not part of it. Names match without regard to ASCII letter case;
// names and values are trimmed of blanks, and a value wrapped in one pair of
// double quotes loses them on reading, as the classic profile functions do.
// Any byte content is accepted; lines end at LF, a CR before it belongs to
// the line ending.
#include <optional>
#include <string>
#include <string_view>

// The value of Key in the first section named Section, or nothing when the
// section or the key is missing.
std::optional<std::string> FindProfileValue(std::string_view Text, std::string_view Section,
                                            std::string_view Key);

// Text with Key of Section set to Value. Every other byte stays: the first
// matching key line is replaced (its line ending kept); a new key goes after
// the section's last key line; a new section goes at the end of the text.
// New lines take the text's own line ending (CR LF when its first line has
// one). The names and the value must be storable (see below). A value that
// reading would change (blanks at either end, or itself wrapped in double
// quotes) is written inside double quotes, so it reads back as it was given.
std::string SetProfileValue(std::string_view Text, std::string_view Section, std::string_view Key,
                            std::string_view Value);

// Whether a name or value can be written without changing the meaning of
// other lines: no line breaks or NUL anywhere, no "]" in a section name, no
// "=" in a key, and a key that is not empty and does not begin like a
// section or a comment.
bool IsStorableProfileSection(std::string_view Section);
bool IsStorableProfileKey(std::string_view Key);
bool IsStorableProfileValue(std::string_view Value);
