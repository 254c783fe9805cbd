#pragma once
// Colour names as stored layouts write them: clSilver, clBtnFace...
#include <cstdint>
#include <string>

// Empty when the colour has no name.
std::string ColorToIdent(int32_t Color);
// False when Ident names no colour.
bool IdentToColor(const std::string& Ident, int32_t& Color);
