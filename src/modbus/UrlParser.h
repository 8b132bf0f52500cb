#pragma once

#include <string>
#include <string_view>

namespace ModbusMaster {

// The parts of a connection URL such as mbtcp://user:pass@192.168.0.10:502/a?b.
struct TUrlParts {
  std::string Scheme;
  std::string User;
  std::string Password;
  std::string Host;      // "localhost" when the URL names none
  std::string Port;      // text as given, not validated
  std::string Path;      // "/" and the path without its query
  std::string Query;
  std::string FullPath;  // "/" and the path with its query
};

// Splits a URL by plain text searches, validating nothing; every input yields parts.
TUrlParts ParseUrl(std::string_view url);

}  // namespace ModbusMaster
