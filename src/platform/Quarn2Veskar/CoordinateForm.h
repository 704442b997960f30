#pragma once
// The classification code panel: one labelled data-bound reference editor per
// field of a budget profile ("EXPENSE_KBK"), in the profile's order. A code
// field's editor opens its code dictionary (RefName "KFSR" for KFSR_CODE, key
// and shown field CODE, typed codes allowed, the unrestricted code hook); the
// purposeful grant's opens "PURPOSEFULGRANT". The editors belong to the panel,
// so their reference windows are named "<panel>.<field>".

#include "rtl/Component.h"

#include <QWidget>
#include <vector>

class QGridLayout;
class QLabel;
class TDataSource;
class TDBReferenceEdit;

class TCoordinateForm : public QWidget, public TComponent {
    Q_OBJECT
public:
    // A form's .ui makes the panel without an owner (SetOwner gives one).
    explicit TCoordinateForm(QWidget* parent = nullptr);
    explicit TCoordinateForm(TComponent* owner, QWidget* parent = nullptr);
    QString ClassName() const override { return QStringLiteral("TCoordinateForm"); }
    void SetName(const QString& name) override;

    const QString& Profile() const { return FProfile; }
    // Lays the editors out again for the profile's fields.
    void SetProfile(const QString& Profile);
    TDataSource* DataSource() const { return FDataSource; }
    void SetDataSource(TDataSource* Source);
    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool Value);

    // The editor of a field; nullptr when the panel has none.
    TDBReferenceEdit* FinRefEditComponent(const QString& FieldName, bool Recurse = false) const;
    // Appends the panel's editors in profile order.
    void GetRefEditComponents(std::vector<TDBReferenceEdit*>& List, bool Recurse = true) const;
    QLabel* LabelOf(const QString& FieldName) const;

private:
    struct TCoord {
        QString FieldName;
        QLabel* Label;
        TDBReferenceEdit* Editor;
    };
    void Clear();

    QString FProfile;
    TDataSource* FDataSource = nullptr;
    bool FReadOnly = false;
    QGridLayout* FLayout;
    std::vector<TCoord> FCoords;
};
