/*
 * Registers the filter keys of the grid, arranges their editors and turns the state of the
 * controls into a comma-separated parameter text. Init drives the set-up: it defines the fields,
 * runs the base initialisation, then lays out and labels the controls, each stage using what the
 * earlier ones have set. BudgetFilter() is asked in several places and chooses between work in one
 * budget, whose id is added to the parameters, and work across budgets, which brings in a budget
 * editor and a grant key by code. Changes are reported through FilterChanged under the control's
 * name, and the two parameter methods read the result.
 */
#include "budget_lines/ExpFilter_Frame.h"

#include "Quarn2Veskar/Budget_dm.h"
#include "Quarn2Veskar/Budgetcodeutils.h"
#include "Quarn2Veskar/Expbudget_utils.h"
#include "Veskar/ReferenceEdit.h"
#include "Veskar/StdCtrls.h"
#include "Veskar/SysDM.h"
#include "rtl/Exceptions.h"
#include "rtl/StringList.h"
#include "services/Guard.h"
#include "services/TextMetrics.h"

#include <QComboBox>
#include <QLabel>

namespace {

// The classification triples in layout order.
struct TTriple
{
    QLabel* Label;
    TReferenceEdit* Editor;
    TCheckBox* CheckBox;
};

// The profile's coordinate of an editor's reference.
QString CoordOf(const QString& RefName)
{
    // Only references whose name differs from the profile's coordinate are listed; the comparison
    // ignores case, so "kesr" also gives "KES". Any other name is returned unchanged.
    static const struct { const char* Ref; const char* Coord; } kMapped[] = {
        {"KADMR", "KADM"}, {"KESR", "KES"}, {"FINSOURCE", "FSR"}, {"QUARNPURPOSEFULGRANT", "PURPOSEFULGRANT"}};
    for (const auto& m : kMapped)
        if (RefName.compare(QLatin1String(m.Ref), Qt::CaseInsensitive) == 0)
            return QString::fromLatin1(m.Coord);
    return RefName;
}

int TextWidth(const QWidget* Widget, const QString& Text)
{
    return Services::TextMetrics()->textWidth(Widget->font(), Text);
}

} // namespace

TExpFilterFrame::TExpFilterFrame(TComponent* owner, QWidget* parent) : TCustomFilterFrame(owner, parent)
{
    setupUi(this);
    SetName(QStringLiteral("FilterFrame"));
    // CreateFields takes the keys of the code fields from Name(), and change notifications send it
    // too, so each editor gets its form object name before either can happen.
    for (TReferenceEdit* editor : findChildren<TReferenceEdit*>()) {
        editor->SetOwner(this);
        editor->SetName(editor->objectName());
    }
    ESTKIND_ID->SetOnRefToEdit([this](TCustomReferenceEdit* Sender, Variant& LookupResult, bool ToReference) {
        ESTKIND_IDRefToEdit(Sender, LookupResult, ToReference);
    });
    ESTKIND_ID->SetShowHint(true);
    FSR_ID->OnKeyPress = [this](TCustomReferenceEdit* Sender, QChar& Key) { FSR_IDKeyPress(Sender, Key); };
    // The activated signal comes only from a user's choice; setting the index in code, as the next
    // line and ClearFilter do, does not reach this handler.
    connect(cbxEstype, &QComboBox::activated, this, [this] { runGuarded([this] { cbxEstypeChange(cbxEstype); }); });
    cbxEstype->setCurrentIndex(0);
    // A user's pick or commit in any filter editor changes the filter.
    for (TReferenceEdit* editor : findChildren<TReferenceEdit*>())
        editor->OnChange = [this](TComponent* Sender) { FilterChanged(static_cast<TReferenceEdit*>(Sender)->Name()); };
}

