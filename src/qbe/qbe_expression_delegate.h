#pragma once

// The cell editor of the criteria dialog's grids: a line edit whose pop-up menu is the dialog's operator menu,
// and whose Enter commits the text and then accepts the dialog, as Enter does anywhere in it.

#include <QLineEdit>
#include <QPointer>
#include <QStyledItemDelegate>

#include <functional>

namespace zentio::qbe {

class QbeExpressionDelegate : public QStyledItemDelegate {
 public:
  explicit QbeExpressionDelegate(QObject* parent = nullptr);

  // The pop-up menu asked for on the editor, at a global position.
  std::function<void(QLineEdit& editor, const QPoint& globalPos)> OnEditorMenu;
  // Enter in the editor, after its text has been committed.
  std::function<void()> OnEnter;
  // The user typed in the editor (the cell keeps its old text until the editor commits).
  std::function<void()> OnTextEdited;

  // The editor open now, or nullptr.
  QLineEdit* editor() const { return editor_; }
  // Writes the open editor's text into its cell and closes it.
  void commitOpenEditor();

  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  // The view closes editors of its own accord (moving to another cell): the one closed is no longer open.
  void destroyEditor(QWidget* editor, const QModelIndex& index) const override;

 protected:
  bool eventFilter(QObject* object, QEvent* event) override;

 private:
  mutable QPointer<QLineEdit> editor_;
};

}  // namespace zentio::qbe
