#pragma once

// One field a group update may set: the entries of the master form's field structure and the rows of the group
// update dialog.

#include <QString>

#include <vector>

namespace zentio::framework {

struct TArregloCampos {
  QString campo;        // field name, upper case
  QString descripcion;  // display label
  QString tipo;         // "S" string, "N" number, "D" date-time, empty for any other type
  QString valor;        // the new value; empty leaves the field as it is
};

using TArregloCamposList = std::vector<TArregloCampos>;

}  // namespace zentio::framework
