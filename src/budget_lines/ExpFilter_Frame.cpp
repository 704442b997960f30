#include "budget_lines/ExpFilter_Frame.h"

#include "Veskar/ReferenceEdit.h"
#include "Veskar/StdCtrls.h"
#include "Veskar/SysDM.h"
#include "rtl/StringList.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>

TExpFilterFrame::TExpFilterFrame(TComponent* owner, QWidget* parent) : TCustomFilterFrame(owner, parent)
{
    SetName(QStringLiteral("FilterFrame"));
    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(6, 3, 6, 3);

    reRecipient = AddEditor(QStringLiteral("reRecipient"), QStringLiteral("Бюджетополучатель:"), QStringLiteral("ORG"),
                            QStringLiteral("ID"), QStringLiteral("CAPTION"), Label8, chbRecipient,
                            QStringLiteral("chbRecipient"));
    reRecipient->SetRefParams(QStringLiteral("MULTISELECT=1,CAPTION=Бюджетополучатели"));
    reEstimate = AddEditor(QStringLiteral("reEstimate"), QStringLiteral("Бланк расходов:"), QStringLiteral("ESTIMATE"),
                           QStringLiteral("ID"), QStringLiteral("CAPTION"), Label9, chbEstimate,
                           QStringLiteral("chbEstimate"));
    reEstimate->SetRefParams(QStringLiteral("MULTISELECT=1;ESTIMATES"));
    Label9->hide();
    chbEstimate->hide();

    struct TCodeEditor
    {
        const char16_t* Name;
        const char16_t* Label;
        const char16_t* Ref;
        const char16_t* CheckBox;
        TReferenceEdit* TExpFilterFrame::*Editor;
        QLabel* TExpFilterFrame::*LabelMember;
        TCheckBox* TExpFilterFrame::*CheckBoxMember;
    };
    static const TCodeEditor kCodes[] = {
        {u"KFSR_CODE", u"КФСР:", u"KFSR", u"chbKFSR", &TExpFilterFrame::KFSR_CODE, &TExpFilterFrame::LabelF,
         &TExpFilterFrame::chbKFSR},
        {u"KCSR_CODE", u"КЦСР:", u"KCSR", u"chbKCSR", &TExpFilterFrame::KCSR_CODE, &TExpFilterFrame::Label1,
         &TExpFilterFrame::chbKCSR},
        {u"KVR_CODE", u"КВР:", u"KVR", u"chbKVR", &TExpFilterFrame::KVR_CODE, &TExpFilterFrame::Label3,
         &TExpFilterFrame::chbKVR},
        {u"KESR_CODE", u"КОСГУ:", u"KESR", u"chbKESR", &TExpFilterFrame::KESR_CODE, &TExpFilterFrame::Label4,
         &TExpFilterFrame::chbKESR},
        {u"KADMR_CODE", u"КВСР:", u"KADMR", u"chbKADMR", &TExpFilterFrame::KADMR_CODE, &TExpFilterFrame::Label5,
         &TExpFilterFrame::chbKADMR},
        {u"KDF_CODE", u"Доп.ФК:", u"KDF", u"chbKDF", &TExpFilterFrame::KDF_CODE, &TExpFilterFrame::Label2,
         &TExpFilterFrame::chbKDF},
        {u"KDE_CODE", u"Доп.ЭК:", u"KDE", u"chbKDE", &TExpFilterFrame::KDE_CODE, &TExpFilterFrame::Label6,
         &TExpFilterFrame::chbKDE},
        {u"KDR_CODE", u"Доп.КР:", u"KDR", u"chbKDR", &TExpFilterFrame::KDR_CODE, &TExpFilterFrame::Label7,
         &TExpFilterFrame::chbKDR},
    };
    for (const TCodeEditor& code : kCodes)
        this->*code.Editor = AddEditor(QString::fromUtf16(code.Name), QString::fromUtf16(code.Label),
                                       QString::fromUtf16(code.Ref), QStringLiteral("CODE"), QStringLiteral("CODE"),
                                       this->*code.LabelMember, this->*code.CheckBoxMember,
                                       QString::fromUtf16(code.CheckBox));

    PURPOSEFULGRANT_ID = AddEditor(QStringLiteral("PURPOSEFULGRANT_ID"), QStringLiteral("Код цели:"),
                                   QStringLiteral("QUARNPURPOSEFULGRANT"), QStringLiteral("ID"), QStringLiteral("CODE"),
                                   lblPURPOSEFULGRANT, chkPURPOSEFULGRANT, QStringLiteral("chkPURPOSEFULGRANT"));
    PURPOSEFULGRANT_ID->SetRefParams(QStringLiteral("MULTISELECT=1"));
    chkPURPOSEFULGRANT->setToolTip(QStringLiteral("Кроме выбранных значений"));
    FSR_ID = AddEditor(QStringLiteral("FSR_ID"), QStringLiteral("КВФО:"), QStringLiteral("FINSOURCE"),
                       QStringLiteral("ID"), QStringLiteral("ID"), Label11, chbFSR, QStringLiteral("chbFSR"));
    ESTKIND_ID = AddEditor(QStringLiteral("ESTKIND_ID"), QStringLiteral("Тип бланка расходов:"),
                           QStringLiteral("ESTKIND"), QStringLiteral("ID"), QStringLiteral("ID"), EstKindListLabel,
                           chbEstKind, QStringLiteral("chbEstKind"));
    ESTKIND_ID->SetRefParams(QStringLiteral("LIST"));
    EstKindListLabel->hide();
    chbEstKind->hide();

    lblEsType = new QLabel(QStringLiteral("Вид бланка расходов:"), this);
    lblEsType->setObjectName(QStringLiteral("lblEsType"));
    cbxEstype = new QComboBox(this);
    cbxEstype->setObjectName(QStringLiteral("cbxEstype"));
    cbxEstype->addItems({QStringLiteral("Все"), QStringLiteral("Расходы бюджета"), QStringLiteral("ЦБФ"),
                         QStringLiteral("СМС")});
    cbxEstype->setCurrentIndex(0);
    layout->addWidget(lblEsType, 0, FNextColumn);
    layout->addWidget(cbxEstype, 1, FNextColumn++);

    reTerritory = AddEditor(QStringLiteral("reTerritory"), QStringLiteral("Территория"), QStringLiteral("TERRITORY"),
                            QStringLiteral("ID"), QStringLiteral("CAPTION"), lblTerritory, chkTerritory,
                            QStringLiteral("chkTerritory"));
    reOrg = AddEditor(QStringLiteral("reOrg"), QStringLiteral("Организация:"), QStringLiteral("ORG"),
                      QStringLiteral("ID"), QStringLiteral("CAPTION"), Label10, chkOrg, QStringLiteral("chkOrg"));
    reOrg->SetRefParams(QStringLiteral("MULTISELECT=1,CAPTION=Организация-владелец бланка расходов"));
    reBudget = AddEditor(QStringLiteral("reBudget"), QStringLiteral("Бюджет:"), QStringLiteral("BUDGET"),
                         QStringLiteral("ID"), QStringLiteral("CAPTION"), lblBudget, chbBudget,
                         QStringLiteral("chbBudget"));
    reTerritoryRecipient = AddEditor(QStringLiteral("reTerritoryRecipient"),
                                     QStringLiteral("Территория бюджетополучателя"), QStringLiteral("TERRITORY"),
                                     QStringLiteral("ID"), QStringLiteral("CAPTION"), lblTerritoryRecipient,
                                     chkTerritoryRecipient, QStringLiteral("chkTerritoryRecipient"));

    chbDemandedHide = new TCheckBox(this);
    chbDemandedHide->setObjectName(QStringLiteral("chbDemandedHide"));
    chbDemandedHide->setText(QStringLiteral("Не показывать строки с нулевыми суммами колонки \"Истребовано\""));
    layout->addWidget(chbDemandedHide, 2, 0, 1, -1);
}

