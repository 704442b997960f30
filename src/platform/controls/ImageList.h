#pragma once
// TImageList: a list of equally sized images that actions, menu items and grid
// columns refer to by index. ResModule::Images() is the host's shared list.

#include "rtl/Component.h"

#include <QIcon>
#include <QImage>
#include <vector>

class TCanvas;

class TImageList : public TComponent
{
public:
    explicit TImageList(TComponent* owner, int width = 16, int height = 16);
    QString ClassName() const override { return QStringLiteral("TImageList"); }

    int Width() const { return FWidth; }
    int Height() const { return FHeight; }
    int Count() const { return int(FImages.size()); }
    // Adds the image scaled to the list's size; returns its index.
    int Add(const QImage& image);
    void Clear() { FImages.clear(); }
    // A null image or icon for an index out of range (-1 included).
    QImage Image(int index) const;
    QIcon Icon(int index) const;
    // Draws image index at (x, y) on the canvas; nothing for an index out of range.
    void Draw(TCanvas* canvas, int x, int y, int index, bool enabled = true) const;

private:
    int FWidth;
    int FHeight;
    std::vector<QImage> FImages;
};

namespace ResModule {
// The host's shared images: the icon of each index the module uses (the
// icon theme's, else Qt's standard one) and the flag glyphs of the grid.
TImageList* Images();
}
