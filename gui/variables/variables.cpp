// SPDX-License-Identifier: MIT
#include "gui/variables/variables.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QStringList>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>
#include <algorithm>

#include "frontend/builtins.h"
#include "gui/enginetext.h"
#include "script/interpreter/interpreter.h"
#include "script/runtime/natives.h"

// Shows the interpreter's global values as a tree with a filter box above it. Nodes hold names,
// not values: whenever a kind, a text or a member list is needed, the value is looked up again by
// its chain of keys. refresh() rebuilds the top level, and members are added once the view fetches
// them. While filtering, the search places the members it finds at once, and the panel then opens
// the nodes that lead to them.
VariablesModel::VariablesModel(script::Interpreter& interpreter, std::vector<std::string> builtIns, QObject* parent)
    : QAbstractItemModel(parent),
      interpreter_(interpreter),
      builtIns_(std::move(builtIns)),
      root_(std::make_unique<Node>()) {
  // Sorted before the first refresh(), because fillGlobals() looks names up here with a binary
  // search.
  std::sort(builtIns_.begin(), builtIns_.end());
  refresh();
}

VariablesModel::~VariablesModel() = default;

// Indexes carry raw Node pointers, so the old tree may be freed only inside a model reset, when
// views drop the indexes they hold. group_ dangles until fillGlobals() sets it again.
void VariablesModel::refresh() {
  beginResetModel();
  root_ = std::make_unique<Node>();
  fillGlobals();
  endResetModel();
}

void VariablesModel::clear() {
  beginResetModel();
  root_ = std::make_unique<Node>();
  // Counts as fetched, so the view gets its answer from the empty child list and the interpreter
  // is not asked.
  root_->fetched = true;
  // It pointed into the tree just freed, and builtInGroup() would make an index of it.
  group_ = nullptr;
  endResetModel();
}

void VariablesModel::setFilter(const QString& filter) {
  const QByteArray utf8 = filter.toUtf8();
  filter_ = frontend::NameFilter(std::string_view(utf8.constData(), std::size_t(utf8.size())));
  refresh();
}

void VariablesModel::add(Node& node, std::string_view key) {
  auto child = std::make_unique<Node>();
  child->parent = &node;
  // The position is fixed here, since parent() builds indexes from it; children are only ever
  // appended, so it stays right.
  child->row = int(node.children.size());
  child->name = fromEngine(key);
  child->key = key;
  child->isValue = true;
  node.children.push_back(std::move(child));
}

const script::Value* VariablesModel::valueOf(const Node& node) const {
  if (!node.isValue) return nullptr;
  std::vector<std::string_view> names;
  // Stops at the first node that is no value, the root or the built-in group, so the group's title
  // never enters the lookup. Member x of pos is collected as x, pos and then reversed to pos, x.
  for (const Node* at = &node; at != nullptr && at->isValue; at = at->parent) names.push_back(at->key);
  std::reverse(names.begin(), names.end());
  return interpreter_.find(names);
}

// The user's names at the top level, then the group of built-in names
// (pi, sin, ...), each in byte order. While filtering, the names and
// members found, each that only leads to matches shown open with those.
void VariablesModel::fillGlobals() {
  root_->fetched = true;
  auto group = std::make_unique<Node>();
  group->parent = root_.get();
  group->name = tr("Built-in");
  group->fetched = true;
  // The node that holds the next one found, at each depth.
  std::vector<Node*> holders;
  for (const frontend::FoundMember& found : frontend::foundBindings(interpreter_.globalScope(), filter_)) {
    if (found.depth == 0) {
      const bool builtIn = std::binary_search(builtIns_.begin(), builtIns_.end(), found.name);
      holders = {builtIn ? group.get() : root_.get()};
    }
    // Cuts the path back to the holder for this depth. After a (0), b (1) and c (2) it is root, a,
    // b, c; a following d (1) cuts it to root, a, so d goes under a. A depth may therefore rise by
    // only one from one find to the next.
    holders.resize(found.depth + 1);
    Node& holder = *holders.back();
    add(holder, found.name);
    Node* added = holder.children.back().get();
    if (!found.matches) {
      // It is here only for what it holds: counted as fetched, it shows just the members found,
      // and fetchMore() does not add the others.
      added->fetched = true;
      added->holdsMatches = true;
    }
    holders.push_back(added);
  }
  group_ = nullptr;
  // An empty group is not shown; it is freed on return and group_ stays null.
  if (!group->children.empty()) {
    group->row = int(root_->children.size());
    group_ = group.get();
    root_->children.push_back(std::move(group));
  }
}

