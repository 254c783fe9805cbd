#include "shell/SaverMode.h"

bool IsSaverParameter(const std::string& FirstParameter) {
  std::string upper = FirstParameter;
  for (char& c : upper)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return upper == "/S";
}
