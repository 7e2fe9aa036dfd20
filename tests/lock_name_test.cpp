// The lock's name, the same on both systems: FNV-1a over the key's units (values from the published algorithm,
// worked out independently in Python).
#include "runner/lock_name.h"

#include <gtest/gtest.h>

namespace quillmora {
namespace {

TEST(LockName, HashesEveryUnitOfTheKey) {
  EXPECT_EQ(LockHash(std::string_view("")), "cbf29ce484222325");
  EXPECT_EQ(LockHash(std::string_view("a")), "af63dc4c8601ec8c");
  EXPECT_EQ(LockHash(std::string_view("/home/anna/Bilder")), "fcc573405af82c33");
  // Windows hashes the lower-cased path's UTF-16 units, each one step.
  EXPECT_EQ(LockHash(std::u16string_view(u"c:\\users\\anna")), "ba08e335d669e6d6");
  EXPECT_EQ(LockFileName("af63dc4c8601ec8c"), "runner-af63dc4c8601ec8c.lock");
}

}  // namespace
}  // namespace quillmora
