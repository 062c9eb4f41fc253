// Themes: theme.cfg lookups, scanning, loading, fallback and hostile
// archives, with ZIPs written here by libarchive's writer; and the themes
// the build ships.
#include <archive.h>
#include <archive_entry.h>

#include <QBuffer>
#include <QColor>
#include <QImage>
#include <QtTest>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "engine/conversion_context.h"
#include "gui/themes.h"
#include "settings/app_settings.h"
#include "tests/support/temp_dir.h"

using namespace tq;

namespace {

using Entries = std::vector<std::pair<std::string, std::string>>;

// libarchive write callback: `out` is the std::string handed to archive_write_open, each block is
// appended to it, and returning the full size tells libarchive every byte was taken.
la_ssize_t AppendBytes(archive*, void* out, const void* data, size_t size) {
  static_cast<std::string*>(out)->append(static_cast<const char*>(data), size);
  return static_cast<la_ssize_t>(size);
}

// Stored entries keep the sizes where a test can rewrite them.
std::string Zip(const Entries& entries, bool stored = false) {
  // The whole archive collects in memory here and is returned as a byte string, ready for Install
  // or for header rewriting.
  std::string out;
  archive* a = archive_write_new();
  archive_write_set_format_zip(a);
  // With store, each entry's bytes lie raw in the archive, so the sizes in its headers describe
  // those bytes directly and DeclareSize can alter them without touching any compressed stream.
  if (stored) archive_write_set_options(a, "zip:compression=store");
  // Without this, libarchive pads the final block, so the archive would not end at its
  // end-of-central-directory record; the truncation rows in hostileArchives_data cut from that
  // end.
  archive_write_set_bytes_in_last_block(a, 1);
  // Only a write callback is given; &out is passed through to AppendBytes as its client data.
  archive_write_open(a, &out, nullptr, AppendBytes, nullptr);
  for (const auto& [name, bytes] : entries) {
    archive_entry* e = archive_entry_new();
    archive_entry_set_pathname(e, name.c_str());
    archive_entry_set_filetype(e, AE_IFREG);
    archive_entry_set_perm(e, 0644);
    // The size must be set before archive_write_header so the header can declare it.
    archive_entry_set_size(e, static_cast<la_int64_t>(bytes.size()));
    archive_write_header(a, e);
    archive_write_data(a, bytes.data(), bytes.size());
    archive_entry_free(e);
  }
  // Closing writes the central directory and end record into `out`; returning before it would
  // leave a ZIP with no directory.
  archive_write_close(a);
  archive_write_free(a);
  return out;
}

// Rewrites the uncompressed size that the local and central headers of
// `name` declare; returns how many fields it changed.
int DeclareSize(std::string& zip, const std::string& name, std::uint32_t size) {
  // Reads a little-endian 16-bit field at `at`; for example bytes 0x0A 0x00 give 10.
  auto le16 = [&](std::size_t at) { return std::uint8_t(zip[at]) | std::uint8_t(zip[at + 1]) << 8; };
  int changed = 0;
  // Offsets are counted from the start of the signature: where the name length field sits, where
  // the name begins, and where the uncompressed size field sits.
  struct Header {
    const char* signature;
    std::size_t nameLength, nameAt, sizeAt;
  };
  // ZIP local file header (name length at 26, name at 30, uncompressed size at 22) and central
  // directory header (name length at 28, name at 46, uncompressed size at 24); both are rewritten
  // so the two declarations agree.
  for (Header h : {Header{"PK\3\4", 26, 30, 22}, Header{"PK\1\2", 28, 46, 24}}) {
    // Each hit of the signature is checked, then the search resumes 4 bytes on; a match inside
    // entry data only counts if the name test below also passes.
    for (std::size_t at = zip.find(h.signature); at != std::string::npos; at = zip.find(h.signature, at + 4)) {
      // compare takes exactly the declared name length from the archive, so it equals `name` only
      // when length and bytes both match; the first test stops a name that would start past the
      // end.
      if (at + h.nameAt > zip.size() || zip.compare(at + h.nameAt, le16(at + h.nameLength), name) != 0) continue;
      // Writes `size` little-endian, lowest byte first: 0xFFFFFFF0 becomes F0 FF FF FF.
      for (int i = 0; i < 4; ++i) zip[at + h.sizeAt + i] = static_cast<char>(size >> (8 * i));
      ++changed;
    }
  }
  // For a stored archive with one entry of that name this is 2, one local and one central header;
  // 0 means the name was not found.
  return changed;
}

// A PNG whose size and colour tell which entry it came from.
std::string Png(int side, QColor colour) {
  // Every pixel gets the one colour, and the PNG is encoded into memory instead of a file.
  QImage image(side, side, QImage::Format_ARGB32);
  image.fill(colour);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes.toStdString();
}

QString Q(const std::string& text) { return QString::fromStdString(text); }

// Every line, the last included, ends in CR LF; ThemeValue finds nothing on a last line that lacks
// one.
std::string Lines(std::initializer_list<const char*> lines) {
  std::string text;
  for (const char* line : lines) text += std::string(line) + "\r\n";
  return text;
}

// The hue is the hash of the entry name modulo 360, at full saturation and value, so MarkedPng and
// From compute the same colour for the same name.
QColor Marker(const std::string& entry) {
  return QColor::fromHsv(static_cast<int>(qHash(QByteArray::fromStdString(entry)) % 360), 255, 255);
}

// The 3 x 3 size differs from every built-in picture, which is what lets From tell a themed slot
// apart.
std::string MarkedPng(const std::string& entry) { return Png(3, Marker(entry)); }

// True when the picture is the marked PNG of `entry`.
bool From(const QImage& picture, const std::string& entry) {
  // Checks both width 3 and the colour of the top-left pixel against the entry's marker.
  return picture.width() == 3 && picture.pixel(0, 0) == Marker(entry).rgba();
}

// The three catalogue names shippedThemes walks through.
const char* const kCatalogueNames[] = {"button", "menu", "toolbar"};
// Any name other than "button" or "menu" yields the tool bar icons.
gui::PictureCatalogue& Catalogue(const QString& which) {
  if (which == "button") return gui::ButtonPictures;
  if (which == "menu") return gui::MenuIcons;
  return gui::ToolBarIcons;
}

}  // namespace

