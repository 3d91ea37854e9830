#pragma once

// The stored Word merge definitions of one program, table GN_CWORD, read and written through the provider
// "DtsPCWord" (every post and delete is applied on the server at once). A definition is numbered within its
// program and keeps its name, the full paths of its template and data file and the names of its fields.

#include "data/sclientdataset.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace zentio::data {
class SDCOMConnection;
}

namespace zentio::merge {

struct WordMergeDefinition {
  int number = 0;
  QString name;
  QString templatePath;
  QString dataPath;
  QStringList fields;
};

class WordMergeStore {
 public:
  static constexpr const char* kProvider = "DtsPCWord";
  static constexpr const char* kStatement = "SELECT * FROM GN_CWORD WHERE FOR_CWOR = :FORCWOR";
  static constexpr const char* kMaxStatement =
      " SELECT MAX(RMT_CWOR) AS MAXIMO  FROM GN_CWORD  WHERE FOR_CWOR = :FORCWOR ";

  WordMergeStore(data::SDCOMConnection& connection, QString program);

  // (Re)reads the program's definitions.
  void open();
  std::vector<WordMergeDefinition> definitions();
  std::optional<WordMergeDefinition> find(int number);
  // The number a new definition is offered with: the count of definitions + 1, raised while one has it.
  int proposedNumber();
  // The number a definition is stored with: the highest stored number + 1 (1 when there is none), asked of the
  // server at the moment of storing.
  int nextStoredNumber();

  // Appends the definition with the next stored number, stamped with the user and the server's time ("A"); answers
  // the number it got.
  int append(const WordMergeDefinition& definition, const QString& user);
  // New name and paths of a stored definition; its audit columns stay.
  void update(int number, const QString& name, const QString& dataPath, const QString& templatePath);
  // Deletes the row of the definition; false when there is none.
  bool remove(int number);

  data::SClientDataSet QryGnCword{QStringLiteral("QryGnCword")};
  data::SClientDataSet QryTemporal{QStringLiteral("QryTemporal")};

 private:
  bool locate(int number);
  WordMergeDefinition current() const;

  data::SDCOMConnection* connection_;
  QString program_;
};

// The field names of a CAM_GENE value: split at ",", each trimmed, empty ones left out.
QStringList storedFieldNames(const QString& value);

}  // namespace zentio::merge
