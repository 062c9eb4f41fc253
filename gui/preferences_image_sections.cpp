// The pages for what happens to every picture: Transform, Adjustment, Frame,
// Watermark and Advanced.
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>

#include "gui/preferences_colors.h"
#include "gui/preferences_requesters.h"
#include "gui/preferences_sections.h"
#include "platform/text_util.h"
#include "text/text_table.h"

namespace tq::gui {
namespace {

using S = settings::AppSettings;

// Applies a rule now and again whenever its controlling control changes.
template <typename Signal, typename Control, typename Apply>
void Rule(Control* control, Signal signal, QObject* context, Apply apply) {
  // apply is copied into the lambda, and the connection is tied to context, so it ends with the
  // page. The immediate call sets the dependent rows to match the control's starting state.
  QObject::connect(control, signal, context, [apply] { apply(); });
  apply();
}

// The comma-separated fields of a list setting, trimmed of blanks.
std::vector<std::string> ListFields(const std::string& text) {
  // An empty text still gives one empty field, and "a,,b" gives three fields with an empty middle
  // one. The loop returns only after the last field, when no further comma is found.
  std::vector<std::string> fields;
  size_t start = 0;
  for (;;) {
    size_t comma = text.find(',', start);
    std::string_view field = std::string_view(text).substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    fields.emplace_back(platform::Trim(field, " "));
    if (comma == std::string::npos) return fields;
    start = comma + 1;
  }
}

// Turns a visible label such as " Font: " into "Font" for use as an accessible name or as the
// start of a button name.
QString AccessibleName(const QString& label) {
  QString name = label.trimmed();
  if (name.endsWith(':')) name.chop(1);
  return name;
}

// The face of a colour button and the text beside it.
void ShowButtonColour(QPushButton* button, QLineEdit* hex, const QColor& colour) {
  // The line edit is where the click handler reads the row's current colour back from, so the
  // swatch and the text must always be set together.
  button->setIcon(QIcon(QPixmap::fromImage(ColorSwatch(colour, 34, 12))));
  hex->setText(QString::fromStdString(ColorToHex(colour)));
}

// The colour requester behind a colour button: a new colour shows at once,
// and is stored only by OK.
void ConnectColourButton(QPushButton* button, QLineEdit* hex) {
  // The current colour comes from the line edit, not from the button. A cancelled pick, or picking
  // the same colour, leaves both untouched.
  QObject::connect(button, &QPushButton::clicked, button, [button, hex] {
    QColor current = HexToColor(hex->text().toStdString());
    std::optional<QColor> chosen = Requesters().pickColor(button->window(), current);
    if (chosen && *chosen != current) ShowButtonColour(button, hex, *chosen);
  });
}

// Takes the row's last control as its line edit; qobject_cast yields nullptr if that control is
// not a QLineEdit.
QPushButton* ColourRow(RowGrid& grid, std::string S::*field) {
  QPushButton* button = grid.Colour(field);
  ConnectColourButton(button, qobject_cast<QLineEdit*>(grid.Row(field).controls.back()));
  return button;
}

// A page whose rows lie in a scroll panel filling the page.
QWidget* ScrollingInner(QWidget* page, int innerHeight) {
  // The inner widget comes back through the out-parameter; callers add their rows to it, not to
  // the page.
  QWidget* inner = nullptr;
  ScrollPanel(page, 0, 0, 450, 255, 420, innerHeight, &inner);
  return inner;
}

// The font style entries and the style flags each stands for.
struct StyleFlags {
  bool bold;
  bool italic;
};
// Indexed by style entry data: entry data i stands for the flags listed here, so 0 is plain, 1
// bold, 2 italic and 3 both. PickFont looks entries up by this data, not by list position.
constexpr StyleFlags kFontStyleFlags[] = {{false, false}, {true, false}, {false, true}, {true, true}};

}  // namespace

// ---- Transform ----

TransformPage::TransformPage(QWidget* parent, S& s) : SectionPage(parent, s) {
  // The object name is also the text key of the section's tree label and heading in the dialog, so
  // it must match the text table.
  setObjectName(QStringLiteral("Transform"));
  QWidget* inner = ScrollingInner(this, 375);
  RowGrid grid(inner, stores_, s_);
  // The check boxes are kept so the rules below can enable their dependent rows.
  QCheckBox* rotation = grid.Check(&S::DoImageRotation);
  grid.List(&S::ImageRotationType);
  grid.SliderAndSpin(&S::TransformImageRotation);
  ColourRow(grid, &S::ImageRotationBackColor);
  QCheckBox* resize = grid.Check(&S::DoImageResize);
  grid.Number(&S::ImageWidth, &S::ImageWidthUnit);
  grid.Number(&S::ImageHeight, &S::ImageHeightUnit);
  grid.Check(&S::KeepAspectRatio);
  grid.List(&S::ImageResizeType);
  grid.List(&S::ImageResizeAlgorithm);
  grid.Check(&S::DoImageFlipHorizontal);
  grid.Check(&S::DoImageFlipVertical);

  // Looks up the row built above for a setting; each rule captures its rows by value, since the
  // rules outlive grid.
  auto row = [&grid](const settings::FieldRef& f) { return grid.Row(f); };
  // Unticking rotation disables the type, angle and background colour rows.
  Rule(rotation, &QCheckBox::toggled, this,
       [rotation, a = row(&S::ImageRotationType), b = row(&S::TransformImageRotation),
        c = row(&S::ImageRotationBackColor)] {
         for (const PrefRow& r : {a, b, c}) r.SetEnabled(rotation->isChecked());
       });
  // Unticking resize disables the width, height, aspect, type and algorithm rows.
  Rule(resize, &QCheckBox::toggled, this,
       [resize, a = row(&S::ImageWidth), b = row(&S::ImageHeight), c = row(&S::KeepAspectRatio),
        d = row(&S::ImageResizeType), e = row(&S::ImageResizeAlgorithm)] {
         for (const PrefRow& r : {a, b, c, d, e}) r.SetEnabled(resize->isChecked());
       });
}

// ---- Adjustment ----

AdjustmentPage::AdjustmentPage(QWidget* parent, S& s) : SectionPage(parent, s) {
  setObjectName(QStringLiteral("Adjustment"));
  RowGrid grid(this, stores_, s_);
  grid.SliderAndSpin(&S::ImageBrightness);
  grid.SliderAndSpin(&S::ImageContrast);
  grid.Gamma(&S::ImageGamma);
  grid.Check(&S::ImageInvert);
  // Correction runs exactly when one of the four above changes the picture.
  stores_.push_back([](S& s) {
    s.DoImageColorCorrection =
        s.ImageBrightness != 0 || s.ImageContrast != 0 || s.ImageGamma != 1.0f || s.ImageInvert != 0 ? 1 : 0;
  });
  grid.Check(&S::DoImageGreyscale);
  QCheckBox* threshold = grid.Check(&S::DoImageThreshold);
  grid.SliderAndSpin(&S::ImageThreshold);
  // The threshold level can be edited only while threshold is ticked.
  Rule(threshold, &QCheckBox::toggled, this,
       [threshold, level = grid.Row(&S::ImageThreshold)] { level.SetEnabled(threshold->isChecked()); });
}

// ---- Frame ----

FramePage::FramePage(QWidget* parent, S& s) : SectionPage(parent, s) {
  setObjectName(QStringLiteral("Frame"));
  RowGrid grid(this, stores_, s_);
  // The DoFrame list picks the frame kind; the solid frame's rows sit in a scroll panel below it.
  QComboBox* kind = grid.List(&S::DoFrame);
  QWidget* inner = nullptr;
  // Placed at y 40, under the kind list, and named "solid" so it can be found by name.
  QScrollArea* solid = ScrollPanel(this, 0, 40, 450, 215, 420, 310, &inner);
  solid->setObjectName(QStringLiteral("solid"));
  RowGrid rows(inner, stores_, s_);
  rows.Number(&S::SolidLeft);
  rows.Number(&S::SolidRight);
  rows.Number(&S::SolidTop);
  rows.Number(&S::SolidBottom);
  ColourRow(rows, &S::SolidLeftColor);
  ColourRow(rows, &S::SolidRightColor);
  ColourRow(rows, &S::SolidTopColor);
  ColourRow(rows, &S::SolidBottomColor);
  rows.SliderAndSpin(&S::SolidOpacity);
  // The solid panel is visible only while the kind list is on entry 1.
  Rule(kind, &QComboBox::currentIndexChanged, this, [kind, solid] { solid->setVisible(kind->currentIndex() == 1); });
}

// ---- Watermark ----

WatermarkPage::WatermarkPage(QWidget* parent, S& s) : SectionPage(parent, s) {
  setObjectName(QStringLiteral("Watermark"));
  RowGrid grid(this, stores_, s_);
  QComboBox* kind = grid.List(&S::DoWatermark);

  QWidget* textInner = nullptr;
  // The text panel and the image panel share one position; only the kind rule below decides which
  // one shows.
  QScrollArea* textPanel = ScrollPanel(this, 0, 40, 450, 215, 420, 610, &textInner);
  textPanel->setObjectName(QStringLiteral("text"));
  RowGrid text(textInner, stores_, s_);
  text.Text(&S::WatermarkText);

  // The font row is built by hand from its setting's label, since it holds a list and a picker
  // button; EndRow closes the row with both controls.
  const settings::SettingRow& fontRow = *settings::FindSetting(&S::WatermarkFont);
  QLabel* fontLabel = text.Label(fontRow.label);
  fonts_ = text.ControlList(214, QStringLiteral("Watermark/Font"));
  QPushButton* pickFont = text.PickButton(AccessibleName(fontLabel->text()) + "...");
  text.EndRow(&S::WatermarkFont, {fonts_, pickFont});
  // The list is filled from WatermarkFonts, and on OK the store writes the list's current text to
  // WatermarkFont.
  FillFontList();
  stores_.push_back([this](S& s) { s.WatermarkFont = fonts_->currentText().toStdString(); });
  connect(pickFont, &QPushButton::clicked, this, &WatermarkPage::PickFont);

  // fontSize_ and fontStyle_ are kept so that PickFont can write the chosen size and style into
  // them.
  fontSize_ = text.Number(&S::FontSize);
  text.Number(&S::FontLeading);
  // These colour rows offer the colours of a list setting (FontColors, BackColors) instead of a
  // single colour button.
  ColourListRow(text, &S::FontColor, &S::FontColors);
  fontStyle_ = text.List(&S::FontStyle);
  text.List(&S::FontEffect);
  text.Check(&S::TextAntialiasing);
  text.List(&S::TextAlignment);
  text.Number(&S::TextPadding);
  text.SliderAndSpin(&S::TextOpacity);
  ColourListRow(text, &S::BackColor, &S::BackColors);
  text.SliderAndSpin(&S::BackOpacity);
  text.List(&S::TextBoundary);
  text.List(&S::TextPosition);
  text.Number(&S::TextXOffset);
  text.Number(&S::TextYOffset);
  text.SliderAndSpin(&S::TextRotation);
  QComboBox* textSize = text.List(&S::TextSize);
  text.SliderAndSpin(&S::TextScale);

  QWidget* imageInner = nullptr;
  QScrollArea* imagePanel = ScrollPanel(this, 0, 40, 450, 215, 420, 310, &imageInner);
  imagePanel->setObjectName(QStringLiteral("image"));
  RowGrid image(imageInner, stores_, s_);
  image.Label(settings::FindSetting(&S::WatermarkImage)->label);
  // The image path row is also built by hand: a line edit placed at RowTop(10), 214 wide like the
  // font list, followed by a file picker button.
  image_ = new QLineEdit(QString::fromStdString(s_.WatermarkImage), imageInner);
  image_->setGeometry(170, image.RowTop(10), 214, 20);
  image_->setObjectName(QStringLiteral("Watermark/Image"));
  image_->setAccessibleName(AccessibleName(PrefText("Image")));
  QPushButton* pickImage =
      image.PickButton(QString::fromStdString(text::LangText("Dialog", "Select Watermark Image")));
  image.EndRow(&S::WatermarkImage, {image_, pickImage});
  // On OK the path is passed through CleanSingleLine before it is stored.
  stores_.push_back([this](S& s) { s.WatermarkImage = CleanSingleLine(image_->text().toStdString()); });
  connect(pickImage, &QPushButton::clicked, this, &WatermarkPage::PickWatermarkImage);
  image.Check(&S::ImageGreyscale);
  image.SliderAndSpin(&S::ImageOpacity);
  image.List(&S::ImageBoundary);
  image.List(&S::ImagePosition);
  image.Number(&S::ImageXOffset);
  image.Number(&S::ImageYOffset);
  image.SliderAndSpin(&S::WatermarkImageRotation);
  QComboBox* imageSize = image.List(&S::ImageSize);
  image.SliderAndSpin(&S::ImageScale);

  // The scale serves a scaled size mode, which this build does not offer.
  Rule(textSize, &QComboBox::currentIndexChanged, this,
       [textSize, scale = text.Row(&S::TextScale)] { scale.SetVisible(textSize->currentIndex() == 1); });
  // Each scale row is shown only while its size list is on entry 1.
  Rule(imageSize, &QComboBox::currentIndexChanged, this,
       [imageSize, scale = image.Row(&S::ImageScale)] { scale.SetVisible(imageSize->currentIndex() == 1); });
  // Kind entry 1 shows the text panel, entry 2 the image panel, and any other entry neither.
  Rule(kind, &QComboBox::currentIndexChanged, this, [kind, textPanel, imagePanel] {
    textPanel->setVisible(kind->currentIndex() == 1);
    imagePanel->setVisible(kind->currentIndex() == 2);
  });
}

// Example: fonts "Arial, Verdana" with stored font "verdana" give the entries Arial and Verdana,
// with Verdana selected, because MatchFixedString ignores case. A stored font that is not in the
// list leaves entry 0 selected.
void WatermarkPage::FillFontList() {
  // An empty font list starts from the chosen font; this reaches the
  // settings at once, whatever way the dialog closes.
  if (s_.WatermarkFonts.empty()) s_.WatermarkFonts = s_.WatermarkFont;
  fonts_->clear();
  for (const std::string& name : ListFields(s_.WatermarkFonts)) fonts_->addItem(QString::fromStdString(name));
  fonts_->setCurrentIndex(0);
  int stored = fonts_->findText(QString::fromStdString(s_.WatermarkFont), Qt::MatchFixedString);
  if (stored >= 0) fonts_->setCurrentIndex(stored);
}

// Builds a labelled row with a colour list and a picker for a colour setting whose offered colours
// are kept in listField. If the stored colour is not offered, entry 0 stays selected. On OK the
// selected entry's colour is written back as hex.
QComboBox* WatermarkPage::ColourListRow(RowGrid& grid, std::string S::*field, std::string S::*listField) {
  const settings::SettingRow& row = *settings::FindSetting(field);
  QLabel* label = grid.Label(row.label);
  QComboBox* list =
      grid.ControlList(214, QString::fromStdString(std::string(row.group) + "/" + std::string(row.key)));
  list->setIconSize(QSize(16, 16));
  QPushButton* pick = grid.PickButton(AccessibleName(label->text()) + "...");
  grid.EndRow(field, {list, pick});
  FillColorList(list, s_.*listField);
  SelectColorItem(list, HexToColor(s_.*field));
  stores_.push_back([list, field](S& s) { s.*field = ColorToHex(SelectedColor(list)); });
  connect(pick, &QPushButton::clicked, this, [this, list, listField] { PickListColor(list, listField); });
  return list;
}

// Cancelling the requester changes nothing. A chosen colour already in the list text is only
// selected; a new one is added to both the combo and listField, then selected.
void WatermarkPage::PickListColor(QComboBox* list, std::string S::*listField) {
  std::optional<QColor> chosen = Requesters().pickColor(window(), SelectedColor(list));
  if (!chosen) return;
  bool known = false;
  // Fields are compared as QColors, so "ff0000" in the text matches a chosen pure red.
  for (const std::string& field : ListFields(s_.*listField)) known = known || HexToColor(field) == *chosen;
  if (!known) {
    // A new colour joins the offered list at once; Cancel keeps it there.
    AddColorItem(list, ColorToHex(*chosen));
    s_.*listField += "," + ColorToHex(*chosen);
  }
  SelectColorItem(list, *chosen);
}

// Seeds the font requester with the listed family and the size box's value; a size that reads as 0
// or less is not set.
void WatermarkPage::PickFont() {
  QFont initial;
  initial.setFamily(fonts_->currentText());
  int size = ReadDecimal(fontSize_->text());
  if (size > 0) initial.setPointSize(size);
  std::optional<QFont> chosen = Requesters().pickFont(window(), initial);
  if (!chosen) return;
  // Commas separate the names of the font list.
  QString name = chosen->family().remove(',');
  // When pointSize() is not positive, the fractional size is rounded half up, so 10.5 gives 11.
  int points = chosen->pointSize() > 0 ? chosen->pointSize() : static_cast<int>(chosen->pointSizeF() + 0.5);

  bool known = false;
  for (const std::string& field : ListFields(s_.WatermarkFonts)) known = known || field == name.toStdString();
  // A new family joins both the list and the WatermarkFonts setting at once, so it stays offered
  // even after Cancel.
  if (!known) {
    fonts_->addItem(name);
    s_.WatermarkFonts += "," + name.toStdString();
  }
  int entry = fonts_->findText(name, Qt::MatchFixedString);
  if (entry >= 0) fonts_->setCurrentIndex(entry);
  // The size box takes the chosen points even when the style below is left unchanged.
  fontSize_->setText(QString::number(points));

  // Underline and strike-out are effects, which no style entry stands for.
  if (chosen->underline() || chosen->strikeOut()) return;
  // Selects the entry whose data is the matching index; bold without italic, for example, selects
  // the entry with data 1.
  for (int i = 0; i < static_cast<int>(std::size(kFontStyleFlags)); ++i)
    if (kFontStyleFlags[i].bold == chosen->bold() && kFontStyleFlags[i].italic == chosen->italic())
      fontStyle_->setCurrentIndex(fontStyle_->findData(i));
}

void WatermarkPage::PickWatermarkImage() {
  QString current = image_->text().trimmed();
  const std::string all = text::LangText("Dialog", "All Supported Files");
  // The filter is written as description and pattern pairs separated by |, with ; between the
  // patterns of one pair.
  const std::string filter = all + "|*.jpg;*.jpeg;*.jpe;*.jif;*.png;*.bmp;*.rle;*.dib" +
                             "|JPEG File|*.jpg;*.jpeg;*.jpe;*.jif" + "|Portable Network Graphics|*.png" +
                             "|Windows or OS/2 Bitmap|*.bmp;*.rle;*.dib" + "|" +
                             text::LangText("Dialog", "All Files") + " (*.*)|*.*";
  QString chosen = Requesters().pickOpenFile(window(), QString::fromStdString(text::LangText("Dialog", "Select Watermark Image")),
                                             current, filter);
  // A cancelled pick returns an empty name and keeps the current path.
  if (!chosen.isEmpty()) image_->setText(chosen);
}

// ---- Advanced ----

AdvancedPage::AdvancedPage(QWidget* parent, S& s) : SectionPage(parent, s) {
  setObjectName(QStringLiteral("Advanced"));
  RowGrid grid(this, stores_, s_);
  grid.Text(&S::FilenameMask);
  QComboBox* timestamp = grid.List(&S::FileTimestamp);
  grid.DateTime(&S::CustomTimestamp);
  grid.List(&S::OutFoldersHistory);
  grid.SliderAndSpin(&S::OutFoldersNumber);
  grid.Check(&S::KeepSubfolders);
  // Kept and written back, never shown.
  grid.Row(&S::KeepSubfolders).SetVisible(false);
  // The custom timestamp can be edited only while the timestamp list is on entry 2.
  Rule(timestamp, &QComboBox::currentIndexChanged, this,
       [timestamp, custom = grid.Row(&S::CustomTimestamp)] { custom.SetEnabled(timestamp->currentIndex() == 2); });
}

}  // namespace tq::gui
