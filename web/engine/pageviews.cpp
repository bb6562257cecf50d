// SPDX-License-Identifier: MIT
#include "web/engine/pageviews.h"

#include <limits>

#include "frontend/builtins.h"
#include "frontend/variablesfilter.h"
#include "script/runtime/natives.h"
#include "script/scanner/encoding.h"

namespace web {
namespace {

// Turns the session's variables into rows of UTF-8 text, and an expression into sampled numbers.
// The engine works on Latin-1, so typed text is converted on its way in, and names, values and
// messages on their way out. Both row builders go through rowOf, where a name counts as built-in
// only if the caller says it is global, so a member sharing a built-in's name is not marked.
Row rowOf(const frontend::Session& session, std::string_view name, const script::Value& value, bool global) {
  Row row;
  row.name = script::latin1ToUtf8(name);
  row.kind = std::string(frontend::kindName(value));
  row.text = script::latin1ToUtf8(script::printText(value));
  row.hasMembers = !value.members.empty();
  row.builtIn = global && session.isBuiltIn(name);
  return row;
}

}  // namespace

std::vector<Row> rowsOf(frontend::Session& session, std::string_view chain) {
  std::vector<Row> rows;
  script::Interpreter& interpreter = session.interpreter();
  if (chain.empty()) {
    // In the byte order of the names, which their UTF-8 keeps.
    interpreter.globalScope().forEachBinding([&](std::string_view name, const script::Value& value) {
      rows.push_back(rowOf(session, name, value, true));
    });
  } else if (const script::Value* value = interpreter.find(script::utf8ToLatin1(chain))) {
    // A chain that names nothing gives no rows, just like a value without members.
    for (const auto& [name, member] : value->members) rows.push_back(rowOf(session, name, member, false));
  }
  return rows;
}

std::vector<Row> filteredRowsOf(frontend::Session& session, std::string_view filter) {
  const frontend::NameFilter names(filter);
  std::vector<Row> rows;
  for (const frontend::FoundMember& found : frontend::foundBindings(session.interpreter().globalScope(), names)) {
    Row row = rowOf(session, found.name, *found.value, found.depth == 0);
    row.depth = found.depth;
    row.leads = !found.matches;
    rows.push_back(std::move(row));
  }
  return rows;
}

std::vector<double> sampleOf(frontend::Session& session, std::string_view expression, std::string_view variable,
                             std::span<const double> xs, std::string& firstError) {
  const std::vector<script::Outcome> outcomes =
      session.interpreter().sample(script::toSource(expression), script::toSource(variable), xs);
  // Starting from NaN keeps each y at its outcome's index, even where nothing is written below.
  std::vector<double> ys(outcomes.size(), std::numeric_limits<double>::quiet_NaN());
  firstError.clear();
  for (std::size_t i = 0; i < outcomes.size(); ++i) {
    if (!outcomes[i].failed && outcomes[i].number) {
      ys[i] = *outcomes[i].number;
    } else if (outcomes[i].failed && firstError.empty()) {
      // Success without a number leaves NaN but no text. Outcomes 4, failure "a", failure "b" give
      // 4, NaN, NaN and firstError "a".
      firstError = script::latin1ToUtf8(outcomes[i].text);
    }
  }
  return ys;
}

}  // namespace web
