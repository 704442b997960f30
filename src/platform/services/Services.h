#pragma once
// The host services as a whole.

namespace Services {

// Every service back to its headless default and the cursor state cleared:
// what a host does when it uninstalls its own services.
void ResetAll();

} // namespace Services
