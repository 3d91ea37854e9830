/*
 * Holds the Spanish help page for card requests as one constant block of HTML and hands it out as
 * bytes. Nothing is filled in at run time, so each call returns the same content.
 */
#include "demo/demo_help.h"

namespace zentio::server {

QByteArray cardScreenHelpPage() {
  // The raw string starts right after its opening parenthesis, so the doctype is the first thing
  // in the page, and it ends at the first closing parenthesis followed by a double quote. Text
  // added to the page must not contain that pair, as an attribute like onclick="f()" would.
  // Accented letters stand unescaped, so the source must be compiled as UTF-8 to match the
  // declared charset.
  return QByteArrayLiteral(R"(<!DOCTYPE html>
<html lang="es">
<head>
<meta charset="utf-8">
<title>Solicitud Generación de Carné QLM</title>
<style>
body { font-family: Arial, sans-serif; background: #cbdbea; margin: 2em; max-width: 48em; }
h1 { font-size: 1.4em; } h2 { font-size: 1.1em; margin-top: 1.5em; }
kbd { border: 1px solid #888; border-radius: 3px; padding: 0 3px; background: #fff; }
</style>
</head>
<body>
<h1>Solicitud Generación de Carné QLM</h1>
<p>En esta pantalla se registran las solicitudes de carné de los empleados y de las personas externas de la
empresa elegida, se carga su foto y se imprimen los carnés.</p>
<h2>Consultar</h2>
<p>La pantalla abre sin registros. El botón de consulta (QBE) pide los criterios; aceptar sin criterios consulta
todas las solicitudes de la empresa. <b>Forma / Tabla</b> cambia entre la tabla y la vista del registro.</p>
<h2>Una solicitud nueva</h2>
<ol>
<li>Pulse <b>Insertar</b> en el navegador.</li>
<li>Para un empleado, elija la persona con el botón de búsqueda junto a <b>Identificación</b>: su contrato, nombres
y dependencia se llenan solos. Para un externo, elija <b>Externo</b> y escriba sus datos.</li>
<li>Elija el tipo de plantilla y, si hace falta, cargue la foto (mapa de bits .BMP de al menos 354 × 472
píxeles).</li>
<li>Pulse <b>Aplicar</b> para guardar. El número de carné se asigna al imprimir.</li>
</ol>
<p>Si cierra la pantalla con un registro sin guardar, se le pregunta si desea guardar los cambios.</p>
<h2>Imprimir</h2>
<p><b>Imprimir</b>, en la vista del registro, imprime el carné por el anverso, el reverso o en formato vertical.
El botón de impresión de la barra imprime la lista de solicitudes consultadas.</p>
<h2>Permisos</h2>
<p>Lo que cada usuario puede hacer (consultar, insertar, modificar, borrar, imprimir) lo decide el servidor. Un
auditor ve los registros y quién los modificó por última vez, sin poder cambiarlos.</p>
</body>
</html>
)");
}

}  // namespace zentio::server
