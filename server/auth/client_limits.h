#pragma once

// Bounds on what a client sends: statement length, parameter count, text values without NUL characters, and
// how many calls one session may have running at once. Each refusal is a sql::StatementRefused (an invalid
// argument) or, for the running calls, a SessionBusy.

#include "db/variant.h"

#include <QString>

#include <cstddef>
#include <map>
#include <mutex>
#include <stdexcept>

namespace zentio::server {

inline constexpr qsizetype kMaxStatementLength = qsizetype{256} * 1024;  // characters
inline constexpr std::size_t kMaxStatementParams = 512;
inline constexpr int kMaxSessionCalls = 4;

// A statement longer than the cap or with more parameters than the cap is refused.
void checkStatementSize(const QString& statement, std::size_t params);

// A text value, or any text inside an array value, that holds a NUL character is refused. `what` and `name`
// ("El campo", "NOM_EMPL") name the value in the answer.
void refuseNulCharacters(const db::Variant& value, const QString& what, const QString& name = {});
void refuseNulCharacters(const QString& text, const QString& what);

// A session that already has kMaxSessionCalls calls running.
class SessionBusy : public std::runtime_error {
 public:
  SessionBusy() : std::runtime_error("session busy") {}
  static QString message();
};

// Counts the running calls of each session. A slot is held for one call's lifetime.
class SessionCalls {
 public:
  class Slot {
   public:
    Slot(SessionCalls& calls, QString token);
    ~Slot();
    Slot(const Slot&) = delete;
    Slot& operator=(const Slot&) = delete;

   private:
    SessionCalls& calls_;
    QString token_;
  };

 private:
  std::mutex mutex_;
  std::map<QString, int> running_;
};

}  // namespace zentio::server
