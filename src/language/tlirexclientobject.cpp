/*
 * Wraps the translation service proxy so that callers get an integer status, an output variant and
 * an error text instead of exceptions. Each operation runs inside guarded, builds a new proxy for
 * the current endpoint and timeout, and copies the answer into the caller's variables.
 */
#include "language/tlirexclientobject.h"

#include "language/izwslirex.h"
#include "util/exceptions.h"
#include "util/strings.h"

#include <exception>

namespace zentio::language {

namespace {

QString messageOf(const std::exception& e) {
  if (const auto* own = dynamic_cast<const Exception*>(&e)) return own->message();
  return QString::fromUtf8(e.what());
}

// Every operation: outputs and error cleared first; anything raised becomes status 1 with its message.
template <typename Call>
int guarded(db::Variant& outputs, QString& errorText, Call&& call) {
  // Cleared before the call runs, so the caller must not pass one variant as both inputs and
  // outputs.
  outputs = db::Variant();
  errorText.clear();
  try {
    return call();
  } catch (const std::exception& e) {
    // Outputs are not reset here: if the service fails in Especificacion, the caller still holds
    // the one-element array with nothing assigned.
    errorText = messageOf(e);
    return 1;
  }
}

}  // namespace

QString TLIREXClientObject::defaultURL() {
  const QString configured = util::trim(qEnvironmentVariable("ZENTIO_LIREX_URL"));
  return configured.isEmpty() ? QString::fromLatin1(kBuiltInURL) : configured;
}

QString TLIREXClientObject::endpoint() const {
  const QString url = util::trim(url_);
  return url.isEmpty() ? defaultURL() : url;
}

int TLIREXClientObject::Especificacion(const db::Variant& inputs, db::Variant& outputs, QString& errorText) const {
  return guarded(outputs, errorText, [&] {
    outputs = db::Variant::array(0, 0);
    IZWsLirex service(QUrl(endpoint()), {timeoutMs_});
    const TServiceResponse answer =
        service.GetEspecificactionByLenguage(inputs.at(0).toDisplayString(), inputs.at(1).toDisplayString());
    // A missing exit code counts as 0, that is, as success.
    if (answer.ExitCode.value_or(0) == 0) {
      errorText.clear();
      outputs.setAt(0, db::Variant(answer.Especification));  // a nil document is an empty text
    }
    return 0;
  });
}

int TLIREXClientObject::Traducir(const db::Variant& inputs, db::Variant& outputs, QString& errorText) const {
  return guarded(outputs, errorText, [&] {
    IZWsLirex service(QUrl(endpoint()), {timeoutMs_});
    const TArrayResponse answer = service.Translate(inputs);
    // A nil or absent answer becomes an array with no elements, so callers receive an array
    // whenever the call itself succeeded.
    outputs = answer.pDataOUT.isArray() ? answer.pDataOUT : db::Variant::array(0, -1);
    errorText = answer.pStError;
    return answer.Result.value_or(0);
  });
}

int TLIREXClientObject::Diccionario(const db::Variant& inputs, db::Variant& outputs, QString& errorText) const {
  return guarded(outputs, errorText, [&] {
    IZWsLirex service(QUrl(endpoint()), {timeoutMs_});
    const TArrayResponse answer = service.Diccionario(inputs);
    outputs = answer.pDataOUT.isArray() ? answer.pDataOUT : db::Variant::array(0, -1);
    errorText = answer.pStError;
    return answer.Result.value_or(0);
  });
}

}  // namespace zentio::language
