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

// Copies the value of Key in Section (or Default when the file, section or
// key is missing) into ReturnedString, at most Size - 1 characters followed
// by a NUL, and returns the number of characters copied. Nothing is written
// when Size is 0 or less.
int GetPrivateProfileString(std::string_view Section, std::string_view Key, std::string_view Default,
                            char* ReturnedString, int Size, std::string_view FileName);

// Stores Value as Key of Section, creating the directory and the file when
// missing. The file is replaced atomically (temporary file in the same
// directory, flushed to disk, then renamed), so a failure at any point leaves
// the old file as it was. False when the value could not be stored: the
// directory or file cannot be made, the disk is full, or a name or value
// holds a line break or another character that would corrupt the file.
bool WritePrivateProfileString(std::string_view Section, std::string_view Key, std::string_view Value,
                               std::string_view FileName);
