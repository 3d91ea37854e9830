/*
 * Stores contract and type descriptions by name in one process-wide registry. Programs register
 * them first; lookups then answer pointers into the stored entries, or nullptr for an unknown
 * name.
 */
#include "net/soap_registry.h"

#include <utility>

namespace zentio::net {

const SoapOperation* SoapContract::operation(const QString& operationName) const {
  // Names match exactly, case included, and the first match wins.
  for (const SoapOperation& op : operations) {
    if (op.name == operationName) return &op;
  }
  return nullptr;
}

SoapRegistry& SoapRegistry::instance() {
  static SoapRegistry registry;
  return registry;
}

void SoapRegistry::registerContract(SoapContract contract) {
  // The key is copied first because the whole contract, its name included, is then moved into the
  // map.
  QString name = contract.name;
  contracts_.insert_or_assign(std::move(name), std::move(contract));
}

void SoapRegistry::registerType(SoapType type) {
  // Types are keyed by name, not by elementName.
  QString name = type.name;
  types_.insert_or_assign(std::move(name), std::move(type));
}

const SoapContract* SoapRegistry::contract(const QString& name) const {
  const auto found = contracts_.find(name);
  return found == contracts_.end() ? nullptr : &found->second;
}

const SoapType* SoapRegistry::type(const QString& name) const {
  const auto found = types_.find(name);
  return found == types_.end() ? nullptr : &found->second;
}

std::vector<QString> SoapRegistry::contractNames() const {
  std::vector<QString> names;
  names.reserve(contracts_.size());
  // The map keeps its keys sorted, so the names come out in that order, not in order of
  // registration.
  for (const auto& entry : contracts_) names.push_back(entry.first);
  return names;
}

}  // namespace zentio::net
