// SPDX-License-Identifier: MIT
#include "gui/inspector.h"

#include <QStringList>

#include "script/interpreter/interpreter.h"
#include "script/runtime/natives.h"

namespace {

// Serves the interpreter's values to a Qt view through a tree of nodes that mirrors them.
// refresh() makes one node per global binding; a view then asks hasChildren() and canFetchMore(),
// and fetchMore() has fill() add the next level under a single node. Model indexes carry a Node
// pointer, which nodeOf() turns back into the node. Nodes borrow the values rather than copy them,
// so they must be rebuilt or cleared once an evaluation may have changed the session.
QString kindName(const script::Value& value) {
  switch (value.kind) {
    case script::ValueKind::Undefined: return QStringLiteral("Undefined");
    case script::ValueKind::Number: return QStringLiteral("Number");
    case script::ValueKind::Function: return QStringLiteral("Function");
    case script::ValueKind::Object: return QStringLiteral("Object");
  }
  return QString();
}

// A string_view need not end in a null byte, so its length goes along.
QString fromLatin1(std::string_view text) { return QString::fromLatin1(text.data(), qsizetype(text.size())); }

}  // namespace

VariablesModel::VariablesModel(script::Interpreter& interpreter, QObject* parent)
    : QAbstractItemModel(parent), interpreter_(interpreter), root_(std::make_unique<Node>()) {
  refresh();
}

VariablesModel::~VariablesModel() = default;

// The old nodes are freed between the two reset calls, which make views drop the indexes that
// still point at them.
void VariablesModel::refresh() {
  beginResetModel();
  root_ = std::make_unique<Node>();
  fill(*root_);
  endResetModel();
}

// Leaves no pointer into the session's values; the tree stays empty until refresh(), as
// fetchMore() ignores the root.
void VariablesModel::clear() {
  beginResetModel();
  root_ = std::make_unique<Node>();
  root_->fetched = true;
  endResetModel();
}

// Makes the children of a node: the global bindings for the root, the
// members of its value otherwise.
void VariablesModel::fill(Node& node) {
  node.fetched = true;
  const auto add = [&node](std::string_view name, const script::Value& value) {
    auto child = std::make_unique<Node>();
    child->parent = &node;
    // Taken before the push, so the first child gets row 0 and the second row 1; parent() relies
    // on this being the place in the vector.
    child->row = int(node.children.size());
    child->name = fromLatin1(name);
    // Keeps the address, so `value` must be the stored object itself, not a temporary.
    child->value = &value;
    node.children.push_back(std::move(child));
  };
  // The root alone has no value.
  if (node.value == nullptr) {
    node.children.reserve(interpreter_.globalScope().size());
    interpreter_.globalScope().forEachBinding(add);
  } else {
    node.children.reserve(node.value->members.size());
    for (const auto& [name, member] : node.value->members) add(std::string_view(name), member);
  }
}

VariablesModel::Node* VariablesModel::nodeOf(const QModelIndex& index) const {
  return index.isValid() ? static_cast<Node*>(index.internalPointer()) : root_.get();
}

QString VariablesModel::chain(const QModelIndex& index) const {
  QStringList names;
  // Stops at the root, which has no parent and no name; an invalid index starts there and gives an
  // empty string.
  for (const Node* node = nodeOf(index); node != nullptr && node->parent != nullptr; node = node->parent) {
    names.prepend(node->name);
  }
  return names.join(QLatin1Char('.'));
}

QModelIndex VariablesModel::index(int row, int column, const QModelIndex& parent) const {
  const Node* node = nodeOf(parent);
  if (row < 0 || column < 0 || column >= ColumnCount || std::size_t(row) >= node->children.size()) return {};
  return createIndex(row, column, node->children[std::size_t(row)].get());
}

QModelIndex VariablesModel::parent(const QModelIndex& child) const {
  const Node* node = nodeOf(child);
  // Top-level rows hang from the root, which the view knows only as the invalid index.
  if (!child.isValid() || node->parent == root_.get()) return {};
  // Column 0, because rowCount() gives children to the first column only.
  return createIndex(node->parent->row, 0, node->parent);
}

int VariablesModel::rowCount(const QModelIndex& parent) const {
  if (parent.isValid() && parent.column() != 0) return 0;
  return int(nodeOf(parent)->children.size());
}

int VariablesModel::columnCount(const QModelIndex&) const { return ColumnCount; }

bool VariablesModel::hasChildren(const QModelIndex& parent) const {
  const Node* node = nodeOf(parent);
  // Answered before the last line reads node->value, which is null for the root.
  if (!parent.isValid()) return !node->children.empty();
  if (parent.column() != 0) return false;
  // Before the fetch the value itself is asked, so a row can show that it opens without any nodes
  // being made.
  return node->fetched ? !node->children.empty() : !node->value->members.empty();
}

bool VariablesModel::canFetchMore(const QModelIndex& parent) const {
  const Node* node = nodeOf(parent);
  return parent.isValid() && !node->fetched && !node->value->members.empty();
}

void VariablesModel::fetchMore(const QModelIndex& parent) {
  Node* node = nodeOf(parent);
  if (!parent.isValid() || node->fetched) return;
  const auto count = int(node->value->members.size());
  // The rows are announced before they exist, so the count must equal what fill() adds: three
  // members announce rows 0 to 2. canFetchMore() has ruled out an empty value, which would give
  // the range 0 to -1.
  beginInsertRows(parent, 0, count - 1);
  fill(*node);
  endInsertRows();
}

QVariant VariablesModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::ToolTipRole)) return {};
  const Node* node = nodeOf(index);
  switch (index.column()) {
    case NameColumn: return role == Qt::ToolTipRole ? chain(index) : node->name;
    case KindColumn: return kindName(*node->value);
    case TextColumn: {
      // Printed anew on each request, so nothing is cached in the node.
      const std::string text = script::printText(*node->value);
      return fromLatin1(text);
    }
    default: return {};
  }
}

QVariant VariablesModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
  switch (section) {
    case NameColumn: return tr("Name");
    case KindColumn: return tr("Kind");
    case TextColumn: return tr("Value");
    default: return {};
  }
}