class ThemesTest : public QObject {
  Q_OBJECT

  std::unique_ptr<test::TempDir> program_;
  // Copies of the built-in pictures, taken once before any theme is loaded; Unchanged and the row
  // checks compare against them.
  gui::PictureCatalogue builtinButtons_, builtinMenu_, builtinToolBar_;

  std::string Gfx() const { return program_->path() + "gfx/"; }
  // The theme's key is the archive's file name without ".zip".
  void Install(const std::string& key, const std::string& zip) { test::WriteFileBytes(Gfx() + key + ".zip", zip); }
  // Start-up as the program does it, with the given theme and size.
  void Start(const std::string& theme, int uiSize = 2) {
    settings::g_settings.UITheme = theme;
    settings::g_settings.UISize = uiSize;
    gui::LoadDefaultImages();
    gui::ScanThemes();
    gui::LoadThemeImages(true, true, true);
  }
  bool Unchanged() const {
    return gui::ButtonPictures == builtinButtons_ && gui::MenuIcons == builtinMenu_ &&
           gui::ToolBarIcons == builtinToolBar_;
  }

 private slots:
  // The global catalogues hold the built-ins here, before any test installs a theme.
  void initTestCase() {
    gui::LoadDefaultImages();
    builtinButtons_ = gui::ButtonPictures;
    builtinMenu_ = gui::MenuIcons;
    builtinToolBar_ = gui::ToolBarIcons;
  }
  // Each test function gets a fresh program folder with an empty gfx/, and the engine is pointed
  // at it, so no archive from an earlier test is scanned.
  void init() {
    program_ = std::make_unique<test::TempDir>();
    std::filesystem::create_directory(Gfx());
    engine::g_context.ProgramFolder = program_->path();
  }

  void builtinPictures() {
    // Each catalogue holds exactly one picture per name in its name table.
    QCOMPARE(gui::ButtonPictures.size(), std::size(gui::kButtonPictureNames));
    QCOMPARE(gui::MenuIcons.size(), std::size(gui::kMenuIconNames));
    QCOMPARE(gui::ToolBarIcons.size(), std::size(gui::kToolBarIconNames));
    QCOMPARE(gui::ButtonPictures["Convert"].size(), QSize(64, 64));
    for (const auto* catalogue : {&gui::MenuIcons, &gui::ToolBarIcons})
      for (const auto& [name, picture] : *catalogue) QVERIFY2(picture.size() == QSize(16, 16), name.c_str());
    // Menu and tool bar share the same built-in Help picture.
    QCOMPARE(gui::MenuIcons["Help"], gui::ToolBarIcons["Help"]);
    QCOMPARE(gui::AboutBanner.size(), QSize(360, 40));
  }

