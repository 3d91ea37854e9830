#pragma once

namespace zentio::support {

// A loopback port nobody listens on: bound and released again. A server of the test may take it at once; a
// client that connects to it meets a closed port.
int freeLoopbackPort();

}  // namespace zentio::support
