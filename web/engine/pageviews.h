// SPDX-License-Identifier: MIT
// What the page's panels show of the shared session, worked out for the
// page: the Variables panel's rows and a curve's samples. Texts are UTF-8.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "frontend/session.h"

namespace web {

// One row of the Variables panel: a global binding or a member. Rows
// the filter found come in depth-first order, each with its depth (0 for
// a global binding); one that `leads` does not match itself but leads to
// the matches after it.
struct Row {
  std::string name;
  std::string kind;
  std::string text;
  bool hasMembers = false;
  bool builtIn = false;
  std::size_t depth = 0;
  bool leads = false;
};

// The global bindings (chain empty) or the members of what `chain` names.
std::vector<Row> rowsOf(frontend::Session& session, std::string_view chain);
// What the Variables panel's filter finds: the global bindings that
// match, and those that lead to members that match, with them.
std::vector<Row> filteredRowsOf(frontend::Session& session, std::string_view filter);

// The curve `expression` at each of `xs`, with `variable` bound to it:
// NaN where it has no number; `firstError` is the first failure's text.
std::vector<double> sampleOf(frontend::Session& session, std::string_view expression, std::string_view variable,
                             std::span<const double> xs, std::string& firstError);

}  // namespace web
