#pragma once
// Date editors. QDateEdit has no empty state, so TNDateEdit is a line edit with
// a calendar button: Date 0 means empty and shows as "". What the user does
// (a pick in the calendar, typed text, clearing the text) goes through Pick and
// EnterText, which tests call directly; Qt's signals only reach them through the
// platform guard. Setting Date from code fires nothing.
//
// TNDBDateEdit shows a date field of its data source's data set and writes the
// user's pick into it. When the write raises (no record, read-only field or data
// set), the control shows the field's value again and the error goes on.

#include "Brondal/NDataSet.h"
#include "rtl/Component.h"
#include "rtl/DateTime.h"

#include <QWidget>

class QCalendarWidget;
class QLineEdit;
class QToolButton;

class TNDateEdit : public QWidget, public TComponent
{
    Q_OBJECT
public:
    // The form's .ui makes the widget without an owner (SetOwner gives one).
    explicit TNDateEdit(QWidget* parent = nullptr);
    TNDateEdit(TComponent* owner, QWidget* parent);
    ~TNDateEdit() override;
    QString ClassName() const override { return QStringLiteral("TNDateEdit"); }
    void SetName(const QString& name) override;

    // 0 = empty.
    TDateTime Date() const { return FDate; }
    void SetDate(TDateTime value);
    bool IsEmpty() const { return FDate.IsEmpty(); }
    // The shown text (the short date format; "" when empty).
    QString Text() const;

    // 0 = no limit.
    int MaxLength() const { return FMaxLength; }
    void SetMaxLength(int length);

    // The user chose a date (0: cleared it): Date takes it, then OnClick runs and
    // dateChosen is emitted. Exceptions reach the caller.
    virtual void Pick(TDateTime value);
    // The user's text on leaving the editor: unchanged text does nothing, "" picks
    // 0, a date picks it; other text shows the date again and raises EConvertError.
    void EnterText(const QString& text);

    TNotifyEvent OnClick;

    // For the widget layer and snapshots.
    QLineEdit* LineEdit() const { return FEdit; }
    QToolButton* CalendarButton() const { return FButton; }

signals:
    void dateChosen();

protected:
    // Shows a date without a pick (the bound field's value).
    void ShowDate(TDateTime value);

private:
    void Build();
    void ShowCalendar();

    TDateTime FDate;
    int FMaxLength = 0;
    QLineEdit* FEdit = nullptr;
    QToolButton* FButton = nullptr;
    QCalendarWidget* FCalendar = nullptr;   // the popup, made on first use
};

class TNDBDateEdit : public TNDateEdit, private IDataSetObserver, private IDataSourceClient
{
    Q_OBJECT
public:
    explicit TNDBDateEdit(QWidget* parent = nullptr);
    TNDBDateEdit(TComponent* owner, QWidget* parent);
    ~TNDBDateEdit() override;
    QString ClassName() const override { return QStringLiteral("TNDBDateEdit"); }

    // The control follows the data set its data source has when either of these
    // is set.
    TDataSource* DataSource() const { return FDataSource; }
    void SetDataSource(TDataSource* source);
    const QString& DataField() const { return FDataField; }
    void SetDataField(const QString& name);
    // nullptr when unbound or the data set has no such field.
    TField* Field() const;

    // Writes the field first (putting the data set into edit state), then as TNDateEdit.
    void Pick(TDateTime value) override;

private:
    void Rebind();
    // Shows the field's value. KeepTyped: text the user is typing stays while
    // the field still holds the date shown (another field or the state changed).
    void LoadFromField(bool KeepTyped = false);

    void DataSetReset(TNDataSet*) override { LoadFromField(); }
    void DataSetRowChanged(TNDataSet*, int) override { LoadFromField(true); }
    void DataSetCurrentChanged(TNDataSet*, int, int) override { LoadFromField(); }
    void DataSetStateChanged(TNDataSet*) override { LoadFromField(true); }
    void DataSetFieldChanged(TNDataSet*, TField*) override { LoadFromField(true); }
    void DataSetFieldsChanged(TNDataSet*) override { LoadFromField(true); }
    void DataSetDestroyed(TNDataSet*) override;
    void DataSourceDataSetChanged(TDataSource*) override { Rebind(); }
    void DataSourceDestroyed(TDataSource*) override;

    TDataSource* FDataSource = nullptr;
    QString FDataField;
    TNDataSet* FDataSet = nullptr;   // the data set observed
};
