#pragma once

// The SOAP contracts a program carries: per contract its namespace, invocation style and encoding, and per
// operation its SOAP action, its arguments with the namespace each is qualified with, and the name, namespace and
// type of its result; and the complex types under their element names. A client of a contract builds and reads
// its messages from this description.

#include <QString>

#include <map>
#include <vector>

namespace zentio::net {

struct SoapPart {
  QString name;
  QString ns;    // empty: unqualified
  QString type;  // "int", "string", "bytes" or a registered complex type
};

struct SoapOperation {
  QString name;
  QString soapAction;
  std::vector<SoapPart> arguments;
  // No result when its name is empty.
  SoapPart result;
};

struct SoapContract {
  QString name;
  QString ns;
  QString style = QStringLiteral("document");
  QString encoding = QStringLiteral("UTF-8");
  std::vector<SoapOperation> operations;

  // nullptr when the contract has no such operation.
  const SoapOperation* operation(const QString& operationName) const;
};

struct SoapType {
  QString name;
  QString ns;
  QString elementName;
};

class SoapRegistry {
 public:
  static SoapRegistry& instance();

  // A contract or type registered again replaces the earlier one of its name.
  void registerContract(SoapContract contract);
  void registerType(SoapType type);
  const SoapContract* contract(const QString& name) const;
  const SoapType* type(const QString& name) const;
  std::vector<QString> contractNames() const;

 private:
  std::map<QString, SoapContract> contracts_;
  std::map<QString, SoapType> types_;
};

}  // namespace zentio::net
