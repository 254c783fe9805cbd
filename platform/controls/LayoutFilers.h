#pragma once
// The filers the layout reader and writer hand to DefineProperties: the
// reader's delivers one stored binary value to the property of that name, the
// writer's collects every binary property that has data.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/classes/Object.h"

class TLayoutReadFiler : public TFiler {
 public:
  TLayoutReadFiler(std::string Name, const std::vector<uint8_t>& Bytes) : FName(std::move(Name)), FBytes(Bytes) {}
  void DefineBinaryProperty(const std::string& Name, const std::function<void(TStream&)>& ReadData,
                            const std::function<void(TStream&)>& WriteData, bool HasData) override;
  bool Found() const { return FFound; }

 private:
  std::string FName;
  const std::vector<uint8_t>& FBytes;
  bool FFound = false;
};

class TLayoutWriteFiler : public TFiler {
 public:
  void DefineBinaryProperty(const std::string& Name, const std::function<void(TStream&)>& ReadData,
                            const std::function<void(TStream&)>& WriteData, bool HasData) override;
  const std::vector<std::pair<std::string, std::vector<uint8_t>>>& Values() const { return FValues; }

 private:
  std::vector<std::pair<std::string, std::vector<uint8_t>>> FValues;
};
