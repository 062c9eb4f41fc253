/*
 * Pins ReadNum and ReadReal, which read a number from the start of a text, stop at the first
 * character that does not fit, and give 0 when no digits come first. ReadNum also takes "$" for
 * hexadecimal and "%" for binary after an optional sign, and keeps only the low 32 bits. ReadReal
 * takes plain decimals only, and both its range limits and its sign of zero are pinned.
 */
#include "cli/value_readers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace tq::cli {
namespace {

struct NumCase {
  const char* text;
  std::int32_t value;
};

void PrintTo(const NumCase& c, std::ostream* os) { *os << "\"" << c.text << "\""; }

class ReadNumTest : public ::testing::TestWithParam<NumCase> {};

TEST_P(ReadNumTest, ReadsFromTheStartUpToTheFirstOtherCharacter) {
  EXPECT_EQ(ReadNum(GetParam().text), GetParam().value) << "\"" << GetParam().text << "\"";
}

// Worked values: "$320" is hexadecimal 320, which is 800. "%1012" reads binary 101, which is 5,
// and stops at the 2. "-$10" gives -16. "0x10" stops at the x and reads 0. "4294967297" is 2^32+1
// and wraps to 1, "4294967295" wraps to -1, and "$100000005" keeps its low 32 bits, which are 5.
INSTANTIATE_TEST_SUITE_P(
    Texts, ReadNumTest,
    ::testing::Values(NumCase{"800", 800}, NumCase{"800px", 800}, NumCase{"abc", 0}, NumCase{"", 0},
                      NumCase{"$320", 800}, NumCase{"$fF", 255}, NumCase{"$1G", 1}, NumCase{"$", 0},
                      NumCase{"%101", 5}, NumCase{"%2", 0}, NumCase{"%1012", 5}, NumCase{"-20", -20},
                      NumCase{"+7", 7}, NumCase{" \t42", 42}, NumCase{"-$10", -16}, NumCase{"- 5", 0},
                      NumCase{"12.7", 12}, NumCase{"0x10", 0}, NumCase{"4294967297", 1},
                      NumCase{"4294967295", -1}, NumCase{"2147483648", -2147483647 - 1},
                      NumCase{"$100000005", 5}, NumCase{"-2147483648", -2147483647 - 1}));

struct RealCase {
  const char* text;
  float value;
};

void PrintTo(const RealCase& c, std::ostream* os) { *os << "\"" << c.text << "\""; }

class ReadRealTest : public ::testing::TestWithParam<RealCase> {};

TEST_P(ReadRealTest, ReadsADecimalNumberFromTheStart) {
  EXPECT_EQ(ReadReal(GetParam().text), GetParam().value) << "\"" << GetParam().text << "\"";
}

// Exponents, commas, hexadecimal floats and the words "nan" and "inf" are not read: "1e3" and
// "1,5" stop after the 1, and the others read 0. A second dot ends the number, so "1.2.3" reads
// 1.2.
INSTANTIATE_TEST_SUITE_P(Texts, ReadRealTest,
                         ::testing::Values(RealCase{"1.5", 1.5f}, RealCase{"0.01", 0.01f}, RealCase{"9.99", 9.99f},
                                           RealCase{"-2.25", -2.25f}, RealCase{"+4.0", 4.0f}, RealCase{".5", 0.5f},
                                           RealCase{"3.", 3.0f}, RealCase{"9.99x", 9.99f}, RealCase{" \t3", 3.0f},
                                           RealCase{"1.2.3", 1.2f}, RealCase{"1e3", 1.0f}, RealCase{"abc", 0.0f},
                                           RealCase{"", 0.0f}, RealCase{".", 0.0f}, RealCase{"-", 0.0f},
                                           RealCase{"nan", 0.0f}, RealCase{"inf", 0.0f}, RealCase{"0x1p3", 0.0f},
                                           RealCase{"1,5", 1.0f}));

// No text gives a value that is not finite: a number beyond single
// precision reads 0, like one without digits, which the run's range check
// then refuses.
TEST(ReadReal, NumbersBeyondSinglePrecisionReadZero) {
  // The first text lies just above the largest float and would round to infinity. The second is
  // exactly the largest float and must read as itself. The 60-zero fraction is below the smallest
  // float, and the 5000-digit number lies far beyond it.
  const std::string beyond = "340282356779733661637539395458142568448";  // rounds past the largest float
  const std::string largest = "340282346638528859811704183484516925440";
  for (const std::string& text : {beyond, "-" + beyond, std::string(400, '9'), "1" + std::string(5000, '0') + ".5",
                                  "0." + std::string(60, '0') + "1"}) {
    float value = ReadReal(text);
    EXPECT_TRUE(std::isfinite(value)) << text;
    EXPECT_EQ(value, 0.0f) << text;
  }
  EXPECT_EQ(ReadReal(largest), std::numeric_limits<float>::max());
}

TEST(ReadReal, NegativeZeroReadsAsPlainZero) {
  // Even a sign followed by no digits must give a zero whose sign bit is clear.
  EXPECT_FALSE(std::signbit(ReadReal("-0")));
  EXPECT_FALSE(std::signbit(ReadReal("-abc")));
}

}  // namespace
}  // namespace tq::cli
