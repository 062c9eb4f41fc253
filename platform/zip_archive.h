#pragma once
// Read-only ZIP archives held in memory (libarchive). Every read is bounded:
// the archive file, the number of entries and each entry's decompressed
// bytes, checked against the size the entry declares and the size it
// actually yields, so a hostile archive costs a refusal, never a crash or an
// unbounded allocation.
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace tq::platform {

inline constexpr std::uint64_t kMaxZipFileBytes = 64u << 20;
inline constexpr std::size_t kMaxZipEntries = 65535;

struct ZipEntry {
  std::string name;    // exactly as stored
  std::uint64_t size;  // declared uncompressed size; 0 when the archive leaves it open
};

class ZipArchive {
 public:
  // nullopt for a missing, empty, oversized or unreadable file, or one that
  // is not a ZIP archive whose headers all read.
  static std::optional<ZipArchive> OpenFile(const std::string& path);
  static std::optional<ZipArchive> FromBytes(std::string bytes);

  // In archive order; duplicate names are listed as often as they occur.
  const std::vector<ZipEntry>& Entries() const { return entries_; }

  // The whole of the first entry called `name`; nullopt when it is missing,
  // unreadable, declares or yields more than maxBytes, or yields other than
  // it declares.
  std::optional<std::string> Read(const std::string& name, std::size_t maxBytes) const;
  // At most the first maxBytes of the entry; nullopt when it is missing or
  // its data cannot be read.
  std::optional<std::string> ReadPrefix(const std::string& name, std::size_t maxBytes) const;
  // Read() for several names in one pass; names that fail are left out.
  std::map<std::string, std::string> ReadMany(const std::set<std::string>& names,
                                              std::size_t maxBytes) const;

 private:
  explicit ZipArchive(std::string bytes) : bytes_(std::move(bytes)) {}
  std::string bytes_;
  std::vector<ZipEntry> entries_;
};

}  // namespace tq::platform
