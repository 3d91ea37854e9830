#pragma once

// The rights of the session user on this program, as the session start derives them from the permission string
// (company digits, one user-type letter, nine "S"/"N" flags). The master form's dataset hooks, its menus and the
// group operations check these flags; the five stored rights are also kept as "S"/"N" texts for the parts of the
// module that read them that way (MasterFormRights).

#include <QString>

namespace zentio::framework {

struct SessionRights {
  // Flags 1 to 5: the navigator's and the screen's rights.
  bool edit = false;           // 1: edit existing records
  bool insert = false;         // 2: insert records
  bool deleteRecords = false;  // 3: delete records
  bool consult = false;        // 4: browse and query
  bool print = false;          // 5: print, reports, graphs, Word merge and export
  // Flags 6 to 9: the group-operation menus.
  bool groupUpdateRecord = false;   // 6: "Log Registro" under "Actualizacion en Grupo"
  bool groupUpdateGeneral = false;  // 7: "Log General" under "Actualizacion en Grupo"
  bool groupDeleteRecord = false;   // 8: "Log Registro" under "Borrado en Grupo"
  bool groupDeleteGeneral = false;  // 9: "Log General" under "Borrado en Grupo"

  bool auditor = false;  // type "A"
  QString userType;      // "C", "D" or "A"; empty until a permission string was read
  QString companyCode;   // the digits before the type letter: current and default company

  // No edit, insert or delete: the main dataset and every sub-navigator's dataset become read-only.
  bool readOnly() const { return !edit && !insert && !deleteRecords; }
  bool groupUpdateMenu() const { return groupUpdateRecord || groupUpdateGeneral; }
  bool groupDeleteMenu() const { return groupDeleteRecord || groupDeleteGeneral; }

  static QString flagText(bool allowed) { return allowed ? QStringLiteral("S") : QStringLiteral("N"); }
};

}  // namespace zentio::framework
