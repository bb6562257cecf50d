// SPDX-License-Identifier: MIT
// The session's state as a tree: every global binding with its kind and the
// text print gives for it; objects open into their members. Children are
// made only when a row is expanded, so a very deep chain or a very wide
// object costs nothing until it is looked at.
#pragma once

#include <QAbstractItemModel>
#include <memory>
#include <vector>

namespace script {
class Interpreter;
struct Value;
}  // namespace script

class VariablesModel : public QAbstractItemModel {
  Q_OBJECT

 public:
  enum Column { NameColumn, KindColumn, TextColumn, ColumnCount };

  explicit VariablesModel(script::Interpreter& interpreter, QObject* parent = nullptr);
  ~VariablesModel() override;

  // Reads the bindings again; called after every evaluation. The values the
  // tree points into are only valid until the next evaluation, so every
  // evaluation must be followed by a refresh before the view paints.
  void refresh();
  // Empties the tree (while nobody looks at it, instead of a refresh).
  void clear();

  // The chain of names that reaches this row ("o.a.b").
  QString chain(const QModelIndex& index) const;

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
  struct Node {
    Node* parent = nullptr;
    int row = 0;
    QString name;
    const script::Value* value = nullptr;
    bool fetched = false;
    std::vector<std::unique_ptr<Node>> children;
  };
  Node* nodeOf(const QModelIndex& index) const;
  void fill(Node& node);

  script::Interpreter& interpreter_;
  std::unique_ptr<Node> root_;
};
