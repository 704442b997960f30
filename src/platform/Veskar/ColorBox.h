#pragma once
// TColorBox: a drop-down of colours with their names (the standard, extended
// and system colours, as the VCL colour box lists them); Selected is the
// chosen TColor. A colour that is not in the list is added as a custom item.

#include "rtl/Color.h"

#include <QComboBox>

class TColorBox : public QComboBox
{
    Q_OBJECT
public:
    explicit TColorBox(QWidget* parent = nullptr);

    TColor Selected() const;
    void SetSelected(TColor Value);
};
