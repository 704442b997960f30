/*
 * Extends the standard document list with expense filters: estimate forms, signatures and one code
 * list per field of the EXPENSE_KBK profile. The constructor creates the fixed controls and an
 * empty panel for the codes; FormCreate fills that panel and records its edits in FKBKEdits. When
 * the list is loaded, SetDataStoreParams turns the state of the controls into text parameters of
 * the store. Controls whose changes matter to the filter are registered with WatchFilterControl as
 * they are created.
 */
#include "Quarn2Veskar/ExpDocListForm.h"

#include "Brondal/Fields.h"
#include "Brondal/NDataSet.h"
#include "Brondal/NDataStore.h"
#include "Quarn2Veskar/Budget_dm.h"
#include "Veskar/ReferenceEdit.h"
#include "Veskar/StdCtrls.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QToolBar>

namespace {

const QString kProfile = QStringLiteral("EXPENSE_KBK");

// Normalises typed codes: " 0102, ,0103," becomes "0102,0103". Text with nothing but blanks and
// commas gives an empty string.
QString CodeList(const QString& Text)
{
    QStringList codes;
    for (const QString& item : Text.split(QLatin1Char(',')))
        if (const QString code = item.trimmed(); !code.isEmpty())
            codes << code;
    return codes.join(QLatin1Char(','));
}

} // namespace

TExpDocListForm::TExpDocListForm(TComponent* owner, QWidget* parent) : TStdDocListForm(owner, parent)
{
    act_HeadersMode = new TAction(this);
    act_HeadersMode->SetName(QStringLiteral("act_HeadersMode"));
    act_HeadersMode->SetCaption(QStringLiteral("Только заголовки документов"));
    act_HeadersMode->SetHint(act_HeadersMode->Caption());
    act_HeadersMode->SetAutoCheck(true);
    // The action and its toolbar button start disabled and hidden; code that offers the headers
    // mode has to switch on both properties.
    act_HeadersMode->SetEnabled(false);
    act_HeadersMode->SetVisible(false);
    act_HeadersMode->SetActionList(ListActions);
    act_HeadersMode->OnExecute = [this](TComponent*) { RefreshList(true); };
    QAction* headers = ToolBar->addAction(act_HeadersMode->Caption());
    headers->setObjectName(QStringLiteral("btn_HeadersMode"));
    // Ties the toolbar's QAction to the TAction, which holds the caption, state and handler.
    new TActionLink(act_HeadersMode, headers, false);

    // A calculated field: its value is computed for each row and is not read from a column of the
    // store.
    auto* marker = cds->AddField<TIntegerField>(QStringLiteral("LINE_MARKER"), fkCalculated, this);
    marker->SetName(QStringLiteral("cdsLineMarker"));
    cdsLineMarker = marker;

    QHBoxLayout* row = AddFilterRow();
    lbl_Estimate = new QLabel(QStringLiteral("Бланк расходов:"), pnl_StdListFilter);
    lbl_Estimate->setObjectName(QStringLiteral("lbl_Estimate"));
    fltr_Estimate = new TReferenceEdit(this, pnl_StdListFilter);
    fltr_Estimate->SetName(QStringLiteral("fltr_Estimate"));
    fltr_Estimate->SetRefName(QStringLiteral("ESTIMATE"));
    fltr_Estimate->SetRefParams(QStringLiteral("ESTIMATES,MULTISELECT=1"));
    chk_ShowChildEstimate = new TCheckBox(pnl_StdListFilter);
    chk_ShowChildEstimate->setObjectName(QStringLiteral("chk_ShowChildEstimate"));
    chk_ShowChildEstimate->setText(QStringLiteral("С подчинёнными бланками"));
    grp_Signatures = new QGroupBox(QStringLiteral("Подписи"), pnl_StdListFilter);
    grp_Signatures->setObjectName(QStringLiteral("grp_Signatures"));
    auto* signatures = new QHBoxLayout(grp_Signatures);
    auto* signCount = new QLabel(QStringLiteral("Подписей не менее:"), grp_Signatures);
    signCount->setObjectName(QStringLiteral("lbl_SignCnt"));
    fltr_SignCnt = new QLineEdit(grp_Signatures);
    fltr_SignCnt->setObjectName(QStringLiteral("fltr_SignCnt"));
    // The validator limits the count to 0 to 99. The field may also stay empty, which sends an
    // empty SIGN_CNT.
    fltr_SignCnt->setValidator(new QIntValidator(0, 99, fltr_SignCnt));
    chk_SignOnlyValid = new TCheckBox(grp_Signatures);
    chk_SignOnlyValid->setObjectName(QStringLiteral("chk_SignOnlyValid"));
    chk_SignOnlyValid->setText(QStringLiteral("Только действительные"));
    signatures->addWidget(signCount);
    signatures->addWidget(fltr_SignCnt);
    signatures->addWidget(chk_SignOnlyValid);
    // Disabling the group does more than grey it out: SetDataStoreParams checks this state and
    // sends no signature conditions while it is off.
    grp_Signatures->setEnabled(false);
    grp_Signatures->setVisible(false);
    for (QWidget* w : std::initializer_list<QWidget*>{lbl_Estimate, fltr_Estimate, chk_ShowChildEstimate,
                                                      grp_Signatures})
        row->addWidget(w);
    row->addStretch(1);
    // The two signature controls are listed one by one here, since the layout loop above handles
    // them through their group box.
    for (QWidget* w : std::initializer_list<QWidget*>{fltr_Estimate, chk_ShowChildEstimate, fltr_SignCnt,
                                                      chk_SignOnlyValid})
        WatchFilterControl(w);

    // Stays empty until BuildKBKFilter gives it a layout and its edits.
    pnl_KBKFilter = new QWidget(pnl_StdListFilter);
    pnl_KBKFilter->setObjectName(QStringLiteral("pnl_KBKFilter"));
    AddFilterRow()->addWidget(pnl_KBKFilter, 1);
}

