// SPDX-License-Identifier: MIT
// The recorded sessions of tests/cli/corpus (scripts/make-corpus): blocks
// "<name> <length>\n<bytes>\n", five to a session.
#pragma once

#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace testing::corpus {

struct Recorded {
  std::string input;
  std::string out;
  std::string err;
  std::string merged;
  int status = -1;
};

inline std::vector<Recorded> read(const std::string& path) {
  // Binary mode keeps the bytes as recorded, so that the lengths fit.
  std::ifstream file(path, std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  std::vector<Recorded> sessions;
  std::size_t at = 0;
  // Reads the block at `at` and steps past it. For "input 3\nx=1\n" at 0 the space is at 5 and the
  // newline at 7, so the data is bytes 8 to 10 and `at` becomes 12.
  const auto next = [&](std::string_view expected) {
    const std::size_t space = text.find(' ', at);
    const std::size_t feed = text.find('\n', at);
    // A space found beyond the line's end fails too, as the name compared would then contain the
    // newline.
    if (space == std::string::npos || feed == std::string::npos || text.compare(at, space - at, expected) != 0) {
      throw std::runtime_error("corpus is malformed near byte " + std::to_string(at));
    }
    const std::size_t length = std::stoul(text.substr(space + 1, feed - space - 1));
    std::string data = text.substr(feed + 1, length);
    at = feed + 1 + length + 1;
    return data;
  };
  while (at < text.size()) {
    Recorded session;
    // Each call moves `at`, so these must follow the order of the blocks in the file.
    session.input = next("input");
    session.out = next("out");
    session.err = next("err");
    session.merged = next("merged");
    session.status = std::stoi(next("status"));
    sessions.push_back(std::move(session));
  }
  return sessions;
}

}  // namespace testing::corpus
