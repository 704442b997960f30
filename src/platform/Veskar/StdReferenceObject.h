#pragma once
// The framework's non-visual reference object: a reference the host asks for
// records without showing a window. It is initialised with a NAME=VALUE comma
// text, reads a store, and answers Select: the records whose field holds one
// of the values.

#include "rtl/Component.h"
#include "rtl/StringList.h"
#include "rtl/Variant.h"

class TNDataStore;

class TStdReferenceObject : public TComponent
{
public:
    explicit TStdReferenceObject(TComponent* owner = nullptr) : TComponent(owner) {}
    QString ClassName() const override { return QStringLiteral("TStdReferenceObject"); }

    // The reference's name, such as "KFSR".
    const QString& RefName() const { return FRefName; }
    void SetRefName(const QString& Value) { FRefName = Value; }
    // The store the reference reads; nullptr until one is given.
    TNDataStore* DataStore() const { return FDataStore; }
    void SetDataStore(TNDataStore* Value) { FDataStore = Value; }

    // Runs InternalInit with the initialisation text.
    void Init(const QString& InitText) { InternalInit(InitText); }
    // The parameters of the initialisation text.
    const TStringList& Params() const { return FParams; }

    // Value: one value, or several as comma text. Result: the ID of the one
    // record found, the IDs of several as comma text (in the values' order),
    // 0 when none is found.
    virtual void Select(const QString& FieldName, const Variant& Value, Variant& Result);

protected:
    // Parses the text as comma-delimited NAME=VALUE pairs; raises when there is
    // no store to read.
    virtual void InternalInit(const QString& InitText);
    TStringList FParams;

private:
    QString FRefName;
    TNDataStore* FDataStore = nullptr;
};
