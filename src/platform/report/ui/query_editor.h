#pragma once

// The designer's editor of a template's query (report::ReportQuery): its name, its statement, the connection it
// runs on (the default database when none is chosen) and an expression for each ":NAME" parameter of the
// statement.

#include "report/report_template.h"

#include <QDialog>
#include <QStringList>

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QTableWidget;

namespace zentio::report {

// The parameter names of a statement, in order of first appearance: ":NAME" outside quotes, not "::" nor ":=".
QStringList statementParameters(const QString& statement);

class QueryEditor : public QDialog {
 public:
  // `connections` are the names the host offers; the first entry is the default database's ("" stands for it).
  QueryEditor(ReportQuery& query, const QStringList& connections, QWidget* parent = nullptr);

  QLineEdit* EdtNombre = nullptr;
  QPlainTextEdit* MemSQL = nullptr;
  QComboBox* CmbConexion = nullptr;
  QTableWidget* GrdParametros = nullptr;

  void done(int result) override;

 private:
  void refreshParameters();

  ReportQuery& query_;
  std::vector<ReportQueryParam> params_;
};

}  // namespace zentio::report
