// The scanners attached to this machine, asked of SANE's backends one by
// one. SANE's own device list (sane_get_devices) loads and starts every
// backend its configuration names, the network ones too: the saned client
// and the eSCL backends connect to the system bus and browse the network,
// and the network discovery a multi-function backend runs starts the SNMP
// library, which makes its certificate-index folder (/var/lib/snmp/
// cert_indexes when run as root). Here the backends that reach devices only
// over the network are never loaded, and each other backend is asked for
// local devices only (local_only, which keeps the multi-function backends
// off the network); nothing is written anywhere.
//
// Everything else is SANE's own rule, as its interface library applies it:
// the backend names come from dll.d/ and dll.conf along SANE's configuration
// search path (SANE_CONFIG_DIR; a value ending in ':' is followed by "." and
// /etc/sane.d, the search path without it), a backend is the first
// libsane-<name>.so.1 along LD_LIBRARY_PATH and then the backend folder, the
// devices come in SANE's order (the backend read last first) named
// "<backend>:<device>", and dll.aliases renames or hides them. Inside the
// scanner layer; main thread only.
#pragma once

#include <string>
#include <vector>

namespace scan {

// Backends that reach their devices over the network only: the saned
// client, eSCL (both SANE's and sane-airscan's) and a network-only printer
// backend.
inline constexpr const char* kNetworkBackends[] = {"net", "escl", "airscan", "dell1600n_net"};

// SANE's configuration folders, in search order.
std::vector<std::string> sane_config_folders();

// The local devices of every configured backend found in `backend_folder`
// (or along LD_LIBRARY_PATH); empty when there is none.
std::vector<std::string> local_devices(const std::string& backend_folder);

}  // namespace scan