QModelIndexList VariablesModel::holdingMatches() const {
  QModelIndexList found;
  std::vector<const Node*> pending{root_.get()};
  while (!pending.empty()) {
    const Node* node = pending.back();
    pending.pop_back();
    for (const auto& child : node->children) {
      if (!child->holdsMatches) continue;
      // A holder is listed before the holders inside it, so the panel opens them from the outside
      // in.
      found.append(createIndex(child->row, 0, child.get()));
      pending.push_back(child.get());
    }
  }
  return found;
}

void VariablesModel::fillMembers(Node& node) {
  // Set even when the value is not found, so that the node is not asked for members again.
  node.fetched = true;
  const script::Value* value = valueOf(node);
  if (value == nullptr) return;
  node.children.reserve(value->members.size());
  for (const auto& [name, member] : value->members) add(node, name);
}

VariablesModel::Node* VariablesModel::nodeOf(const QModelIndex& index) const {
  // An invalid index stands for the root, as Qt's models have it.
  return index.isValid() ? static_cast<Node*>(index.internalPointer()) : root_.get();
}

QModelIndex VariablesModel::builtInGroup() const {
  return group_ != nullptr ? createIndex(group_->row, 0, group_) : QModelIndex();
}

QString VariablesModel::chain(const QModelIndex& index) const {
  QStringList names;
  // Gives pos.x for member x of pos, and an empty string for the built-in group or an invalid
  // index, which insert() relies on.
  for (const Node* node = nodeOf(index); node != nullptr && node->isValue; node = node->parent) {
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
  // The root has no index of its own, so its children report an invalid parent. Validity is tested
  // first because an invalid child maps to the root itself.
  if (!child.isValid() || node->parent == root_.get()) return {};
  return createIndex(node->parent->row, 0, node->parent);
}

int VariablesModel::rowCount(const QModelIndex& parent) const {
  // Only the first column has children, which is why parent() answers with column 0.
  if (parent.isValid() && parent.column() != 0) return 0;
  return int(nodeOf(parent)->children.size());
}

int VariablesModel::columnCount(const QModelIndex&) const { return ColumnCount; }

bool VariablesModel::hasChildren(const QModelIndex& parent) const {
  const Node* node = nodeOf(parent);
  if (parent.isValid() && parent.column() != 0) return false;
  if (node->fetched) return !node->children.empty();
  // Not fetched yet: the value itself tells whether the node can be opened, without making nodes
  // for its members.
  const script::Value* value = valueOf(*node);
  return value != nullptr && !value->members.empty();
}

bool VariablesModel::canFetchMore(const QModelIndex& parent) const {
  const Node* node = nodeOf(parent);
  if (node->fetched) return false;
  const script::Value* value = valueOf(*node);
  return value != nullptr && !value->members.empty();
}

void VariablesModel::fetchMore(const QModelIndex& parent) {
  Node* node = nodeOf(parent);
  if (node->fetched) return;
  const script::Value* value = valueOf(*node);
  const int count = value == nullptr ? 0 : int(value->members.size());
  // Without members there is no row range to announce, as it would run from 0 to -1.
  if (count == 0) {
    node->fetched = true;
    return;
  }
  // Rows must be announced before they are added. fillMembers() looks the value up again, so the
  // interpreter must not run in between, or the count could differ.
  beginInsertRows(parent, 0, count - 1);
  fillMembers(*node);
  endInsertRows();
}

QVariant VariablesModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::ToolTipRole)) return {};
  const Node* node = nodeOf(index);
  if (!node->isValue) return index.column() == NameColumn && role == Qt::DisplayRole ? node->name : QVariant();
  if (index.column() == NameColumn) return role == Qt::ToolTipRole ? chain(index) : node->name;
  const script::Value* value = valueOf(*node);
  // The name may have gone since the tree was built; its cells stay empty until the next
  // refresh().
  if (value == nullptr) return {};
  switch (index.column()) {
    case KindColumn: return fromEngine(frontend::kindName(*value));
    case TextColumn: {
      const std::string text = script::printText(*value);
      return fromEngine(text);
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

VariablesPanel::VariablesPanel(script::Interpreter& interpreter, std::vector<std::string> builtIns, QWidget* parent)
    : QWidget(parent), model_(new VariablesModel(interpreter, std::move(builtIns), this)) {
  filter_ = new QLineEdit;
  filter_->setObjectName(QStringLiteral("variablesFilter"));
  filter_->setPlaceholderText(tr("Filter"));
  filter_->setClearButtonEnabled(true);
  filter_->setAccessibleName(tr("Filter variables"));
  // The button exists only once it has been enabled above.
  if (auto* clear = filter_->findChild<QToolButton*>()) clear->setAccessibleName(tr("Clear filter"));
  view_ = new QTreeView;
  view_->setObjectName(QStringLiteral("variables"));
  view_->setAccessibleName(tr("Variables"));
  view_->setAccessibleDescription(tr("Every variable with its kind and value; objects open into their members"));
  view_->setModel(model_);
  view_->setUniformRowHeights(true);
  view_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // Tab goes from the filter to the tree; Enter there inserts the name as
  // a double click does.
  view_->header()->setStretchLastSection(true);
  // The header has these sections only once the model is set.
  view_->header()->setSectionResizeMode(VariablesModel::NameColumn, QHeaderView::ResizeToContents);
  view_->header()->setSectionResizeMode(VariablesModel::KindColumn, QHeaderView::ResizeToContents);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(filter_);
  layout->addWidget(view_);

  connect(filter_, &QLineEdit::textChanged, this, [this](const QString& text) {
    model_->setFilter(text);
    // Setting the filter resets the model, which folds the tree, so the matches are opened
    // afterwards.
    openMatches();
  });
  connect(view_, &QTreeView::doubleClicked, this, &VariablesPanel::insert);
  view_->installEventFilter(this);
}

void VariablesPanel::insert(const QModelIndex& index) {
  const QString chain = model_->chain(index);
  if (!chain.isEmpty()) emit insertRequested(chain);
}

bool VariablesPanel::eventFilter(QObject* watched, QEvent* event) {
  if (watched == view_ && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      insert(view_->currentIndex());
      // The key is consumed even when nothing was inserted, so the tree does not act on it too.
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

// The tree lets go of the session's values before the model goes.
VariablesPanel::~VariablesPanel() { view_->setModel(nullptr); }

QWidget* VariablesPanel::focusTarget() const { return filter_; }

// While filtering, the matching built-in names are shown, not folded
// away, and so is every member found, under the objects that hold it.
void VariablesPanel::openMatches() {
  if (filter_->text().isEmpty()) return;
  // With no group shown the index is invalid, and expanding it does nothing.
  view_->expand(model_->builtInGroup());
  for (const QModelIndex& holding : model_->holdingMatches()) view_->expand(holding);
}

void VariablesPanel::refresh(bool shown) {
  if (shown) {
    model_->refresh();
    openMatches();
  } else {
    // A hidden panel holds no nodes and costs no lookups; the filter stays set for the next
    // refresh.
    model_->clear();
  }
}