TReferenceEdit* TExpFilterFrame::AddEditor(const QString& Name, const QString& LabelText, const QString& RefName,
                                           const QString& KeyField, const QString& ResultField, QLabel*& Label,
                                           TCheckBox*& CheckBox, const QString& CheckBoxName)
{
    auto* editor = new TReferenceEdit(this, this);
    editor->SetName(Name);
    editor->SetRefName(RefName);
    editor->SetKeyField(KeyField);
    editor->SetResultField(ResultField);

    auto* layout = static_cast<QGridLayout*>(this->layout());
    const int column = FNextColumn++;
    Label = new QLabel(LabelText, this);
    Label->setObjectName(Name + QStringLiteral("_Label"));
    CheckBox = new TCheckBox(this);
    CheckBox->setObjectName(CheckBoxName);
    auto* row = new QHBoxLayout;
    row->addWidget(CheckBox);
    row->addWidget(editor, 1);
    layout->addWidget(Label, 0, column);
    layout->addLayout(row, 1, column);
    return editor;
}

void TExpFilterFrame::CreateFields()
{
    const bool multiBudget = BudgetFilter();
    AddFieldDef(QStringLiteral("RECIPIENT_ID"), fdkNumeric, reRecipient, chbRecipient);
    AddFieldDef(QStringLiteral("ESTIMATE_ID"), fdkNumeric, reEstimate, chbEstimate);
    AddFieldDef(QStringLiteral("ESTKIND_ID"), fdkNumeric, ESTKIND_ID, chbEstKind);
    const std::pair<TReferenceEdit*, TCheckBox*> codes[] = {
        {KFSR_CODE, chbKFSR},   {KCSR_CODE, chbKCSR}, {KVR_CODE, chbKVR}, {KESR_CODE, chbKESR},
        {KADMR_CODE, chbKADMR}, {KDF_CODE, chbKDF},   {KDE_CODE, chbKDE}, {KDR_CODE, chbKDR},
    };
    for (const auto& [editor, checkBox] : codes)
        AddFieldDef(editor->Name(), fdkText, editor, checkBox, fckClassificationCode, multiBudget);
    AddFieldDef(QStringLiteral("FSR_ID"), fdkNumeric, FSR_ID, chbFSR, fckPlain, multiBudget);
    if (multiBudget) {
        AddFieldDef(QStringLiteral("PURPOSEFULGRANT_CODE"), fdkText, PURPOSEFULGRANT_ID, chkPURPOSEFULGRANT,
                    fckClassificationCode, true);
        PURPOSEFULGRANT_ID->SetKeyField(QStringLiteral("CODE"));
    } else {
        AddFieldDef(QStringLiteral("PURPOSEFULGRANT_ID"), fdkNumeric, PURPOSEFULGRANT_ID, chkPURPOSEFULGRANT);
    }
    AddFieldDef(QStringLiteral("TERRITORY_ID"), fdkNumeric, reTerritory, chkTerritory);
    AddFieldDef(QStringLiteral("ORG_ID"), fdkNumeric, reOrg, chkOrg);
    AddFieldDef(QStringLiteral("TERRITORY_RECIPIENT_ID"), fdkNumeric, reTerritoryRecipient, chkTerritoryRecipient);
    if (multiBudget)
        AddFieldDef(QStringLiteral("BUDGET_ID"), fdkNumeric, reBudget, chbBudget);
}

