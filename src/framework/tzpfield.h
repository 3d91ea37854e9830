#pragma once

// TZPField: the small magnifying-glass button beside a coded field of a record view. It carries everything the
// shared lookup list (TCaptura) needs to offer candidate rows and copy the chosen row into the record: the
// statement, the columns to copy and the fields that receive them. Its click only runs the host's handler; the
// handler rebuilds SQL and calls TCaptura::AbrirCaptura with the button.

#include <QString>
#include <QStringList>
#include <QToolButton>

#include <functional>

namespace zentio::db {
class DataSet;
class Provider;
}  // namespace zentio::db

namespace zentio::framework {

class TZPField : public QToolButton {
 public:
  explicit TZPField(QWidget* parent = nullptr);

  // The statement of the candidate rows, one line per entry.
  QStringList& sql() { return SQL_; }
  const QStringList& sql() const { return SQL_; }
  void setSQL(const QStringList& lines) { SQL_ = lines; }
  // Columns of the candidate rows to copy, in order.
  QStringList& variables() { return Variables_; }
  const QStringList& variables() const { return Variables_; }
  void setVariables(const QStringList& names) { Variables_ = names; }
  // Fields of DataSet receiving the copied values, parallel to Variables.
  QStringList& destino() { return Destino_; }
  const QStringList& destino() const { return Destino_; }
  void setDestino(const QStringList& names) { Destino_ = names; }
  // The copied values of the last choice, parallel to Variables.
  QStringList& valores() { return Valores_; }
  const QStringList& valores() const { return Valores_; }
  void setValores(const QStringList& values) { Valores_ = values; }
  // Column titles of the candidate rows, one per column of the statement.
  QStringList& titulos() { return Titulos_; }
  const QStringList& titulos() const { return Titulos_; }
  void setTitulos(const QStringList& titles) { Titulos_ = titles; }

  // Caption of the list window.
  const QString& titulo() const { return Titulo_; }
  void setTitulo(const QString& title) { Titulo_ = title; }
  // The destination dataset; the button never owns it.
  db::DataSet* dataSet() const { return DataSet_; }
  void setDataSet(db::DataSet* dataSet) { DataSet_ = dataSet; }
  // The application-server connection the candidate rows are read through; the master form sets it.
  db::Provider* servidor() const { return Servidor_; }
  void setServidor(db::Provider* server) { Servidor_ = server; }
  const QString& dataBaseName() const { return DataBaseName_; }
  void setDataBaseName(const QString& name) { DataBaseName_ = name; }
  // A column of the candidate rows whose value is kept in LookUpValue when a row is chosen.
  const QString& lookUpField() const { return LookUpField_; }
  void setLookUpField(const QString& field) { LookUpField_ = field; }
  const QString& lookUpValue() const { return LookUpValue_; }
  void setLookUpValue(const QString& value) { LookUpValue_ = value; }
  // 0: the list opens filled; any other value: it opens empty with the query-by-example dialog first.
  int tag() const { return Tag_; }
  void setTag(int tag) { Tag_ = tag; }

  // The host's click handler; single slot.
  std::function<void(TZPField&)> OnClick;

 private:
  void pressed();

  QStringList SQL_;
  QStringList Variables_;
  QStringList Destino_;
  QStringList Valores_;
  QStringList Titulos_;
  QString Titulo_ = QStringLiteral(" Lista de Valores ");
  db::DataSet* DataSet_ = nullptr;
  db::Provider* Servidor_ = nullptr;
  QString DataBaseName_;
  QString LookUpField_;
  QString LookUpValue_;
  int Tag_ = 0;
};

}  // namespace zentio::framework
