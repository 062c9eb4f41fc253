#pragma once
#include <string>
#include <string_view>

namespace tq::gui {

// Only the ASCII digits and letters of `text`, in order, case kept.
std::string AlphaNumericOnly(std::string_view text);
// SearchFrom and SearchTo of the conversion context become the cleaned
// texts; true when neither is empty.
bool ReadConverterPair(const std::string& fromText, const std::string& toText);

}  // namespace tq::gui
