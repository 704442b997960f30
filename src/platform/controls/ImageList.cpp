/*
 * Keeps pictures of one common size under integer indexes and builds the shared set on first
 * request. That build gives each index a transparent tile, tries the hand-drawn glyphs first and
 * falls back to a theme or style icon, so a glyph wins where both know the index. An index is
 * simply a position in the vector, which makes the order of additions part of the contract.
 * Lookups copy out an image or a null one, while drawing is handed to the canvas together with the
 * list itself.
 */
#include "controls/ImageList.h"

#include "controls/Graphics.h"

#include <QApplication>
#include <QColor>
#include <QStyle>
#include <QPainter>
#include <QPixmap>
#include <QPolygonF>

TImageList::TImageList(TComponent* owner, int width, int height)
    : TComponent(owner), FWidth(width), FHeight(height)
{
}

int TImageList::Add(const QImage& image)
{
    // A picture of another size is stretched without keeping its proportions: in a 16x16 list, a
    // 32x16 image is squeezed to half its width.
    FImages.push_back(image.size() == QSize(FWidth, FHeight)
                          ? image
                          : image.scaled(FWidth, FHeight, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    return Count() - 1;
}

QImage TImageList::Image(int index) const
{
    // The range test precedes the cast because -1, the usual "no image" value, would turn into a
    // huge size_t.
    return index >= 0 && index < Count() ? FImages[size_t(index)] : QImage();
}

QIcon TImageList::Icon(int index) const
{
    const QImage image = Image(index);
    return image.isNull() ? QIcon() : QIcon(QPixmap::fromImage(image));
}

void TImageList::Draw(TCanvas* canvas, int x, int y, int index, bool enabled) const
{
    // Only a null canvas is handled here; the index goes on as given, so a recording canvas can
    // note list and index.
    if (canvas)
        canvas->DrawImage(this, x, y, index, enabled);
}

namespace {

// The glyphs the grid's flag columns draw, one per image index they use: a
// document with a check (contract controls, 12), a shield (lines used only in
// obligation-based requests, 13), a no-entry sign (blocked expense, 14), a
// padlock (complete block, expenditure-obligation control, 15), a coin (savings
// on purchases switched off, 19, and switched on, 20).
bool DrawFlagGlyph(int index, QImage& tile)
{
    // The painter is local so that it has released the tile before the caller lets another painter
    // open it. Coordinates below assume a 16x16 tile.
    QPainter p(&tile);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor outline(40, 40, 40);
    switch (index) {
    case 12:
        p.setPen(QPen(outline, 1));
        p.setBrush(Qt::white);
        p.drawPolygon(QPolygonF({{3, 1}, {10, 1}, {13, 4}, {13, 15}, {3, 15}}));
        p.setPen(QPen(QColor(0, 140, 0), 2));
        p.drawPolyline(QPolygonF({{5, 9}, {7.5, 12}, {12, 6}}));
        return true;
    case 13:
        p.setPen(QPen(QColor(0, 60, 140), 1));
        p.setBrush(QColor(60, 120, 210));
        p.drawPolygon(QPolygonF({{8, 1}, {14, 3}, {13, 10}, {8, 15}, {3, 10}, {2, 3}}));
        p.setPen(QPen(Qt::white, 2));
        p.drawLine(QPointF(8, 4), QPointF(8, 11));
        return true;
    case 14:
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(200, 30, 30));
        p.drawEllipse(QRectF(1, 1, 14, 14));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(3.5, 6.5, 9, 3));
        return true;
    case 15:
        p.setPen(QPen(outline, 2));
        p.setBrush(Qt::NoBrush);
        // Qt counts arc angles in sixteenths of a degree from three o'clock, so 180 * 16 gives the
        // upper half. Its ends lie at y = 6, where the two straight legs begin; the body painted
        // afterwards covers their lower ends.
        p.drawArc(QRectF(4.5, 1.5, 7, 9), 0, 180 * 16);
        p.drawLine(QPointF(4.5, 6), QPointF(4.5, 8));
        p.drawLine(QPointF(11.5, 6), QPointF(11.5, 8));
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(210, 160, 30));
        p.drawRoundedRect(QRectF(2, 7, 12, 8), 1.5, 1.5);
        p.setBrush(outline);
        p.drawEllipse(QRectF(7, 9.5, 2, 2));
        return true;
    case 19:
    case 20:
        p.setPen(QPen(QColor(150, 100, 0), 1));
        p.setBrush(QColor(240, 190, 40));
        p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
        p.drawEllipse(QRectF(5, 5, 6, 6));
        // Both indexes share the coin; only 19 gets the red stroke across it.
        if (index == 19) {
            p.setPen(QPen(QColor(200, 30, 30), 2));
            p.drawLine(QPointF(2, 14), QPointF(14, 2));
        }
        return true;
    default:
        return false;
    }
}

