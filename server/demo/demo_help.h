#pragma once

// The help page of the card-request screen that the demo installation ships in its help folder.

#include <QByteArray>

namespace zentio::server {

// "Ayudas/ZNmVorel.html" under the server's data folder, as UTF-8 HTML.
QByteArray cardScreenHelpPage();

}  // namespace zentio::server
