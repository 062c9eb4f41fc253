/*
 * Handles the choice of input file and output folder for the main window. Recent output folders
 * are kept in the settings as one tab-separated string, newest first, capped at OutFoldersNumber.
 * Two spellings of a folder count as the same when the CRC-32 of their upper-cased text matches.
 * The input filter is built as "description|patterns|" pairs and then turned into Qt name filters.
 * The choosers run Qt's own, non-native dialogs, update the conversion context, refill the folder
 * list and ask for a layout.
 */
#include "gui/input_output.h"

#include <zlib.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QEventLoop>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QStringList>

#include "engine/conversion_context.h"
#include "engine/formats.h"
#include "engine/input_files.h"
#include "gui/desktop.h"
#include "gui/main_window.h"
#include "platform/system.h"
#include "platform/text_util.h"
#include "settings/app_settings.h"
#include "text/text_table.h"

namespace tq::gui {
namespace {

settings::AppSettings& S() { return settings::g_settings; }

// Folders are told apart without regard to case.
uLong FolderKey(const std::string& folder) {
  std::string upper = platform::ToUpper(folder);
  return crc32(crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(upper.data()), static_cast<uInt>(upper.size()));
}

// An empty folder stays empty instead of becoming "/".
std::string WithSlash(std::string folder) {
  if (!folder.empty() && folder.back() != '/') folder += '/';
  return folder;
}

// The folder part of a path, or the path itself when it names a folder.
std::string StartFolder(const std::string& text) {
  if (platform::IsFolder(text)) return text;
  return engine::FolderPart(text);
}

}  // namespace

// An index outside the list gives an empty string; entries are trimmed.
std::string RecentOutputFolder(int i) {
  std::vector<std::string> fields = platform::Split(S().RecentOutFolders, '\t');
  if (i < 0 || i >= static_cast<int>(fields.size())) return {};
  return std::string(platform::Trim(fields[static_cast<size_t>(i)]));
}

// Puts `folder` first and appends up to keep - 1 older entries whose key differs. With keep = 3
// and "B\tA\tC", adding "a" gives "a\tB\tC". With keep = 0, only `folder` remains. Returns 0 only
// for an empty folder.
int RememberOutputFolder(const std::string& folder) {
  if (folder.empty()) return 0;
  const int keep = S().OutFoldersNumber;
  const uLong key = FolderKey(folder);
  std::string list = folder;
  int count = 1;
  for (int i = 0; i < keep; ++i) {
    std::string e = RecentOutputFolder(i);
    if (!e.empty() && count <= keep - 1 && FolderKey(e) != key) {
      list += '\t';
      list += e;
      ++count;
    }
  }
  S().RecentOutFolders = list;
  return 1;
}

// The result looks like "All Supported Files|*.jpg;*.png|JPEG|*.jpg|...|All Files (*.*)|*.*";
// extensions with no known format share a group with an empty description.
std::string InputFileFilter() {
  // Patterns grouped by description, in the order the descriptions first come.
  std::string all;
  std::vector<std::pair<std::string, std::string>> groups;
  for (const std::string& x : engine::g_acceptedInputExtensions) {
    const engine::InputFormat* format = engine::FindInputFormat(x);
    std::string d = format ? std::string(format->description) : std::string();
    std::string pattern = "*." + x;
    all += pattern + ";";
    auto group = std::find_if(groups.begin(), groups.end(), [&](const auto& g) { return g.first == d; });
    if (group == groups.end()) groups.emplace_back(d, pattern);
    else group->second += ";" + pattern;
  }
  if (!all.empty() && all.back() == ';') all.pop_back();
  std::string filter = text::LangText("Dialog", "All Supported Files") + "|" + all + "|";
  for (const auto& [description, patterns] : groups) filter += description + "|" + patterns + "|";
  return filter + text::LangText("Dialog", "All Files") + " (*.*)|*.*";
}

// Reads description/pattern pairs and ignores a trailing unpaired part; "*.*" becomes "*", so "All
// Files (*.*)|*.*" gives "All Files (*)".
QString QtNameFilters(const std::string& barFilter) {
  std::vector<std::string> parts = platform::Split(barFilter, '|');
  QStringList filters;
  for (size_t i = 0; i + 1 < parts.size(); i += 2) {
    QString description = QString::fromStdString(parts[i]).trimmed();
    // Qt reads the patterns from the last brackets, so a description that
    // shows its own ("All Files (*.*)") loses them here.
    if (description.endsWith(')') && description.contains(" (")) description.truncate(description.lastIndexOf(" ("));
    QStringList patterns;
    for (const std::string& p : platform::Split(parts[i + 1], ';'))
      if (!p.empty()) patterns << (p == "*.*" ? QStringLiteral("*") : QString::fromStdString(p));
    filters << description + " (" + patterns.join(' ') + ")";
  }
  return filters.join(";;");
}

int ChooseInputFile() {
  engine::ConversionContext& c = engine::g_context;
  QFileDialog dialog(MainWindowWidget(), QString::fromStdString(text::LangText("Dialog", "Select Input Files")));
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  QStringList filters = QtNameFilters(InputFileFilter()).split(";;");
  dialog.setNameFilters(filters);
  // The first filter is "All Supported Files".
  dialog.selectNameFilter(filters.value(0));
  if (!c.InputPath.empty()) {
    QString initial = QString::fromStdString(c.InputPath);
    dialog.setDirectory(QString::fromStdString(StartFolder(c.InputPath)));
    // A folder only sets the directory; a file is also preselected.
    if (!platform::IsFolder(c.InputPath)) dialog.selectFile(initial);
  }
  int added = 0;
  if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()) {
    added = engine::AddInputFile(dialog.selectedFiles().first().toStdString());
    // Processes pending events for at most 2 ms.
    QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
  }
  // The next requester starts where the next Convert reads from, or at the
  // default when no Convert comes between.
  c.InputPath.clear();
  PostLayout();
  return added;
}

