#pragma once

// What every add-in export does first: finds the calling form's AddinHost on the application object and, for the
// length of the call, routes this library's dialogs service to the form's, so that the library asks through the
// same service as the module (and a test can answer it). Without a host the library asks with Qt's dialogs.

#include "db/variant.h"
#include "framework/addin_entry_points.h"

#include <QString>

#include <cstdint>
#include <memory>

class QWidget;

namespace zentio::data {
class AppServerDispatch;
}
namespace zentio::db {
class Provider;
}
namespace zentio::ui {
class Dialogs;
}

namespace zentio::addins {

class AddinCall {
 public:
  explicit AddinCall(std::uintptr_t window = 0);
  ~AddinCall();
  AddinCall(const AddinCall&) = delete;
  AddinCall& operator=(const AddinCall&) = delete;

  // The form's host; one with nothing set when no form published one.
  const framework::AddinHost& host() const { return host_ ? *host_ : none_; }
  bool hasHost() const { return host_ != nullptr; }
  // The window the library's forms stand over: the caller's, else the host's main form, else none.
  QWidget* parent() const { return parent_; }

 private:
  const framework::AddinHost* host_ = nullptr;
  framework::AddinHost none_;
  QWidget* parent_ = nullptr;
  std::unique_ptr<ui::Dialogs> previous_;
  bool routed_ = false;
};

// A text argument of the exports: UTF-16 with its length.
QString textArgument(const char16_t* text, int length);
// The providers' side of the connection an export was given; raises when it has none.
db::Provider& providerOf(data::AppServerDispatch* server);
// The server's date and time (BuscarFechaServidor), as the audit fields take it.
db::Variant serverTime(data::AppServerDispatch& server);

}  // namespace zentio::addins
