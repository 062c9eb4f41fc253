/*
 * Builds the Preferences pages for general options, the interface, and the input and output
 * formats. Each page is a SectionPage whose rows append closures to its own stores_, and Store
 * runs them in order on the settings it is given. The two format pages put one sub-panel per
 * format below the format list. They show only the sub-panel matching the selected extension and
 * recheck this on every list change. AddFormatRow turns each format row of the settings table into
 * a list, slider, number or check box. The output page instead shows each format's bit-depth field
 * as a list of the depths the engine offers.
 */
#include "gui/preferences_sections.h"

#include <QCheckBox>
#include <QComboBox>
#include <QIcon>
#include <QLabel>
#include <QPixmap>
#include <algorithm>
#include <cctype>

#include "app/build_info.h"
#include "engine/conversion_context.h"
#include "engine/formats.h"
#include "gui/desktop.h"
#include "gui/themes.h"
#include "platform/text_util.h"
#include "settings/settings_table.h"

namespace tq::gui {
namespace {

using S = settings::AppSettings;

// A sub-panel of a format page lies below the page's first row.
QWidget* SubPanelWidget(QWidget* page, const std::string& name) {
  auto* panel = new QWidget(page);
  // Starts 40 pixels down, where the page's second row would begin, since the first row sits at y
  // = 10 and is 21 high.
  panel->setGeometry(0, 40, 450, 215);
  panel->setObjectName(QString::fromStdString(name));
  return panel;
}

// Rows of a format's own settings, as their description says they show.
void AddFormatRow(RowGrid& grid, const settings::SettingRow& row) {
  // Tested in order: choices win over a range, and a range over a unit. A Byte field with none of
  // these becomes a check box, and any other field gets no row.
  if (!row.choices.empty()) {
    grid.List(row.field);
  } else if (row.range.bounded()) {
    grid.SliderAndSpin(row.field);
  } else if (!row.unit.empty() && std::holds_alternative<settings::Int S::*>(row.field)) {
    grid.Number(std::get<settings::Int S::*>(row.field));
  } else if (std::holds_alternative<settings::Byte S::*>(row.field)) {
    grid.Check(std::get<settings::Byte S::*>(row.field));
  }
}

// Rows that show a fixed fact of a format and store nothing.
struct FixedRow {
  std::string_view format;
  std::string_view label;
  std::string_view entry;
};
constexpr FixedRow kFixedOutputRows[] = {{"pcx", "Compression", "RLE"}};

QIcon NewIcon() {
  auto it = MenuIcons.find("New");
  // An empty icon when no "New" menu icon is loaded.
  return it == MenuIcons.end() ? QIcon() : QIcon(QPixmap::fromImage(it->second));
}

}  // namespace

SectionPage::SectionPage(QWidget* parent, S& s) : QWidget(parent), s_(s) {}

void SectionPage::Store(S& s) const {
  // Runs the writers in the order the rows were built.
  for (const auto& store : stores_) store(s);
}

// ---- General ----

GeneralPage::GeneralPage(QWidget* parent, S& s) : SectionPage(parent, s) {
  setObjectName(QStringLiteral("General"));
  RowGrid grid(this, stores_, s_);
  // One language is built in; whatever is stored, it is the one shown.
  grid.Label(settings::FindSetting(&S::Language)->label);
  QComboBox* language = grid.ControlList(240, QStringLiteral("General/Language"));
  language->addItem(QStringLiteral("English"));
  language->setCurrentIndex(0);
  grid.EndRow(&S::Language, {language});
  // Whatever language was stored, OK writes "en".
  stores_.push_back([](S& s) { s.Language = "en"; });
  grid.List(&S::UpdateRange);
  grid.Check(&S::SaveWindowPosition);
}

// ---- Interface ----

InterfacePage::InterfacePage(QWidget* parent, S& s) : SectionPage(parent, s) {
  setObjectName(QStringLiteral("Interface"));
  RowGrid grid(this, stores_, s_);
  grid.Label(settings::FindSetting(&S::UITheme)->label);
  themes_ = grid.ControlList(240, QStringLiteral("Interface/UI Theme"));
  grid.EndRow(&S::UITheme, {themes_});
  FillThemeList();
  // Theme and icon size are written together: what changed decides what
  // the main window reloads.
  sizes_ = grid.List(&S::UISize, false);
  // Captures this, so Store must run while the page and its lists still exist.
  stores_.push_back([this](S& s) {
    std::string theme = ThemeKeyAt(themes_->currentIndex());
    // With no size selected, the stored size is kept.
    int size = sizes_->currentIndex() >= 0 ? sizes_->currentData().toInt() : s.UISize;
    engine::ConversionContext& c = engine::g_context;
    // The theme test runs last, so when both changed AppearanceChange ends at 1. When neither
    // changed, the context is left untouched.
    if (size != s.UISize) c.AppearanceChange = 2;
    if (theme != s.UITheme) c.AppearanceChange = 1;
    // When no theme is installed, ThemeKeyAt gives an empty key, so choosing "None" stores an
    // empty theme.
    s.UITheme = theme;
    s.UISize = size;
  });
}

void InterfacePage::FillThemeList() {
  themes_->clear();
  themeKeys_.clear();
  std::vector<std::string> keys;
  // Only themes with a non-empty name are offered.
  for (const auto& [key, name] : InstalledThemes)
    if (!name.empty()) keys.push_back(key);
  if (keys.empty()) {
    themes_->addItem(PrefText("None"));
    themes_->setCurrentIndex(0);
    return;
  }
  // Sorted by key, ignoring ASCII case; a stable sort keeps keys that differ only in case in the
  // map's order.
  std::stable_sort(keys.begin(), keys.end(), [](const std::string& a, const std::string& b) {
    return platform::LowerAscii(a) < platform::LowerAscii(b);
  });
  int selected = 0;
  for (const std::string& key : keys) {
    // A stored theme that is not installed leaves the first entry selected, and OK then replaces
    // it.
    if (key == s_.UITheme) selected = static_cast<int>(themeKeys_.size());
    themeKeys_.push_back(key);
    themes_->addItem(QString::fromStdString(InstalledThemes.at(key)));
  }
  themes_->setCurrentIndex(selected);
}

std::string InterfacePage::ThemeKeyAt(int position) const {
  if (position < 0 || position >= static_cast<int>(themeKeys_.size())) return {};
  return themeKeys_[static_cast<size_t>(position)];
}

// ---- Input and Output ----

FormatPage::FormatPage(QWidget* parent, S& s) : SectionPage(parent, s) {}

QWidget* FormatPage::SubPanel(const std::string& extension) const {
  auto it = panels_.find(extension);
  return it == panels_.end() ? nullptr : it->second;
}

void FormatPage::ShowFormatPanel() {
  std::string selected = SelectedExtension();
  // An empty extension hides every sub-panel.
  for (const auto& [extension, panel] : panels_) panel->setVisible(extension == selected);
}

InputPage::InputPage(QWidget* parent, S& s) : FormatPage(parent, s) {
  setObjectName(QStringLiteral("Input"));
  RowGrid grid(this, stores_, s_);
  grid.Label(settings::FindSetting(&S::InputFormat)->label);
  formats_ = grid.ControlList(240, QStringLiteral("Input/Format"));
  grid.EndRow(&S::InputFormat, {formats_});
  FillInputFormatList();
  stores_.push_back([this](S& s) {
    if (formats_->currentIndex() >= 0)
      s.InputFormat = std::string(app::InputExtensions[static_cast<size_t>(formats_->currentData().toInt())]);
  });

  // One sub-panel per format with options of its own, rows as the settings
  // table lists them.
  std::map<std::string, RowGrid> grids;
  for (const settings::SettingRow& row : settings::SettingsTable()) {
    if (row.when != settings::WhenWritten::InputFormat) continue;
    std::string format(row.format);
    // The first row of a format creates its panel and grid. Later rows of that format go on the
    // same grid, so rows follow the table's order.
    if (!panels_.count(format)) {
      panels_[format] = SubPanelWidget(this, format);
      grids.emplace(format, RowGrid(panels_[format], stores_, s_));
    }
    AddFormatRow(grids.at(format), row);
  }

  // RAW: the size rows serve the plain RGB modes, tone mapping the 48-bit ones.
  const RowGrid& raw = grids.at("raw");
  // grids.at needs raw input rows in the table, and the first control of the RAWLoadAs row is
  // taken to be its list.
  auto* loadAs = qobject_cast<QComboBox*>(raw.Row(&S::RAWLoadAs).controls.front());
  // The grids are local to this constructor, so the rule keeps copies of the rows, not references.
  auto rawRule = [loadAs, rows = std::vector<PrefRow>{raw.Row(&S::RAWHeaderSize), raw.Row(&S::RAWImageWidth),
                                                            raw.Row(&S::RAWImageHeight)},
                  tone = raw.Row(&S::RAWToneMapping)] {
    int mode = loadAs->currentIndex();
    // Modes are list positions: 1 and 2 enable the size rows, 4 and 5 enable tone mapping, and 0
    // or 3 enable neither.
    bool plain = mode == 1 || mode == 2;
    bool deep = mode == 4 || mode == 5;
    for (const PrefRow& row : rows) row.SetEnabled(plain);
    tone.SetEnabled(deep);
  };
  connect(loadAs, &QComboBox::currentIndexChanged, this, [rawRule] { rawRule(); });
  // Run once so the stored mode sets the rows' state from the start.
  rawRule();

  connect(formats_, &QComboBox::currentIndexChanged, this, &FormatPage::ShowFormatPanel);
  // Shows the stored format's panel from the start.
  ShowFormatPanel();
}

void InputPage::FillInputFormatList() {
  QIcon icon = NewIcon();
  for (size_t i = 0; i < app::InputExtensions.size(); ++i) {
    std::string_view extension = app::InputExtensions[i];
    if (extension.empty()) continue;
    // Shown in upper case; the item keeps its index into InputExtensions.
    formats_->addItem(icon, QString::fromStdString(platform::UpperAscii(extension)), static_cast<int>(i));
  }
  int selected = 0;
  for (int i = 0; i < formats_->count(); ++i)
    if (app::InputExtensions[static_cast<size_t>(formats_->itemData(i).toInt())] == s_.InputFormat) selected = i;
  // With no formats the list gets -1, which the store and SelectedExtension treat as no choice.
  formats_->setCurrentIndex(formats_->count() ? selected : -1);
}

std::string InputPage::SelectedExtension() const {
  if (formats_->currentIndex() < 0) return {};
  return std::string(app::InputExtensions[static_cast<size_t>(formats_->currentData().toInt())]);
}

void FillBitDepthList(QComboBox* list, const std::string& extension, int stored) {
  list->clear();
  // Auto carries 0, so a stored 0 selects it.
  list->addItem(PrefText("Auto"), 0);
  if (const engine::OutputFormat* format = engine::FindOutputFormat(extension))
    for (int depth : engine::BitDepthList(*format)) list->addItem(QString::number(depth), depth);
  // Other depths are found by their text: a stored 24 selects the "24" entry, or nothing (-1) if
  // the format does not offer it.
  list->setCurrentIndex(stored == 0 ? 0 : list->findText(QString::number(stored)));
}

OutputPage::OutputPage(QWidget* parent, S& s) : FormatPage(parent, s) {
  setObjectName(QStringLiteral("Output"));
  RowGrid grid(this, stores_, s_);
  grid.Label(settings::FindSetting(&S::OutputFormat)->label);
  formats_ = grid.ControlList(240, QStringLiteral("Output/Format"));
  grid.EndRow(&S::OutputFormat, {formats_});
  FillOutputFormatList(formats_, false);
  stores_.push_back([this](S& s) {
    if (formats_->currentIndex() >= 0)
      s.OutputFormat = std::string(app::OutputExtensions[static_cast<size_t>(formats_->currentData().toInt())]);
  });

  for (const engine::OutputFormat& format : engine::OutputFormatTable()) {
    std::string extension(format.extension);
    // Every output format gets a panel, even one with no rows of its own.
    QWidget* panel = SubPanelWidget(this, extension);
    panels_[extension] = panel;
    RowGrid sub(panel, stores_, s_);
    for (const settings::SettingRow& row : settings::SettingsTable()) {
      if (row.when != settings::WhenWritten::OutputFormat || row.format != format.extension) continue;
      // Only the row for the format's own bit-depth field becomes a depth list; every other row
      // goes to AddFormatRow.
      if (row.field != settings::FieldRef(format.bpp)) {
        AddFormatRow(sub, row);
        continue;
      }
      sub.Label(row.label);
      QComboBox* depths = sub.ControlList(240, QString::fromStdString(std::string(row.group) + "/" + std::string(row.key)));
      FillBitDepthList(depths, extension, s_.*format.bpp);
      sub.EndRow(row.field, {depths});
      // A depth the format does not offer shows no selection and becomes Auto.
      stores_.push_back([depths, bpp = format.bpp](S& s) {
        // Position 0 is Auto, so Auto and no selection both store 0.
        s.*bpp = depths->currentIndex() > 0 ? depths->currentData().toInt() : 0;
      });
    }
    // Fixed rows come after the format's table rows.
    for (const FixedRow& fixed : kFixedOutputRows)
      if (fixed.format == format.extension) sub.FixedList(fixed.label, PrefText(fixed.entry));
  }

  connect(formats_, &QComboBox::currentIndexChanged, this, &FormatPage::ShowFormatPanel);
  ShowFormatPanel();
}

int OutputPage::SelectedIndex() const { return formats_->currentIndex(); }

std::string OutputPage::SelectedExtension() const {
  if (formats_->currentIndex() < 0) return {};
  // The item data indexes OutputExtensions, as on the input page.
  return std::string(app::OutputExtensions[static_cast<size_t>(formats_->currentData().toInt())]);
}

}  // namespace tq::gui
