#pragma once
// The extension test both forms apply to a typed or stored file name.
#include <string>

// The part of FileName from the last "." that lies after the last directory
// separator ("\", ":" and, on this system, "/"), upper-cased (ASCII a to z
// only) and cut to its first four characters; empty when there is none.
std::string FileExtensionKey(const std::string& FileName);

// The key every GIF file name gives: a name whose extension starts with these
// four characters ("x.gifs") reads as a GIF file too.
inline const std::string GifExtensionKey = ".GIF";

// The saver's test of a stored name before it loads it: more than 5
// characters (room for a name and the extension) and the GIF key.
bool IsLoadableGifName(const std::string& FileName);
