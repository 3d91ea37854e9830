#pragma once

// Several servers over one database: the list a connection is given, and what may be made again on another
// server when the one in use goes away. The module's connection and the bridge follow the same rules.

#include <QString>
#include <QStringList>

namespace zentio::server {

inline constexpr int kDefaultAppServerPort = 8211;
// How long a server of the list is given to accept a connection when the session moves to it.
inline constexpr int kServerProbeMs = 2000;

// "host:port" and "[v6]:port" name their port; a bare host or v6 address takes the default one.
QString endpointOf(const QString& computer, int defaultPort = kDefaultAppServerPort);
// The servers of a comma or semicolon list, in order, each as host:port; empty entries are skipped.
QStringList serverEndpoints(const QString& list, int defaultPort = kDefaultAppServerPort);
// Methods that change nothing but the session, so that making them again on another server is harmless.
bool repeatableMethod(const QString& method);

}  // namespace zentio::server
