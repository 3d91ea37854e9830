#pragma once

#include <QString>
#include <QStringList>

namespace zentio::server {

// A named data provider. Providers run the client's statement when it sends one; the default statement is
// run when the client sends none. Writes through a provider go to its main table only.
struct ProviderDef {
  QString name;              // e.g. "DtsPNmVorel"; compared case-insensitively
  QString defaultStatement;  // may be empty ("DtsPTemporal" has none)
  QString mainTable;         // table that apply writes; empty: taken from the statement's first FROM table
  bool readOnly = false;     // apply refused
};

const ProviderDef* findProvider(const QString& name);
QStringList providerNames();

}  // namespace zentio::server
