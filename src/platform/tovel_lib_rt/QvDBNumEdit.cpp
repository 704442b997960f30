/*
 * Edits a numeric field in a right-aligned line edit, with the number check built into Commit.
 * Binding runs from the data source through Rebind to the data set, whose notifications reload the
 * text. A refused text raises after the field's value is back on show.
 */
#include "tovel_lib_rt/QvDBNumEdit.h"

#include "rtl/Bcd.h"
#include "rtl/Exceptions.h"
#include "services/Guard.h"

TQvDBNumEdit::TQvDBNumEdit(QWidget* parent) : QLineEdit(parent)
{
    setAlignment(Qt::AlignRight);
    connect(this, &QLineEdit::textEdited, this, [this] { FModified = true; });
    // An exception must not travel through Qt's signal delivery, hence the guard.
    connect(this, &QLineEdit::editingFinished, this, [this] { runGuarded([this] { Commit(); }); });
}

TQvDBNumEdit::~TQvDBNumEdit()
{
    TDataSource::SwitchBound(FDataSource, nullptr, this);
    if (FDataSet)
        FDataSet->RemoveObserver(this);
}

void TQvDBNumEdit::SetName(const QString& name)
{
    TComponent::SetName(name);
    setObjectName(name);
}

void TQvDBNumEdit::SetDataSource(TDataSource* Source)
{
    TDataSource::SwitchBound(FDataSource, Source, this);
    Rebind();
}

void TQvDBNumEdit::SetDataField(const QString& Name)
{
    FDataField = Name;
    LoadFromField();
}

TField* TQvDBNumEdit::Field() const
{
    return FDataSet && !FDataField.isEmpty() ? FDataSet->FindField(FDataField) : nullptr;
}

void TQvDBNumEdit::Rebind()
{
    TNDataSet::SwitchObserved(FDataSet, FDataSource ? FDataSource->DataSet() : nullptr, this);
    LoadFromField();
}

void TQvDBNumEdit::LoadFromField()
{
    if (FWriting)
        return;
    const TField* field = Field();
    FModified = false;
    QLineEdit::setText(field && !field->IsNull() ? field->AsString() : QString());
}

void TQvDBNumEdit::TypeText(const QString& Text)
{
    if (isReadOnly())
        return;
    QLineEdit::setText(Text);
    // setText does not emit textEdited, so the flag is set by hand.
    FModified = true;
}

void TQvDBNumEdit::Commit()
{
    // editingFinished can come twice, on Return and again on focus loss; the second call ends
    // here.
    if (!FModified)
        return;
    FModified = false;
    TField* field = Field();
    if (!field)
        return;
    const QString typed = text().trimmed();
    try {
        TBcd value;
        // An empty text skips the number checks and goes to the field as it is.
        if (!typed.isEmpty()) {
            if (!TryStrToBcd(typed, value))
                throw Exception(QStringLiteral("\"%1\" не является числом").arg(typed));
            QString digits = typed;
            digits.remove(QLatin1Char('-'));
            if (digits.section(QLatin1Char('.'), 0, 0).section(QLatin1Char(','), 0, 0).size() >
                FDigits)
                throw Exception(
                    QStringLiteral("Число \"%1\" длиннее %2 знаков").arg(typed).arg(FDigits));
        }
        FWriting = true;
        // A data set already editing or inserting keeps its state and its pending changes.
        if (FDataSet->State() == dsBrowse)
            FDataSet->Edit();
        field->SetAsString(typed);
        FWriting = false;
    } catch (...) {
        FWriting = false;
        LoadFromField();
        throw;
    }
    LoadFromField();
}

void TQvDBNumEdit::DataSetDestroyed(TNDataSet*)
{
    // The data set is being destroyed, so the pointer is dropped without a call to RemoveObserver.
    FDataSet = nullptr;
    QLineEdit::clear();
}

void TQvDBNumEdit::DataSourceDestroyed(TDataSource*)
{
    FDataSource = nullptr;
    TNDataSet::SwitchObserved(FDataSet, nullptr, this);
    QLineEdit::clear();
}