void TExpFilterFrame::CreateFields()
{
    const bool multiBudget = BudgetFilter();
    // Starting from an empty list lets the method run again without registering a key twice.
    ClearFieldDefs();
    AddFieldDef(QStringLiteral("RECIPIENT_ID"), fdkNumeric, reRecipient, chbRecipient);
    AddFieldDef(QStringLiteral("ESTIMATE_ID"), fdkNumeric, reEstimate, chbEstimate);
    AddFieldDef(QStringLiteral("ESTKIND_ID"), fdkNumeric, ESTKIND_ID, chbEstKind);
    const std::pair<TReferenceEdit*, TCheckBox*> codes[] = {
        {KFSR_CODE, chbKFSR},   {KCSR_CODE, chbKCSR}, {KVR_CODE, chbKVR}, {KESR_CODE, chbKESR},
        {KADMR_CODE, chbKADMR}, {KDF_CODE, chbKDF},   {KDE_CODE, chbKDE}, {KDR_CODE, chbKDR},
    };
    // The control's name is itself the filter key here, so renaming one of these editors in the
    // form changes the parameter it produces.
    for (const auto& [editor, checkBox] : codes)
        AddFieldDef(editor->Name(), fdkText, editor, checkBox, fckClassificationCode, multiBudget);
    AddFieldDef(QStringLiteral("FSR_ID"), fdkNumeric, FSR_ID, chbFSR, fckPlain, multiBudget);
    if (multiBudget) {
        // One editor serves two keys: the text key PURPOSEFULGRANT_CODE across budgets, the
        // numeric PURPOSEFULGRANT_ID within one budget.
        AddFieldDef(QStringLiteral("PURPOSEFULGRANT_CODE"), fdkText, PURPOSEFULGRANT_ID, chkPURPOSEFULGRANT,
                    fckClassificationCode, true);
        // Across budgets grants are matched by code, which may be typed.
        PURPOSEFULGRANT_ID->SetKeyField(QStringLiteral("CODE"));
        PURPOSEFULGRANT_ID->SetReferenceOnly(false);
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
    // 1-2.
    CreateFields();
    TCustomFilterFrame::Init(AObj, std::move(AOnFilterChange), std::move(AOnBeforeFilterChange));
    // 3.
    LayoutClassification();
    // 4.
    Label8->setText(BudgetDM->GetCoordCaption(QStringLiteral("RECIPIENT_ID")) + u':');
    Label9->setText(BudgetDM->GetCoordCaption(QStringLiteral("ESTIMATE_ID")) + u':');
    // PlaceTerritory measures this text and starts from the right edge of FSR_ID, so it has to
    // follow both the caption and LayoutClassification.
    lblTerritory->setText(BudgetDM->GetCoordCaption(QStringLiteral("TERRITORY_ID")) + u':');
    // 5.
    PlaceTerritory();
    // 6.
    const bool multiBudget = BudgetFilter();
    reBudget->setVisible(multiBudget);
    lblBudget->setVisible(multiBudget);
    chbBudget->setVisible(multiBudget);
    // Reports name each filter by its label.
    const std::pair<TReferenceEdit*, QLabel*> labels[] = {
        {reRecipient, Label8},          {reEstimate, Label9},        {ESTKIND_ID, EstKindListLabel},
        {KFSR_CODE, LabelF},            {KCSR_CODE, Label1},         {KVR_CODE, Label3},
        {KESR_CODE, Label4},            {KADMR_CODE, Label5},        {KDF_CODE, Label2},
        {KDE_CODE, Label6},             {KDR_CODE, Label7},          {PURPOSEFULGRANT_ID, lblPURPOSEFULGRANT},
        {FSR_ID, Label11},              {reTerritory, lblTerritory}, {reOrg, Label10},
        {reTerritoryRecipient, lblTerritoryRecipient}, {reBudget, lblBudget},
    };
    // This comes last because the label texts are replaced above. Colons and outer spaces are
    // dropped, so "Grant:" becomes "Grant". A field whose editor is not in the table keeps the
    // caption it had, so a new field needs a row there too.
    for (int i = 0; i < FieldDefCount(); ++i)
        for (const auto& [editor, label] : labels)
            if (FieldDefs(i).Editor == editor)
                FieldDefs(i).Caption = label->text().remove(u':').trimmed();
}

void TExpFilterFrame::LayoutClassification()
{
    const TTriple triples[] = {
        {LabelF, KFSR_CODE, chbKFSR},   {Label1, KCSR_CODE, chbKCSR},   {Label3, KVR_CODE, chbKVR},
        {Label4, KESR_CODE, chbKESR},   {Label5, KADMR_CODE, chbKADMR}, {Label2, KDF_CODE, chbKDF},
        {Label6, KDE_CODE, chbKDE},     {Label7, KDR_CODE, chbKDR},     {lblPURPOSEFULGRANT, PURPOSEFULGRANT_ID, chkPURPOSEFULGRANT},
        {Label11, FSR_ID, chbFSR},
    };
    // Running left edge of the next visible triple. A hidden one leaves it unchanged, which closes
    // the gap.
    int position = 6;
    for (const TTriple& t : triples) {
        const QString caption =
            BudgetDM->GetProfileCoordCaption(QStringLiteral("EXPENSE_KBK"), CoordOf(t.Editor->RefName()));
        const bool used = !caption.isEmpty();
        t.Editor->setVisible(used);
        t.Label->setVisible(used);
        t.CheckBox->setVisible(used);
        if (!used)
            continue;
        t.Label->setText(caption + u':');
        const int labelWidth = TextWidth(t.Label, t.Label->text());
        const int maskWidth = BudgetFilter() ? Expbudget_utils::GetMaxMaskWidthOnCanvas(t.Editor->RefName(), font())
                                             : Expbudget_utils::GetMaskWidthOnCanvas(t.Editor->RefName(), font());
        // The editor must hold the widest code mask and also span its label, which starts 19
        // pixels in, after the check box. With a mask of 60 and a label of 80 the width is max(90,
        // 103) = 103, and the next triple starts at 6 + 103 + 6 = 115.
        const int width = std::max(maskWidth + 30, labelWidth + 23);
        t.Editor->setGeometry(position, t.Editor->y(), width, t.Editor->height());
        t.Label->setGeometry(position + 19, t.Label->y(), std::max(labelWidth, 1), t.Label->height());
        t.CheckBox->move(position, t.CheckBox->y());
        position += width + 6;
    }
}

void TExpFilterFrame::PlaceTerritory()
{
    // The territory controls need moving only when they share a row with the classification
    // editors; on a row of their own they keep the form's position.
    if (KDR_CODE->y() != reTerritory->y())
        return;
    const int left = FSR_ID->x() + FSR_ID->width() + 5;
    chkTerritory->move(left, chkTerritory->y());
    lblTerritory->move(left + chkTerritory->width() + 3, lblTerritory->y());
    lblTerritory->resize(std::max(TextWidth(lblTerritory, lblTerritory->text()), 1), lblTerritory->height());
    // The editor takes the rest of the row. In a frame 800 wide with FSR_ID ending at 600, left is
    // 605 and the width 190; a reOrg of 100 on the same row cuts it to 85. isHidden is used
    // because isVisible would also be false while the parent is not yet shown.
    int width = this->width() - left - 5;
    if (!reOrg->isHidden() && std::abs(reOrg->y() - reTerritory->y()) < 2)
        width -= reOrg->width() + 5;
    // On a narrow frame the remainder can be zero or negative; 20 pixels keep the editor on screen
    // as a usable control.
    if (width <= 0)
        width = 20;
    reTerritory->setGeometry(left, reTerritory->y(), width, reTerritory->height());
}

QString TExpFilterFrame::GetEstTypeStr() const
{
    const int index = cbxEstype->currentIndex();
    // Item 1 gives "0" and item 3 gives "2"; index 0 and Qt's -1 for no selection both give an
    // empty string.
    return index <= 0 ? QString() : QString::number(index - 1);
}

QString TExpFilterFrame::GetFilterParams(TStrings* aList)
{
    // With no list from the caller a local one collects the parameters, so the returned text is
    // built the same way in both cases.
    TStringList own;
    TStrings* list = aList ? aList : &own;
    TCustomFilterFrame::GetFilterParams(list);

    const QString estType = GetEstTypeStr();
    list->SetValue(QStringLiteral("ESTYPE"), estType);
    // Guards the case where setting an empty value leaves no entry: the key is then added by hand
    // as "ESTYPE=".
    if (list->IndexOfName(QStringLiteral("ESTYPE")) < 0)
        list->Add(QStringLiteral("ESTYPE=") + estType);
    list->SetValue(QStringLiteral("NOT_NULL"), FHideNullLines ? QStringLiteral("1") : QString());
    if (!BudgetFilter())
        list->SetValue(QStringLiteral("BUDGET_ID"), QString::number(SysDM->BudgetID()));
    return list->CommaText();
}

QString TExpFilterFrame::GetFilterParamsForCategories()
{
    // The base version is called by name, bypassing the override above, so the keys appended below
    // do not appear twice. With an empty base text, zero lines shown, item 2 chosen and budget 7,
    // the result is "ESTYPE=1,BUDGET_ID=7".
    QString text = TCustomFilterFrame::GetFilterParams(nullptr);
    auto append = [&text](const QString& item) {
        if (!text.isEmpty())
            text += u',';
        text += item;
    };
    if (FHideNullLines)
        append(QStringLiteral("NOT_NULL=1"));
    append(QStringLiteral("ESTYPE=") + GetEstTypeStr());
    if (!BudgetFilter())
        append(QStringLiteral("BUDGET_ID=") + QString::number(SysDM->BudgetID()));
    return text;
}

void TExpFilterFrame::ClearFilter()
{
    TCustomFilterFrame::ClearFilter();
    cbxEstype->setCurrentIndex(0);
    // Resetting the index in code does not emit activated, so the change is reported by hand. The
    // zero-line switch is left as it was.
    FilterChanged(cbxEstype->objectName());
    chbDemandedHide->SetChecked(false);
}

bool TExpFilterFrame::GetIsEmpty()
{
    // Neither the zero-line switch nor chbDemandedHide counts as a filter here.
    return TCustomFilterFrame::GetIsEmpty() && cbxEstype->currentIndex() == 0;
}

void TExpFilterFrame::cbxEstypeChange(QObject* Sender)
{
    FilterChanged(Sender ? Sender->objectName() : QString());
}

void TExpFilterFrame::SetMultiSelectKBK(bool Value)
{
    TCustomFilterFrame::SetMultiSelectKBK(Value);
    // The flag is read back after the base call instead of using Value, so the editors follow the
    // state the base actually holds.
    const QString params = MultiSelectKBK() ? QStringLiteral("MULTISELECT=1") : QString();
    for (TReferenceEdit* editor : {KFSR_CODE, KCSR_CODE, KVR_CODE, KESR_CODE, KADMR_CODE, KDF_CODE, KDE_CODE,
                                   KDR_CODE, FSR_ID, PURPOSEFULGRANT_ID})
        editor->SetRefParams(params);
}

void TExpFilterFrame::ESTKIND_IDRefToEdit(TCustomReferenceEdit* Sender, Variant& LookupResult, bool ToReference)
{
    if (LookupResult.IsNull()) {
        Sender->SetHint(QString());
        return;
    }
    if (ToReference) {
        // Typed text may be a list of ids: "1, 2" passes, while "1;2" or a letter raises the
        // exception before the hint is touched.
        for (QChar c : VarToStr(LookupResult))
            if (!c.isDigit() && c != u',' && c != u' ')
                throw Exception(QStringLiteral("Неверный формат Типа бланков расходов"));
        Sender->SetHint(QString());
        return;
    }
    // In the other direction, from reference to editor, the hint shows the CAPTION of the chosen
    // record.
    Sender->SetHint(VarToStr(Sender->ChosenFieldValue(QStringLiteral("CAPTION"))));
}

void TExpFilterFrame::FSR_IDKeyPress(TCustomReferenceEdit* Sender, QChar& Key)
{
    Budgetcodeutils::FSRKeyPress(Sender, Key);
}
