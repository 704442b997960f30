#pragma once
// The component library's data-aware editors: each shows a field of its data
// source's current row and writes a committed text back. Typing goes through
// TypeText and Commit (the widget's editing-finished calls Commit in the
// platform guard); a text the editor or the field refuses raises with a
// message and the field's value is shown again.
//
//   TQvDBEdit     any text
//   TQvDBNumEdit  a number of at most Digits digits before the decimal point
//   TQvDBMemo     a longer text (one line here)

#include "Brondal/NDataSet.h"
#include "rtl/Component.h"

#include <QLineEdit>

class TQvDBEdit : public QLineEdit,
                  public TComponent,
                  private IDataSetObserver,
                  private IDataSourceClient {
    Q_OBJECT
public:
    explicit TQvDBEdit(QWidget* parent = nullptr);
    ~TQvDBEdit() override;
    QString ClassName() const override { return QStringLiteral("TQvDBEdit"); }
    void SetName(const QString& name) override;

    void SetDataSource(TDataSource* Source);
    const QString& DataField() const { return FDataField; }
    void SetDataField(const QString& Name);
    TField* Field() const;
    bool ReadOnly() const { return isReadOnly(); }
    void SetReadOnly(bool Value) { setReadOnly(Value); }

    void TypeText(const QString& Text);
    void Commit();
    // The field's value again.
    void LoadFromField();

protected:
    // Raises for a typed text the editor does not take; the base takes any.
    virtual void CheckText(const QString& Typed) const { Q_UNUSED(Typed); }

private:
    void Rebind();
    void DataSetReset(TNDataSet*) override { LoadFromField(); }
    void DataSetRowChanged(TNDataSet*, int) override { LoadFromField(); }
    void DataSetCurrentChanged(TNDataSet*, int, int) override { LoadFromField(); }
    void DataSetFieldChanged(TNDataSet*, TField*) override { LoadFromField(); }
    void DataSetDestroyed(TNDataSet*) override;
    void DataSourceDataSetChanged(TDataSource*) override { Rebind(); }
    void DataSourceDestroyed(TDataSource*) override;

    TDataSource* FDataSource = nullptr;
    TNDataSet* FDataSet = nullptr;
    QString FDataField;
    bool FModified = false;
    bool FWriting = false;
};

class TQvDBNumEdit : public TQvDBEdit {
    Q_OBJECT
public:
    explicit TQvDBNumEdit(QWidget* parent = nullptr);
    QString ClassName() const override { return QStringLiteral("TQvDBNumEdit"); }
    // Digits before the decimal point the editor takes.
    int Digits() const { return FDigits; }
    void SetDigits(int Value) { FDigits = Value; }

protected:
    void CheckText(const QString& Typed) const override;

private:
    int FDigits = 12;
};

class TQvDBMemo : public TQvDBEdit {
    Q_OBJECT
public:
    using TQvDBEdit::TQvDBEdit;
    QString ClassName() const override { return QStringLiteral("TQvDBMemo"); }
};
