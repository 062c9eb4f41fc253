#pragma once
// Colours as the Preferences dialog shows them: six-digit texts, swatches and
// the lists of colours the watermark rows offer.
#include <QColor>
#include <QImage>
#include <QString>
#include <string>

class QComboBox;

namespace tq::gui {

// RRGGBB -> colour; a text that is not six characters long is black.
QColor HexToColor(const std::string& text);
// Colour -> six upper-case hexadecimal digits.
std::string ColorToHex(const QColor& colour);
// The colour's name when it is one of the named colours, else "Color #RRGGBB".
QString ColorLabel(const std::string& text);
// A solid 24-bit picture of the colour.
QImage ColorSwatch(const QColor& colour, int width, int height);

// Rebuilds the list from a comma-separated colour list text and selects
// entry 0; every entry carries its colour as its data.
void FillColorList(QComboBox* list, const std::string& colours);
// Appends one entry for the colour.
void AddColorItem(QComboBox* list, const std::string& text);
// Selects the first entry carrying the colour; otherwise nothing changes.
void SelectColorItem(QComboBox* list, const QColor& colour);
// The colour the selected entry carries; black without a selection.
QColor SelectedColor(const QComboBox* list);

}  // namespace tq::gui
