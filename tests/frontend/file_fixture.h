// SPDX-License-Identifier: MIT
// A fresh folder for each test, with one file in it to read and write.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace frontend::testing {

// Test fixture that names a folder after the running suite and test, so that different tests do
// not share files, and removes it afterwards.
class FileFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    folder = std::filesystem::path(::testing::TempDir()) /
             ("brantel-" + std::string(test->test_suite_name()) + "-" + test->name());
    // Clears what a run that ended before TearDown left behind.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    // Only the name is set; the file does not exist until a test writes it.
    path = (folder / "file").string();
  }
  void TearDown() override { std::filesystem::remove_all(folder); }

  static std::string contents(const std::string& of) {
    std::ifstream file(of, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
  }
  std::string contents() const { return contents(path); }
  // The temporary stream closes at the end of the statement, so the text can be read back at once.
  void write(const std::string& text) const { std::ofstream(path, std::ios::binary) << text; }

  std::filesystem::path folder;
  std::string path;
};

}  // namespace frontend::testing
