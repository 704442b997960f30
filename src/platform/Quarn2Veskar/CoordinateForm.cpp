/*
 * Turns a budget profile into a two-column grid of captions and data-bound editors, one row per
 * field. SetProfile drops the old rows and builds new ones, recording each in FCoords, which the
 * setters and lookups then walk. The data source and read-only flag are also kept in the panel, so
 * they can be set before or after the profile and survive a change of profile.
 */
#include "Quarn2Veskar/CoordinateForm.h"

#include "Quarn2Veskar/Budget_dm.h"
#include "Quarn2Veskar/Budgetcodeutils.h"
#include "Veskar/ReferenceEdit.h"

#include <QGridLayout>
#include <QLabel>

TCoordinateForm::TCoordinateForm(QWidget* parent) : TCoordinateForm(static_cast<TComponent*>(nullptr), parent) {}

TCoordinateForm::TCoordinateForm(TComponent* owner, QWidget* parent)
    : QWidget(parent), TComponent(owner), FLayout(new QGridLayout(this))
{
    FLayout->setContentsMargins(0, 0, 0, 0);
    FLayout->setColumnStretch(1, 1);
}

void TCoordinateForm::SetName(const QString& name)
{
    TComponent::SetName(name);
    setObjectName(name);
}

void TCoordinateForm::Clear()
{
    for (TCoord& coord : FCoords) {
        delete coord.Label;
        // The editor is a component owned by the panel, so it is released through
        // TComponent::Free, while the label is a plain widget and is deleted directly.
        TComponent::Free(coord.Editor);
    }
    FCoords.clear();
}

void TCoordinateForm::SetProfile(const QString& Profile)
{
    Clear();
    // Accepts the name with or without "#": "#EXPENSE_KBK" and "EXPENSE_KBK" both store
    // "EXPENSE_KBK", and the "#" is put back for ExpandFieldList.
    FProfile = Profile.startsWith(QLatin1Char('#')) ? Profile.mid(1) : Profile;
    int row = 0;
    for (const QString& name : Budget_dm::ExpandFieldList(QLatin1Char('#') + FProfile)) {
        auto* label = new QLabel(Budget_dm::GetProfileFieldCaption(name) + QLatin1Char(':'), this);
        auto* editor = new TDBReferenceEdit(this, this);
        editor->SetName(name);
        if (name.contains(QLatin1String("_CODE"))) {
            // KFSR_CODE gives the reference "KFSR" unless another type is registered for the
            // field.
            editor->SetRefName(Budgetcodeutils::GetCodeTypeForField(name));
            editor->SetKeyField(QStringLiteral("CODE"));
            editor->SetResultField(QStringLiteral("CODE"));
            editor->SetLookupResultField(QStringLiteral("CODE"));
            editor->SetReferenceOnly(false);
            editor->SetOnRefToEdit(&Budgetcodeutils::CodeEditRefToEdit);
        } else {
            // Dropping the three characters of "_ID" turns PURPOSEFULGRANT_ID into
            // "PURPOSEFULGRANT"; a name without that ending is used whole.
            editor->SetRefName(name.endsWith(QLatin1String("_ID")) ? name.chopped(3) : name);
        }
        editor->SetDataField(name);
        editor->SetDataSource(FDataSource);
        editor->SetReadOnly(FReadOnly);
        label->setBuddy(editor);
        FLayout->addWidget(label, row, 0);
        FLayout->addWidget(editor, row, 1);
        FCoords.push_back({name, label, editor});
        ++row;
    }
}

void TCoordinateForm::SetDataSource(TDataSource* Source)
{
    FDataSource = Source;
    for (TCoord& coord : FCoords)
        coord.Editor->SetDataSource(Source);
}

void TCoordinateForm::SetReadOnly(bool Value)
{
    FReadOnly = Value;
    for (TCoord& coord : FCoords)
        coord.Editor->SetReadOnly(Value);
}

// Field names match regardless of case, so "kfsr_code" finds KFSR_CODE.
TDBReferenceEdit* TCoordinateForm::FinRefEditComponent(const QString& FieldName, bool) const
{
    for (const TCoord& coord : FCoords)
        if (coord.FieldName.compare(FieldName, Qt::CaseInsensitive) == 0)
            return coord.Editor;
    return nullptr;
}

void TCoordinateForm::GetRefEditComponents(std::vector<TDBReferenceEdit*>& List, bool) const
{
    for (const TCoord& coord : FCoords)
        List.push_back(coord.Editor);
}

QLabel* TCoordinateForm::LabelOf(const QString& FieldName) const
{
    for (const TCoord& coord : FCoords)
        if (coord.FieldName.compare(FieldName, Qt::CaseInsensitive) == 0)
            return coord.Label;
    return nullptr;
}
