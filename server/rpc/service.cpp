/*
 * Answers the RPCs of AppServerService. Connect creates a session and hands out its token; the
 * other calls send a lambda through withSession, which times and counts, to sessionCall, which
 * finds the session, runs the lambda by way of runBody and writes the log line. Sessions live in
 * the database and, when keepSessions is on, also in sessions_, where an entry counts as current
 * only while its generation equals the database's. Applies may carry a request id whose outcome is
 * stored, so that a retry gets the first answer instead of a second apply.
 */
#include "rpc/service.h"

#include "auth/session_store.h"
#include "auth/user_directory.h"
#include "engines/log.h"
#include "engines/logging_connection.h"
#include "engines/sql_text.h"
#include "ops/server_status.h"
#include "providers/apply_outcomes.h"
#include "providers/provider_service.h"
#include "rpc/app_server.h"
#include "rpc/open_reply_encoder.h"
#include "schema/change_generation.h"
#include "wire/value_codec.h"

#include <QDateTime>
#include <QElapsedTimer>

#include <csignal>
#include <map>

namespace zentio::server::rpc {

namespace {

// Decides in sessionCall whether a body changed the session and it must be saved. The token, peer
// address, class ids and computer are not compared, so a change to those alone is not written
// back. A further field that a method may change has to be added here, or its change is lost after
// the call.
bool sameSession(const Session& a, const Session& b) {
  return a.user == b.user && a.program == b.program && a.company == b.company && a.authenticated == b.authenticated &&
         a.bridgeKind == b.bridgeKind && a.bridgeTarget == b.bridgeTarget;
}

// An engine's message for the log: its first line. Later lines are details that may repeat the values of the
// row (a unique key's), which never go to the log.
QString logged(const QString& message) {
  // Without a line break the whole message comes back. "duplicate key\nKey (id)=(7)" gives
  // "duplicate key".
  return message.section(u'\n', 0, 0);
}

grpc::Status error(grpc::StatusCode code, const QString& message) {
  return grpc::Status(code, message.toStdString());
}

// Integer division drops the rest: 1999 ns count as 1 µs.
std::chrono::microseconds elapsedOf(const QElapsedTimer& timer) {
  return std::chrono::microseconds(timer.nsecsElapsed() / 1000);
}

// What a call is counted as: the RPC, and for Invoke the registered method (the subject Invoke passes).
QString metricOf(const char* event, const QString& subject) {
  // Built once, on the first call, and only read after that, so concurrent calls can share it
  // without a lock.
  static const std::map<QByteArray, QString> rpcs = {{"open", QStringLiteral("OpenProvider")},
                                                     {"apply", QStringLiteral("ApplyUpdates")},
                                                     {"apply-outcome", QStringLiteral("ApplyOutcome")},
                                                     {"disconnect", QStringLiteral("Disconnect")},
                                                     {"status", QStringLiteral("Status")},
                                                     {"count", QStringLiteral("CountProvider")}};
  const QByteArray name(event);
  // The subject is used for Invoke alone: "invoke" with the subject "Foo" is counted as "Invoke
  // Foo", while "open" is counted as "OpenProvider" whatever the provider. An event missing from
  // the map is counted under its own text.
  if (name == "invoke") return QStringLiteral("Invoke ") + subject;
  const auto it = rpcs.find(name);
  return it == rpcs.end() ? QString::fromLatin1(name) : it->second;
}

void toWire(const ops::MethodCounters& counters, appserver::MethodStatus* out) {
  out->set_method(counters.method.toStdString());
  out->set_calls(counters.calls);
  out->set_errors(counters.errors);
  out->set_p50_ms(counters.p50Ms);
  out->set_p90_ms(counters.p90Ms);
  out->set_p99_ms(counters.p99Ms);
  out->set_max_ms(counters.maxMs);
}

}  // namespace

// A missing header gives an empty string, which sessionCall answers as UNAUTHENTICATED.
QString sessionTokenOf(const grpc::ServerContext& context) {
  const auto& metadata = context.client_metadata();
  auto it = metadata.find(kSessionMetadataKey);
  if (it == metadata.end()) return {};
  // The metadata value is not null-terminated, so its size has to go along with the pointer.
  return QString::fromUtf8(it->second.data(), static_cast<qsizetype>(it->second.size()));
}

// The four arguments are kept as references and must outlive the service. The number given to
// MarkMethodStreamed is a position counted from zero, so adding or moving an rpc ahead of
// OpenProvider in the proto means changing it here too.
AppServerService::AppServerService(Database& database, const MethodRegistry& methods, const ServerSettings& settings,
                                   ops::CallMetrics& metrics)
    : database_(database), methods_(methods), settings_(settings), metrics_(metrics) {
  // Without kept sessions there is nothing to announce to, and changes_ stays null. The callback
  // uses sessions_ through this; changes_ is declared after sessions_ and so is destroyed first,
  // which has to stay so.
  if (settings_.keepSessions) {
    changes_ = database_.watch(QString::fromLatin1(schema::kChangeChannel),
                               [this](const QByteArray& payload) { sessions_.announce(payload); });
  }
  // Method 2 of the service is OpenProvider, in the order of appserver.proto.
  MarkMethodStreamed(
      2, new grpc::internal::StreamedUnaryHandler<appserver::OpenRequest, grpc::ByteBuffer>(
             [this](grpc::ServerContext* context, OpenStreamer* streamer) { return openProvider(context, streamer); }));
}

// Counts the connect itself because there is no session yet for withSession to load. Wrapping
// connect() in one place covers its early returns as well.
grpc::Status AppServerService::Connect(grpc::ServerContext*, const appserver::ConnectRequest* request,
                                       appserver::ConnectReply* reply) {
  QElapsedTimer timer;
  timer.start();
  grpc::Status status = connect(request, reply);
  metrics_.record(QStringLiteral("Connect"), status.ok(), elapsedOf(timer));
  return status;
}

grpc::Status AppServerService::connect(const appserver::ConnectRequest* request, appserver::ConnectReply* reply) {
  const QString classId = text(request->class_id());
  const QString progId = text(request->prog_id());
  // Checked before a connection is taken, so an unregistered class costs no database work.
  if (!isKnownServerClass(classId, progId)) {
    logEvent("connect", {{"class", classId}, {"progid", progId}, {"status", QStringLiteral("not-registered")}});
    return error(grpc::StatusCode::NOT_FOUND, QString::fromUtf8(kClassNotRegistered));
  }
  try {
    Session session;
    session.classId = classId;
    session.progId = progId;
    session.computer = text(request->computer());
    std::shared_ptr<Connection> connection = database_.acquireReserved();
    // Connections that never log in leave nothing behind: the expired ones go as new ones come.
    purgeSessions(*connection, settings_.anonymousSessionSeconds);
    createSession(*connection, session);
    // Filled in only once createSession has returned: if that throws, the client gets an error and
    // no token.
    reply->set_session_token(session.token.toStdString());
    logEvent("connect", {{"class", classId}, {"computer", session.computer}, {"status", QStringLiteral("ok")}});
    return grpc::Status::OK;
  } catch (const std::exception& e) {
    logEvent("connect", {{"status", QStringLiteral("error")}, {"error", QString::fromUtf8(e.what())}});
    return error(grpc::StatusCode::UNAVAILABLE, QString::fromUtf8(e.what()));
  }
}

// The timer starts before sessionCall waits for a slot and a connection, so the recorded time
// includes that waiting, not just the body's work.
grpc::Status AppServerService::withSession(grpc::ServerContext* context, const char* event, const QString& subject,
                                           bool requireLogin, const Body& body, bool readOnly) {
  QElapsedTimer timer;
  timer.start();
  // Every answer is counted, refusals included: they are the errors an operator looks for.
  grpc::Status status = sessionCall(context, event, subject, requireLogin, body, readOnly);
  metrics_.record(metricOf(event, subject), status.ok(), elapsedOf(timer));
  return status;
}

// Turns the exceptions a body is expected to throw into statuses. Because it returns instead of
// throwing, sessionCall carries on after such a failure and still saves what the body changed in
// the session. Other exceptions pass through to sessionCall, skip that saving and are answered as
// UNKNOWN.
grpc::Status AppServerService::runBody(CallContext& call, const Body& body) {
  try {
    return body(call);
  } catch (const SqlError& e) {
    // The statement as run, with its parameter names; never the parameters' values.
    if (!e.statement().isEmpty())
      logEvent("statement-failed", {{"sql", e.statement()}, {"error", logged(e.message())}});
    // The caller receives the whole message; only the log is cut to the first line.
    return error(grpc::StatusCode::INVALID_ARGUMENT, e.message());
  } catch (const sql::StatementRefused& e) {
    return error(grpc::StatusCode::INVALID_ARGUMENT, e.message());
  } catch (const StatementDenied& e) {
    return error(grpc::StatusCode::PERMISSION_DENIED, e.message());
  } catch (const StatementTimedOut& e) {
    return error(grpc::StatusCode::DEADLINE_EXCEEDED, e.message());
  } catch (const ProviderError& e) {
    return error(grpc::StatusCode::FAILED_PRECONDITION, e.message());
  }
}

// Looks only in memory. An empty result does not mean the session has ended, just that the caller
// must ask the database.
std::optional<SessionCache::Entry> AppServerService::keptSession(const QString& key) const {
  if (!settings_.keepSessions) return std::nullopt;
  std::optional<SessionCache::Entry> kept = sessions_.find(key);
  if (!kept) return std::nullopt;
  // One reading of the clock serves both checks below, so they judge the same moment.
  const QDateTime now = QDateTime::currentDateTime();
  // A session near its limits, or whose idle clock is due, goes through the database.
  if (!sessionLive(kept->session.authenticated, kept->created, kept->lastUse, now, kSessionIdleLimitSeconds,
                   settings_.anonymousSessionSeconds) ||
      idleClockDue(kept->lastUse, now)) {
    // The entry is not erased here: checkedSession then reads the stored session and either
    // replaces the entry or erases it.
    return std::nullopt;
  }
  return kept;
}

// Runs on a connection the caller already holds and may write to sessions_. The order is
// generation, kept entry, stored session; the last is read only when the kept entry is absent,
// near its limits or of another generation.
std::optional<SessionCache::Entry> AppServerService::checkedSession(Connection& connection, const QString& token,
                                                                    const QString& key) {
  if (!settings_.keepSessions) {
    std::optional<StoredSession> stored =
        loadStoredSession(connection, token, kSessionIdleLimitSeconds, settings_.anonymousSessionSeconds);
    if (!stored) return std::nullopt;
    // The generation -1 marks an entry that is not kept: with keepSessions off, nothing compares
    // it or stores it.
    return SessionCache::Entry{std::move(stored->session), stored->created, stored->lastUse, nullptr, -1};
  }
  // The generation first: whatever is read after it is at least as new, so an entry kept under it is never
  // newer than the database says.
  const std::int64_t generation = changeGeneration(connection);
  // Suppose 41 is read here and another server moves the generation to 42 while the session is
  // being loaded. The entry is kept under 41, the next call reads 42, sees the difference and
  // loads again: one read too many. Read in the other order, old data could be kept under 42 and
  // pass as current.
  if (std::optional<SessionCache::Entry> kept = keptSession(key); kept && kept->generation == generation) {
    // Bodies read the token from the session (Disconnect removes by it), so it is set from this
    // call and not taken from the kept entry.
    kept->session.token = token;
    return kept;
  }
  std::optional<StoredSession> stored =
      loadStoredSession(connection, token, kSessionIdleLimitSeconds, settings_.anonymousSessionSeconds);
  if (!stored) {
    // The database no longer accepts the token, so the kept copy must go too.
    sessions_.erase(key);
    return std::nullopt;
  }
  // Starts without grants; sessionCall adds them once a body has left some in its CallContext.
  SessionCache::Entry entry{std::move(stored->session), stored->created, stored->lastUse, nullptr, generation};
  sessions_.store(key, entry);
  return entry;
}

// Tries up to two ways to run the body: first, for reads, on the kept session, and then on the
// session as checked against the database. A readOnly body can therefore run twice in one call, so
// it must write nothing to the database and must replace, not extend, any result it hands out.
grpc::Status AppServerService::sessionCall(grpc::ServerContext* context, const char* event, const QString& subject,
                                           bool requireLogin, const Body& body, bool readOnly) {
  QElapsedTimer timer;
  timer.start();
  const QString token = sessionTokenOf(*context);
  // Returns before a slot or connection is taken and without a log line; withSession still counts
  // it.
  if (token.isEmpty()) return error(grpc::StatusCode::UNAUTHENTICATED, QStringLiteral("No session: connect first"));
  grpc::Status status;
  QString user;
  try {
    // Calls before and at login (and the disconnect) are the server's own short work: they never wait behind
    // clients' long statements for a connection.
    SessionCalls::Slot slot(calls_, token);
    // The slot is taken before the connection, so a session with too many calls running is refused
    // without using one. Both are released at the end of the try block, the connection first.
    std::shared_ptr<Connection> pooled = requireLogin ? database_.acquire() : database_.acquireReserved();
    LoggingConnection logging(*pooled);
    // Only the body's statements go through the logging wrapper. The loading and saving of the
    // session below use *pooled directly and stay out of the statement log.
    Connection& connection = settings_.logStatements ? static_cast<Connection&>(logging) : *pooled;
    const QString key = sessionKey(token);
    bool answered = false;
    // A read runs at once on the session kept here; its statement reads the generation in the same round trip,
    // and only when that proves the kept session current does its answer count. Nothing it read reaches the
    // caller otherwise: the call runs again on the session as the database has it.
    if (readOnly) {
      // A kept session that has not logged in is not refused on the spot, since the login may have
      // happened through another server; the path below asks the database.
      if (std::optional<SessionCache::Entry> kept = keptSession(key);
          kept && (!requireLogin || kept->session.authenticated)) {
        // A copy: what a body did to it on this path is not saved.
        Session session = kept->session;
        session.token = token;
        session.peerAddress = peerAddressOf(context->peer());
        // Stays -1 when the body ends before its statement reports a generation, for instance when
        // a parameter is refused. That matches no kept entry, so the call runs again below.
        std::int64_t seen = -1;
        CallContext call{database_, connection, session, settings_, kept->grants, &seen};
        grpc::Status optimistic = runBody(call, body);
        // With an entry kept under 41, a statement that saw 41 makes the result count, even if it
        // is an error. If it saw 42, the result is dropped and the body runs again on the checked
        // session.
        if (seen == kept->generation) {
          // The body obtained grants the entry did not have. kept is a copy, so it must be stored
          // again for later calls to find them.
          if (call.grants && call.grants != kept->grants) {
            kept->grants = call.grants;
            sessions_.store(key, *kept);
          }
          status = optimistic;
          user = session.user;
          answered = true;
        }
      }
    }
    if (!answered) {
      // Read through *pooled, whether or not statements are logged.
      std::optional<SessionCache::Entry> entry = checkedSession(*pooled, token, key);
      if (!entry) return error(grpc::StatusCode::UNAUTHENTICATED, QStringLiteral("Unknown or expired session"));
      // A reference into the entry: the body's changes land there, and the comparison with the
      // copy taken before the body finds them.
      Session& session = entry->session;
      session.peerAddress = peerAddressOf(context->peer());
      user = session.user;
      if (requireLogin && !session.authenticated) {
        status = error(grpc::StatusCode::PERMISSION_DENIED, QStringLiteral("The session has not logged in"));
      } else {
        const Session before = session;
        // No generation is asked for, since checkedSession has just settled that the session is
        // current.
        CallContext call{database_, connection, session, settings_, entry->grants, nullptr};
        status = runBody(call, body);
        // Runs whatever the status, so a failed body's session changes are saved too. The kept
        // entry is erased after the save; the other way round, a concurrent call could load the
        // old session and keep it again.
        if (!sameSession(before, session)) {
          // Whatever the method changed in the session is kept, so the next call (on any server) sees it.
          saveSession(*pooled, session);
          sessions_.erase(key);
        } else if (settings_.keepSessions && call.grants && call.grants != entry->grants) {
          entry->grants = call.grants;
          sessions_.store(key, *entry);
        }
        // Read again because a login may have just set the user, and the log line should name that
        // one.
        user = session.user;
      }
    }
  } catch (const SessionBusy&) {
    status = error(grpc::StatusCode::RESOURCE_EXHAUSTED, SessionBusy::message());
  } catch (const std::exception& e) {
    // Also reached when the body succeeded but saving the session threw: the caller then gets an
    // error, not the body's status.
    status = error(grpc::StatusCode::UNKNOWN, QString::fromUtf8(e.what()));
  }
  // "ms" includes the wait for a slot and a connection. A failure is logged by its numeric gRPC
  // code, for example 7 for PERMISSION_DENIED.
  logEvent(event, {{"subject", subject},
                   {"user", user},
                   {"status", status.ok() ? QStringLiteral("ok") : QString::number(status.error_code())},
                   {"ms", QString::number(timer.elapsed())},
                   {"error", logged(QString::fromStdString(status.error_message()))}});
  return status;
}

// Looks the method up before any session work, because the entry says whether a login is needed,
// and with it which kind of connection sessionCall takes.
grpc::Status AppServerService::Invoke(grpc::ServerContext* context, const appserver::InvokeRequest* request,
                                      appserver::InvokeReply* reply) {
  const QString method = text(request->method());
  const MethodRegistry::Entry* entry = methods_.find(method);
  if (!entry) {
    logEvent("invoke", {{"method", method}, {"status", QStringLiteral("unknown-method")}});
    // Counted under the bare RPC: a name no method has is the client's free text.
    metrics_.record(QStringLiteral("Invoke"), false, std::chrono::microseconds(0));
    return error(grpc::StatusCode::UNIMPLEMENTED, QStringLiteral("Unknown method %1").arg(method));
  }
  return withSession(context, "invoke", entry->name, entry->requiresLogin, [&](CallContext& call) {
    std::vector<db::Variant> args;
    args.reserve(static_cast<size_t>(request->args_size()));
    for (const appserver::Value& v : request->args()) args.push_back(fromWire(v));
    for (const db::Variant& v : args) refuseNulCharacters(v, QStringLiteral("Un argumento"));
    // The reply is filled only after the handler returns, so one that throws leaves no partial
    // result. The arguments are sent back as the handler left them, which is how a method returns
    // values through its parameters.
    const db::Variant result = entry->handler(call, args);
    toWire(result, reply->mutable_result());
    for (const db::Variant& v : args) toWire(v, reply->add_args());
    return grpc::Status::OK;
  });
}

// Served through the handler registered in the constructor. The request is read by hand, and a
// failed read ends the call before withSession, so it is neither counted nor logged there.
grpc::Status AppServerService::openProvider(grpc::ServerContext* context, OpenStreamer* streamer) {
  appserver::OpenRequest request;
  if (!streamer->Read(&request)) {
    return error(grpc::StatusCode::INVALID_ARGUMENT, QStringLiteral("The open request could not be read"));
  }
  // Declared outside the body because it must outlive it. The encoder is local to each run and its
  // bytes replace the string whole, so a first run on an outdated session leaves no rows in the
  // reply.
  std::string encoded;
  const QString provider = text(request.provider());
  grpc::Status status = withSession(
      context, "open", provider, true,
      [&](CallContext& call) {
        std::vector<Param> params;
        params.reserve(static_cast<size_t>(request.params_size()));
        for (const appserver::Parameter& p : request.params()) params.push_back(fromWire(p));
        const QString statement = text(request.statement());
        checkStatementSize(statement, params.size());
        refuseNulCharacters(statement, QStringLiteral("La sentencia"));
        for (const Param& p : params) refuseNulCharacters(p.value, QStringLiteral("El parámetro"), p.name);
        OpenReplyEncoder encoder;
        // The full name is needed: inside the class, plain openProvider would find the member
        // function.
        zentio::server::openProvider(call, provider, statement, params, encoder);
        encoded = encoder.take();
        return grpc::Status::OK;
      },
      true);
  if (!status.ok()) return status;
  // The slice makes its own copy of the bytes. By now withSession has returned and the slot and
  // connection are released, so a slow client does not hold them during the write.
  grpc::Slice slice(encoded.data(), encoded.size());
  if (!streamer->Write(grpc::ByteBuffer(&slice, 1))) {
    return error(grpc::StatusCode::UNAVAILABLE, QStringLiteral("The caller went away"));
  }
  return grpc::Status::OK;
}

// Checks the request in the same steps as openProvider, but without readOnly, so its body runs
// once, on a session already checked against the database.
grpc::Status AppServerService::CountProvider(grpc::ServerContext* context, const appserver::OpenRequest* request,
                                             appserver::CountReply* reply) {
  const QString provider = text(request->provider());
  return withSession(context, "count", provider, true, [&](CallContext& call) {
    std::vector<Param> params;
    params.reserve(static_cast<size_t>(request->params_size()));
    for (const appserver::Parameter& p : request->params()) params.push_back(fromWire(p));
    const QString statement = text(request->statement());
    checkStatementSize(statement, params.size());
    refuseNulCharacters(statement, QStringLiteral("La sentencia"));
    for (const Param& p : params) refuseNulCharacters(p.value, QStringLiteral("El parámetro"), p.name);
    reply->set_rows(zentio::server::countProvider(call, provider, statement, params));
    return grpc::Status::OK;
  });
}

namespace {

// Where a test has the server end itself as a crash would.
void faultPoint(const ServerSettings& settings, const char* point) {
  if (settings.faultPoint == QLatin1String(point)) {
    logEvent("fault-point", {{"point", QString::fromLatin1(point)}});
    // SIGKILL cannot be caught and runs no cleanup, so log lines still in memory have to be
    // written out first.
    flushLog();
    std::raise(SIGKILL);
  }
}

const char* const kGivenUp = "La solicitud %1 se dio por no aplicada: sus cambios no se guardaron";

// The recorded answer of a request id: true with the reply filled (or *status set) when the id is known.
bool recordedAnswer(CallContext& call, const QString& requestId, appserver::ApplyReply* reply, grpc::Status* status) {
  // Looked up by user and id together, so one user's id does not answer for another's.
  const StoredOutcome prior = storedOutcome(call.connection, call.session.user, requestId);
  // Leaves reply and status untouched, so the caller can go on to apply.
  if (prior.state == OutcomeState::Unknown) return false;
  if (prior.state == OutcomeState::GivenUp) {
    *status = error(grpc::StatusCode::FAILED_PRECONDITION, QString::fromUtf8(kGivenUp).arg(requestId));
  } else {
    reply->ParseFromArray(prior.reply.constData(), static_cast<int>(prior.reply.size()));
    *status = grpc::Status::OK;
  }
  return true;
}

}  // namespace

grpc::Status AppServerService::ApplyUpdates(grpc::ServerContext* context, const appserver::ApplyRequest* request,
                                            appserver::ApplyReply* reply) {
  return withSession(context, "apply", text(request->provider()), true, [&](CallContext& call) {
    const QString requestId = text(request->request_id());
    grpc::Status status;
    // The id is optional. Without one nothing is looked up or recorded, and a repeated request is
    // applied again.
    if (!requestId.isEmpty()) {
      if (!isValidRequestId(requestId)) {
        return error(grpc::StatusCode::INVALID_ARGUMENT, QStringLiteral("Identificador de solicitud no válido"));
      }
      // A retry of an apply that committed is answered as the first time, and applies nothing.
      if (recordedAnswer(call, requestId, reply, &status)) return status;
    }
    std::vector<DeltaRecord> records;
    records.reserve(static_cast<size_t>(request->records_size()));
    for (const appserver::DeltaRecord& r : request->records()) records.push_back(fromWire(r));
    const QString statement = text(request->statement());
    checkStatementSize(statement, 0);
    refuseNulCharacters(statement, QStringLiteral("La sentencia"));
    for (const DeltaRecord& record : records) {
      // Both sides of a record are checked, since the original values come from the client just as
      // the changed ones do.
      for (const auto* values : {&record.original, &record.changed}) {
        for (const FieldValue& f : *values) refuseNulCharacters(f.value, QStringLiteral("El campo"), f.name);
      }
    }
    // The id is recorded with the reply in the delta's own transaction: both commit, or neither.
    const BeforeCommit record = [&](const std::vector<RefreshedRow>& stored) {
      // Runs inside the apply's transaction. The recorded reply holds the stored rows and an empty
      // error list. If the server ends at the fault point below, neither changes nor record are
      // committed and a retry applies them; if it ends at "apply-after-commit", the retry finds
      // the record and is answered from it.
      if (!requestId.isEmpty()) {
        appserver::ApplyReply outcome;
        toWire({}, stored, &outcome);
        recordApplied(call.connection, call.session.user, requestId,
                      QByteArray::fromStdString(outcome.SerializeAsString()));
      }
      faultPoint(settings_, "apply-before-commit");
    };
    std::vector<RefreshedRow> refreshed;
    std::vector<RecordError> errors;
    try {
      errors =
          applyUpdates(call, text(request->provider()), statement, records, request->max_errors(), &refreshed, record);
    } catch (const OutcomeTaken&) {
      // The same id committed meanwhile (or was given up): this apply rolled back, the record answers.
      reply->Clear();
      // Asks again now that the other outcome is visible. If there is still no record, the
      // exception goes on to the caller as an ordinary failure.
      if (recordedAnswer(call, requestId, reply, &status)) return status;
      throw;
    }
    faultPoint(settings_, "apply-after-commit");
    toWire(errors, refreshed, reply);
    return grpc::Status::OK;
  });
}

// Lets a client that lost the answer to an apply learn how it ended. The request id is the log
// subject only; the metric is the same for any id.
grpc::Status AppServerService::ApplyOutcome(grpc::ServerContext* context, const appserver::ApplyOutcomeRequest* request,
                                            appserver::ApplyOutcomeReply* reply) {
  const QString requestId = text(request->request_id());
  return withSession(context, "apply-outcome", requestId, true, [&](CallContext& call) {
    if (!isValidRequestId(requestId)) {
      return error(grpc::StatusCode::INVALID_ARGUMENT, QStringLiteral("Identificador de solicitud no válido"));
    }
    const StoredOutcome outcome = settleOutcome(call.connection, call.session.user, requestId);
    // Any state other than Applied is answered as not applied, with the inner reply left unset.
    reply->set_applied(outcome.state == OutcomeState::Applied);
    if (reply->applied()) {
      reply->mutable_reply()->ParseFromArray(outcome.reply.constData(), static_cast<int>(outcome.reply.size()));
    }
    return grpc::Status::OK;
  });
}

// Needs no login, so a session that only connected can leave too. The stored session is removed
// before the kept one. The body must not change call.session: sessionCall would then save a
// session that was just removed.
grpc::Status AppServerService::Disconnect(grpc::ServerContext* context, const appserver::DisconnectRequest*,
                                          appserver::DisconnectReply*) {
  return withSession(context, "disconnect", QString(), false, [&](CallContext& call) {
    removeSession(call.connection, call.session.token);
    sessions_.erase(sessionKey(call.session.token));
    return grpc::Status::OK;
  });
}

grpc::Status AppServerService::Status(grpc::ServerContext* context, const appserver::StatusRequest*,
                                      appserver::StatusReply* reply) {
  return withSession(context, "status", QString(), true, [&](CallContext& call) {
    // The counters say who works how much: users who administer (D) or audit (A) the installation see them.
    const std::optional<QString> type = userType(call.connection, call.session.user);
    // A user for whom no type is found is refused like one of another type.
    if (!type || (*type != u"D" && *type != u"A")) {
      return error(grpc::StatusCode::PERMISSION_DENIED,
                   QStringLiteral("El usuario %1 no puede ver el estado del servidor").arg(call.session.user));
    }
    // The call being answered is not in these counters yet, as withSession records it only after
    // the body has returned.
    const ops::ServerStatus status =
        ops::collectStatus(metrics_, database_.engineWord(), &call.connection, settings_.anonymousSessionSeconds);
    reply->set_version(status.version.toStdString());
    reply->set_engine(status.engine.toStdString());
    reply->set_schema_version(status.schemaVersion);
    reply->set_uptime_seconds(status.uptimeSeconds);
    reply->set_sessions(status.sessions.open);
    reply->set_logged_in_sessions(status.sessions.loggedIn);
    toWire(status.total, reply->mutable_total());
    for (const ops::MethodCounters& m : status.methods) toWire(m, reply->add_methods());
    return grpc::Status::OK;
  });
}

}  // namespace zentio::server::rpc
