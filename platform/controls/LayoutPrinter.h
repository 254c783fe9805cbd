#pragma once
// Writes a layout tree as text that ParseLayout reads back to the same tree.
#include <string>

#include "platform/controls/LayoutNode.h"

std::string PrintLayout(const TLayoutNode& Root);
// One value as it stands after "Name = " (multi-line values indented by Indent).
std::string PrintLayoutValue(const TLayoutValue& Value, const std::string& Indent);
