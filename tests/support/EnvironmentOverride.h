#pragma once
// Sets (or, with a null value, removes) an environment variable for the
// life of the object and restores the previous state afterwards.
#include <cstdlib>
#include <optional>
#include <string>

namespace test {

class TEnvironmentOverride {
 public:
  TEnvironmentOverride(std::string Name, const char* Value) : FName(std::move(Name)) {
    if (const char* old = std::getenv(FName.c_str())) FOld = old;
    if (Value != nullptr) ::setenv(FName.c_str(), Value, 1);
    else ::unsetenv(FName.c_str());
  }
  TEnvironmentOverride(std::string Name, const std::string& Value) : TEnvironmentOverride(std::move(Name), Value.c_str()) {}
  ~TEnvironmentOverride() {
    if (FOld) ::setenv(FName.c_str(), FOld->c_str(), 1);
    else ::unsetenv(FName.c_str());
  }
  TEnvironmentOverride(const TEnvironmentOverride&) = delete;
  TEnvironmentOverride& operator=(const TEnvironmentOverride&) = delete;

 private:
  std::string FName;
  std::optional<std::string> FOld;
};

}  // namespace test
