#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "shell/message_catalogue.h"

namespace {

// The catalogue search stops at the first archive signature and takes the
// first marker: either one standing whole in the module's own program would
// hide every catalogue put behind it.
TEST(MessageCatalogue, ModuleImageHoldsNeitherMarkerNorSignature) {
  std::ifstream in(JAXSFX_PATH, std::ios::binary);
  ASSERT_TRUE(in) << JAXSFX_PATH;
  const std::string image((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_GT(image.size(), 10000u);
  EXPECT_EQ(image.find(std::string("**") + "*messages**"), std::string::npos);
  EXPECT_EQ(image.find(std::string("Jax!") + "\x1a\x07"), std::string::npos);
  MessageCatalogue catalogue;
  EXPECT_FALSE(load_catalogue(catalogue, JAXSFX_PATH));
  EXPECT_EQ(catalogue.text, nullptr);
}

}  // namespace
