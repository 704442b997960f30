#pragma once
// The code-dictionary tree over a dictionary whose CODE is a 64-bit integer.

#include "reference/StdCodeTree_Form.h"

class TfrmStdLongCodeTree : public TfrmStdCodeTree
{
    Q_OBJECT
public:
    explicit TfrmStdLongCodeTree(TComponent* owner, QWidget* parent = nullptr);
    QString ClassName() const override { return QStringLiteral("TfrmStdLongCodeTree"); }

    void RefreshTree() override;

    TField* cdsCODE;
};
