#pragma once

#include "core/call_context.h"

namespace zentio::server {

// Set_Appserver, ProgramLogin, AsignaEmpresa, BuscarFechaServidor, ActualizarSalidas, EjecutarSQL, Generic
// (with its remote functions) and BuscarPathProgramaArreglo.
void registerSuiteMethods(MethodRegistry& registry);

}  // namespace zentio::server
