#include "platform/zip_archive.h"

#include <archive.h>
#include <archive_entry.h>

#include <cstdio>
#include <memory>

namespace tq::platform {
namespace {

struct ArchiveFree {
  void operator()(archive* a) const { archive_read_free(a); }
};
// The one owner of a libarchive reader; nothing else frees one.
using ArchiveHandle = std::unique_ptr<archive, ArchiveFree>;

// Only the ZIP reader and no filters: a theme is nothing else, and every
// other format would only widen what hostile bytes can reach. The reader
// that starts from the central directory refuses a file whose end is
// missing, where the streaming one would take whatever entries precede
// the damage.
ArchiveHandle OpenReader(const std::string& bytes) {
  ArchiveHandle a(archive_read_new());
  if (!a) return nullptr;
  if (archive_read_support_format_zip_seekable(a.get()) != ARCHIVE_OK) return nullptr;
  if (archive_read_open_memory(a.get(), bytes.data(), bytes.size()) != ARCHIVE_OK) return nullptr;
  return a;
}

// Warnings (an odd extra field, a name in another character set) still give
// a usable header; anything worse ends the walk.
bool NextHeader(archive* a, archive_entry** entry) {
  return archive_read_next_header(a, entry) >= ARCHIVE_WARN;
}

const char* EntryName(archive_entry* entry) {
  const char* name = archive_entry_pathname(entry);
  return name ? name : "";
}

std::uint64_t DeclaredSize(archive_entry* entry) {
  if (!archive_entry_size_is_set(entry)) return 0;
  la_int64_t size = archive_entry_size(entry);
  return size > 0 ? static_cast<std::uint64_t>(size) : 0;
}

// Reads the current entry's data in chunks, so memory grows only with what
// the entry actually yields and never past `limit` + one chunk.
enum class DataEnd { Complete, OverLimit, Broken };
DataEnd ReadData(archive* a, std::size_t limit, std::string& out) {
  char chunk[16384];
  for (;;) {
    la_ssize_t n = archive_read_data(a, chunk, sizeof chunk);
    if (n < 0) return DataEnd::Broken;
    if (n == 0) return DataEnd::Complete;
    std::size_t room = limit - out.size();
    if (static_cast<std::size_t>(n) > room) {
      out.append(chunk, room);
      return DataEnd::OverLimit;
    }
    out.append(chunk, static_cast<std::size_t>(n));
  }
}

// The whole entry, held to its declared size and to maxBytes.
std::optional<std::string> ReadWhole(archive* a, archive_entry* entry, std::size_t maxBytes) {
  const bool declared = archive_entry_size_is_set(entry);
  const std::uint64_t size = DeclaredSize(entry);
  if (declared && size > maxBytes) return std::nullopt;
  std::string data;
  if (ReadData(a, declared ? static_cast<std::size_t>(size) : maxBytes, data) != DataEnd::Complete)
    return std::nullopt;
  if (declared && data.size() != size) return std::nullopt;
  return data;
}

}  // namespace

std::optional<ZipArchive> ZipArchive::OpenFile(const std::string& path) {
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"), &std::fclose);
  if (!file) return std::nullopt;
  std::string bytes;
  char chunk[65536];
  for (;;) {
    std::size_t n = std::fread(chunk, 1, sizeof chunk, file.get());
    if (n == 0) break;
    if (bytes.size() + n > kMaxZipFileBytes) return std::nullopt;
    bytes.append(chunk, n);
  }
  // A folder opens but reads nothing and sets the error flag.
  if (std::ferror(file.get())) return std::nullopt;
  return FromBytes(std::move(bytes));
}

std::optional<ZipArchive> ZipArchive::FromBytes(std::string bytes) {
  if (bytes.empty() || bytes.size() > kMaxZipFileBytes) return std::nullopt;
  ZipArchive zip(std::move(bytes));
  ArchiveHandle a = OpenReader(zip.bytes_);
  if (!a) return std::nullopt;
  archive_entry* entry = nullptr;
  for (;;) {
    int status = archive_read_next_header(a.get(), &entry);
    if (status == ARCHIVE_EOF) break;
    if (status < ARCHIVE_WARN) return std::nullopt;
    if (zip.entries_.size() == kMaxZipEntries) return std::nullopt;
    zip.entries_.push_back({EntryName(entry), DeclaredSize(entry)});
  }
  return zip;
}

std::optional<std::string> ZipArchive::Read(const std::string& name, std::size_t maxBytes) const {
  ArchiveHandle a = OpenReader(bytes_);
  if (!a) return std::nullopt;
  archive_entry* entry = nullptr;
  while (NextHeader(a.get(), &entry))
    if (name == EntryName(entry)) return ReadWhole(a.get(), entry, maxBytes);
  return std::nullopt;
}

std::optional<std::string> ZipArchive::ReadPrefix(const std::string& name, std::size_t maxBytes) const {
  ArchiveHandle a = OpenReader(bytes_);
  if (!a) return std::nullopt;
  archive_entry* entry = nullptr;
  while (NextHeader(a.get(), &entry)) {
    if (name != EntryName(entry)) continue;
    std::string data;
    if (ReadData(a.get(), maxBytes, data) == DataEnd::Broken) return std::nullopt;
    return data;
  }
  return std::nullopt;
}

std::map<std::string, std::string> ZipArchive::ReadMany(const std::set<std::string>& names,
                                                        std::size_t maxBytes) const {
  std::map<std::string, std::string> found;
  ArchiveHandle a = OpenReader(bytes_);
  if (!a) return found;
  std::set<std::string> seen;  // the first entry of a name counts, as in Read()
  archive_entry* entry = nullptr;
  while (seen.size() < names.size() && NextHeader(a.get(), &entry)) {
    std::string name = EntryName(entry);
    if (!names.count(name) || !seen.insert(name).second) continue;
    if (auto data = ReadWhole(a.get(), entry, maxBytes)) found.emplace(name, std::move(*data));
  }
  return found;
}

}  // namespace tq::platform
