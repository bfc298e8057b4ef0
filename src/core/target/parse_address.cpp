/*
 * Splits a folder address text into a TargetAddress. ParseAddress chooses the form by prefix in a
 * fixed order and hands each form to its own parser. Problems are recorded in address.problem
 * rather than by failing. ParseFtp also records where the password lies, and
 * AddressWithoutPassword uses that to mask it for log lines, with a textual fallback when the
 * parse found none.
 */
#include <charconv>

#include "core/target/match_extension.h"
#include "core/target/target_address.h"

namespace kovalt {
namespace {

constexpr std::string_view kBackslashSharePrefix = "\\\\";
constexpr std::string_view kSchemeMark = "://";

// Only text is lowered, and only ASCII A to Z, so prefix matches only when it is given in lower
// case.
bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    char c = text[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != prefix[i]) return false;
  }
  return true;
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// "%40" becomes '@'; a '%' not followed by two hex digits stays as it is.
std::string PercentDecoded(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Both digits must lie inside text: a "%4" at the end is copied as it is.
    if (text[i] == '%' && i + 2 < text.size()) {
      const int high = HexValue(text[i + 1]);
      const int low = HexValue(text[i + 2]);
      if (high >= 0 && low >= 0) {
        out += static_cast<char>(high * 16 + low);
        i += 2;
        continue;
      }
    }
    out += text[i];
  }
  return out;
}

void ParseLocal(std::string_view path, TargetAddress& address) {
  address.form = AddressForm::kLocal;
  address.path = std::string(path);
  address.relative = !path.starts_with('/');
  address.archive = ArchiveFormatOfPath(path);
}

// share_path is in the "//server/share/dir" form already.
void ParseShare(std::string share_path, TargetAddress& address) {
  address.form = AddressForm::kShare;
  address.path = std::move(share_path);
  // Example: "//srv/docs/a.zip" gives server "srv", share "docs" and archive bits from ".zip";
  // "//srv" alone has no share and gets kNoShare.
  std::string_view rest = std::string_view(address.path).substr(kSharePrefix.size());
  const std::size_t server_end = rest.find('/');
  address.server = std::string(rest.substr(0, server_end));
  if (server_end != std::string_view::npos) {
    rest.remove_prefix(server_end + 1);
    address.share = std::string(rest.substr(0, rest.find('/')));
  }
  if (address.server.empty() || address.share.empty()) {
    address.problem = AddressProblem::kNoShare;
  }
  address.archive = ArchiveFormatOfPath(address.path);
}

// The name of a profile: the text from the first "<" at or after `from` to the next ">",
// both included. Returns false when there is no "<"; sets kUnclosedProfile when there is no
// ">" after it.
bool ParseProfile(std::string_view text, std::size_t from, TargetAddress& address,
                  std::size_t& end) {
  const std::size_t open = text.find('<', from);
  if (open == std::string_view::npos) return false;
  const std::size_t close = text.find('>', open);
  if (close == std::string_view::npos) {
    address.problem = AddressProblem::kUnclosedProfile;
    // An unclosed "<" still counts as a profile: end is put past the text, so the caller's path
    // comes out empty.
    end = text.size();
    return true;
  }
  address.profile = std::string(text.substr(open, close - open + 1));
  end = close + 1;
  return true;
}

// The host and port of an FTP address's authority, after its user part.
void ParseHostPort(std::string_view host_port, TargetAddress& address) {
  std::string_view port;
  // Bracketed host: "[::1]:2121" gives server "::1" and port 2121; with no "]", everything after
  // "[" is the host and there is no port.
  if (host_port.starts_with('[')) {
    const std::size_t close = host_port.find(']');
    if (close == std::string_view::npos) {
      address.server = std::string(host_port.substr(1));
    } else {
      address.server = std::string(host_port.substr(1, close - 1));
      std::string_view after = host_port.substr(close + 1);
      if (after.starts_with(':')) port = after.substr(1);
    }
  } else {
    // The last ':' splits host from port, so "h:21" gives "h" and "21"; with no ':' the whole text
    // is the host.
    const std::size_t colon = host_port.rfind(':');
    address.server = std::string(host_port.substr(0, colon));
    if (colon != std::string_view::npos) port = host_port.substr(colon + 1);
  }
  if (address.server.empty()) address.problem = AddressProblem::kNoHost;
  if (port.empty()) return;
  int value = 0;
  const auto [end, error] = std::from_chars(port.data(), port.data() + port.size(), value);
  // Trailing characters ("21x"), 0 and values above 65535 all give kBadPort, and the scheme's
  // default port set by ParseFtp is kept.
  if (error != std::errc() || end != port.data() + port.size() || value < 1 || value > 65535) {
    address.problem = AddressProblem::kBadPort;
    return;
  }
  address.port = value;
}

