/*
 * Issues, hands out and checks the signed card records kept in ZN_CARNE, where EST_CARN is 'V' for
 * a card in force and 'R' for a revoked one, and IDE_CARN is the record's payload text.
 * issueCardRecord writes the rows; codigoCarne returns the code in force and may issue it first;
 * verificarCarne goes from signature to rights to stored state to the request in NM_VOREL, and
 * revokes a row the request no longer supports. The methods hand results back both as the return
 * value and through the args slots they overwrite.
 */
#include "methods/card_methods.h"

#include "auth/rights.h"
#include "auth/user_directory.h"
#include "methods/card_code.h"
#include "methods/method_support.h"

#include <QDateTime>

#include <cmath>

namespace zentio::server {

namespace cards {

namespace {

using methods::argument;
using methods::MethodError;

// This helper and the next three tie each C++ type to one database field type, so a statement's
// parameters cannot pair a value with the wrong width.
Param textParam(const char* name, const QString& value) {
  return {QString::fromLatin1(name), db::Variant(value), db::FieldType::String};
}
Param smallParam(const char* name, std::int16_t value) {
  return {QString::fromLatin1(name), db::Variant(value), db::FieldType::SmallInt};
}
Param intParam(const char* name, std::int32_t value) {
  return {QString::fromLatin1(name), db::Variant(value), db::FieldType::Integer};
}
Param bigParam(const char* name, qint64 value) {
  // qint64 is long long, while std::int64_t is long on some platforms; the cast settles which one
  // the Variant receives.
  return {QString::fromLatin1(name), db::Variant(static_cast<std::int64_t>(value)), db::FieldType::LargeInt};
}

// For methods that cannot work without a key, so its absence is an error. issueCardRecord tests
// the setting itself and returns quietly instead.
const SigningKey& signingKey(const CallContext& context) {
  if (!context.settings.cardKey) throw MethodError(QStringLiteral("El servidor no tiene clave de firma de carnés"));
  return *context.settings.cardKey;
}

qint64 nowMs() {
  return QDateTime::currentMSecsSinceEpoch();
}

// A session without a program, or a user without the company, gets a default Rights and loadRights
// is not called. Both access and consult must be set to pass.
void requireConsult(CallContext& context, std::int16_t company) {
  const Session& session = context.session;
  const Rights rights = session.program.isEmpty() || !userHasCompany(context.connection, session.user, company)
                            ? Rights{}
                            : loadRights(context.connection, session.user, session.program, company);
  if (!rights.access || !rights.consult) {
    throw MethodError(QStringLiteral("El usuario %1 no tiene permiso para consultar los carnés de la empresa %2")
                          .arg(session.user)
                          .arg(company));
  }
}

// The request a record was issued for, as it is now: null values when it is gone.
struct CurrentRequest {
  bool exists = false;
  // Kept as a Variant so that a request without a card number (null) stays distinct from number 0.
  db::Variant cardNumber;
  QString name;
};

CurrentRequest currentRequest(Connection& connection, const CardRecord& record) {
  // The identification goes as a floating-point value here but as text in the ZN_CARNE statements.
  // The 15 digits a card code allows are exact in a double.
  const QueryResult result = connection.query(
      QStringLiteral("SELECT NRO_CARN, NOM_EMPL, APE_EMPL FROM NM_VOREL WHERE COD_EMPR = :COD_EMPR AND "
                     "COD_EMPL = :COD_EMPL AND RMT_SOLI = :RMT_SOLI"),
      {smallParam("COD_EMPR", record.company),
       {QStringLiteral("COD_EMPL"), db::Variant(static_cast<double>(record.identification)), db::FieldType::Float},
       intParam("RMT_SOLI", record.request)});
  CurrentRequest current;
  if (result.rows.empty()) return current;
  const auto& row = result.rows.front();
  current.exists = true;
  current.cardNumber = row.at(0);
  // The outer trim removes the joining space when the name or the surname is empty.
  current.name =
      (row.at(1).toDisplayString().trimmed() + QLatin1Char(' ') + row.at(2).toDisplayString().trimmed()).trimmed();
  return current;
}

// The null test comes before toInt, so a request that lost its number does not compare as 0. A
// card signed as 12 whose request now has 15 gives false.
bool stillCarries(const CurrentRequest& current, const CardRecord& record) {
  return current.exists && !current.cardNumber.isEmptyOrNull() && current.cardNumber.toInt() == record.cardNumber;
}

void revoke(Connection& connection, const QString& recordId) {
  // The condition on 'V' leaves a row that is already revoked untouched, so its first revocation
  // time stays.
  connection.execute(QStringLiteral("UPDATE ZN_CARNE SET EST_CARN = 'R', MSE_REVO = :MSE WHERE IDE_CARN = :IDE AND "
                                    "EST_CARN = 'V'"),
                     {bigParam("MSE", nowMs()), textParam("IDE", recordId)});
}

QString companyName(Connection& connection, std::int16_t company) {
  const QueryResult result =
      connection.query(QStringLiteral("SELECT NOM_EMPR FROM GN_EMPRE WHERE COD_EMPR = :E"), {smallParam("E", company)});
  return result.rows.empty() ? QString() : result.rows.front().front().toDisplayString().trimmed();
}

// The code in force of the request's card: the numbering signed it, or (a number given when the request was
// made) the first print of the card signs it now, for a user with the print right.
db::Variant codigoCarne(CallContext& context, std::vector<db::Variant>& args) {
  const std::int16_t company = methods::companyFrom(argument(args, 0, "CodigoCarne"));
  const db::Variant identification = argument(args, 1, "CodigoCarne");
  const db::Variant request = argument(args, 2, "CodigoCarne");
  // The fourth argument is the output slot; its incoming value is not used.
  argument(args, 3, "CodigoCarne");
  if (!identification.isNumeric() || !request.isNumeric()) {
    throw MethodError(QStringLiteral("CodigoCarne: identificación o secuencial de solicitud no válido"));
  }
  // Asked before anything about the card is looked up, so a caller without the right gets an error
  // and not a 0 that would tell whether the card exists.
  requireConsult(context, company);
  // Cleared early, so the returns of 0 below leave an empty code.
  args[3] = db::Variant(QString());
  CardRecord wanted;
  wanted.company = company;
  // Rounds instead of truncating: 1234.9999 becomes 1235.
  wanted.identification = std::llround(identification.toDouble());
  wanted.request = request.toInt();
  const CurrentRequest current = currentRequest(context.connection, wanted);
  if (!current.exists || current.cardNumber.isEmptyOrNull()) return db::Variant(std::int32_t{0});
  const auto number = static_cast<std::int16_t>(current.cardNumber.toInt());
  // Run once before and once after issuing. It asks for the request's current number, so a row in
  // force under an earlier number is not handed out; the newest comes first.
  auto inForce = [&] {
    return context.connection.query(
        QStringLiteral("SELECT TXT_CODI FROM ZN_CARNE WHERE COD_EMPR = :COD_EMPR AND RMT_SOLI = :RMT_SOLI AND "
                       "COD_EMPL = :COD_EMPL AND NRO_CARN = :NRO_CARN AND EST_CARN = 'V' ORDER BY MSE_EXPE DESC"),
        {smallParam("COD_EMPR", company), intParam("RMT_SOLI", wanted.request),
         textParam("COD_EMPL", QString::number(wanted.identification)), smallParam("NRO_CARN", number)});
  };
  QueryResult found = inForce();
  if (found.rows.empty()) {
    const Session& session = context.session;
    // The consult right is enough to fetch an existing code, but signing a new one needs the print
    // right. Without it the answer is 0, not an error.
    if (!loadRights(context.connection, session.user, session.program, company).print) {
      return db::Variant(std::int32_t{0});
    }
    // issueCardRecord runs an update, a delete and an insert without committing; the commit here
    // makes them take effect together.
    Transaction transaction(context.connection);
    issueCardRecord(context, company, number, static_cast<double>(wanted.identification), wanted.request);
    transaction.commit();
    // Read again because issueCardRecord returns nothing, and without a signing key it writes no
    // row; the answer is then 0.
    found = inForce();
    if (found.rows.empty()) return db::Variant(std::int32_t{0});
  }
  args[3] = db::Variant(found.rows.front().front().toDisplayString());
  return db::Variant(std::int32_t{1});
}

db::Variant verificarCarne(CallContext& context, std::vector<db::Variant>& args) {
  const QString code = argument(args, 0, "VerificarCarne").toDisplayString();
  argument(args, 1, "VerificarCarne");
  // Puts the state first in the array and also returns it. A forged code gets that one element;
  // the other states add six, in the same order, with blanks for what is withheld.
  auto answer = [&args](const char* state, const std::vector<db::Variant>& rest = {}) {
    std::vector<db::Variant> values{db::Variant(QString::fromLatin1(state))};
    values.insert(values.end(), rest.begin(), rest.end());
    args[1] = db::Variant::arrayOf(values);
    return db::Variant(QString::fromLatin1(state));
  };
  // A text the pattern accepts has at most 155 characters, so this leaves ample room for
  // surrounding blanks and keeps longer input away from the matching.
  if (code.size() > 400) return answer(kForged);
  const ReadCode read = readCardCode(code, signingKey(context).publicKey());
  if (read.signature != Signature::WellSigned) return answer(kForged);
  const CardRecord& record = *read.record;
  // The company comes from the code itself, so it can be relied on only once the signature has
  // been verified. A forged code is answered without asking for rights.
  requireConsult(context, record.company);
  const std::vector<db::Variant> card{db::Variant(record.company), db::Variant(record.cardNumber),
                                      db::Variant(static_cast<double>(record.identification))};

  // Rebuilt from the fields, yet equal to the signed text, because the pattern admits no leading
  // zeros. It is therefore the same text issueCardRecord stored as IDE_CARN.
  const QString recordId = record.payload();
  const QueryResult stored = context.connection.query(
      QStringLiteral("SELECT EST_CARN FROM ZN_CARNE WHERE IDE_CARN = :IDE"), {textParam("IDE", recordId)});
  // The signature holds but no row exists, so the issue date stays blank too; only the numbers
  // read from the code are returned.
  if (stored.rows.empty()) return answer(kUnknown, {QString(), QString(), QString(), card[0], card[1], card[2]});
  const QString issued = record.issued.toString(QStringLiteral("yyyy-MM-dd"));
  // A state other than 'V' counts as revoked, not just 'R'.
  if (stored.rows.front().front().toDisplayString() != QLatin1String("V")) {
    return answer(kRevoked, {QString(), QString(), issued, card[0], card[1], card[2]});
  }
  // A stored 'V' is not enough: the request may have been removed or renumbered since without its
  // row being updated.
  const CurrentRequest current = currentRequest(context.connection, record);
  if (!stillCarries(current, record)) {
    // Checking a card can thus write to the database. Later checks of the same code then stop at
    // the stored state.
    revoke(context.connection, recordId);
    return answer(kRevoked, {QString(), QString(), issued, card[0], card[1], card[2]});
  }
  // The one answer that carries the person's and the company's names.
  return answer(kValid,
                {current.name, companyName(context.connection, record.company), issued, card[0], card[1], card[2]});
}

db::Variant clavePublicaCarne(CallContext& context, std::vector<db::Variant>& args) {
  const QString key = publicKeyText(signingKey(context).publicKey());
  // The output slot is optional here: a call without arguments still gets the key as the return
  // value.
  if (!args.empty()) args[0] = db::Variant(key);
  return db::Variant(key);
}

}  // namespace

void issueCardRecord(CallContext& context, std::int16_t company, std::int16_t cardNumber, double identification,
                     std::int32_t request) {
  // Without a key the numbering goes on and the card simply has no record.
  if (!context.settings.cardKey) return;
  CardRecord record;
  record.company = company;
  record.cardNumber = cardNumber;
  record.identification = std::llround(identification);
  // The date is part of the payload, so issuing on another day gives another IDE_CARN even with
  // the same number.
  record.issued = methods::serverNow().date();
  record.request = request;
  const QString recordId = record.payload();
  const QString code = signCard(*context.settings.cardKey, record);
  // One reading for both statements: the earlier cards end at the moment the new one begins.
  const qint64 now = nowMs();
  // The request's earlier cards stop being in force: it was numbered again.
  context.connection.execute(
      QStringLiteral("UPDATE ZN_CARNE SET EST_CARN = 'R', MSE_REVO = :MSE WHERE COD_EMPR = :COD_EMPR AND "
                     "RMT_SOLI = :RMT_SOLI AND EST_CARN = 'V'"),
      {bigParam("MSE", now), smallParam("COD_EMPR", company), intParam("RMT_SOLI", request)});
  // The same record again (numbered again the same day with the same number) is in force again.
  context.connection.execute(QStringLiteral("DELETE FROM ZN_CARNE WHERE IDE_CARN = :IDE"),
                             {textParam("IDE", recordId)});
  // Must follow the two statements above: the update would otherwise revoke this new row, and the
  // delete would remove it. The identification is stored as plain digits, the form codigoCarne
  // searches for. The caller's transaction decides whether all this stays.
  context.connection.execute(
      QStringLiteral("INSERT INTO ZN_CARNE (IDE_CARN, COD_EMPR, NRO_CARN, COD_EMPL, RMT_SOLI, FEC_EXPE, EST_CARN, "
                     "TXT_CODI, COD_USUA, MSE_EXPE) VALUES (:IDE, :COD_EMPR, :NRO_CARN, :COD_EMPL, :RMT_SOLI, "
                     ":FEC_EXPE, 'V', :TXT_CODI, :COD_USUA, :MSE)"),
      {textParam("IDE", recordId), smallParam("COD_EMPR", company), smallParam("NRO_CARN", cardNumber),
       textParam("COD_EMPL", QString::number(record.identification)), intParam("RMT_SOLI", request),
       textParam("FEC_EXPE", record.issued.toString(QStringLiteral("yyyyMMdd"))), textParam("TXT_CODI", code),
       textParam("COD_USUA", context.session.user), bigParam("MSE", now)});
}

}  // namespace cards

void registerCardMethods(MethodRegistry& registry) {
  registry.add(QStringLiteral("CodigoCarne"), cards::codigoCarne);
  registry.add(QStringLiteral("VerificarCarne"), cards::verificarCarne);
  registry.add(QStringLiteral("ClavePublicaCarne"), cards::clavePublicaCarne);
}

}  // namespace zentio::server
