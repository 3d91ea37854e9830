/*
 * Keeps a list widget and a list of codes in step: an entry and its code are added, removed and
 * cleared together, and the selection is read back as rows or as codes.
 */
#include "ui/controls/tzslistcodigo.h"

namespace zentio::ui {

TZsListCodigo::TZsListCodigo(QWidget* parent) : QListWidget(parent) {}

void TZsListCodigo::addCodigo(const QString& text, const QString& code) {
  addItem(text);
  codigos_.append(code);
}

void TZsListCodigo::removeCodigo(int index) {
  if (index < 0 || index >= count()) return;
  delete takeItem(index);
  // Checked again because setCodigos() can leave fewer codes than entries; such an entry has no
  // code to remove.
  if (index < codigos_.size()) codigos_.removeAt(index);
}

void TZsListCodigo::clearCodigos() {
  clear();
  codigos_.clear();
}

QString TZsListCodigo::codigo(int index) const {
  return index >= 0 && index < codigos_.size() ? codigos_.at(index) : QString();
}

QList<int> TZsListCodigo::selectedRows() const {
  QList<int> rows;
  for (int i = 0; i < count(); ++i) {
    if (item(i)->isSelected()) rows.append(i);
  }
  return rows;
}

QStringList TZsListCodigo::selectedCodigos() const {
  QStringList codes;
  for (const int row : selectedRows()) codes.append(codigo(row));
  return codes;
}

}  // namespace zentio::ui
