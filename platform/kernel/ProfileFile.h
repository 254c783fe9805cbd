#pragma once
// Private profile files: the settings files of the old platform, kept as real
// text files. A file name without a directory lives in the "Windows
// directory", which here is the XDG config home.
#include <string>
#include <string_view>

// $XDG_CONFIG_HOME when it is an absolute path, else $HOME/.config.
std::string WindowsDirectory();

// Where FileName lives: an absolute name as is, a relative one inside
// WindowsDirectory().
std::string ProfileFilePath(std::string_view FileName);

// A settings file holds a few lines; anything larger is not one.
constexpr long long LargestProfileFile = 1 << 20;

enum TProfileFileState { pfRead, pfMissing, pfNotAFile, pfTooLarge, pfUnreadable };

// Reads the whole profile file into Text. The open never waits: a FIFO, a
// device or a directory in the file's place is refused as pfNotAFile, a file
// of more than LargestProfileFile bytes as pfTooLarge, unread. Text is empty
// unless the file was read.
TProfileFileState ReadProfileFile(std::string_view FileName, std::string& Text);

// Copies the value of Key in Section (or Default when the file, section or
// key is missing, or the file is refused by ReadProfileFile) into
// ReturnedString, at most Size - 1 bytes followed by a NUL, and returns the
// number of bytes copied. A value cut short is cut before a UTF-8 sequence
// that would not fit whole. Nothing is written when Size is 0 or less. State,
// when given, receives what reading the file found.
int GetPrivateProfileString(std::string_view Section, std::string_view Key, std::string_view Default,
                            char* ReturnedString, int Size, std::string_view FileName,
                            TProfileFileState* State = nullptr);

// Stores Value as Key of Section, creating the directory and the file when
// missing. The file is replaced atomically (temporary file in the same
// directory, flushed to disk, then renamed), so a failure at any point leaves
// the old file as it was. False when the value could not be stored: the
// directory or file cannot be made, the disk is full, or a name or value
// holds a line break or another character that would corrupt the file, or
// the file in place is one that ReadProfileFile refuses.
bool WritePrivateProfileString(std::string_view Section, std::string_view Key, std::string_view Value,
                               std::string_view FileName);