void ParseFtp(std::string_view text, TargetAddress& address) {
  address.secure = text.starts_with(kFtpsPrefix);
  address.port = address.secure ? kFtpsDefaultPort : kFtpDefaultPort;
  const std::size_t scheme_end = address.secure ? kFtpsPrefix.size() : kFtpPrefix.size();
  const std::size_t authority_end = text.find('/', scheme_end);
  const std::string_view authority = text.substr(
      scheme_end,
      authority_end == std::string_view::npos ? std::string_view::npos
                                              : authority_end - scheme_end);
  // The password field is found whatever form the rest has, so that no log line shows it.
  const std::size_t at = authority.rfind('@');
  const std::string_view user_info =
      at == std::string_view::npos ? std::string_view() : authority.substr(0, at);
  const std::size_t colon = user_info.find(':');
  if (colon != std::string_view::npos) {
    address.password_at = scheme_end + colon + 1;
    address.password_size = at - colon - 1;
  }

  // A "<" anywhere from index 6 on makes the address a profile's.
  std::size_t profile_end = 0;
  // The password was located before this check, so a profile address still has its password hidden
  // in logs; the search starts at the FTP prefix's length even for FTPS.
  if (ParseProfile(text, kFtpPrefix.size(), address, profile_end)) {
    address.form = AddressForm::kFtpProfile;
    address.path = std::string(text.substr(profile_end));
    return;
  }
  address.form = AddressForm::kFtp;
  address.user = PercentDecoded(user_info.substr(0, colon));
  if (colon != std::string_view::npos) {
    address.password = PercentDecoded(user_info.substr(colon + 1));
  }
  ParseHostPort(at == std::string_view::npos ? authority : authority.substr(at + 1), address);
  if (authority_end != std::string_view::npos) {
    // The path keeps its leading '/'; an address with no '/' after the host leaves path empty.
    address.path = std::string(text.substr(authority_end));
  }
}

}  // namespace

TargetKind TargetAddress::Kind() const {
  switch (form) {
    case AddressForm::kLocal: return {Transport::kLocal, archive};
    case AddressForm::kShare: return {Transport::kShare, archive};
    // LAN profiles and FTP addresses are never archives, whatever their text ends in.
    case AddressForm::kLanProfile: return {Transport::kShare, ArchiveFormat::kNone};
    case AddressForm::kFtp:
    case AddressForm::kFtpProfile: return {Transport::kFtp, ArchiveFormat::kNone};
    case AddressForm::kEmpty:
    case AddressForm::kUnknown: break;
  }
  return {};
}

TargetAddress ParseAddress(std::string_view text) {
  TargetAddress address;
  address.text = std::string(text);
  if (text.empty()) return address;
  if (text.starts_with(kFtpPrefix) || text.starts_with(kFtpsPrefix)) {
    ParseFtp(text, address);
  } else if (text.starts_with(kLanPrefix)) {
    address.form = AddressForm::kLanProfile;
    std::size_t end = 0;
    ParseProfile(text, kLanPrefix.size(), address, end);
  } else if (text.starts_with(kBackslashSharePrefix)) {
    // "\\srv\share" becomes "//srv/share" before ParseShare, so both spellings parse alike.
    std::string share_path(text);
    for (char& c : share_path) {
      if (c == '\\') c = '/';
    }
    ParseShare(std::move(share_path), address);
  } else if (text.starts_with(kSharePrefix)) {
    ParseShare(std::string(text), address);
  } else if (StartsWithNoCase(text, kSmbPrefix)) {
    // The smb prefix, matched in any case, is replaced by the share prefix, and the result is
    // parsed as a share path.
    ParseShare(std::string(kSharePrefix) + std::string(text.substr(kSmbPrefix.size())), address);
  } else if (text.starts_with(kFileUrlPrefix)) {
    ParseLocal(text.substr(kFileUrlPrefix.size()), address);
  } else if (!text.starts_with('/') && text.find(kSchemeMark) != std::string_view::npos) {
    address.form = AddressForm::kUnknown;
  } else {
    ParseLocal(text, address);
  }
  return address;
}

ArchiveFormat ArchiveFormatOfPath(std::string_view path) {
  return static_cast<ArchiveFormat>(ArchiveBitsOf(path));
}

std::string AddressWithoutPassword(std::string_view text) {
  // Log lines name a folder for every pair: only FTP addresses, which can hold a password, are
  // taken apart.
  if (!text.starts_with(kFtpPrefix) && !text.starts_with(kFtpsPrefix)) return std::string(text);
  const TargetAddress address = ParseAddress(text);
  std::size_t from = address.password_at;
  std::size_t size = address.password_size;
  // password_at is 0 only when the parse found no password, since a password that was found lies
  // after the scheme.
  if (from == 0) {
    // A password holding a '/' the user did not escape ends the address's host part early:
    // "user:pa/ss@host". Whatever follows a ':' before the first '/', up to the first '@', is
    // hidden too.
    const std::size_t scheme_end = text.find(kSchemeMark) + kSchemeMark.size();
    const std::size_t colon = text.find(':', scheme_end);
    const std::size_t slash = text.find('/', scheme_end);
    const std::size_t at = text.find('@', scheme_end);
    if (colon == std::string_view::npos || at == std::string_view::npos || colon > slash ||
        colon > at || slash > at) {
      return std::string(text);
    }
    from = colon + 1;
    size = at - from;
  }
  std::string shown(text.substr(0, from));
  shown += "****";
  shown += text.substr(from + size);
  return shown;
}

}  // namespace kovalt
