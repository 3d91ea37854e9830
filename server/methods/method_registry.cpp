/*
 * Keeps handlers under upper-cased names and looks them up the same way; adding a name again
 * replaces its earlier entry.
 */
#include "methods/method_registry.h"

namespace zentio::server {

void MethodRegistry::add(const QString& name, MethodHandler handler, bool requiresLogin) {
  methods_[name.toUpper()] = Entry{std::move(handler), requiresLogin, name};
}

const MethodRegistry::Entry* MethodRegistry::find(const QString& name) const {
  auto it = methods_.find(name.toUpper());
  return it == methods_.end() ? nullptr : &it->second;
}

}  // namespace zentio::server
