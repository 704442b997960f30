/*
 * Ties a line edit to one field of a data set and moves text both ways. Data set notifications
 * lead to LoadFromField, which shows the field and drops an uncommitted edit. User typing sets
 * FModified, and Commit then checks the text, writes it and loads it back. FWriting keeps
 * notifications during that write from reloading the editor midway.
 */
#include "tovel_lib_rt/QvDBEdit.h"

#include "rtl/Bcd.h"
#include "rtl/Exceptions.h"
#include "services/Guard.h"

TQvDBEdit::TQvDBEdit(QWidget* parent) : QLineEdit(parent)
{
    // textEdited fires for user typing, not for setText, so loading a field does not mark the text
    // as modified.
    connect(this, &QLineEdit::textEdited, this, [this] { FModified = true; });
    connect(this, &QLineEdit::editingFinished, this, [this] { runGuarded([this] { Commit(); }); });
}

TQvDBNumEdit::TQvDBNumEdit(QWidget* parent) : TQvDBEdit(parent)
{
    setAlignment(Qt::AlignRight);
}

void TQvDBNumEdit::CheckText(const QString& Typed) const
{
    if (Typed.isEmpty())
        return;
    TBcd value;
    if (!TryStrToBcd(Typed, value))
        throw Exception(QStringLiteral("\"%1\" не является числом").arg(Typed));
    // Sign and fraction do not count: "-1234,5" leaves "1234", four characters against FDigits.
    QString digits = Typed;
    digits.remove(QLatin1Char('-'));
    if (digits.section(QLatin1Char('.'), 0, 0).section(QLatin1Char(','), 0, 0).size() > FDigits)
        throw Exception(QStringLiteral("Число \"%1\" длиннее %2 знаков").arg(Typed).arg(FDigits));
}

TQvDBEdit::~TQvDBEdit()
{
    TDataSource::SwitchBound(FDataSource, nullptr, this);
    if (FDataSet)
        FDataSet->RemoveObserver(this);
}

void TQvDBEdit::SetName(const QString& name)
{
    TComponent::SetName(name);
    setObjectName(name);
}

void TQvDBEdit::SetDataSource(TDataSource* Source)
{
    TDataSource::SwitchBound(FDataSource, Source, this);
    Rebind();
}

void TQvDBEdit::SetDataField(const QString& Name)
{
    FDataField = Name;
    LoadFromField();
}

TField* TQvDBEdit::Field() const
{
    return FDataSet && !FDataField.isEmpty() ? FDataSet->FindField(FDataField) : nullptr;
}

void TQvDBEdit::Rebind()
{
    TNDataSet::SwitchObserved(FDataSet, FDataSource ? FDataSource->DataSet() : nullptr, this);
    LoadFromField();
}

void TQvDBEdit::LoadFromField()
{
    if (FWriting)
        return;
    const TField* field = Field();
    FModified = false;
    QLineEdit::setText(field && !field->IsNull() ? field->AsString() : QString());
}

void TQvDBEdit::TypeText(const QString& Text)
{
    if (isReadOnly())
        return;
    QLineEdit::setText(Text);
    FModified = true;
}

void TQvDBEdit::Commit()
{
    if (!FModified)
        return;
    FModified = false;
    TField* field = Field();
    if (!field)
        return;
    const QString typed = text().trimmed();
    try {
        CheckText(typed);
        FWriting = true;
        if (FDataSet->State() == dsBrowse)
            FDataSet->Edit();
        field->SetAsString(typed);
        FWriting = false;
    } catch (...) {
        // LoadFromField returns at once while FWriting is set, so the flag has to drop before the
        // old value can be shown.
        FWriting = false;
        LoadFromField();
        throw;
    }
    LoadFromField();
}

void TQvDBEdit::DataSetDestroyed(TNDataSet*)
{
    FDataSet = nullptr;
    QLineEdit::clear();
}

void TQvDBEdit::DataSourceDestroyed(TDataSource*)
{
    // The source is going away, so its pointer is just dropped; the data set may live on and must
    // still be left.
    FDataSource = nullptr;
    TNDataSet::SwitchObserved(FDataSet, nullptr, this);
    QLineEdit::clear();
}
