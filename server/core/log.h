#pragma once

// Structured logs: one line per event on stderr, "key=value" pairs after a time stamp. Callers pass only what
// may be read by whoever reads the log: never passwords, tokens, keys or parameter values.

#include <QString>

#include <initializer_list>
#include <utility>

namespace zentio::server {

using LogField = std::pair<const char*, QString>;

void logEvent(const char* event, std::initializer_list<LogField> fields = {});

// The text with the password of every database URL in it masked ("postgresql://user:***@host/db"): for log lines
// and errors that may quote a URL.
QString maskUrlPasswords(const QString& text);

// Tests silence the log.
void setLogEnabled(bool enabled);

}  // namespace zentio::server
