#pragma once
// Text arrives as UTF-8; a byte that starts no valid sequence stands for the
// Latin-1 character of its value, so old single-byte captions still show.
#include <cstddef>
#include <string>

std::u32string DecodeText(const char* Text, size_t Length);
