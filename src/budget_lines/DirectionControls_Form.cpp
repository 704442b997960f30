/*
 * Shows a bit mask as a check list, one item for each document class, and reads the mask back from
 * the item states. FormCreate fills the list, XMLToForm sets the states and FormToXML writes the
 * bits of the checked items. With isDirectionControlAll set, the states come from the two masks
 * instead of the attribute.
 */
#include "budget_lines/DirectionControls_Form.h"

#include "Quarn2Veskar/Quarnconst.h"
#include "Veskar/SysDM.h"
#include "rtl/SysUtils.h"
#include "services/ModalRunner.h"

#include <QFrame>

namespace {
const QString kDirectionControl = QStringLiteral("DIRECTION_CONTROL");

// The shift is done in 64 bits, so an index of 31 or more does not overflow an int.
qint64 Bit(int index) { return qint64(1) << index; }

// Two classes share a host caption; the list tells them apart by their own names.
// A class the host does not know is listed by its ID.
QString DirectionClassText(qint64 classID)
{
    if (classID == 11)
        return QStringLiteral("Заявка на оплату расходов по ЛСФО");
    if (classID == 48)
        return QStringLiteral("Заявка на оплату расходов по ЛСФК");
    if (const TDocumentClassInfo* info = SysDM->FindDocumentClass(classID))
        return info->Caption;
    return QString::number(classID);
}
}

TfrmDirectionControls::TfrmDirectionControls(TComponent* owner, QWidget* parent) : TStdDocumentForm(owner, parent)
{
    setupUi(this);
    clbDirectionClasses->SetItemHeight(16);
    if (auto* bevel = findChild<QFrame*>(QStringLiteral("Bevel"), Qt::FindDirectChildrenOnly))
        bevel->hide();
}

void TfrmDirectionControls::FormCreate()
{
    TStdDocumentForm::FormCreate();
    // The position in this loop becomes the bit number in the masks, so reordering the classes
    // would change the meaning of stored values.
    for (qint64 classID : Quarnconst::DirectionClasses)
        clbDirectionClasses->AddItem(DirectionClassText(classID), classID);
    Init(QStringLiteral("BUDGETLINE"), nullptr);
    // Cleared on creation, so a caller must set the masks after this has run and before the XML is
    // loaded.
    CheckedMask = 0;
    NotCheckedMask = 0;
    isDirectionControlAll = false;
}

qint64 TfrmDirectionControls::MaskOf(int state) const
{
    // With items 0 and 2 checked and item 1 mixed, cbChecked gives 5 and cbGrayed gives 2.
    qint64 mask = 0;
    for (int i = 0; i < clbDirectionClasses->Count(); ++i)
        if (clbDirectionClasses->State(i) == state)
            mask |= Bit(i);
    return mask;
}

qint64 TfrmDirectionControls::DirectionControl() const { return MaskOf(cbChecked); }

qint64 TfrmDirectionControls::GrayMask() const { return MaskOf(cbGrayed); }

void TfrmDirectionControls::SetDirectionControl(qint64 Value)
{
    for (int i = 0; i < clbDirectionClasses->Count(); ++i) {
        if (isDirectionControlAll) {
            // Despite its name, NotCheckedMask holds the classes set in at least one line. With
            // CheckedMask 1 and NotCheckedMask 3, item 0 is checked, item 1 stays mixed and item 2
            // is unchecked.
            TCheckBoxState state = cbGrayed;
            if (CheckedMask & Bit(i))
                state = cbChecked;
            if (!(NotCheckedMask & Bit(i)))
                state = cbUnchecked;
            clbDirectionClasses->SetState(i, state);
        } else if (Value & Bit(i)) {
            clbDirectionClasses->SetChecked(i, true);
        }
    }
}

void TfrmDirectionControls::XMLToForm(const IXMLDOMElement& Element)
{
    TStdDocumentForm::XMLToForm(Element);
    SetDirectionControl(StrToInt64Def(VarToStr(Element.getAttribute(kDirectionControl)), 0));
}

// Only this dialog's attribute: the base writes nothing of its own here.
void TfrmDirectionControls::FormToXML(IXMLDOMElement& Element)
{
    // A mixed item is written as a zero bit, like an unchecked one; GrayMask tells the two apart.
    Element.setAttribute(kDirectionControl, DirectionControl());
}

void TfrmDirectionControls::Save() {}

void TfrmDirectionControls::OkActionExecute(TComponent* Sender)
{
    TStdDocumentForm::OkActionExecute(Sender);
    SetModalResult(mrOk);
}
