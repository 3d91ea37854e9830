#pragma once

// Structured logs: one line per event on stderr, "key=value" pairs after a time stamp. Callers pass only what
// may be read by whoever reads the log: never passwords, tokens, keys or parameter values.

#include <QByteArray>
#include <QString>

#include <functional>
#include <initializer_list>
#include <utility>

namespace zentio::server {

using LogField = std::pair<const char*, QString>;

// Events below the log's level (a setting, info by default) are not written.
enum class LogLevel { Debug, Info, Warning, Error };
void logEvent(const char* event, std::initializer_list<LogField> fields = {});  // at Info
void logEventAt(LogLevel level, const char* event, std::initializer_list<LogField> fields = {});
void setLogLevel(LogLevel level);
// "debug", "info", "warning" or "error"; false for anything else.
bool parseLogLevel(const QString& text, LogLevel* level);

// Where the lines go (each a whole line with its newline); empty: stderr. Called from the log's own thread, one line
// at a time; the lines logged before the call go where the log went until then.
void setLogSink(std::function<void(const QByteArray&)> sink);
// Returns once every line logged before the call is written (lines are written by a thread of the log's own; an
// Error is written before its call returns, and everything at exit).
void flushLog();

// The text with the password of every database URL in it masked ("postgresql://user:***@host/db"): for log lines
// and errors that may quote a URL.
QString maskUrlPasswords(const QString& text);

// Tests silence the log.
void setLogEnabled(bool enabled);

}  // namespace zentio::server
