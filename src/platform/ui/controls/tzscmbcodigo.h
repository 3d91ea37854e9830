#pragma once

// TZsCmbCodigo: a combo box whose visible entries carry hidden codes. Codigos is a list parallel to the items:
// entry i of Codigos is the code of item i. The master form's company selector is one.

#include <QComboBox>
#include <QStringList>

namespace zentio::ui {

class TZsCmbCodigo : public QComboBox {
 public:
  explicit TZsCmbCodigo(QWidget* parent = nullptr);

  const QStringList& codigos() const { return codigos_; }
  // Copies the list.
  void setCodigos(const QStringList& codes) { codigos_ = codes; }

  // Appends a visible entry and its code together, keeping the two lists parallel.
  void addCodigo(const QString& text, const QString& code);
  // Removes every entry and every code.
  void clearCodigos();
  // The code of entry `index`; empty when there is none.
  QString codigo(int index) const;
  // The code of the selected entry; empty when nothing is selected.
  QString selectedCodigo() const { return codigo(currentIndex()); }
  // Position of the code in Codigos, -1 when it is not listed.
  int indexOfCodigo(const QString& code) const { return static_cast<int>(codigos_.indexOf(code)); }

 private:
  QStringList codigos_;
};

}  // namespace zentio::ui
