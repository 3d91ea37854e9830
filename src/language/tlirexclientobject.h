#pragma once

// TLIREXClientObject: the translation service client in the suite's call shape. Each operation takes an input
// variant array and answers an output variant and an error text, with an integer status; no failure of the
// service or the network escapes it (status 1 and the failure's message).

#include "db/variant.h"

#include <QString>

namespace zentio::language {

class TLIREXClientObject {
 public:
  // The endpoint an empty URL means: the setting ZENTIO_LIREX_URL (environment) when it is not blank, else
  // kBuiltInURL, the service's own port on this machine.
  static constexpr char kBuiltInURL[] = "http://localhost:54310/SZWsLirex.svc/soap";
  static QString defaultURL();

  const QString& URL() const { return url_; }
  void setURL(const QString& url) { url_ = url; }
  // How long one call may take; the module waits for the service with its forms blocked.
  int timeoutMs() const { return timeoutMs_; }
  void setTimeoutMs(int timeoutMs) { timeoutMs_ = timeoutMs; }
  // The endpoint the next call goes to.
  QString endpoint() const;

  // GetEspecificactionByLenguage. inputs: [language code, program name]. outputs: a one-element array holding
  // the definitions document when ExitCode is 0, nothing assigned otherwise. Status 0 unless the call failed.
  int Especificacion(const db::Variant& inputs, db::Variant& outputs, QString& errorText) const;
  // Translate and Diccionario: the inputs go as pDataIN; outputs := pDataOUT, error := pStError, status := the
  // operation's result.
  int Traducir(const db::Variant& inputs, db::Variant& outputs, QString& errorText) const;
  int Diccionario(const db::Variant& inputs, db::Variant& outputs, QString& errorText) const;

 private:
  QString url_;
  int timeoutMs_ = 30000;
};

}  // namespace zentio::language