  void iconPixelSize_data() {
    QTest::addColumn<int>("uiSize");
    QTest::addColumn<int>("pixels");
    // UI sizes 0 to 4 map to 16, 24, 32, 48 and 64 pixels; out-of-range sizes such as 7 and -1
    // give 16.
    for (auto [size, pixels] : {std::pair{0, 16}, {1, 24}, {2, 32}, {3, 48}, {4, 64}, {7, 16}, {-1, 16}})
      QTest::addRow("%d", size) << size << pixels;
  }
  void iconPixelSize() {
    QFETCH(int, uiSize);
    QFETCH(int, pixels);
    QCOMPARE(gui::IconPixelSize(uiSize), pixels);
  }

  void themeValue_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<QByteArray>("value");
    // In "NEW = a.png=b" the key matches in any case and the value stops at the second "=";
    // "Help=x[y" ends the section, so "Web" after it is not found.
    const std::string body = Lines({"[Theme]", "Name=Outer", "[Icons]", "NEW = a.png=b", "Newer = late",
                                    "Plain", "Exit =  exit\t", "Help=x[y", "Web=after"});
    const QByteArray text = QByteArray::fromStdString(body);
    QTest::newRow("key in any case, value up to the next =") << text << QByteArray("New") << QByteArray("a.png");
    // A line whose key merely begins with the wanted key matches, so "Newer" answers the lookup
    // for "New" because it comes first.
    QTest::newRow("the first line the key begins wins")
        << QByteArray("[Icons]\r\nNewer = first\r\nNew = second\r\n") << QByteArray("New") << QByteArray("first");
    QTest::newRow("blanks then tab trimmed") << text << QByteArray("Exit") << QByteArray("exit");
    // A line with no "=" gives an empty value even though its key matches.
    QTest::newRow("line without =") << text << QByteArray("Plain") << QByteArray("");
    QTest::newRow("a [ inside a value ends the section") << text << QByteArray("Web") << QByteArray("");
    QTest::newRow("other section's key") << text << QByteArray("Name") << QByteArray("");
    // The only line lacks its CR LF, so the value is not found.
    QTest::newRow("last line without CR LF") << QByteArray("[Icons]\r\nNew=new") << QByteArray("New")
                                             << QByteArray("");
    QTest::newRow("section header in any case") << QByteArray("[ICONS]\r\nNew=new\r\n") << QByteArray("New")
                                                << QByteArray("new");
  }
  void themeValue() {
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, key);
    QFETCH(QByteArray, value);
    QCOMPARE(QByteArray::fromStdString(gui::ThemeValue(text.toStdString(), "Icons", key.toStdString())), value);
  }

  void trimWhitespace() {
    // One pass per character, blanks first: a blank inside the tabs stays.
    QCOMPARE(Q(gui::TrimWhitespace("  exit\t")), QString("exit"));
    QCOMPARE(Q(gui::TrimWhitespace(" \t x\t ")), QString(" x"));
    QCOMPARE(Q(gui::TrimWhitespace("")), QString(""));
  }

  // Which entry each slot gets, from one archive holding marked pictures.
  void entries_data() {
    QTest::addColumn<QByteArray>("icons");       // the [Icons] lines
    QTest::addColumn<int>("uiSize");
    QTest::addColumn<QString>("catalogue");
    QTest::addColumn<QString>("picture");
    QTest::addColumn<QByteArray>("entry");       // "" = keeps the built-in picture
    // "New = new" is a base name completed by a size suffix, as in new_48.png; "Add = add.png"
    // names an entry used at every size.
    const QByteArray newAdd = "New = new\r\nAdd = add.png\r\n";
    // Menus always use the 16-pixel suffix, whatever the UI size; UI Size 3 gives the tool bar 48.
    QTest::newRow("base name in the menus") << newAdd << 3 << "menu" << "New" << QByteArray("new_16.png");
    QTest::newRow("base name at UI Size 3") << newAdd << 3 << "toolbar" << "New" << QByteArray("new_48.png");
    QTest::newRow(".png value in the menus") << newAdd << 3 << "menu" << "Add" << QByteArray("add.png");
    QTest::newRow(".png value at UI Size 3") << newAdd << 3 << "toolbar" << "Add" << QByteArray("add.png");
    QTest::newRow(".png value at UI Size 0") << newAdd << 0 << "toolbar" << "Add" << QByteArray("add.png");
    QTest::newRow("key written NEW") << QByteArray("NEW=new\r\n") << 0 << "menu" << "New"
                                     << QByteArray("new_16.png");
    QTest::newRow("blanks and tab round the value") << QByteArray("Exit =  exit\t\r\n") << 2 << "menu" << "Exit"
                                                    << QByteArray("exit_16.png");
    QTest::newRow(".PNG in capitals names the entry") << QByteArray("Help = Help.PNG\r\n") << 2 << "menu"
                                                      << "Help" << QByteArray("Help.PNG");
    // At UI Size 2 the tool bar wants new_32.png, which the archive lacks, so the built-in stays.
    QTest::newRow("size missing from the archive") << newAdd << 2 << "toolbar" << "New" << QByteArray();
    QTest::newRow("key missing") << newAdd << 2 << "menu" << "Web" << QByteArray();
    QTest::newRow("empty entry") << QByteArray("Web = empty.png\r\n") << 2 << "menu" << "Web" << QByteArray();
    QTest::newRow("entry that is no PNG") << QByteArray("Web = text.png\r\n") << 2 << "menu" << "Web"
                                          << QByteArray();
    // Buttons take the suffix 16 even at UI Size 4.
    QTest::newRow("button with the suffix 16") << newAdd << 4 << "button" << "Convert"
                                               << QByteArray("go_16.png");
  }
  void entries() {
    QFETCH(QByteArray, icons);
    QFETCH(int, uiSize);
    QFETCH(QString, catalogue);
    QFETCH(QString, picture);
    QFETCH(QByteArray, entry);
    // The archive holds a [Buttons] section mapping Convert to go, then the row's [Icons] lines,
    // plus an empty entry and a non-PNG entry.
    Entries files = {{"theme.cfg", Lines({"[Theme]", "Name=Marked", "[Buttons]", "Convert = go", "[Icons]"}) +
                                       icons.toStdString()},
                     {"empty.png", ""},
                     {"text.png", "not a picture"}};
    for (const char* name : {"new_16.png", "new_48.png", "add.png", "exit_16.png", "Help.PNG", "go_16.png"})
      files.emplace_back(name, MarkedPng(name));
    Install("marked", Zip(files));
    Start("marked", uiSize);

    const std::string name = picture.toStdString();
    const QImage& slot = Catalogue(catalogue)[name];
    // An empty entry means the slot must still equal the built-in picture of its catalogue.
    if (entry.isEmpty()) {
      const gui::PictureCatalogue& builtin = catalogue == "button" ? builtinButtons_
                                             : catalogue == "menu" ? builtinMenu_
                                                                   : builtinToolBar_;
      QCOMPARE(slot, builtin.at(name));
    } else {
      QVERIFY(From(slot, entry.toStdString()));
    }
  }

  void displayName_data() {
    QTest::addColumn<QByteArray>("cfg");  // "-" = no theme.cfg in the archive
    QTest::addColumn<QString>("name");
    // The filler line is 252 bytes plus CR LF, so after the 9-byte "[Theme]\r\n" the Name line
    // starts at byte 263.
    const std::string filler = "; " + std::string(250, 'x');
    QTest::newRow("Name at the start") << QByteArray("[Theme]\r\nName = Pencil  \r\n") << "Pencil";
    QTest::newRow("no Name") << QByteArray("[Theme]\r\nAuthor=me\r\n") << "";
    QTest::newRow("Name beyond 255 bytes")
        << QByteArray::fromStdString(Lines({"[Theme]", filler.c_str(), "Name=Late"})) << "";
    // 9 + 240 + 2 bytes put the Name line at byte 251, so its 15 bytes straddle byte 255.
    QTest::newRow("Name cut at byte 255")
        << QByteArray::fromStdString(Lines({"[Theme]", std::string(240, ';').c_str(), "Name=Straddling"}))
        << "";
    // The explicit length 23 keeps the NUL byte: 9 bytes of header line, the NUL, then 13 bytes of
    // "Name=Hidden\r\n".
    QTest::newRow("NUL before the Name") << QByteArray("[Theme]\r\n\0Name=Hidden\r\n", 23) << "";
    QTest::newRow("no theme.cfg") << QByteArray("-") << "";
  }
  void displayName() {
    QFETCH(QByteArray, cfg);
    QFETCH(QString, name);
    Entries files = {{"new_16.png", MarkedPng("new_16.png")}};
    // The [Icons] part follows the row's text, so pictures are configured whatever the row does to
    // the name.
    if (cfg != "-") files.emplace_back("theme.cfg", cfg.toStdString() + "[Icons]\r\nNew=new\r\n");
    Install("t", Zip(files));
    gui::ScanThemes();
    // Exactly one theme, keyed "t", is found; rows without a readable Name give an empty display
    // name.
    QCOMPARE(gui::InstalledThemes.size(), std::size_t(1));
    QCOMPARE(QString::fromStdString(gui::InstalledThemes.at("t")), name);
    QCOMPARE(QString::fromStdString(gui::ThemeDisplayName("t")), name);
    // The display name never stands in the way of the pictures.
    Start("t");
    // Pictures load only when theme.cfg is present, whatever became of the name.
    QCOMPARE(From(gui::MenuIcons["New"], "new_16.png"), cfg != "-");
  }

  void scanSkipsWhatIsNoTheme() {
    Install("b", Zip({{"theme.cfg", "[Theme]\r\nName=B\r\n"}}));
    // A folder named like an archive and a file without .zip are not listed; a .zip file that is
    // no archive is, with its key as display name.
    std::filesystem::create_directory(Gfx() + "folder.zip");
    test::WriteFileBytes(Gfx() + "notes.txt", "not a theme");
    test::WriteFileBytes(Gfx() + "junk.zip", "not a zip at all");
    gui::ScanThemes();
    // junk.zip is installed under its key; it only fails to open.
    QVERIFY((gui::InstalledThemes == std::map<std::string, std::string>{{"b", "B"}, {"junk", "junk"}}));
    // An unknown key's display name is the key itself.
    QCOMPARE(QString::fromStdString(gui::ThemeDisplayName("gone")), QString("gone"));
  }

  void noThemesKeepTheBuiltins() {
    // With no gfx/ folder at all, the chosen theme stays in the settings and every slot keeps its
    // built-in picture.
    std::filesystem::remove(Gfx());
    Start("handdrawn");
    QVERIFY(gui::InstalledThemes.empty());
    QCOMPARE(Q(settings::g_settings.UITheme), QString("handdrawn"));
    QVERIFY(Unchanged());
  }

  void switchingKeepsWhatTheNewThemeLacks() {
    Install("first", Zip({{"theme.cfg", Lines({"[Icons]", "New=new", "Add=add"})},
                          {"new_16.png", MarkedPng("new_16.png")},
                          {"new_32.png", MarkedPng("new_32.png")},
                          {"add_16.png", MarkedPng("add_16.png")}}));
    Install("second", Zip({{"theme.cfg", Lines({"[Icons]", "Add=plus", "New=new"})},
                           {"plus_16.png", MarkedPng("plus_16.png")},
                           {"plus_48.png", MarkedPng("plus_48.png")}}));
    // The second theme lacks new_* entries, so New keeps the first theme's pictures while Add
    // switches to plus; at UI Size 2 the tool bar's New is new_32.png.
    Start("first");
    settings::g_settings.UITheme = "second";
    gui::LoadThemeImages(true, true, true);
    QVERIFY(From(gui::MenuIcons["New"], "new_16.png"));
    QVERIFY(From(gui::ToolBarIcons["New"], "new_32.png"));
    QVERIFY(From(gui::MenuIcons["Add"], "plus_16.png"));
    // An icon-size change reloads only the tool bar.
    settings::g_settings.UISize = 3;
    // Only the tool bar flag is set, so menu icons keep what the last full load gave them.
    gui::LoadThemeImages(false, false, true);
    QVERIFY(From(gui::ToolBarIcons["Add"], "plus_48.png"));
    QVERIFY(From(gui::MenuIcons["Add"], "plus_16.png"));
  }

  void deletedThemeFallsBackToAnInstalledOne() {
    // The key is folded into each marker so the check can tell which archive the picture came
    // from.
    for (const char* key : {"alpha", "beta"})
      Install(key, Zip({{"theme.cfg", Lines({"[Icons]", "New=new"})},
                        {"new_16.png", MarkedPng(std::string(key) + "new_16.png")}}));
    // "deleted" has no archive; the test expects the setting to become "beta" and beta's picture
    // to be loaded.
    Start("deleted");
    QCOMPARE(Q(settings::g_settings.UITheme), QString("beta"));
    QVERIFY(From(gui::MenuIcons["New"], "betanew_16.png"));
  }

  // Each row but the first is a theme that must change no slot and must not
  // crash; the first shows that the archive the others spoil does load.
  void hostileArchives_data() {
    QTest::addColumn<QByteArray>("zip");
    const Entries good = {{"theme.cfg", Lines({"[Theme]", "Name=H", "[Icons]", "New=new"})},
                          {"new_16.png", MarkedPng("new_16.png")}};
    // Every spoiled row starts from this stored copy so header sizes can be rewritten in place.
    const std::string stored = Zip(good, true);
    auto declaring = [&](const char* entry, std::uint32_t size) {
      std::string zip = stored;
      // A name found in no header would leave the archive intact and the row meaningless, so the
      // run stops instead.
      if (DeclareSize(zip, entry, size) == 0) qFatal("no header of %s to rewrite", entry);
      return QByteArray::fromStdString(zip);
    };
    // The true PNG size, halved and doubled for the two mismatch rows.
    const std::uint32_t picture = static_cast<std::uint32_t>(good[1].second.size());
    QTest::newRow("intact") << QByteArray::fromStdString(stored);
    QTest::newRow("picture claims 4 GB") << declaring("new_16.png", 0xFFFFFFF0u);
    QTest::newRow("theme.cfg claims 4 GB") << declaring("theme.cfg", 0xFFFFFFF0u);
    QTest::newRow("picture yields more than it claims") << declaring("new_16.png", picture / 2);
    QTest::newRow("picture yields less than it claims") << declaring("new_16.png", picture * 2);
    QTest::newRow("truncated") << QByteArray::fromStdString(stored.substr(0, stored.size() / 2));
    // The last 30 bytes hold the 22-byte end record and the tail of the central directory, so no
    // end record is left.
    QTest::newRow("central directory cut off") << QByteArray::fromStdString(stored.substr(0, stored.size() - 30));
    QTest::newRow("garbage") << QByteArray("PK\x03\x04 garbage that only starts like a zip");
    QTest::newRow("empty file") << QByteArray();
    // A real picture padded past the bound: only the bound refuses it.
    QTest::newRow("entry over the bound")
        << QByteArray::fromStdString(Zip({{"theme.cfg", Lines({"[Icons]", "New=big.png"})},
                                          {"big.png", MarkedPng("big.png") + std::string(5u << 20, '\0')}}));
  }
  void hostileArchives() {
    QFETCH(QByteArray, zip);
    Install("hostile", zip.toStdString());
    Start("hostile");
    // Only the "intact" row may change slots; every other row must leave all three catalogues at
    // their built-ins.
    QCOMPARE(Unchanged(), QByteArray(QTest::currentDataTag()) != "intact");
    (void)gui::ThemeDisplayName("hostile");
  }

  // The archives the build packs into gfx/ beside the program.
  void shippedThemes_data() {
    QTest::addColumn<QString>("key");
    QTest::newRow("handdrawn") << "handdrawn";
    QTest::newRow("flat") << "flat";
  }
  void shippedThemes() {
    QFETCH(QString, key);
    // Points the engine at the folder of the built program, whose gfx/ holds the shipped archives,
    // and loads each theme at UI sizes 0 to 4.
    engine::g_context.ProgramFolder = std::filesystem::path(TQ_EXECUTABLE).parent_path().string() + "/";
    for (int uiSize = 0; uiSize <= 4; ++uiSize) {
      Start(key.toStdString(), uiSize);
      QVERIFY(!gui::InstalledThemes.at(key.toStdString()).empty());
      QCOMPARE(Q(settings::g_settings.UITheme), key);
      const int pixels = gui::IconPixelSize(uiSize);
      for (const char* which : kCatalogueNames) {
        const auto& builtin = QString(which) == "button" ? builtinButtons_
                              : QString(which) == "menu" ? builtinMenu_
                                                         : builtinToolBar_;
        for (const auto& [name, picture] : Catalogue(which)) {
          const QByteArray where = QByteArray(which) + " " + name.c_str() + " at " + QByteArray::number(uiSize);
          // Every slot of every catalogue must be replaced by the shipped theme.
          QVERIFY2(picture != builtin.at(name), where);
          // Buttons are square, 64 to 100 pixels a side; menu icons are 16 pixels; tool bar icons
          // match IconPixelSize for the UI size.
          if (QString(which) == "button")
            QVERIFY2(picture.width() >= 64 && picture.width() <= 100 && picture.height() == picture.width(), where);
          else
            QVERIFY2(picture.size() == (QString(which) == "menu" ? QSize(16, 16) : QSize(pixels, pixels)), where);
        }
      }
    }
  }
};

QTEST_MAIN(ThemesTest)
#include "themes_test.moc"
