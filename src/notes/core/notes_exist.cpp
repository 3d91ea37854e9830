/*
 * Binds the existence statement, opens it once on the server and turns the returned count into a
 * yes or no.
 */
#include "notes/core/notes_exist.h"

#include "data/sdcomconnection.h"
#include "db/params.h"
#include "notes/core/note_statements.h"

namespace zentio::notes {

bool notesExist(data::SDCOMConnection& connection, const QString& user, const QString& form, const QString& field,
                const QString& value) {
  // One flag picks the statement and the parameters to bind; the two must agree, as the whole-form
  // text has no P_CAM_NOTA or P_CON_CAMP.
  const bool withField = !field.trimmed().isEmpty();
  const QString statement = statements::notesExist(withField);
  db::Params params;
  params.rebuildFrom(statement);
  params.paramByName(QStringLiteral("P_FOR_NOTA")).setAsString(form.toUpper());
  params.paramByName(QStringLiteral("P_USU_NOTA")).setAsString(user.toUpper());
  if (withField) {
    params.paramByName(QStringLiteral("P_CAM_NOTA")).setAsString(field.toUpper());
    params.paramByName(QStringLiteral("P_CON_CAMP")).setAsString(value.toUpper());
  }
  const db::DataPacket packet = connection.open(QStringLiteral("DtsPExiste"), statement, params);
  // A packet without a row or column, or a null count, means no notes.
  if (packet.rows.empty() || packet.rows.front().empty()) return false;
  const db::Variant& count = packet.rows.front().front();
  return !count.isEmptyOrNull() && count.toDouble() > 0;
}

}  // namespace zentio::notes
