#pragma once
// The component library's data-aware numeric editor: shows a field of its
// data source's current row and writes a committed number back. Typing goes
// through TypeText and Commit (the widget's editing-finished calls Commit in
// the platform guard); a text that is no number, or a number the field cannot
// hold, is refused with a message and the field's value is shown again.

#include "Brondal/NDataSet.h"
#include "rtl/Component.h"

#include <QLineEdit>

class TQvDBNumEdit : public QLineEdit,
                     public TComponent,
                     private IDataSetObserver,
                     private IDataSourceClient {
    Q_OBJECT
public:
    explicit TQvDBNumEdit(QWidget* parent = nullptr);
    ~TQvDBNumEdit() override;
    QString ClassName() const override { return QStringLiteral("TQvDBNumEdit"); }
    void SetName(const QString& name) override;

    void SetDataSource(TDataSource* Source);
    const QString& DataField() const { return FDataField; }
    void SetDataField(const QString& Name);
    TField* Field() const;
    // Digits before the decimal point the editor takes.
    int Digits() const { return FDigits; }
    void SetDigits(int Value) { FDigits = Value; }
    bool ReadOnly() const { return isReadOnly(); }
    void SetReadOnly(bool Value) { setReadOnly(Value); }

    void TypeText(const QString& Text);
    void Commit();
    // The field's value again.
    void LoadFromField();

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
    int FDigits = 12;
    bool FModified = false;
    bool FWriting = false;
};
