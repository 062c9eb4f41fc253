#pragma once
// The nine pages of the Preferences dialog, one widget each. A page is built
// and filled from AppSettings in its constructor, with its show, hide and
// enable rules applied once; Store writes its controls back on OK.
#include <QWidget>
#include <map>
#include <string>
#include <vector>

#include "gui/preferences_rows.h"
#include "settings/app_settings.h"

class QComboBox;
class QLineEdit;

namespace tq::gui {

class SectionPage : public QWidget {
  Q_OBJECT
 public:
  SectionPage(QWidget* parent, settings::AppSettings& s);
  void Store(settings::AppSettings& s) const;

 protected:
  settings::AppSettings& s_;
  StoreList stores_;
};

class GeneralPage : public SectionPage {
  Q_OBJECT
 public:
  GeneralPage(QWidget* parent, settings::AppSettings& s);
};

class InterfacePage : public SectionPage {
  Q_OBJECT
 public:
  InterfacePage(QWidget* parent, settings::AppSettings& s);
  // The key of the theme the entry at that position shows; "" for "None".
  std::string ThemeKeyAt(int position) const;
  QComboBox* themeList() const { return themes_; }
  QComboBox* sizeList() const { return sizes_; }

 private:
  void FillThemeList();
  QComboBox* themes_ = nullptr;
  QComboBox* sizes_ = nullptr;
  std::vector<std::string> themeKeys_;
};

// Input and Output: a format list and one sub-panel per format, of which the
// selected format's is shown.
class FormatPage : public SectionPage {
  Q_OBJECT
 public:
  FormatPage(QWidget* parent, settings::AppSettings& s);
  QComboBox* formatList() const { return formats_; }
  QWidget* SubPanel(const std::string& extension) const;
  void ShowFormatPanel();

 protected:
  virtual std::string SelectedExtension() const = 0;
  QComboBox* formats_ = nullptr;
  std::map<std::string, QWidget*> panels_;
};

class InputPage : public FormatPage {
  Q_OBJECT
 public:
  InputPage(QWidget* parent, settings::AppSettings& s);

 protected:
  std::string SelectedExtension() const override;

 private:
  void FillInputFormatList();
};

class OutputPage : public FormatPage {
  Q_OBJECT
 public:
  OutputPage(QWidget* parent, settings::AppSettings& s);
  int SelectedIndex() const;

 protected:
  std::string SelectedExtension() const override;
};

// Fills a Bits Per Pixel list: "Auto", then the depths the catalogue offers
// for the format; selects the stored depth, or nothing when it is not offered.
void FillBitDepthList(QComboBox* list, const std::string& extension, int stored);

class TransformPage : public SectionPage {
  Q_OBJECT
 public:
  TransformPage(QWidget* parent, settings::AppSettings& s);
};

class AdjustmentPage : public SectionPage {
  Q_OBJECT
 public:
  AdjustmentPage(QWidget* parent, settings::AppSettings& s);
};

class FramePage : public SectionPage {
  Q_OBJECT
 public:
  FramePage(QWidget* parent, settings::AppSettings& s);
};

class WatermarkPage : public SectionPage {
  Q_OBJECT
 public:
  WatermarkPage(QWidget* parent, settings::AppSettings& s);

 private:
  QComboBox* ColourListRow(RowGrid& grid, std::string settings::AppSettings::*field,
                           std::string settings::AppSettings::*listField);
  void PickListColor(QComboBox* list, std::string settings::AppSettings::*listField);
  void PickFont();
  void PickWatermarkImage();
  void FillFontList();

  QComboBox* fonts_ = nullptr;
  QLineEdit* fontSize_ = nullptr;
  QComboBox* fontStyle_ = nullptr;
  QLineEdit* image_ = nullptr;
};

class AdvancedPage : public SectionPage {
  Q_OBJECT
 public:
  AdvancedPage(QWidget* parent, settings::AppSettings& s);
};

}  // namespace tq::gui
