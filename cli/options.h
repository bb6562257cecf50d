// SPDX-License-Identifier: MIT
// The command line: the options, and the expressions and script files to
// run, in the order given.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace cli {

struct Streams;

// One thing to run, in command-line order: an expression, or a script file
// (already opened, so that a missing file stops everything before anything
// runs).
struct Source {
  bool isFile = false;
  std::string text;  // the expression, or the file's name
  int fd = -1;
};

struct Options {
  std::vector<Source> sources;
  bool interactiveAfter = false;
  bool quiet = false;
};

// Reads the command line into `options`. Help, the version and a usage
// error are answered here, and then the exit status is returned.
std::optional<int> parseOptions(int argc, char** argv, Options& options, Streams& streams);

}  // namespace cli