void ChooseOutputFolder() {
  engine::ConversionContext& c = engine::g_context;
  std::string start = c.OutputFolder;
  // The folder shown in the list takes precedence over the context's folder as the place the
  // dialog starts.
  QString shown = MainControls().outputFolderList->currentText();
  if (!shown.isEmpty()) start = StartFolder(shown.toStdString());
  QString folder = QFileDialog::getExistingDirectory(
      MainWindowWidget(), QString::fromStdString(text::LangText("Dialog", "Select Output Folder")),
      QString::fromStdString(start), QFileDialog::ShowDirsOnly | QFileDialog::DontUseNativeDialog);
  std::string chosen = folder.toStdString();
  // A cancelled dialog returns an empty string and changes nothing.
  if (!chosen.empty() && platform::IsFolder(chosen)) {
    // Folders end in "/" everywhere, so one folder has one spelling in the history.
    chosen = WithSlash(chosen);
    RememberOutputFolder(chosen);
    c.OutputFolder = chosen;
    FillOutputFolderList();
  }
  PostLayout();
}

void InputFileAdded(const std::string& path) {
  const MainWindowControls& w = MainControls();
  // Null before the main window exists, and then nothing is shown or remembered.
  if (!w.inputFileField) return;
  w.inputFileField->setText(QString::fromStdString(path));
  // An output folder the user already has is kept; otherwise the source root or the file's own
  // folder becomes the default.
  if (!w.outputFolderList->currentText().isEmpty()) return;
  engine::ConversionContext& c = engine::g_context;
  std::string folder = c.SourceRoot.empty() ? engine::FolderPart(path) : c.SourceRoot;
  RememberOutputFolder(folder);
  c.OutputFolder = folder;
  FillOutputFolderList();
}

}  // namespace tq::gui
