#pragma once
// VCL drawing objects as grid and list painting uses them: TRect, TFont, TBrush
// and TCanvas. A canvas paints through a QPainter when one is attached and can
// record what it was asked to draw, so drawing decisions are testable headless.

#include "rtl/Color.h"

#include <QFlags>
#include <QFont>
#include <QImage>
#include <QRect>
#include <QString>
#include <vector>

class QPainter;
class TImageList;

// Delphi's rectangle: Right and Bottom lie just outside it.
struct TRect
{
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;

    int Width() const { return Right - Left; }
    int Height() const { return Bottom - Top; }
    static TRect FromQRect(const QRect& r) { return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()}; }
    QRect ToQRect() const { return QRect(Left, Top, Width(), Height()); }
    // The rectangle grown by dx, dy on every side (negative shrinks), as InflateRect.
    TRect Inflated(int dx, int dy) const { return {Left - dx, Top - dy, Right + dx, Bottom + dy}; }
    friend bool operator==(const TRect&, const TRect&) = default;
};

enum TFontStyle : unsigned {
    fsBold = 1u << 0,
    fsItalic = 1u << 1,
    fsUnderline = 1u << 2,
    fsStrikeOut = 1u << 3,
};
Q_DECLARE_FLAGS(TFontStyles, TFontStyle)
Q_DECLARE_OPERATORS_FOR_FLAGS(TFontStyles)

struct TFont
{
    QString Name = QStringLiteral("MS Sans Serif");
    int Height = -11;   // negative: the character height in pixels
    TColor Color = clWindowText;
    TFontStyles Style;

    // The Qt font; the colour is resolved separately at paint time.
    QFont ToQFont() const;
    friend bool operator==(const TFont&, const TFont&) = default;
};

struct TBrush
{
    TColor Color = clWindow;
};

class TCanvas
{
public:
    // One recorded drawing call.
    struct TOp
    {
        enum TKind { FillRectOp, TextOp, ImageOp } Kind;
        TRect Rect;         // FillRect: the area; Text and Image: the origin in Left/Top
        TColor Color = 0;   // FillRect: brush; Text: font colour
        TFontStyles Style;  // Text
        QString Text;       // Text
        const TImageList* Images = nullptr;   // Image
        int ImageIndex = -1;                  // Image
        bool Enabled = true;                  // Image
    };

    explicit TCanvas(QPainter* painter = nullptr) : FPainter(painter) {}

    TBrush Brush;
    TFont Font;

    QPainter* Painter() const { return FPainter; }
    void SetPainter(QPainter* painter) { FPainter = painter; }

    void FillRect(const TRect& rect);
    // Text at (x, y), clipped to rect, in the current font.
    void TextRect(const TRect& rect, int x, int y, const QString& text);
    void TextOut(int x, int y, const QString& text);
    // Through the host's text metrics, so tests can pin widths.
    int TextWidth(const QString& text) const;
    void DrawImage(const TImageList* images, int x, int y, int index, bool enabled);

    void SetRecording(bool on) { FRecording = on; }
    const std::vector<TOp>& Ops() const { return FOps; }
    void ClearOps() { FOps.clear(); }

private:
    void Record(TOp op);

    QPainter* FPainter;
    bool FRecording = false;
    std::vector<TOp> FOps;
};
