/*
 * Fills a combo box from a fixed colour table and keeps each colour's number as item data, which
 * is how a colour is found again and read back. The constructor adds the table before it selects
 * the default, or that default would go in as a custom item. A colour the table lacks becomes a
 * new item at the end.
 */
#include "Veskar/ColorBox.h"

#include <QPainter>
#include <QPixmap>

namespace {

struct TNamedColor
{
    TColor Color;
    const char16_t* Name;
};

const TNamedColor kColors[] = {
    // standard
    {clBlack, u"Чёрный"},        {clMaroon, u"Тёмно-красный"}, {clGreen, u"Зелёный"},   {clOlive, u"Оливковый"},
    {clNavy, u"Тёмно-синий"},    {clPurple, u"Пурпурный"},     {clTeal, u"Сине-зелёный"}, {clGray, u"Серый"},
    {clSilver, u"Серебристый"},  {clRed, u"Красный"},          {clLime, u"Лайм"},       {clYellow, u"Жёлтый"},
    {clBlue, u"Синий"},          {clFuchsia, u"Фуксия"},       {clAqua, u"Голубой"},    {clWhite, u"Белый"},
    // extended
    {ColorFromRGB(0xC0, 0xDC, 0xC0), u"Мятный"}, {ColorFromRGB(0xA6, 0xCA, 0xF0), u"Небесный"},
    {ColorFromRGB(0xFF, 0xFB, 0xF0), u"Кремовый"}, {ColorFromRGB(0xA4, 0xA0, 0xA0), u"Средне-серый"},
    // system
    {clWindowText, u"Текст окна"}, {clWindow, u"Фон окна"},      {clHighlight, u"Выделение"},
    {clHighlightText, u"Текст выделения"}, {clBtnFace, u"Кнопка"}, {clGrayText, u"Недоступный текст"},
    {clInfoText, u"Текст подсказки"}, {clInfoBk, u"Фон подсказки"},
};

QIcon Swatch(TColor color)
{
    QPixmap pixmap(16, 12);
    pixmap.fill(ColorToQColor(color));
    QPainter painter(&pixmap);
    painter.setPen(Qt::black);
    // With a one-pixel pen drawRect covers one pixel more than its size each way, so 15 by 11
    // frames the whole 16 by 12 swatch.
    painter.drawRect(0, 0, 15, 11);
    return QIcon(pixmap);
}

} // namespace

TColorBox::TColorBox(QWidget* parent) : QComboBox(parent)
{
    for (const TNamedColor& c : kColors)
        addItem(Swatch(c.Color), QString::fromUtf16(c.Name), int(c.Color));
    SetSelected(clWindowText);
}

TColor TColorBox::Selected() const { return currentIndex() < 0 ? clWindowText : TColor(currentData().toInt()); }

void TColorBox::SetSelected(TColor Value)
{
    int index = findData(int(Value));
    if (index < 0) {
        // A later call with the same colour finds this item by its number and adds nothing.
        addItem(Swatch(Value), ColorToString(Value), int(Value));
        index = count() - 1;
    }
    setCurrentIndex(index);
}
