/*
 * Adds quarter amounts, a yearly sum and two group codes to the budget-code line editor. The
 * constructor declares the fields in the store and the dataset and binds the editors to them
 * through ds_Doc. A change in a quarter field runs CalcSum, which rewrites YEAR_AMT from the
 * dataset, and XMLToForm runs it once more after a load. Loading also decides, from the element
 * and the object's ID, which editors are locked and what the caption says.
 */
#include "documents/BudgetCodeAssDocument_Form.h"

#include "Brondal/NDataSet.h"
#include "Brondal/NDataStore.h"
#include "Brondal/Utils.h"
#include "Veskar/ReferenceEdit.h"
#include "rtl/StringList.h"
#include "rtl/SysUtils.h"
#include "tovel_lib_rt/QvDBEdit.h"

#include <QGroupBox>

namespace {

const char* const kQuarters[] = {"Q1_AMT", "Q2_AMT", "Q3_AMT", "Q4_AMT"};

} // namespace

TBudgetCodeAssDocumentForm::TBudgetCodeAssDocumentForm(TComponent* owner, QWidget* parent)
    : TBudgetCodeDocumentForm(owner, parent)
{
    // This creates the amount and group editors inside the base form's ExtraPanel, so it must come
    // before the lines below that use their pointers.
    Ui::TBudgetCodeAssAmounts::setupUi(ExtraPanel);
    setObjectName(QStringLiteral("TBudgetCodeAssDocumentForm"));
    setWindowTitle(QStringLiteral("Новая строка изменений в лимитах"));
    setMinimumSize(624, 468);
    tvRules->setFixedHeight(74);

    for (const char* name : kQuarters)
        str_Doc->FieldData().Add(QString::fromLatin1(name), dtCurrency);
    str_Doc->FieldData().Add(QStringLiteral("YEAR_AMT"), dtCurrency);
    for (const char* name : {"CARRY_STATUS", "LINEGROUP_CODE", "MEMGROUP_CODE"})
        str_Doc->FieldData().Add(QString::fromLatin1(name), dtLong);

    cds_Doc_->AddField<TLargeintField>(QStringLiteral("LINEGROUP_CODE"))
        ->SetDisplayLabel(QStringLiteral("Группа по бюджету"));
    cds_Doc_->AddField<TLargeintField>(QStringLiteral("MEMGROUP_CODE"))
        ->SetDisplayLabel(QStringLiteral("Группа по бухгалтерии"));
    // The order must match kQuarters, because one index picks both the editor and its field: index
    // 0 binds q1_edit to Q1_AMT.
    TQvDBNumEdit* editors[] = {q1_edit, q2_edit, q3_edit, q4_edit};
    for (int q = 0; q < 4; ++q) {
        const QString name = QString::fromLatin1(kQuarters[q]);
        auto* field = cds_Doc_->AddField<TBCDField>(name);
        field->SetName(QStringLiteral("cds_Doc_") + name);
        field->SetDisplayLabel(QStringLiteral("%1 квартал").arg(q + 1));
        field->SetDefaultExpression(QStringLiteral("0"));
        // The third section of the format is a single space, so a zero amount is shown as blank.
        field->SetDisplayFormat(QStringLiteral(",0.00;-,0.00; "));
        field->SetEditFormat(QStringLiteral("#.##"));
        // The four quarters share one handler. It needs no sender because CalcSum reads all of
        // them again.
        field->OnChange = [this](TField*) { cds_Doc_Q1_AMTChange(); };
        editors[q]->SetOwner(this);
        editors[q]->SetName(QStringLiteral("q%1_edit").arg(q + 1));
        editors[q]->SetDigits(12);
        editors[q]->SetDataSource(ds_Doc);
        editors[q]->SetDataField(name);
    }
    auto* year = cds_Doc_->AddField<TBCDField>(QStringLiteral("YEAR_AMT"));
    year->SetName(QStringLiteral("cds_Doc_YEAR_AMT"));
    year->SetDisplayLabel(QStringLiteral("Сумма год"));
    cds_Doc_->AddField<TLargeintField>(QStringLiteral("CARRY_STATUS"))
        ->SetName(QStringLiteral("cds_Doc_CARRY_STATUS"));
    ed_SumYear->SetOwner(this);
    ed_SumYear->SetName(QStringLiteral("ed_SumYear"));
    ed_SumYear->SetDataSource(ds_Doc);
    ed_SumYear->SetDataField(QStringLiteral("YEAR_AMT"));

    const std::pair<TDBReferenceEdit*, const char*> groups[] = {{LINEGROUP, "LINEGROUP_CODE"},
                                                                {MEMGROUP, "MEMGROUP_CODE"}};
    for (const auto& [editor, field] : groups) {
        editor->SetOwner(this);
        editor->SetName(editor == LINEGROUP ? QStringLiteral("LINEGROUP")
                                            : QStringLiteral("MEMGROUP"));
        // Both editors look into the same reference by CODE and show CAPTION; they differ in the
        // field they write.
        editor->SetRefName(QStringLiteral("LINEGROUP"));
        editor->SetKeyField(QStringLiteral("CODE"));
        editor->SetResultField(QStringLiteral("CAPTION"));
        editor->SetReferenceOnly(false);
        editor->SetDataSource(ds_Doc);
        editor->SetDataField(QString::fromLatin1(field));
    }
    LineGroupLabel->setBuddy(LINEGROUP);
    MemGroupLabel->setBuddy(MEMGROUP);
}

