#pragma once

// The remote functions reached through Generic: request [function name, inputs...], answer [error text,
// outputs...], status 0 on success.
//   "LeerArchivoIni"    [company, photo-file flag] -> ["", settings text of the company]
//   "GuardarArchivoIni" [settings text, company]   -> [""]  (merged into the stored text)
//   "ValidarImagen"     [path]                     -> [""]  (JPEG or BMP of at most 386 x 77 pixels)
//   "GetFile"           [path]                     -> ["", the file's bytes]  (only inside the data folder)

#include "auth/call_context.h"

namespace zentio::server::methods {

struct RemoteOutcome {
  std::int32_t status = 0;
  db::Variant answer;
};

RemoteOutcome callRemoteFunction(CallContext& context, const db::Variant& request);

}  // namespace zentio::server::methods
