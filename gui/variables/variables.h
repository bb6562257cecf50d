// SPDX-License-Identifier: MIT
// The Variables panel: the session's state as a tree, the user's names
// first and the built-in ones in a group of their own, with a filter box.
#pragma once

#include <QAbstractItemModel>
#include <QWidget>
#include <memory>
#include <string>
#include <vector>

#include "frontend/variablesfilter.h"

class QLineEdit;
class QTreeView;

namespace script {
class Interpreter;
struct Value;
}  // namespace script

// Every global binding with its kind and the text print gives for it;
// objects open into their members. Children are made only when a row is
// expanded, so a very deep chain or a very wide object costs nothing until
// it is looked at. A row keeps the chain of names that reaches it, never
// the value, and finds the value when it is shown: whatever an evaluation
// frees, the tree never reads it, and refresh() only brings the rows up to
// date.
class VariablesModel : public QAbstractItemModel {
  Q_OBJECT

 public:
  enum Column { NameColumn, KindColumn, TextColumn, ColumnCount };

  // `builtIns` are the names the session had at its start, in any order.
  VariablesModel(script::Interpreter& interpreter, std::vector<std::string> builtIns, QObject* parent = nullptr);
  ~VariablesModel() override;

  // Reads the bindings again: the session changed.
  void refresh();
  // Empties the tree (while nobody looks at it, instead of a refresh).
  void clear();
  // Shows only the names that contain `filter`, in any case: global names,
  // and members at any depth, each under the objects that hold it.
  void setFilter(const QString& filter);
  // The rows that hold a member the filter found, to be shown open.
  QModelIndexList holdingMatches() const;

  // The chain of names that reaches this row ("o.a.b"); empty for the group.
  QString chain(const QModelIndex& index) const;
  // The row of the "Built-in" group, if it is shown.
  QModelIndex builtInGroup() const;

  QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
  QModelIndex parent(const QModelIndex& child) const override;
  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
  bool hasChildren(const QModelIndex& parent = QModelIndex()) const override;
  bool canFetchMore(const QModelIndex& parent) const override;
  void fetchMore(const QModelIndex& parent) override;

 private:
  // A binding or member (with its value), the root, or the built-in group
  // (both without one).
  struct Node {
    Node* parent = nullptr;
    int row = 0;
    // The name shown, and the engine's; a group has no engine name.
    QString name;
    std::string key;
    bool isValue = false;
    bool fetched = false;
    // Filled by the filter with the members that lead to a match only.
    bool holdsMatches = false;
    std::vector<std::unique_ptr<Node>> children;
  };
  Node* nodeOf(const QModelIndex& index) const;
  // The value the row shows now; null for the group, or when it is gone.
  const script::Value* valueOf(const Node& node) const;
  static void add(Node& node, std::string_view key);
  void fillGlobals();
  void fillMembers(Node& node);

  script::Interpreter& interpreter_;
  std::vector<std::string> builtIns_;  // sorted
  frontend::NameFilter filter_{""};
  std::unique_ptr<Node> root_;
  Node* group_ = nullptr;
};

// The filter box above the tree. A double-click on a row asks for its chain
// to be inserted.
class VariablesPanel : public QWidget {
  Q_OBJECT

 public:
  VariablesPanel(script::Interpreter& interpreter, std::vector<std::string> builtIns, QWidget* parent = nullptr);
  ~VariablesPanel() override;

  // Reads the session again while the panel is shown; forgets it otherwise.
  void refresh(bool shown);
  VariablesModel* model() const { return model_; }
  // Where the keyboard goes when it comes into the panel: the filter.
  QWidget* focusTarget() const;

 signals:
  void insertRequested(const QString& chain);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void insert(const QModelIndex& index);
  void openMatches();

  VariablesModel* model_ = nullptr;
  QLineEdit* filter_ = nullptr;
  QTreeView* view_ = nullptr;
};
