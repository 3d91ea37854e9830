/*
 * Opens a line edit on a grid cell, remembers it in editor_ while it is open, and forwards its
 * menu, typing and Enter to the callbacks. The view closes it through destroyEditor, the dialog
 * through commitOpenEditor, and both clear editor_.
 */
#include "qbe/qbe_expression_delegate.h"

#include <QKeyEvent>

namespace zentio::qbe {

QbeExpressionDelegate::QbeExpressionDelegate(QObject* parent) : QStyledItemDelegate(parent) {}

QWidget* QbeExpressionDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& /*option*/,
                                             const QModelIndex& /*index*/) const {
  auto* editor = new QLineEdit(parent);
  editor->setObjectName(QStringLiteral("InplaceEditor"));
  editor->setFrame(false);
  editor->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(editor, &QLineEdit::customContextMenuRequested, editor, [this, editor](const QPoint& pos) {
    if (OnEditorMenu) OnEditorMenu(*editor, editor->mapToGlobal(pos));
  });
  connect(editor, &QLineEdit::textEdited, editor, [this] {
    if (OnTextEdited) OnTextEdited();
  });
  editor_ = editor;
  return editor;
}

void QbeExpressionDelegate::destroyEditor(QWidget* editor, const QModelIndex& index) const {
  if (editor == editor_) editor_ = nullptr;
  QStyledItemDelegate::destroyEditor(editor, index);
}

void QbeExpressionDelegate::commitOpenEditor() {
  // The local copy is needed because closing the editor can clear editor_ through destroyEditor
  // before this method ends.
  QLineEdit* open = editor_;
  if (open == nullptr) return;
  emit commitData(open);
  emit closeEditor(open, QAbstractItemDelegate::NoHint);
  editor_ = nullptr;
}

bool QbeExpressionDelegate::eventFilter(QObject* object, QEvent* event) {
  if (event->type() == QEvent::KeyPress && object == editor_) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      // Commits first, so OnEnter finds the new text in the cell; returning true keeps the base
      // class from handling Enter again.
      commitOpenEditor();
      if (OnEnter) OnEnter();
      return true;
    }
  }
  return QStyledItemDelegate::eventFilter(object, event);
}

}  // namespace zentio::qbe
