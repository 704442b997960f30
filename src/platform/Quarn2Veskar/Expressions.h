#pragma once
// Value accessors and expressions of the budget client: uniform reads and
// writes of a line's named fields, whatever holds the line (an XML element, a
// data set's current row, a store row).

#include "rtl/Variant.h"
#include "xml/XmlDom.h"

#include <QString>
#include <vector>

class TAbstractValueAccessor
{
public:
    virtual ~TAbstractValueAccessor() = default;
    // The field's value; Null when the line has no such field or it is empty.
    virtual Variant GetValue(const QString& FieldName) = 0;
    // The field's value as text; "" when absent.
    virtual QString GetAsString(const QString& FieldName) { return VarToStr(GetValue(FieldName)); }
    // Writes the field from text.
    virtual void SetAsString(const QString& FieldName, const QString& Value) = 0;
};

// The attributes of one element are the line's fields.
class TXMLValueAccessor : public TAbstractValueAccessor
{
public:
    explicit TXMLValueAccessor(IXMLDOMElement Element) : FElement(std::move(Element)) {}
    Variant GetValue(const QString& FieldName) override { return FElement.getAttribute(FieldName); }
    QString GetAsString(const QString& FieldName) override;
    void SetAsString(const QString& FieldName, const QString& Value) override { FElement.setAttribute(FieldName, Value); }
    const IXMLDOMElement& Element() const { return FElement; }

private:
    IXMLDOMElement FElement;
};

// An expression over one field of a line: its value as the accessor gives it.
class TFieldValueExpression
{
public:
    explicit TFieldValueExpression(QString FieldName = QString()) : FFieldName(std::move(FieldName)) {}
    virtual ~TFieldValueExpression() = default;
    virtual Variant Evaluate(TAbstractValueAccessor* Accessor, int RowID);
    const QString& FieldName() const { return FFieldName; }
    void SetFieldName(const QString& Value) { FFieldName = Value; }

private:
    QString FFieldName;
};

class TNDataStore;

// The cells of one store row, read when asked and written back by Save in one
// masked update (only the cells written change; the row's indexes stay valid
// unless a key cell changed).
class TDataStoreRowAccessor : public TAbstractValueAccessor
{
public:
    TDataStoreRowAccessor(TNDataStore* Store, int RecordIndex);
    Variant GetValue(const QString& FieldName) override;
    QString GetAsString(const QString& FieldName) override;
    // A field the store lacks is ignored.
    void SetAsString(const QString& FieldName, const QString& Value) override;
    // Writes the cells set since the last Save (none: nothing happens).
    void Save();
    int RecordIndex() const { return FRecordIndex; }

private:
    QString Cell(int FieldIndex) const;

    TNDataStore* FStore;
    int FRecordIndex;
    std::vector<Variant> FValues;
    std::vector<bool> FWritten;
    bool FDirty = false;
};

class TNDataSet;

// The current row of a data set: field Prefix + name. A field the data set
// lacks reads as Null and is not written; a write puts the row in edit state.
class TDataSetValueAccessor : public TAbstractValueAccessor
{
public:
    TDataSetValueAccessor(TNDataSet* DataSet, QString Prefix) : FDataSet(DataSet), FPrefix(std::move(Prefix)) {}
    Variant GetValue(const QString& FieldName) override;
    void SetAsString(const QString& FieldName, const QString& Value) override;

private:
    TNDataSet* FDataSet;
    QString FPrefix;
};

// A calculated field of a line: its expression's value written under Name.
class TCalcField
{
public:
    // Expression: owned; nullptr gives Null.
    TCalcField(QString Name, QString Caption, TFieldValueExpression* Expression);
    virtual ~TCalcField();
    TCalcField(const TCalcField&) = delete;
    TCalcField& operator=(const TCalcField&) = delete;

    const QString& Name() const { return FName; }
    const QString& Caption() const { return FCaption; }
    // Evaluates the expression for the line and writes the value as text.
    virtual void Evaluate(TAbstractValueAccessor* Accessor, int RowID);

private:
    QString FName;
    QString FCaption;
    TFieldValueExpression* FExpression;
};
