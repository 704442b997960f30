#include "controls/ImageList.h"

#include "controls/Graphics.h"

#include <QColor>
#include <QPainter>
#include <QPixmap>

TImageList::TImageList(TComponent* owner, int width, int height)
    : TComponent(owner), FWidth(width), FHeight(height)
{
}

int TImageList::Add(const QImage& image)
{
    FImages.push_back(image.size() == QSize(FWidth, FHeight)
                          ? image
                          : image.scaled(FWidth, FHeight, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    return Count() - 1;
}

QImage TImageList::Image(int index) const
{
    return index >= 0 && index < Count() ? FImages[size_t(index)] : QImage();
}

QIcon TImageList::Icon(int index) const
{
    const QImage image = Image(index);
    return image.isNull() ? QIcon() : QIcon(QPixmap::fromImage(image));
}

void TImageList::Draw(TCanvas* canvas, int x, int y, int index, bool enabled) const
{
    if (canvas)
        canvas->DrawImage(this, x, y, index, enabled);
}

namespace ResModule {

TImageList* Images()
{
    static TImageList* images = [] {
        constexpr int kCount = 64;
        auto* list = new TImageList(Application());
        list->SetName(QStringLiteral("Images"));
        for (int i = 0; i < kCount; ++i) {
            QImage tile(16, 16, QImage::Format_ARGB32_Premultiplied);
            tile.fill(QColor::fromHsv((i * 47) % 360, 160, 200));
            // Text needs a GUI application; the coloured tile alone keeps indices apart.
            list->Add(tile);
        }
        return list;
    }();
    return images;
}

} // namespace ResModule
