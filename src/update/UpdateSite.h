#pragma once
// Where updates come from and go to: the maker's hosts and key (settings) and
// the program's folders, copied once when an update thread starts.
#include <string>

struct UpdateSite {
    std::string host;          // update site: "name" or "name:port" (port 80 when none)
    std::string webSite;       // the maker's web site: "name" or "name:port"
    std::string publicKeyHex;  // the maker's Ed25519 public key
    std::string userFolder;    // downloads land here (with a trailing slash)
    std::string programFolder; // the executable folder (no trailing slash)
};

// Taken from the settings (under their lock) and the program's folders.
UpdateSite TakeUpdateSite();

// "http://<host>/corvane/download/checkversion.php?version=<ours>&osversion=<major>.<minor>"
std::string UpdateCheckAddress(const std::string& host, int osMajor, int osMinor);
// "http://<host>/corvane/download/<fileName>"
std::string UpdateFileAddress(const std::string& host, const std::string& fileName);
// "https://<webSite>/": where the user downloads a version by hand.
std::string WebSiteAddress(const std::string& webSite);

// The host name and port of "name" or "name:port" (80 when no port is given).
void SplitHostPort(const std::string& host, std::string* name, int* port);

// The running kernel's version as major.minor ("6.1.0-18-amd64" -> 6, 1).
void KernelVersion(int* major, int* minor);

// False when the program's folder cannot be written by us: the program was
// installed by the package manager, which then owns its updates.
bool ProgramFolderWritable(const std::string& programFolder);
