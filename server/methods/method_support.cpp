/*
 * Turns late-bound arguments into checked values and works out what the session may do. A missing
 * argument slot or an unusable company number ends the call with a MethodError, whereas a missing
 * array element comes back as an empty value for the caller to judge.
 */
#include "methods/method_support.h"

#include <QDateTime>

#include <limits>

namespace zentio::server::methods {

db::Variant& argument(std::vector<db::Variant>& args, std::size_t index, const char* method) {
  if (index >= args.size()) {
    throw MethodError(QStringLiteral("%1: faltan argumentos (se esperaban al menos %2)")
                          .arg(QString::fromLatin1(method))
                          .arg(index + 1));
  }
  return args[index];
}

db::Variant element(const db::Variant& array, int index) {
  if (!array.isArray()) return {};
  // Indexes count from the array's own lower bound: with bounds 1 to 3, index 2 reads position 3
  // and index 3 yields an empty value.
  const int position = array.lowBound() + index;
  if (position > array.highBound()) return {};
  return array.at(position);
}

std::int16_t companyFrom(const db::Variant& value) {
  const db::Variant company = value.isArray() ? element(value, 0) : value;
  if (company.isEmptyOrNull()) throw MethodError(QStringLiteral("No se recibió el código de la empresa"));
  bool ok = false;
  const qlonglong number = company.isNumeric() ? company.toInt64() : company.toString().trimmed().toLongLong(&ok);
  if (!company.isNumeric() && !ok) {
    throw MethodError(QStringLiteral("Código de empresa no válido: %1").arg(company.toString()));
  }
  // Zero passes; the upper limit of 32767 keeps the cast below from changing the number.
  if (number < 0 || number > std::numeric_limits<std::int16_t>::max()) {
    throw MethodError(QStringLiteral("Código de empresa no válido: %1").arg(number));
  }
  return static_cast<std::int16_t>(number);
}

Rights sessionRights(CallContext& context) {
  // Without a completed login the default Rights value is returned and no grants are looked up.
  if (!context.session.authenticated || context.session.user.isEmpty() || context.session.program.isEmpty()) {
    return {};
  }
  return rightsIn(sessionGrants(context), context.session.company);
}

QDateTime serverNow() {
  // Whole milliseconds are what the suite's date-time values carry.
  return QDateTime::currentDateTime();
}

}  // namespace zentio::server::methods
