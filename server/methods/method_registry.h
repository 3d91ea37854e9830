#pragma once

// The late-bound methods a client may call by name.

#include "auth/call_context.h"
#include "db/variant.h"

#include <QString>

#include <functional>
#include <map>
#include <vector>

namespace zentio::server {

// A method gets its arguments by reference: it may replace any of them, and the client receives them back.
using MethodHandler = std::function<db::Variant(CallContext&, std::vector<db::Variant>& args)>;

class MethodRegistry {
 public:
  // requiresLogin: refused for a session that has not logged in (all but Set_Appserver and ProgramLogin).
  void add(const QString& name, MethodHandler handler, bool requiresLogin = true);
  struct Entry {
    MethodHandler handler;
    bool requiresLogin = true;
    QString name;  // as registered, whatever case a caller wrote it in
  };
  // Method names compare case-insensitively, as late binding does.
  const Entry* find(const QString& name) const;

 private:
  std::map<QString, Entry> methods_;  // keys upper case
};

}  // namespace zentio::server
