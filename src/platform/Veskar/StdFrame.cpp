/*
 * A frame keeps its component name and Qt object name equal and passes a child window's result to
 * the reference editor that opened it.
 */
#include "Veskar/StdFrame.h"

#include "Veskar/ReferenceEdit.h"

TStdFrame::TStdFrame(TComponent* owner, QWidget* parent) : QWidget(parent), TComponent(owner) {}

void TStdFrame::SetName(const QString& name)
{
    TComponent::SetName(name);
    setObjectName(name);
}

void TStdFrame::NotifyEvent(IClientObject* Sender, uint32_t EventCode, const Variant&, uint16_t& Processed)
{
    if (EventCode == NE_CHILD_RESULT && TCustomReferenceEdit::DeliverChildResult(this, Sender))
        Processed = kProcessed;
}
