#pragma once

// TZAccessExport: the records of a dataset as one table of a new database file, named after the dataset, one
// column per chosen field. No engine of the office database format exists on this platform: the file written,
// for both extensions the save dialog offers, is an SQLite 3 database holding the same table, column
// definitions and values.

#include "db/dataset.h"
#include "export/export_log.h"
#include "export/export_prompts.h"

#include <QString>
#include <QStringList>

namespace zentio::exporting {

class TZAccessExport {
 public:
  static constexpr const char* kFilter =
      "Base de Datos Microsoft Access 2007 - 2013 (*.accdb)|*.accdb|Base de Datos Microsoft Access 2002-2003 "
      "(*.mdb)|*.mdb";
  static constexpr const char* kDefaultExtension = "accdb";

  QStringList Campos;
  db::DataSet* Dataset = nullptr;
  ExportPrompts Prompts;
  ExportLog Log;
  std::int16_t Company = 0;

  // Asks for the file (cancelled: nothing happens) and writes it.
  void ExportarDataSet();
  // The chosen fields that get a column, in order: data fields of a mapped type.
  std::vector<db::Field*> exportedFields() const;
  // "CREATE TABLE <dataset> (<definitions>)" as the file receives it.
  QString createTableText() const;
  // One column definition; empty for a type that gets no column.
  static QString columnDefinition(const db::Field& field);

 private:
  void writeFile(const QString& fileName, const std::vector<db::Field*>& fields);
};

}  // namespace zentio::exporting
