#pragma once
// Text widths as TCanvas.TextWidth measures them.

#include <QFont>
#include <QString>

class ITextMetrics
{
public:
    virtual ~ITextMetrics() = default;
    virtual int textWidth(const QFont& font, const QString& text) const = 0;
};

// A fixed width per character: the headless default when no GUI application runs,
// and what tests install to pin pixel layouts.
class TFixedTextMetrics : public ITextMetrics
{
public:
    explicit TFixedTextMetrics(int charWidth = 7) : FCharWidth(charWidth) {}
    int textWidth(const QFont&, const QString& text) const override { return FCharWidth * int(text.size()); }

private:
    int FCharWidth;
};

namespace Services {
// Default: QFontMetrics when a GUI application runs, else TFixedTextMetrics.
ITextMetrics* TextMetrics();
void SetTextMetrics(ITextMetrics* metrics);
}
