#pragma once
// The picture-format registry: which graphic class loads files of an
// extension. "bmp" (TBitmap) and "ico" (TIcon) are there from the first
// look-up; other units add theirs (the GIF unit adds "gif").
#include <string>
#include <vector>

#include "platform/classes/Graphic.h"

struct TFileFormat {
  std::string Extension;    // lower case, without the dot
  std::string Description;  // "CompuServe GIF Image"
  TGraphicFactory Factory;
};

// Extension with or without its dot, in any case; a second registration of
// an extension replaces the first.
void RegisterFileFormat(const std::string& Extension, const std::string& Description,
                        TGraphicFactory Factory);
// Null when the extension is not registered.
const TFileFormat* FindFileFormat(const std::string& Extension);
// Every registered format, in registration order.
std::vector<TFileFormat> FileFormats();
// An open-dialog filter: "Description (*.ext)|*.ext" for each format, joined by "|".
std::string GraphicFilter();

// Registers "bmp", "ico" and the standard bitmap clipboard format once;
// every look-up calls it, so static-library linking cannot lose it.
void RegisterStandardFormats();
