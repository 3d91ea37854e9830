#pragma once

// A small card-request table for the data-aware widget tests: a local client dataset with a data source, and a
// window to put the controls on.

#include "db/client_dataset.h"
#include "db/data_source.h"

#include <QWidget>

#include <memory>

namespace zentio::ui::testing {

inline void loadRequests(db::ClientDataSet& ds, int count) {
  db::DataPacket packet;
  packet.fields = {{"RMT_SOLI", db::FieldType::Integer, 0, true, true},
                   {"NOM_EMPL", db::FieldType::String, 20},
                   {"TIP_REGI", db::FieldType::String, 1},
                   {"FUE_IMPR", db::FieldType::String, 1},
                   {"MOT_SOLI", db::FieldType::Memo},
                   {"FOTO", db::FieldType::Blob},
                   {"COD_EMPR", db::FieldType::SmallInt}};
  for (int i = 1; i <= count; ++i)
    packet.rows.push_back({db::Variant(i), db::Variant(QStringLiteral("Persona %1").arg(i)),
                           db::Variant(i % 2 ? "E" : "X"), db::Variant("N"), db::Variant("motivo"), db::Variant::null(),
                           db::Variant(std::int16_t{7})});
  ds.fieldDefs() = packet.fields;
  ds.loadPacket(packet);
}

struct RequestTable {
  explicit RequestTable(int count = 3) {
    loadRequests(ds, count);
    source.setDataSet(&ds);
  }
  db::ClientDataSet ds{QStringLiteral("QryNmVorel")};
  db::DataSource source;
};

}  // namespace zentio::ui::testing