void TExpDocListForm::FormCreate()
{
    TStdDocListForm::FormCreate();
    BuildKBKFilter();
}

// Meant to run once per form. A second call would try to add another layout to a panel that
// already has one, and would append duplicate edits to FKBKEdits.
void TExpDocListForm::BuildKBKFilter()
{
    auto* layout = new QHBoxLayout(pnl_KBKFilter);
    layout->setContentsMargins(0, 0, 0, 0);
    for (const QString& field : Budget_dm::ExpandFieldList(QLatin1Char('#') + kProfile)) {
        auto* label = new QLabel(Budget_dm::GetProfileFieldCaption(field) + QLatin1Char(':'), pnl_KBKFilter);
        label->setObjectName(QStringLiteral("lbl_") + field);
        auto* edit = new QLineEdit(pnl_KBKFilter);
        // The object name carries the field name, so the edit for KFSR_CODE is "fltr_KFSR_CODE".
        edit->setObjectName(QStringLiteral("fltr_") + field);
        edit->setToolTip(QStringLiteral("Коды через запятую"));
        layout->addWidget(label);
        layout->addWidget(edit);
        WatchFilterControl(edit);
        FKBKEdits.emplace_back(field, edit);
    }
    layout->addStretch(1);
}

// The match is exact, including case. Before FormCreate the list is empty and the result is
// nullptr.
QLineEdit* TExpDocListForm::KBKFilterEdit(const QString& FieldName) const
{
    for (const auto& [field, edit] : FKBKEdits)
        if (field == FieldName)
            return edit;
    return nullptr;
}

void TExpDocListForm::SetDataStoreParams(TNDataStore* Store)
{
    TStdDocListForm::SetDataStoreParams(Store);
    TNParams& params = Store->Params();
    params.SetParamValue(QStringLiteral("ESTIMATE_ID"), VarToStr(fltr_Estimate->Value()));
    params.SetParamValue(QStringLiteral("SHOW_CHILD_ESTIMATE"),
                         chk_ShowChildEstimate->Checked() ? QStringLiteral("1") : QStringLiteral("0"));
    // isEnabled is also false while a parent of the group is disabled, so the signature parameters
    // are cleared then too, whatever the controls contain.
    const bool signatures = grp_Signatures->isEnabled();
    params.SetParamValue(QStringLiteral("SIGN_CNT"), signatures ? fltr_SignCnt->text().trimmed() : QString());
    // An unchecked box sends an empty value here, while SHOW_CHILD_ESTIMATE sends "0".
    params.SetParamValue(QStringLiteral("SIGN_ONLY_VALID"),
                         signatures && chk_SignOnlyValid->Checked() ? QStringLiteral("1") : QString());
    // Each field gets its own parameter: KFSR_CODE with "0102, 0103" typed in sets KFSR_CODE_LIST
    // to "0102,0103". A blank edit still sets its parameter, to an empty string, so a list from an
    // earlier load does not linger.
    for (const auto& [field, edit] : FKBKEdits)
        params.SetParamValue(field + QStringLiteral("_LIST"), CodeList(edit->text()));
}

// The base class picks the sort field first, and the budget helper then receives that choice in
// Field; swapping the calls would give the base class the last word.
void TExpDocListForm::GridGetSortField(TNDBGrid* Sender, TField*& Field)
{
    TStdDocListForm::GridGetSortField(Sender, Field);
    Budget_dm::AuBuGridGetSortField(cds, QString(), QString(), Field);
}
