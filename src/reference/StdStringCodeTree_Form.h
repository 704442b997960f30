#pragma once
// The code-dictionary tree over a dictionary whose CODE is text of 15 characters.

#include "reference/StdCodeTree_Form.h"

class TfrmStdStringCodeTree : public TfrmStdCodeTree
{
    Q_OBJECT
public:
    explicit TfrmStdStringCodeTree(TComponent* owner, QWidget* parent = nullptr);
    QString ClassName() const override { return QStringLiteral("TfrmStdStringCodeTree"); }

    void RefreshTree() override;

    TField* cdsCODE;
};
