/*
 * Turns drawing calls in the VCL manner into QPainter calls. Each drawing method hands a TOp to
 * Record, which keeps it only while recording is on, and then paints only when a painter is
 * attached, so either output works without the other. Colours and fonts are read from Brush and
 * Font during the call, so set them first.
 */
#include "controls/Graphics.h"

#include "controls/ImageList.h"
#include "services/TextMetrics.h"

#include <QPainter>
#include <cstdlib>

QFont TFont::ToQFont() const
{
    QFont font(Name);
    // A negative height is in pixels; a positive one is the cell height, close enough.
    font.setPixelSize(std::max(1, std::abs(Height)));
    font.setBold(Style.testFlag(fsBold));
    font.setItalic(Style.testFlag(fsItalic));
    font.setUnderline(Style.testFlag(fsUnderline));
    font.setStrikeOut(Style.testFlag(fsStrikeOut));
    return font;
}

void TCanvas::Record(TOp op)
{
    if (FRecording)
        FOps.push_back(std::move(op));
}

void TCanvas::FillRect(const TRect& rect)
{
    Record({TOp::FillRectOp, rect, Brush.Color, {}, {}, nullptr, -1, true});
    if (FPainter)
        FPainter->fillRect(rect.ToQRect(), ColorToQColor(Brush.Color));
}

void TCanvas::TextRect(const TRect& rect, int x, int y, const QString& text)
{
    Record({TOp::TextOp, {x, y, x, y}, Font.Color, Font.Style, text, nullptr, -1, true});
    if (!FPainter)
        return;
    // The save and restore pair keeps the clip, font and pen from leaking into later painting.
    FPainter->save();
    FPainter->setClipRect(rect.ToQRect());
    FPainter->setFont(Font.ToQFont());
    FPainter->setPen(ColorToQColor(Font.Color));
    const QFontMetrics metrics(FPainter->font());
    // drawText expects the baseline while y is the top of the text, so the ascent is added: y 10
    // with ascent 9 draws at 19.
    FPainter->drawText(QPoint(x, y + metrics.ascent()), text);
    FPainter->restore();
}

void TCanvas::TextOut(int x, int y, const QString& text)
{
    Record({TOp::TextOp, {x, y, x, y}, Font.Color, Font.Style, text, nullptr, -1, true});
    if (!FPainter)
        return;
    FPainter->save();
    FPainter->setFont(Font.ToQFont());
    FPainter->setPen(ColorToQColor(Font.Color));
    FPainter->drawText(QPoint(x, y + QFontMetrics(FPainter->font()).ascent()), text);
    FPainter->restore();
}

int TCanvas::TextWidth(const QString& text) const
{
    return Services::TextMetrics()->textWidth(Font.ToQFont(), text);
}

void TCanvas::DrawImage(const TImageList* images, int x, int y, int index, bool enabled)
{
    if (!images)
        return;
    // Recorded before the index is looked up, so an index without an image still appears in Ops
    // although nothing is painted.
    Record({TOp::ImageOp, {x, y, x, y}, 0, {}, {}, images, index, enabled});
    if (!FPainter)
        return;
    const QImage image = images->Image(index);
    if (image.isNull())
        return;
    FPainter->save();
    if (!enabled)
        FPainter->setOpacity(0.4);
    FPainter->drawImage(QPoint(x, y), image);
    FPainter->restore();
}