void TBudgetCodeAssDocumentForm::FormToXML(IXMLDOMElement& Element)
{
    TBudgetCodeDocumentForm::FormToXML(Element);
    for (const char* name : kQuarters) {
        const QString attribute = QString::fromLatin1(name);
        // The base has already written its attributes. A quarter that is missing or empty goes out
        // as "0", and other text is written back unchanged.
        const QString text = Utils::GetAttrValue(Element, attribute);
        Element.setAttribute(attribute, text.isEmpty() ? QStringLiteral("0") : text);
    }
}

void TBudgetCodeAssDocumentForm::XMLToForm(const IXMLDOMElement& Element)
{
    TBudgetCodeDocumentForm::XMLToForm(Element);
    // The groups open for editing only when the element allows it and the object already has a
    // positive ID.
    const bool groupsEditable =
        Utils::GetBoolAttr(Element, QStringLiteral("CAN_EDIT_GROUP")) && ObjectID() > 0;
    LINEGROUP->SetReadOnly(!groupsEditable);
    MEMGROUP->SetReadOnly(LINEGROUP->ReadOnly());
    setWindowTitle(GetCaption(Element));
    CalcSum();
    // The lock must follow the base call, which clears FClassificationLocked and sets the estimate
    // editor's read-only state anew.
    if (ObjectID() > 0)
        LockClassification();
    qint64 estimate = 0;
    qint64 parent = 0;
    TryStrToInt64(Utils::GetAttrValue(Element, QStringLiteral("ESTIMATE_ID")), estimate);
    TryStrToInt64(Utils::GetAttrValue(Element, QStringLiteral("PARENT_ESTIMATE_ID")), parent);
    // The parent estimate matters only while the line has no estimate of its own. With ESTIMATE_ID
    // 0 and PARENT_ESTIMATE_ID 15, the parameters "ESTIMATES" become "ESTIMATES,PARENT_LIST=15". A
    // PARENT_LIST the base set from PARENT_ID is replaced, and the other parameters stay.
    if (estimate == 0 && parent > 0) {
        FParentID = parent;
        cmb_Estimate->SetReadOnly(CurMode() != dmEdit);
        TStringList params;
        params.SetCommaText(cmb_Estimate->RefParams());
        params.SetValue(QStringLiteral("PARENT_LIST"), QString::number(parent));
        cmb_Estimate->SetRefParams(params.CommaText());
    }
}

QString TBudgetCodeAssDocumentForm::GetCaption(const IXMLDOMElement& Element)
{
    // A missing or non-numeric RP_CLASS becomes -1, and CAN_EDIT_GROUP then chooses the wording. A
    // new line without RP_CLASS but with that flag is titled "Новая строка лимитов".
    const qint64 rpClass = StrToInt64Def(Utils::GetAttrValue(Element, QStringLiteral("RP_CLASS")), -1);
    const bool isNew = IsNew();
    const auto pick = [isNew](const char* kind) {
        return (isNew ? QStringLiteral("Новая строка ")
                      : QStringLiteral("Редактирование строки ")) +
               QString::fromUtf8(kind);
    };
    switch (rpClass) {
    case -1:
        return Utils::GetBoolAttr(Element, QStringLiteral("CAN_EDIT_GROUP"))
                   ? pick("лимитов")
                   : pick("изменений в лимитах");
    case 60:
        return pick("уведомления о взаимных расчетах (передача)");
    case 62:
        return pick("уведомления о взаимных расчетах (получение)");
    // Another class gives an empty title.
    default:
        return QString();
    }
}

void TBudgetCodeAssDocumentForm::CalcSum()
{
    // Summing as Currency keeps the cents exact: 100.10, 200.20, an empty quarter and 50.00 give
    // 350.30.
    Currency sum;
    for (const char* name : kQuarters)
        sum += cds_Doc_->FieldByName(QString::fromLatin1(name))->AsCurrency();
    TField* year = cds_Doc_->FieldByName(QStringLiteral("YEAR_AMT"));
    // An unchanged sum is not written, so opening a line does not edit it.
    if (!year->IsNull() && year->AsCurrency() == sum)
        return;
    // A field can be assigned only while the dataset is editing or inserting. A call from
    // XMLToForm may find it in neither state.
    if (cds_Doc_->State() != dsEdit && cds_Doc_->State() != dsInsert)
        cds_Doc_->Edit();
    // YEAR_AMT has no change handler here, so this write does not lead back into CalcSum.
    year->SetAsCurrency(sum);
}

void TBudgetCodeAssDocumentForm::cds_Doc_Q1_AMTChange()
{
    CalcSum();
}
