#pragma once
// The two forms' stored layouts, compiled into the program by the build
// (resources/*.layout with the built-in animation embedded as "Image.Data").
#include <string>

const std::string& ScrnFrmLayout();
const std::string& CfgFrmLayout();
