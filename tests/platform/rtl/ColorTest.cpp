/*
 * Checks the conversions between a TColor and its text, a QColor and a plain RGB value. A TColor
 * is either a plain colour with red in the low byte or a system colour, whose top byte is FF and
 * whose low byte is an index. System colours get their RGB value from a QPalette, so the tests
 * fill one with distinct values to show which group and role is read.
 */
#include "rtl/Color.h"
#include "rtl/Exceptions.h"

#include <gtest/gtest.h>

namespace {

TEST(ColorTest, SignedDecimalRoundTrip)
{
    const struct
    {
        TColor color;
        // Text is the value read as a signed 32-bit number: clWindowText is $FF000008, which is
        // -16777216 + 8 = -16777208.
        const char* text;
    } cases[] = {
        {clWindowText, "-16777208"},
        {clWindow, "-16777211"},
        {clHighlight, "-16777203"},
        {clGrayText, "-16777199"},
        {clRed, "255"},
        {clBlue, "16711680"},
        {0xF0CAA6, "15780518"},
        {clBlack, "0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ColorToString(c.color), c.text);
        EXPECT_EQ(StringToColor(c.text), c.color);
    }
    EXPECT_EQ(StringToColor("$FF000008"), clWindowText);
    EXPECT_EQ(StringToColor("clBtnFace"), clBtnFace);
    EXPECT_THROW(StringToColor("красный"), EConvertError);
    EXPECT_THROW(StringToColor("99999999999"), EConvertError);
}

TEST(ColorTest, PlainAndSystemColoursToQColor)
{
    // The low byte is red: $A6 = 166, $CA = 202, $F0 = 240.
    EXPECT_EQ(ColorToQColor(0xF0CAA6), QColor(166, 202, 240));
    EXPECT_EQ(ColorToQColor(clRed), QColor(255, 0, 0));

    QPalette palette;
    palette.setColor(QPalette::Active, QPalette::Highlight, QColor(1, 2, 3));
    palette.setColor(QPalette::Active, QPalette::Text, QColor(4, 5, 6));
    // Grey text comes from the Disabled group and window text from the Active one, so the same
    // role needs two different colours here.
    palette.setColor(QPalette::Disabled, QPalette::Text, QColor(7, 8, 9));
    palette.setColor(QPalette::Active, QPalette::Base, QColor(10, 11, 12));
    EXPECT_EQ(ColorToQColor(clHighlight, palette), QColor(1, 2, 3));
    EXPECT_EQ(ColorToQColor(clWindowText, palette), QColor(4, 5, 6));
    EXPECT_EQ(ColorToQColor(clGrayText, palette), QColor(7, 8, 9));
    EXPECT_EQ(ColorToQColor(clWindow, palette), QColor(10, 11, 12));
    EXPECT_EQ(SystemColorRole(SystemColorIndex(clBtnFace)), QPalette::Button);
    EXPECT_EQ(ColorToRGB(clHighlight, palette), ColorFromRGB(1, 2, 3));
    EXPECT_EQ(ColorToRGB(clRed, palette), clRed);
}

TEST(ColorTest, LightenTowardHighlight)
{
    // With true each channel ends halfway, between 255 and 0 at 127.5, rounded up to 128. With
    // false it moves a quarter of the way, so 0 toward 200 gives 50.
    EXPECT_EQ(LightenColorEh(clWhite, clBlack, true), ColorFromRGB(128, 128, 128));
    EXPECT_EQ(LightenColorEh(clBlack, ColorFromRGB(200, 100, 40), false), ColorFromRGB(50, 25, 10));
    EXPECT_EQ(GetNearestColor(0x123456), 0x123456);
}

}
