/*
 * Adds and clears entries and codes together; an index outside the code list, such as -1 for no
 * selection, gives an empty string.
 */
#include "ui/controls/tzscmbcodigo.h"

namespace zentio::ui {

TZsCmbCodigo::TZsCmbCodigo(QWidget* parent) : QComboBox(parent) {}

void TZsCmbCodigo::addCodigo(const QString& text, const QString& code) {
  addItem(text);
  codigos_.append(code);
}

void TZsCmbCodigo::clearCodigos() {
  clear();
  codigos_.clear();
}

QString TZsCmbCodigo::codigo(int index) const {
  return index >= 0 && index < codigos_.size() ? codigos_.at(index) : QString();
}

}  // namespace zentio::ui
