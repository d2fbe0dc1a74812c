/*
 * Opens shared libraries at run time and binds functions from them by name, checking both the
 * bound pointer and the error text that is left after a failure.
 */
#include "engine/platform/SharedLibrary.h"

#include <cstring>

#include <gtest/gtest.h>

namespace {

using engine::platform::SharedLibrary;

TEST(SharedLibraryTest, BindsFunctionsOfAnOpenedLibrary) {
  SharedLibrary library("libc.so.6");
  ASSERT_TRUE(library.loaded()) << library.error();
  decltype(&std::strlen) length = nullptr;
  ASSERT_TRUE(library.Bind(length, "strlen"));
  EXPECT_EQ(length("tovrik"), 6u);
  EXPECT_EQ(library.error(), "");
}

// A missing library or function is an error to report, never a crash: every Bind leaves a null function.
TEST(SharedLibraryTest, MissingLibraryOrFunctionLeavesNullAndSaysWhich) {
  SharedLibrary absent("libtovrik-no-such-library.so.0");
  EXPECT_FALSE(absent.loaded());
  EXPECT_NE(absent.error().find("libtovrik-no-such-library.so.0"), std::string::npos) << absent.error();
  // Starts out non-null, so the null check below proves that a failed Bind overwrites the pointer.
  decltype(&std::strlen) length = &std::strlen;
  EXPECT_FALSE(absent.Bind(length, "strlen"));
  EXPECT_EQ(length, nullptr);

  SharedLibrary libc("libc.so.6");
  void (*missing)() = nullptr;
  EXPECT_FALSE(libc.Bind(missing, "tovrik_no_such_function"));
  // A later successful Bind does not wipe the error: the text still names the function that was
  // not found.
  EXPECT_TRUE(libc.Bind(length, "strlen"));
  EXPECT_NE(libc.error().find("tovrik_no_such_function"), std::string::npos) << libc.error();
}

}  // namespace
