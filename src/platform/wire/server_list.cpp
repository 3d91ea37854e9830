/*
 * Turns a configured list of servers into host:port endpoints and tells by name which calls may be
 * repeated on another server. The list is split and trimmed first, then each entry gets its port
 * from the same rules a single endpoint follows.
 */
#include "wire/server_list.h"

#include <QRegularExpression>

namespace zentio::server {

QString endpointOf(const QString& computer, int defaultPort) {
  const QString port = QString::number(defaultPort);
  if (computer.startsWith(QLatin1Char('[')))
    return computer.contains(QLatin1String("]:")) ? computer : computer + QLatin1Char(':') + port;
  // The number of colons tells the forms apart: one means the port is already there, while several
  // mean a bare v6 address, which needs brackets before a port can follow. With port 8211, "::1"
  // becomes "[::1]:8211" and "db1" becomes "db1:8211".
  const qsizetype colons = computer.count(QLatin1Char(':'));
  if (colons == 1) return computer;
  if (colons > 1) return QLatin1Char('[') + computer + QLatin1String("]:") + port;
  return computer + QLatin1Char(':') + port;
}

QStringList serverEndpoints(const QString& list, int defaultPort) {
  static const QRegularExpression separators(QStringLiteral("[,;]"));
  QStringList all;
  for (const QString& part : list.split(separators)) {
    const QString computer = part.trimmed();
    if (!computer.isEmpty()) all << endpointOf(computer, defaultPort);
  }
  return all;
}

bool repeatableMethod(const QString& method) {
  static const QStringList methods = {QStringLiteral("Set_Appserver"),
                                      QStringLiteral("AsignaEmpresa"),
                                      QStringLiteral("ActualizarSalidas"),
                                      QStringLiteral("BuscarFechaServidor"),
                                      QStringLiteral("BuscarPathProgramaArreglo"),
                                      QStringLiteral("LeerClaveBuzon")};
  return methods.contains(method, Qt::CaseInsensitive);
}

}  // namespace zentio::server
