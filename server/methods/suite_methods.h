#pragma once

#include "methods/method_registry.h"

namespace zentio::server {

// Set_Appserver, ProgramLogin, AsignaEmpresa, BuscarFechaServidor, ActualizarSalidas, EjecutarSQL, Generic
// (with its remote functions) and BuscarPathProgramaArreglo.
void registerSuiteMethods(MethodRegistry& registry);

}  // namespace zentio::server
