#pragma once
// Turns a stored layout's text into its tree. Malformed text raises EReadError
// naming the line; nothing is created while parsing.
#include <string>

#include "platform/controls/LayoutNode.h"

// Nesting beyond this is refused: a layout is a few levels deep, and the
// limit keeps a hostile text from exhausting the stack.
constexpr int MaxLayoutDepth = 32;

TLayoutNode ParseLayout(const std::string& Text);
