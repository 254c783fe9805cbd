// The platform a test program runs on, chosen here as a program chooses it
// at its entry point: the headless window system (a 1024 x 768 screen) for
// whatever asks for one without installing its own, and FreeType text.
#include <gtest/gtest.h>

#include "platform/freetype/FreeTypeGlyphs.h"
#include "platform/user/WindowSystem.h"
#include "platform/user/headless/HeadlessBackend.h"

namespace {

class TTestPlatform : public ::testing::Environment {
 public:
  void SetUp() override {
    SetWindowSystemFactory([] { return std::make_unique<platform::headless::THeadlessBackend>(1024, 768); });
    if (std::shared_ptr<TGlyphSource> Glyphs = platform::freetype::CreateFreeTypeGlyphSource()) SetGlyphSource(Glyphs);
  }
};

[[maybe_unused]] ::testing::Environment* const Platform = ::testing::AddGlobalTestEnvironment(new TTestPlatform);

}  // namespace
