#pragma once

// TZsListCodigo: a list box whose visible entries carry hidden codes in the parallel list Codigos (entry i of
// Codigos is the code of item i). The report and merge field lists show display labels and keep field names.

#include <QListWidget>
#include <QStringList>

namespace zentio::ui {

class TZsListCodigo : public QListWidget {
 public:
  explicit TZsListCodigo(QWidget* parent = nullptr);

  const QStringList& codigos() const { return codigos_; }
  // Copies the list.
  void setCodigos(const QStringList& codes) { codigos_ = codes; }

  // Appends a visible entry and its code together, keeping the two lists parallel.
  void addCodigo(const QString& text, const QString& code);
  // Removes entry `index` and its code.
  void removeCodigo(int index);
  // Removes every entry and every code.
  void clearCodigos();
  // The code of entry `index`; empty when there is none.
  QString codigo(int index) const;
  // Position of the code in Codigos, -1 when it is not listed.
  int indexOfCodigo(const QString& code) const { return static_cast<int>(codigos_.indexOf(code)); }
  // The positions of the selected entries, in list order.
  QList<int> selectedRows() const;
  // The codes of the selected entries, in list order.
  QStringList selectedCodigos() const;

 private:
  QStringList codigos_;
};

}  // namespace zentio::ui
