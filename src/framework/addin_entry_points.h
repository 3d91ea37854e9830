#pragma once

// The exports of the add-in libraries of the tools menu, with C linkage, as the master form calls them. The
// window is the form's native window; the server is the form's connection; texts travel as UTF-16 with their
// length.

#include <QString>

#include <cstdint>

namespace zentio::data {
class AppServerDispatch;
}
namespace zentio::db {
class DataSet;
class Provider;
}  // namespace zentio::db
namespace zentio::ui {
class Dialogs;
}

namespace zentio::framework {

// What the calling form lends an add-in library for the length of a call: its dialogs service (so that the
// library asks through the same service as the module), and, for the exports that take no arguments, its
// connection and session. The form publishes it on the application object under kAddinHostProperty as a
// quintptr before each call; the library has its own copies of our static code and no other way to reach the
// module's.
struct AddinHost {
  zentio::ui::Dialogs& (*dialogs)() = nullptr;
  zentio::data::AppServerDispatch* server = nullptr;
  // The same connection as the providers of the client datasets see it.
  zentio::db::Provider* provider = nullptr;
  zentio::db::DataSet* dataSet = nullptr;
  QString user;
  QString program;
  QString title;
  QString userType;
  std::int16_t company = 0;
};

inline constexpr const char* kAddinHostProperty = "zentioAddinHost";

}  // namespace zentio::framework

extern "C" {
// libZQuCorreo.so: compose a message with the current selection attached.
using FGenerarCorreoFn = void(std::uintptr_t window, zentio::data::AppServerDispatch* server, const char16_t* program,
                              int programLength, const char16_t* statement, int statementLength,
                              const char16_t* password, int passwordLength, const char16_t* user, int userLength);
// libZQurGrafica.so: a new graph of the selection; edit and delete a stored one; open a stored one.
using FGenerarGraficaFn = void(std::uintptr_t window, zentio::data::AppServerDispatch* server,
                               zentio::db::DataSet* dataSet, const char16_t* user, int userLength,
                               const char16_t* program, int programLength);
using FEditarGraficaDinamicaFn = void(std::uintptr_t window, zentio::data::AppServerDispatch* server,
                                      const char16_t* program, int programLength);
using FAbrirGraficaDinamicaFn = void(std::uintptr_t window, zentio::data::AppServerDispatch* server, std::int16_t graph,
                                     zentio::db::DataSet* dataSet, const char16_t* program, int programLength);
// libZQuManRepo.so: the report manager.
using MostrarPantallaFn = void();
}