// What each shared index stands for: the icon-theme name first, Qt's own
// standard icon where the theme has none.
struct TSharedIcon
{
    int Index;
    const char* ThemeName;
    QStyle::StandardPixmap Fallback;
};

// Indexes may have gaps, but one at or above kCount in Images() would never be asked for.
constexpr TSharedIcon SharedIcons[] = {
    {0, "view-refresh", QStyle::SP_BrowserReload},
    {1, "accessories-text-editor", QStyle::SP_FileDialogDetailedView},
    {2, "document-new", QStyle::SP_FileIcon},
    {3, "edit-delete", QStyle::SP_TrashIcon},
    {4, "edit-copy", QStyle::SP_FileLinkIcon},
    {6, "edit-find", QStyle::SP_FileDialogContentsView},
    {7, "edit-undo", QStyle::SP_DialogCancelButton},
    {8, "go-up", QStyle::SP_ArrowUp},
    {9, "document-save", QStyle::SP_DialogSaveButton},
    {11, "edit-clear", QStyle::SP_DialogResetButton},
    {13, "x-office-spreadsheet", QStyle::SP_FileDialogNewFolder},
    {29, "document-print", QStyle::SP_ComputerIcon},
    {31, "document-print-preview", QStyle::SP_FileDialogListView},
    {34, "edit-copy", QStyle::SP_FileLinkIcon},
    {36, "preferences-system", QStyle::SP_FileDialogInfoView},
    {42, "accessories-calculator", QStyle::SP_ToolBarHorizontalExtensionButton},
};

bool DrawSharedIcon(int index, QImage& tile)
{
    for (const TSharedIcon& icon : SharedIcons) {
        if (icon.Index != index)
            continue;
        const QIcon fallback = QApplication::style()->standardIcon(icon.Fallback);
        const QIcon themed = QIcon::fromTheme(QString::fromLatin1(icon.ThemeName), fallback);
        const QPixmap pixmap = themed.pixmap(tile.size());
        if (pixmap.isNull())
            return false;
        // QIcon may return a pixmap smaller than requested, so it is scaled up: 8x8 becomes 16x16.
        QPainter(&tile).drawPixmap(0, 0, pixmap.scaled(tile.size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
        return true;
    }
    return false;
}

} // namespace

namespace ResModule {

TImageList* Images()
{
    // Runs once, so later theme or style changes do not reach these tiles. The QApplication must
    // exist before the first call, since icons and pixmaps depend on it.
    static TImageList* images = [] {
        constexpr int kCount = 64;
        auto* list = new TImageList(Application());
        list->SetName(QStringLiteral("Images"));
        for (int i = 0; i < kCount; ++i) {
            QImage tile(16, 16, QImage::Format_ARGB32_Premultiplied);
            // A new QImage has uninitialised pixels, so it must be cleared before drawing.
            tile.fill(Qt::transparent);
            // An index nothing draws stays empty, as a missing picture would.
            if (!DrawFlagGlyph(i, tile))
                DrawSharedIcon(i, tile);
            // Added even when nothing was drawn, as with 5; skipping a tile would shift all later
            // indexes down by one.
            list->Add(tile);
        }
        return list;
    }();
    return images;
}

} // namespace ResModule
