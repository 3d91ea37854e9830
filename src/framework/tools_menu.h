#pragma once

// The run-time parts of the master form's menus: the tools menu "Herramientas" and its three submenus of stored
// items (dynamic reports, graphs, Word merge templates), the column sum, and the calls into the add-in libraries.

#include "db/dataset.h"

#include <QString>

#include <functional>

class QAction;
class QMenu;

namespace zentio::framework {

// One submenu of stored items: "&Insertar", "&Eliminar", "E&ditar" and, after a separator, one item per stored
// row of its statement, captioned "&<number> <name>". The tools that own the items plug their actions in.
struct ToolSubmenu {
  QMenu* menu = nullptr;
  QString statement;  // run with the program name as its one parameter
  QString parameter;
  QString numberField;
  QString nameField;
  // Single slots; unset, the item does nothing.
  std::function<void()> OnInsert, OnDelete, OnEdit;
  std::function<void(int number)> OnItem;
};

// The number of a stored item's caption: the text up to its first blank, trimmed, without its "&" ("&12 Nombre"
// gives 12); 0 when it is no number.
int toolItemNumber(const QString& caption);

// The column sum's statement: " SELECT SUM(<alias.>FIELD)\r\n" and the statement's part from "FROM" on, without
// its ordering.
QString columnSumStatement(const QString& statement, const QString& alias, const QString& field);

// The message of the column sum: the field's label, " : " and the sum as "#,###.##".
QString columnSumText(const QString& label, double sum);

// The add-in libraries' names and the messages when they cannot be loaded.
inline constexpr const char* kMailLibrary = "ZQuCorreo.dll";
inline constexpr const char* kGraphLibrary = "ZQurGrafica.dll";
inline constexpr const char* kReportLibrary = "ZQuManRepo.dll";
inline constexpr const char* kMailLibraryMissing =
    "No se ha sido posible cargar la librería de Correos: ZQuCorreo.dll.";
inline constexpr const char* kGraphLibraryMissing =
    "No se ha sido posible cargar la librería Gráficos: ZQurGrafica.dll.";
inline constexpr const char* kReportLibraryMissing =
    "No se ha sido posible cargar la librería de Reportes: ZQuManRepo.dll.";

}  // namespace zentio::framework
