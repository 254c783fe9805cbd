/*
 * Translates between colour values and their names by scanning one table in both directions. Each
 * value and each name occurs once in it, so a listed colour survives a round trip. For example,
 * clBtnFace is system index 15 and is stored as -16, which keeps system colours negative and apart
 * from plain ones.
 */
#include "platform/controls/ColorIdents.h"

#include <strings.h>

#include <iterator>
#include <utility>

namespace {

// Plain colours are 0x00BBGGRR; system colour index I is -(I + 1).
const std::pair<const char*, int32_t> ColorNames[] = {
    {"clBlack", 0x000000},     {"clMaroon", 0x000080},   {"clGreen", 0x008000},
    {"clOlive", 0x008080},     {"clNavy", 0x800000},     {"clPurple", 0x800080},
    {"clTeal", 0x808000},      {"clGray", 0x808080},     {"clSilver", 0xC0C0C0},
    {"clRed", 0x0000FF},       {"clLime", 0x00FF00},     {"clYellow", 0x00FFFF},
    {"clBlue", 0xFF0000},      {"clFuchsia", 0xFF00FF},  {"clAqua", 0xFFFF00},
    {"clWhite", 0xFFFFFF},     {"clNone", 0x1FFFFFFF},
    {"clScrollBar", -1},       {"clBackground", -2},     {"clActiveCaption", -3},
    {"clInactiveCaption", -4}, {"clMenu", -5},           {"clWindow", -6},
    {"clWindowFrame", -7},     {"clMenuText", -8},       {"clWindowText", -9},
    {"clCaptionText", -10},    {"clActiveBorder", -11},  {"clInactiveBorder", -12},
    {"clAppWorkSpace", -13},   {"clHighlight", -14},     {"clHighlightText", -15},
    {"clBtnFace", -16},        {"clBtnShadow", -17},     {"clGrayText", -18},
    {"clBtnText", -19},        {"clInactiveCaptionText", -20}, {"clBtnHighlight", -21},
};

}  // namespace

// The match is exact, so a plain colour never yields a system name, even if both look alike on
// screen.
std::string ColorToIdent(int32_t Color) {
  for (const auto& [name, value] : ColorNames)
    if (value == Color) return name;
  return {};
}

// Case is ignored, so "clbtnface" is found as well. On failure Color is left as the caller set it.
bool IdentToColor(const std::string& Ident, int32_t& Color) {
  for (const auto& [name, value] : ColorNames) {
    if (strcasecmp(name, Ident.c_str()) == 0) {
      Color = value;
      return true;
    }
  }
  return false;
}