void TExpFilterFrame::Init(IClientObject* AObj, TNotifyEvent AOnFilterChange,
                           TBeforeFilterChangeEvent AOnBeforeFilterChange)
{
    CreateFields();
    TCustomFilterFrame::Init(AObj, std::move(AOnFilterChange), std::move(AOnBeforeFilterChange));
    const bool multiBudget = BudgetFilter();
    lblBudget->setVisible(multiBudget);
    chbBudget->setVisible(multiBudget);
}

QString TExpFilterFrame::GetEstTypeStr() const
{
    const int index = cbxEstype->currentIndex();
    return index <= 0 ? QString() : QString::number(index - 1);
}

QString TExpFilterFrame::GetFilterParams(TStrings* aList)
{
    TStringList own;
    TStrings* list = aList ? aList : &own;
    TCustomFilterFrame::GetFilterParams(list);

    const QString estType = GetEstTypeStr();
    list->SetValue(QStringLiteral("ESTYPE"), estType);
    if (list->IndexOfName(QStringLiteral("ESTYPE")) < 0)
        list->Add(QStringLiteral("ESTYPE=") + estType);
    list->SetValue(QStringLiteral("NOT_NULL"), FHideNullLines ? QStringLiteral("1") : QString());
    if (!BudgetFilter())
        list->SetValue(QStringLiteral("BUDGET_ID"), QString::number(SysDM->BudgetID()));
    return list->CommaText();
}
